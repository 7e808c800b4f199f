/*
 * Runs a view over one primary file. The settings (projection, order, range, filters, text
 * properties) are kept on the View, and OPEN, SET or RESET turns them into a Seq held in the
 * private Walk. NEXT and PREVIOUS go through ViewOps::read, which runs ViewOps::step inside the
 * file's callbacks. step asks the file implementation for the next record in the Seq's order, ends
 * at the range bound and reads past records the filters reject. The Walk also keeps the id of the
 * record last read, which DELETE removes and POSITION encodes.
 */
#include "platform/rt/view.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/file_codec.h"
#include "platform/rt/file_impl.h"

namespace rt {

// seq is the live walk state; current is the record id of the last successful read, 0 when there
// is none.
struct View::Walk {
  Seq seq;
  long long current = 0;
};

View::View(File& primary) : file_(primary), walk_(std::make_unique<Walk>()) {}
// Destruction closes the view, which drops the walk's cursor.
View::~View() { CLOSE(*this); }

void View::projectAt(const void* at) {
  // The field is found by its byte offset into the file's record buffer, so only members of that
  // record are accepted.
  int leaf = file_.layout_.leafAt(static_cast<std::size_t>(static_cast<const char*>(at) - file_.record_));
  if (leaf < 0) throw std::logic_error("VIEW: a projected field is not a field of the record");
  project_.push_back(leaf);
}

View& View::order(Key& k) {
  order_ = k.components();
  // A key's order also keeps the key's index, which decides the case rule and lets RECORDS ask the
  // key for its count.
  orderKey_ = k.index();
  return *this;
}

View& View::order(std::initializer_list<KeyPart> parts) {
  order_.clear();
  // A field list is tied to no key.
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

void View::set(long prop, std::string_view value) {
  std::string text = CLIP(value);
  switch (prop) {
    case PROP_Filter: {
      filterText_ = text;
      // Each new filter text first drops the compiled filter and the error flag, so an empty text
      // simply removes the text filter.
      badFilter_ = false;
      textFilter_.reset();
      if (text.empty()) break;
      auto e = std::make_shared<Expression>();
      if (e->compile(text)) textFilter_ = std::move(e);
      else {
        badFilter_ = true;
        // The flag stays set until another filter text is set. Until then, step returns 800 on
        // every read that finds a record.
        setError(800);
      }
      break;
    }
    case PROP_Order: {
      // "+PRE:Field,-PRE:Other": each name a field of the file, ascending unless "-".
      std::vector<Key::Component> parts;
      std::size_t at = 0;
      // Example: "+A:X, -A:Y" gives the items "+A:X" and "-A:Y" once leading blanks are stripped,
      // so X ascends and Y descends. The loop stops at the item with no comma after it.
      while (at <= text.size() && !text.empty()) {
        std::size_t comma = text.find(',', at);
        std::string item = CLIP(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        std::size_t lead = item.find_first_not_of(' ');
        item = lead == std::string::npos ? std::string() : item.substr(lead);
        bool descending = !item.empty() && item[0] == '-';
        if (!item.empty() && (item[0] == '-' || item[0] == '+')) item.erase(0, 1);
        int field = file_.layout_.find(item);
        // An unknown name or a group field rejects the whole text with error 800, leaving the
        // previous order and order text unchanged.
        if (field < 0 || file_.layout_.fields[static_cast<std::size_t>(field)].type == FieldType::Group) {
          setError(800);
          return;
        }
        parts.push_back({field, descending});
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      orderText_ = text;
      order_ = parts;
      orderKey_ = -1;
      // The order of a key keeps that key's case rule and its OPT records.
      for (Key* k : file_.keys_) {
        const auto& c = k->components();
        // A key matches only when its components agree with the parsed ones in count, field and
        // direction, position by position. The first matching key wins.
        if (c.size() == parts.size() &&
            std::equal(c.begin(), c.end(), parts.begin(), [](const Key::Component& a, const Key::Component& b) {
              return a.field == b.field && a.descending == b.descending;
            })) {
          orderKey_ = k->index();
          break;
        }
      }
      break;
    }
    // The SQL texts are kept exactly as given, without clipping.
    case PROP_SQLFilter: sqlFilter_ = std::string(value); break;
    case PROP_SQLOrder: sqlOrder_ = std::string(value); break;
    default: break;
  }
}

std::string View::get(long prop) const {
  switch (prop) {
    case PROP_Filter: return filterText_;
    case PROP_Order: return orderText_;
    case PROP_SQLFilter: return sqlFilter_;
    case PROP_SQLOrder: return sqlOrder_;
    default: return {};
  }
}

class ViewOps {
 public:
  // Builds a new walk from the view's present settings. A range taken from the buffer uses the
  // current record image for both bounds, so the first rangeCount components must equal the
  // buffer's values. Both bounds are blank-padded to the record length.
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
    // The case rule applies only when the order is a key's.
    return v.orderKey_ >= 0 && (v.file_.keys()[v.orderKey_]->attrs() & NoCase);
  }

  // Reads on in the view's order until a record passes the filter; 33 past the range's end.
  static Status step(View& v, Seq& s, int dir, bool intoBuffer) {
    auto& i = impl(v.file_);
    const Layout& l = v.file_.layout();
    // The first step of a ranged walk starts at the low bound going forward or at the high bound
    // going back, anchored on the range's components.
    if (s.anchor == Seq::Fresh && s.rangeCount) {
      s.anchor = Seq::Value;
      s.image = dir > 0 ? s.lo : s.hi;
      s.valueParts = s.rangeCount;
    }
    const std::vector<int>* proj = v.project_.empty() ? nullptr : &v.project_;
    while (true) {
      // The projection applies only when reading into the record buffer; otherwise the whole
      // record is read.
      Status e = i.step(s, dir, intoBuffer ? proj : nullptr);
      if (e) return e;
      if (s.rangeCount) {
        const std::string& bound = dir > 0 ? s.hi : s.lo;
        int c = compareParts(l, s.parts, nocase(v), s.rangeCount, s.image.data(), bound.data());
        // Example: with rangeCount 1 going forward, a record whose first component compares above
        // the high bound ends the walk with err::BadRec and drops the cursor.
        if ((dir > 0 && c > 0) || (dir < 0 && c < 0)) {
          s.cursor.reset();
          return err::BadRec;
        }
      }
      // Tested only after a record is found, so a bad text filter reports 800 instead of reading
      // on.
      if (v.badFilter_) {
        s.cursor.reset();
        return Status(800);
      }
      // The filter function and the text filter must both pass. A rejected record loops on to the
      // next step.
      if ((!v.filter_ || v.filter_()) && (!v.textFilter_ || v.textFilter_->test())) return 0;
    }
  }

  // NEXT and PREVIOUS through the view.
  static bool read(View& v, int dir) {
    File& f = v.file_;
    if (!v.open_) return fail(f, err::NotOpen);
    if (long e = usable(f, false)) return fail(f, e);
    Status e = withCallbacks(f, dir > 0 ? fileop::Next : fileop::Previous, 0, 1,
                           [&] { return step(v, v.walk_->seq, dir, true); });
    // Taken from the file implementation's current record after a successful step, and 0 after any
    // failure.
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
  // SET rebuilds the walk from the view's present settings, so a changed order or filter text
  // takes effect here.
  v.walk_->seq = ViewOps::freshSeq(v);
}

void SET(View& v, Key& start) {
  if (!v.open_) return;
  v.walk_->seq.cursor.reset();
  Seq s = ViewOps::freshSeq(v);
  s.anchor = Seq::Value;
  // The walk is anchored on the start key's file record image instead of a range bound.
  s.image = std::string(start.file().image());
  s.valueParts = 0;
  v.walk_->seq = std::move(s);
}

bool NEXT(View& v) { return ViewOps::read(v, 1); }
bool PREVIOUS(View& v) { return ViewOps::read(v, -1); }

std::string POSITION(View& v) {
  // The walk's image is used when it has the full record length; otherwise the file's record
  // buffer is used.
  return encodePosition(v.file_.layout(), v.order_, v.walk_->current, v.walk_->seq.image.size() ==
                        v.file_.layout().length ? v.walk_->seq.image.data() : v.file_.record());
}

void RESET(View& v, std::string_view position) {
  if (!v.open_) return;
  bool ok;
  Seq s = positionSeq(v.file_, v.order_, v.orderKey_, position, ok);
  Seq fresh = ViewOps::freshSeq(v);
  // The position supplies the place in the order. The range is taken again from the view's
  // settings, so a buffer range takes the buffer as it is at RESET.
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
  // Without a record last read through the view, there is nothing to delete.
  if (!rid) return fail(f, err::BadRec);
  Status e = withCallbacks(f, fileop::Delete, rid, 1, [&] { return i.remove(rid); });
  if (!e) {
    v.walk_->current = 0;
    // The file's own current record is cleared too when it was the one deleted.
    if (i.current == rid) i.current = 0;
  }
  return done(f, e);
}

long RECORDS(View& v) {
  File& f = v.file_;
  if (!v.open_ || usable(f, false)) return 0;
  // Without a range or a filter the view gives what its order's key (or the file) holds: count that.
  if (!v.filter_ && !v.textFilter_ && !v.badFilter_ && !v.rangeCount_ && f.driver() == Driver::TopSpeed) {
    long n = impl(f).records(v.orderKey_);
    if (n >= 0) {
      clearError();
      return n;
    }
  }
  // The walk below reads into the buffer, so the buffer and the current record are saved and
  // restored around it.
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
