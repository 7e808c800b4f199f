#include "platform/rt/view.h"

#include <cstring>
#include <stdexcept>

#include "platform/rt/error.h"
#include "platform/rt/file_codec.h"
#include "platform/rt/file_impl.h"

namespace rt {

struct View::Walk {
  Seq seq;
  long long current = 0;
};

View::View(File& primary) : file_(primary), walk_(std::make_unique<Walk>()) {}
View::~View() { CLOSE(*this); }

void View::projectAt(const void* at) {
  int leaf = file_.layout_.leafAt(static_cast<std::size_t>(static_cast<const char*>(at) - file_.record_));
  if (leaf < 0) throw std::logic_error("VIEW: a projected field is not a field of the record");
  project_.push_back(leaf);
}

View& View::order(Key& k) {
  order_ = k.components();
  orderKey_ = k.index();
  return *this;
}

View& View::order(std::initializer_list<KeyPart> parts) {
  order_.clear();
  orderKey_ = -1;
  for (const auto& p : parts) {
    int leaf = file_.layout_.leafAt(static_cast<std::size_t>(static_cast<const char*>(p.at) - file_.record_));
    if (leaf < 0) throw std::logic_error("VIEW: an order field is not a field of the record");
    order_.push_back({leaf, p.descending});
  }
  return *this;
}

View& View::rangeCurrent(int components) {
  rangeCount_ = components;
  rangeFromBuffer_ = true;
  return *this;
}

View& View::rangeBetween(int components, std::string low, std::string high) {
  rangeCount_ = components;
  rangeFromBuffer_ = false;
  rangeLow_ = std::move(low);
  rangeHigh_ = std::move(high);
  return *this;
}

View& View::filter(std::function<bool()> pred) {
  filter_ = std::move(pred);
  return *this;
}

class ViewOps {
 public:
  static Seq freshSeq(View& v) {
    Seq s;
    s.parts = v.order_;
    s.key = v.orderKey_;
    s.rangeCount = v.rangeCount_;
    if (v.rangeCount_) {
      s.lo = v.rangeFromBuffer_ ? std::string(v.file_.image()) : v.rangeLow_;
      s.hi = v.rangeFromBuffer_ ? std::string(v.file_.image()) : v.rangeHigh_;
      s.lo.resize(v.file_.layout().length, ' ');
      s.hi.resize(v.file_.layout().length, ' ');
    }
    return s;
  }

  static bool nocase(View& v) {
    return v.orderKey_ >= 0 && (v.file_.keys()[v.orderKey_]->attrs() & NoCase);
  }

  // Reads on in the view's order until a record passes the filter; 33 past the range's end.
  static Status step(View& v, Seq& s, int dir, bool intoBuffer) {
    auto& i = impl(v.file_);
    const Layout& l = v.file_.layout();
    if (s.anchor == Seq::Fresh && s.rangeCount) {
      s.anchor = Seq::Value;
      s.image = dir > 0 ? s.lo : s.hi;
      s.valueParts = s.rangeCount;
    }
    const std::vector<int>* proj = v.project_.empty() ? nullptr : &v.project_;
    while (true) {
      Status e = i.step(s, dir, intoBuffer ? proj : nullptr);
      if (e) return e;
      if (s.rangeCount) {
        const std::string& bound = dir > 0 ? s.hi : s.lo;
        int c = compareParts(l, s.parts, nocase(v), s.rangeCount, s.image.data(), bound.data());
        if ((dir > 0 && c > 0) || (dir < 0 && c < 0)) {
          s.cursor.reset();
          return err::BadRec;
        }
      }
      if (!v.filter_ || v.filter_()) return 0;
    }
  }

  // NEXT and PREVIOUS through the view.
  static bool read(View& v, int dir) {
    File& f = v.file_;
    if (!v.open_) return fail(f, err::NotOpen);
    if (long e = usable(f, false)) return fail(f, e);
    Status e = withCallbacks(f, dir > 0 ? fileop::Next : fileop::Previous, 0, 1,
                           [&] { return step(v, v.walk_->seq, dir, true); });
    v.walk_->current = e ? 0 : impl(f).current;
    return done(f, e);
  }
};

bool OPEN(View& v) {
  File& f = v.file_;
  if (v.open_) return fail(f, err::IsOpen);
  if (!f.isOpen()) return fail(f, err::NotOpen);
  v.open_ = true;
  v.walk_->seq = ViewOps::freshSeq(v);
  clearError();
  return true;
}

void CLOSE(View& v) {
  if (!v.open_) return;
  v.walk_->seq.cursor.reset();
  v.open_ = false;
}

void SET(View& v) {
  if (!v.open_) return;
  v.walk_->seq.cursor.reset();
  v.walk_->seq = ViewOps::freshSeq(v);
}

bool NEXT(View& v) { return ViewOps::read(v, 1); }
bool PREVIOUS(View& v) { return ViewOps::read(v, -1); }

std::string POSITION(View& v) {
  return encodePosition(v.file_.layout(), v.order_, v.walk_->current, v.walk_->seq.image.size() ==
                        v.file_.layout().length ? v.walk_->seq.image.data() : v.file_.record());
}

void RESET(View& v, std::string_view position) {
  if (!v.open_) return;
  bool ok;
  Seq s = positionSeq(v.file_, v.order_, v.orderKey_, position, ok);
  Seq fresh = ViewOps::freshSeq(v);
  s.rangeCount = fresh.rangeCount;
  s.lo = std::move(fresh.lo);
  s.hi = std::move(fresh.hi);
  v.walk_->seq.cursor.reset();
  v.walk_->seq = std::move(s);
}

bool DELETE(View& v) {
  File& f = v.file_;
  if (!v.open_) return fail(f, err::NotOpen);
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  long long rid = v.walk_->current;
  if (!rid) return fail(f, err::BadRec);
  Status e = withCallbacks(f, fileop::Delete, rid, 1, [&] { return i.remove(rid); });
  if (!e) {
    v.walk_->current = 0;
    if (i.current == rid) i.current = 0;
  }
  return done(f, e);
}

long RECORDS(View& v) {
  File& f = v.file_;
  if (!v.open_ || usable(f, false)) return 0;
  // Without a range or a filter the view gives what its order's key (or the file) holds: count that.
  if (!v.filter_ && !v.rangeCount_ && f.driver() == Driver::TopSpeed) {
    long n = impl(f).records(v.orderKey_);
    if (n >= 0) {
      clearError();
      return n;
    }
  }
  std::string saved(f.image());
  long long savedCurrent = impl(f).current;
  Seq s = ViewOps::freshSeq(v);
  long n = 0;
  while (!ViewOps::step(v, s, 1, true)) ++n;
  std::memcpy(f.record(), saved.data(), saved.size());
  impl(f).current = savedCurrent;
  clearError();
  return n;
}

}  // namespace rt
