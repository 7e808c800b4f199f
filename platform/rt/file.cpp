#include "platform/rt/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/file_impl.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/view.h"
#include "platform/win/charset.h"

namespace rt {

namespace {
std::string_view textOf(const Field& f, const char* at) {
  if (f.type == FieldType::CText) return {at, strnlen(at, f.size)};
  return {at, f.size};
}
int compareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = win::cp1252Upper(static_cast<unsigned char>(i < a.size() ? a[i] : ' '));
    auto cb = win::cp1252Upper(static_cast<unsigned char>(i < b.size() ? b[i] : ' '));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
}  // namespace

int compareComponent(const Layout& l, const Key::Component& c, bool nocase, const char* a, const char* b) {
  const Field& f = l.fields[c.field];
  int r;
  if (isNumeric(f.type)) {
    long x = readNumber(f, a + f.offset), y = readNumber(f, b + f.offset);
    r = x < y ? -1 : x > y ? 1 : 0;
  } else {
    auto x = textOf(f, a + f.offset), y = textOf(f, b + f.offset);
    r = nocase ? compareNoCase(x, y) : compareBlankPadded(x, y);
  }
  return c.descending ? -r : r;
}

int compareParts(const Layout& l, const std::vector<Key::Component>& parts, bool nocase, int n, const char* a,
                 const char* b) {
  for (int i = 0; i < n && i < static_cast<int>(parts.size()); ++i)
    if (int r = compareComponent(l, parts[i], nocase, a, b)) return r;
  return 0;
}

// ---- keys and files ----

Key::Key(File& file, std::string label, std::initializer_list<KeyPart> parts, unsigned attrs, std::string name)
    : file_(file), label_(std::move(label)), name_(std::move(name)), attrs_(attrs), index_(static_cast<int>(file.keys_.size())) {
  for (const auto& p : parts) {
    auto off = static_cast<std::size_t>(static_cast<const char*>(p.at) - file.record_);
    int leaf = file.layout_.leafAt(off);
    if (leaf < 0) throw std::logic_error("key " + label_ + ": a component is not a field of the record");
    parts_.push_back({leaf, p.descending});
  }
  file.keys_.push_back(this);
}

FileImpl& impl(File& f) { return *f.impl_; }

long missingFileError(const std::string& disk) {
  auto slash = disk.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return err::NoFile;
  return ::access(disk.substr(0, slash).c_str(), F_OK) == 0 ? err::NoFile : err::NoPath;
}

File::File(std::string label, Driver driver, const Layout& layout, void* record, unsigned attrs)
    : label_(std::move(label)), driver_(driver), layout_(layout), record_(static_cast<char*>(record)),
      attrs_(attrs) {
  impl_ = driver == Driver::TopSpeed ? makeSqlFile(*this) : makeTextFile(*this);
}

File::~File() { CLOSE(*this); }

void File::setName(std::string name) { name_ = std::move(name); nameFn_ = nullptr; }
void File::setOwner(std::string owner) { owner_ = std::move(owner); ownerFn_ = nullptr; }
bool File::isOpen() const { return impl_->opened; }

std::string File::currentName() const {
  std::string n = CLIP(nameFn_ ? nameFn_() : name_);
  if (n.empty()) n = label_;
  if (driver_ == Driver::TopSpeed) {
    auto slash = n.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
    if (base.find('.') == std::string::npos) n += ".tps";
  }
  return n;
}

std::string File::currentOwner() const { return CLIP(ownerFn_ ? ownerFn_() : owner_); }

namespace {

bool done(File& f, long e) {
  if (e == 0) {
    clearError();
    return true;
  }
  if (e != err::FileSystem) setError(e, impl(f).name);
  return false;
}

bool canRead(FileImpl& i) { return (i.mode & 0x0F) != access::WriteOnly; }
bool canWrite(FileImpl& i) { return (i.mode & 0x0F) == access::WriteOnly || (i.mode & 0x0F) == access::ReadWrite; }

// Runs a driver operation between the file's callbacks.
template <class Fn>
long withCallbacks(File& f, long op, long long pointer, long view, Fn fn) {
  auto& i = impl(f);
  if (i.callbacks.empty()) return fn();
  CallbackParams p{&f, static_cast<long>(f.layout().length), static_cast<long>(pointer), view};
  auto cbs = i.callbacks;
  for (auto* cb : cbs) {
    std::string code, msg;
    if (!cb->FUNCTIONCALLED(op, p, code, msg)) {
      setDriverError(code, msg, i.name);
      return err::FileSystem;
    }
  }
  long e = fn();
  p.pointer = static_cast<long>(i.current);
  for (auto* cb : cbs) {
    std::string code, msg;
    if (!cb->FUNCTIONDONE(op, p, code, msg) && e == 0) {
      setDriverError(code, msg, i.name);
      e = err::FileSystem;
    }
  }
  return e;
}

// Checks an operation that needs an open file with the given access.
long usable(File& f, bool write) {
  auto& i = impl(f);
  if (!i.opened) return err::NotOpen;
  if (write ? !canWrite(i) : !canRead(i)) return err::NoAccess;
  if (write && i.depth == 0 && i.share.lockedByOther()) return err::IsLocked;
  return 0;
}

bool fail(File& f, long e) {
  setError(e, impl(f).name.empty() ? f.label() : impl(f).name);
  return false;
}

thread_local std::vector<File*> tLogout;

// Where OPEN and CREATE find the file, its share locks and its owner.
struct Target {
  std::string disk, lock, owner;
};
Target target(File& f) {
  impl(f).name = f.currentName();
  Target t{diskPath(impl(f).name), {}, f.currentOwner()};
  t.lock = f.driver() == Driver::TopSpeed ? t.disk + "-lock" : t.disk;
  return t;
}

}  // namespace

bool OPEN(File& f, int accessMode) {
  auto& i = impl(f);
  if (i.opened) return fail(f, err::IsOpen);
  Target t = target(f);
  long e = withCallbacks(f, fileop::Open, 0, 0, [&]() -> long {
    if (long r = i.open(t.disk, (f.attrs() & Create) != 0, t.owner)) return r;
    if (long r = i.share.acquire(t.lock, accessMode)) {
      i.close();
      return r;
    }
    return 0;
  });
  if (e) return done(f, e);
  i.opened = true;
  i.mode = accessMode;
  i.current = 0;
  i.release(i.seq);
  i.seq = Seq{};
  return done(f, 0);
}

bool CREATE(File& f) {
  auto& i = impl(f);
  if (i.opened) return fail(f, err::IsOpen);
  Target t = target(f);
  long e = withCallbacks(f, fileop::Create, 0, 0, [&]() -> long {
    // A file another holder has open is not replaced under it.
    ShareLock probe;
    if (::access(t.disk.c_str(), F_OK) == 0)
      if (long r = probe.acquire(t.lock, access::ReadWrite | access::DenyAll)) return r;
    return i.create(t.disk, t.owner);
  });
  return done(f, e);
}

void CLOSE(File& f) {
  auto& i = impl(f);
  if (!i.opened) return;
  withCallbacks(f, fileop::Close, 0, 0, [&]() -> long {
    if (i.depth > 0) {
      i.depth = 0;
      i.commit();
    }
    tLogout.erase(std::remove(tLogout.begin(), tLogout.end(), &f), tLogout.end());
    i.release(i.seq);
    i.close();
    i.share.release();
    return 0;
  });
  i.opened = false;
  i.current = 0;
}

namespace {
void setSeq(File& f, Seq s) {
  auto& i = impl(f);
  i.release(i.seq);
  i.seq = std::move(s);
}
Seq keySeq(Key& k) {
  Seq s;
  s.parts = k.components();
  s.key = k.index();
  return s;
}
}  // namespace

void SET(File& f) { setSeq(f, Seq{}); }

void SET(File& f, long pointer) {
  Seq s;
  s.anchor = Seq::Record;
  s.rid = pointer;
  s.inclusive = true;
  setSeq(f, std::move(s));
}

void SET(Key& k) { setSeq(k.file(), keySeq(k)); }

void SET(Key& k, Key& start) {
  (void)start;
  Seq s = keySeq(k);
  s.anchor = Seq::Value;
  s.image = std::string(k.file().image());
  setSeq(k.file(), std::move(s));
}

namespace {
bool stepFile(File& f, int dir) {
  if (long e = usable(f, false)) return fail(f, e);
  auto& i = impl(f);
  long e = withCallbacks(f, dir > 0 ? fileop::Next : fileop::Previous, 0, 0,
                         [&] { return i.step(i.seq, dir, nullptr); });
  return done(f, e);
}
}  // namespace

bool NEXT(File& f) { return stepFile(f, 1); }
bool PREVIOUS(File& f) { return stepFile(f, -1); }

bool GET(File& f, Key& k) {
  if (long e = usable(f, false)) return fail(f, e);
  auto& i = impl(f);
  return done(f, withCallbacks(f, fileop::GetKey, 0, 0, [&] { return i.getKey(k.index()); }));
}

bool GET(File& f, long pointer) {
  if (long e = usable(f, false)) return fail(f, e);
  auto& i = impl(f);
  return done(f, withCallbacks(f, fileop::GetPointer, pointer, 0, [&] { return i.getPointer(pointer); }));
}

// ---- positions ----
// A position is printable text that survives being stored in a STRING field:
// a tag, the record's pointer and the order's key values, with every byte
// outside the plain printable range (and the blank) escaped.

namespace {
void escapeInto(std::string& out, std::string_view v) {
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : v) {
    if (c > ' ' && c < 0x7F && c != '%' && c != '|') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

std::string unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '%' && i + 2 < v.size()) {
      out += static_cast<char>(std::stoi(std::string(v.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

std::string encodePosition(const Layout& l, const std::vector<Key::Component>& parts, long long rid,
                           const char* image) {
  std::string out = "P|" + std::to_string(rid);
  for (const auto& c : parts) {
    const Field& fd = l.fields[c.field];
    out += '|';
    if (isNumeric(fd.type)) {
      out += std::to_string(readNumber(fd, image + fd.offset));
    } else {
      auto t = textOf(fd, image + fd.offset);
      escapeInto(out, t.substr(0, clipLength(t)));
    }
  }
  return out;
}

// Fills `image` with the key values of a position; false when it is not one.
bool decodePosition(const Layout& l, const std::vector<Key::Component>& parts, std::string_view pos,
                    long long& rid, std::string& image) {
  pos = pos.substr(0, clipLength(pos));
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    auto bar = pos.find('|', start);
    items.push_back(pos.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (items.size() < 2 || items[0] != "P") return false;
  try {
    rid = std::stoll(std::string(items[1]));
  } catch (...) {
    return false;
  }
  for (std::size_t n = 0; n < parts.size() && n + 2 < items.size(); ++n) {
    const Field& fd = l.fields[parts[n].field];
    char* at = image.data() + fd.offset;
    if (isNumeric(fd.type)) {
      writeNumber(fd, at, std::atoll(std::string(items[n + 2]).c_str()));
    } else {
      std::string v = unescape(items[n + 2]);
      v.resize(std::min(v.size(), fd.size));
      std::memset(at, fd.type == FieldType::CText ? 0 : ' ', fd.size);
      std::memcpy(at, v.data(), v.size());
    }
  }
  return true;
}

Seq positionSeq(File& f, std::vector<Key::Component> parts, int key, std::string_view pos, bool& ok) {
  Seq s;
  s.parts = std::move(parts);
  s.key = key;
  s.image = std::string(f.image());
  ok = decodePosition(f.layout(), s.parts, pos, s.rid, s.image);
  s.anchor = Seq::Record;
  s.inclusive = true;
  return s;
}
}  // namespace

std::string POSITION(File& f) { return encodePosition(f.layout(), {}, impl(f).current, f.record()); }
std::string POSITION(Key& k) {
  return encodePosition(k.file().layout(), k.components(), impl(k.file()).current, k.file().record());
}

void RESET(File& f, std::string_view position) {
  bool ok;
  Seq s = positionSeq(f, {}, -1, position, ok);
  setSeq(f, std::move(s));
}

void RESET(Key& k, std::string_view position) {
  bool ok;
  Seq s = positionSeq(k.file(), k.components(), k.index(), position, ok);
  setSeq(k.file(), std::move(s));
}

bool REGET(File& f, std::string_view position) {
  long long rid = 0;
  std::string img(f.image());
  if (!decodePosition(f.layout(), {}, position, rid, img)) return fail(f, err::NoRec);
  if (long e = usable(f, false)) return fail(f, e);
  auto& i = impl(f);
  return done(f, withCallbacks(f, fileop::Reget, rid, 0, [&] { return i.getPointer(rid); }));
}

bool REGET(Key& k, std::string_view position) { return REGET(k.file(), position); }

// ---- writes ----

bool ADD(File& f) {
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  return done(f, withCallbacks(f, fileop::Add, 0, 0, [&] { return i.add(); }));
}

bool PUT(File& f) {
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  if (!i.current) return fail(f, err::BadRec);
  return done(f, withCallbacks(f, fileop::Put, i.current, 0, [&] { return i.put(i.current); }));
}

bool DELETE(File& f) {
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  if (!i.current) return fail(f, err::BadRec);
  long e = withCallbacks(f, fileop::Delete, i.current, 0, [&] { return i.remove(i.current); });
  if (e == 0) i.current = 0;
  return done(f, e);
}

long RECORDS(File& f) {
  if (long e = usable(f, false)) return fail(f, e), 0;
  long n = impl(f).records(-1);
  if (n < 0) return 0;
  clearError();
  return n;
}

long RECORDS(Key& k) {
  File& f = k.file();
  if (long e = usable(f, false)) return fail(f, e), 0;
  long n = impl(f).records(k.index());
  if (n < 0) return 0;
  clearError();
  return n;
}

bool EMPTY(File& f) {
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  int share = i.mode & 0xF0;
  if (!i.share.locked() && share != access::DenyAll && share != access::DenyWrite && share != 0)
    return fail(f, err::ExclRec);
  long e = withCallbacks(f, fileop::Empty, 0, 0, [&] { return i.empty(); });
  if (e == 0) i.current = 0;
  return done(f, e);
}

bool STREAM(File& f) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  if (i.depth == 0 && canWrite(i) && i.share.lockedByOther()) return fail(f, err::IsLocked);
  long e = withCallbacks(f, fileop::Stream, 0, 0, [&]() -> long {
    if (i.depth == 0)
      if (long r = i.begin()) return r;
    ++i.depth;
    return 0;
  });
  return done(f, e);
}

bool FLUSH(File& f) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  long e = withCallbacks(f, fileop::Flush, 0, 0, [&]() -> long {
    if (i.depth == 0) return 0;
    if (--i.depth == 0) return i.commit();
    return 0;
  });
  return done(f, e);
}

bool LOCK(File& f, std::optional<long> seconds) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  long e = withCallbacks(f, fileop::Lock, 0, 0, [&]() -> long {
    return i.share.lock(seconds ? *seconds * 1000 : -1) ? 0 : err::IsLocked;
  });
  return done(f, e);
}

void UNLOCK(File& f) {
  auto& i = impl(f);
  if (!i.opened) return;
  withCallbacks(f, fileop::Unlock, 0, 0, [&]() -> long { i.share.unlock(); return 0; });
  clearError();
}

bool LOGOUT(long seconds, std::initializer_list<File*> files) {
  (void)seconds;  // the database waits for its writers itself
  if (!tLogout.empty()) {
    setError(err::BadTran);
    return false;
  }
  for (File* f : files) {
    auto& i = impl(*f);
    long e = i.opened ? 0 : err::NotOpen;
    if (!e && i.depth == 0) e = i.begin();
    if (e) {
      ROLLBACK();
      return fail(*f, e);
    }
    ++i.depth;
    if (files.size() > 1) i.journal(true);
    tLogout.push_back(f);
  }
  clearError();
  return true;
}

namespace {
bool endLogout(bool commit) {
  if (tLogout.empty()) {
    setError(err::NoLogout);
    return false;
  }
  auto files = std::move(tLogout);
  tLogout.clear();
  long first = 0;
  File* bad = nullptr;
  std::vector<FileImpl*> ending;
  for (File* f : files) {
    auto& i = impl(*f);
    if (i.depth == 0) continue;
    long e = 0;
    if (commit) {
      if (--i.depth == 0) ending.push_back(&i);
    } else {
      i.depth = 0;
      e = i.rollback();
      i.journal(false);
    }
    if (e && !first) first = e, bad = f;
  }
  if (!ending.empty()) {
    if (long e = commitTogether(ending); e && !first) first = e, bad = &ending.front()->file();
    for (FileImpl* i : ending) i->journal(false);
  }
  if (first) {
    if (first != err::FileSystem) setError(first, impl(*bad).name);
    return false;
  }
  clearError();
  return true;
}
}  // namespace

bool COMMIT() { return endLogout(true); }
bool ROLLBACK() { return endLogout(false); }

bool BUILD(File& f) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  return done(f, withCallbacks(f, fileop::Build, 0, 0, [&] { return i.build(); }));
}

bool BUILD(Key& k) { return BUILD(k.file()); }

std::string SEND(File& f, std::string_view option) {
  (void)f;
  // The options the system sends tune speed only; this driver needs neither.
  auto eq = option.find('=');
  clearError();
  return eq == std::string_view::npos ? std::string() : CLIP(option.substr(eq + 1));
}

std::string NAME(File& f) {
  auto& i = impl(f);
  return i.opened ? i.name : f.currentName();
}

long POINTER(File& f) { return static_cast<long>(impl(f).current); }
long BYTES(File& f) { return impl(f).opened ? impl(f).bytes() : 0; }

bool DUPLICATE(File& f) {
  if (usable(f, false)) return false;
  for (Key* k : f.keys())
    if (!(k->attrs() & Dup) && impl(f).duplicate(k->index(), impl(f).current)) return true;
  return false;
}

bool DUPLICATE(Key& k) {
  if ((k.attrs() & Dup) || usable(k.file(), false)) return false;
  return impl(k.file()).duplicate(k.index(), impl(k.file()).current);
}

namespace {
void clearField(const Field& fd, char* at, int how) {
  for (std::size_t e = 0; e < fd.dim; ++e, at += fd.size) {
    switch (fd.type) {
      case FieldType::Text: std::memset(at, how < 0 ? 0 : how > 0 ? 0xFF : ' ', fd.size); break;
      case FieldType::CText:
        std::memset(at, how > 0 ? 0xFF : 0, fd.size);
        at[fd.size - 1] = 0;
        break;
      case FieldType::U8: writeNumber(fd, at, how > 0 ? 255 : 0); break;
      case FieldType::I16: writeNumber(fd, at, how < 0 ? SHRT_MIN : how > 0 ? SHRT_MAX : 0); break;
      case FieldType::U16: writeNumber(fd, at, how > 0 ? USHRT_MAX : 0); break;
      case FieldType::I32: writeNumber(fd, at, how < 0 ? INT_MIN : how > 0 ? INT_MAX : 0); break;
      case FieldType::U32: writeNumber(fd, at, how > 0 ? UINT_MAX : 0); break;
      case FieldType::Group: break;
    }
  }
}
}  // namespace

void CLEAR(File& f, int how) {
  for (const auto& fd : f.layout().fields)
    if (fd.type != FieldType::Group) clearField(fd, f.record() + fd.offset, how);
}

void CLEARKEY(Key& k, int first, int how) {
  const auto& parts = k.components();
  for (std::size_t n = static_cast<std::size_t>(std::max(first, 1)) - 1; n < parts.size(); ++n) {
    const Field& fd = k.file().layout().fields[parts[n].field];
    // A descending component's lowest key value is its highest field value.
    clearField(fd, k.file().record() + fd.offset, parts[n].descending ? -how : how);
  }
}

bool AUTONUMBER(Key& k) {
  File& f = k.file();
  if (long e = usable(f, false)) return fail(f, e);
  const auto& parts = k.components();
  const Field& fd = f.layout().fields[parts.back().field];
  if (!isNumeric(fd.type)) return fail(f, err::BadKey);
  long long top = impl(f).maxValue(k.index(), static_cast<int>(parts.size()) - 1);
  if (top < 0) return false;
  writeNumber(fd, f.record() + fd.offset, top + 1);
  clearError();
  return true;
}

void CALLBACK(File& f, FileCallback* cb, bool remove) {
  auto& cbs = impl(f).callbacks;
  auto it = std::find(cbs.begin(), cbs.end(), cb);
  if (!remove) {
    if (it == cbs.end()) cbs.push_back(cb);
    return;
  }
  if (it == cbs.end()) return;
  CallbackParams p{&f, static_cast<long>(f.layout().length), 0, 0};
  std::string code, msg;
  if (cb->FUNCTIONCALLED(fileop::Callback, p, code, msg)) cbs.erase(it);
}

// ---- VIEW ----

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
  static long step(View& v, Seq& s, int dir, bool intoBuffer) {
    auto& i = impl(v.file_);
    const Layout& l = v.file_.layout();
    if (s.anchor == Seq::Fresh && s.rangeCount) {
      s.anchor = Seq::Value;
      s.image = dir > 0 ? s.lo : s.hi;
      s.valueParts = s.rangeCount;
    }
    const std::vector<int>* proj = v.project_.empty() ? nullptr : &v.project_;
    while (true) {
      long e = i.step(s, dir, intoBuffer ? proj : nullptr);
      if (e) return e;
      if (s.rangeCount) {
        const std::string& bound = dir > 0 ? s.hi : s.lo;
        int c = compareParts(l, s.parts, nocase(v), s.rangeCount, s.image.data(), bound.data());
        if ((dir > 0 && c > 0) || (dir < 0 && c < 0)) {
          i.release(s);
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
    long e = withCallbacks(f, dir > 0 ? fileop::Next : fileop::Previous, 0, 1,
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
  impl(v.file_).release(v.walk_->seq);
  v.open_ = false;
}

void SET(View& v) {
  if (!v.open_) return;
  impl(v.file_).release(v.walk_->seq);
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
  impl(v.file_).release(v.walk_->seq);
  v.walk_->seq = std::move(s);
}

bool DELETE(View& v) {
  File& f = v.file_;
  if (!v.open_) return fail(f, err::NotOpen);
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  long long rid = v.walk_->current;
  if (!rid) return fail(f, err::BadRec);
  long e = withCallbacks(f, fileop::Delete, rid, 1, [&] { return i.remove(rid); });
  if (e == 0) {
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
  while (ViewOps::step(v, s, 1, true) == 0) ++n;
  impl(f).release(s);
  std::memcpy(f.record(), saved.data(), saved.size());
  impl(f).current = savedCurrent;
  clearError();
  return n;
}

// ---- share modes and LOCK ----
// Byte locks on the lock file, one open file description per holder, so that
// holders in one process exclude each other as holders in two processes do.

namespace {
enum : off_t { kGuard = 0, kReads = 1, kWrites = 2, kDenyRead = 3, kDenyWrite = 4, kLock = 5, kTxn = 6 };

bool lockByte(int fd, off_t at, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

// True when some other holder has the byte in a way that conflicts with an exclusive lock.
bool heldByOther(int fd, off_t at) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}
}  // namespace

bool lockTxnByte(int fd, bool wait) { return lockByte(fd, kTxn, F_WRLCK, wait); }

long ShareLock::acquire(const std::string& lockPath, int accessMode) {
  release();
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return errno == ENOENT ? err::NoFile : err::NoAccess;
  int acc = accessMode & 0x0F;
  int share = accessMode & 0xF0;
  bool reads = acc != access::WriteOnly, writes = acc != access::ReadOnly;
  bool denyRead = share == 0 || share == access::DenyAll || share == access::DenyRead;
  bool denyWrite = share == 0 || share == access::DenyAll || share == access::DenyWrite;
  if (!lockByte(fd_, kGuard, F_WRLCK, true)) {
    // A read-only lock file: nobody can hold deny locks on it, so only sharing readers are possible.
    if (writes || denyRead || denyWrite) {
      release();
      return err::NoAccess;
    }
    return 0;
  }
  bool conflict = (reads && heldByOther(fd_, kDenyRead)) || (writes && heldByOther(fd_, kDenyWrite)) ||
                  (denyRead && heldByOther(fd_, kReads)) || (denyWrite && heldByOther(fd_, kWrites));
  if (!conflict) {
    if (reads) lockByte(fd_, kReads, F_RDLCK, false);
    if (writes) lockByte(fd_, kWrites, F_RDLCK, false);
    if (denyRead) lockByte(fd_, kDenyRead, F_RDLCK, false);
    if (denyWrite) lockByte(fd_, kDenyWrite, F_RDLCK, false);
  }
  lockByte(fd_, kGuard, F_UNLCK, false);
  if (conflict) {
    release();
    return err::NoAccess;
  }
  return 0;
}

void ShareLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  locked_ = false;
}

bool ShareLock::lock(long ms) {
  if (fd_ < 0) return false;
  if (locked_) return true;
  if (ms < 0) {
    locked_ = lockByte(fd_, kLock, F_WRLCK, true);
    return locked_;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!(locked_ = lockByte(fd_, kLock, F_WRLCK, false))) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void ShareLock::unlock() {
  if (fd_ >= 0 && locked_) lockByte(fd_, kLock, F_UNLCK, false);
  locked_ = false;
}

bool ShareLock::lockedByOther() const { return fd_ >= 0 && !locked_ && heldByOther(fd_, kLock); }

}  // namespace rt
