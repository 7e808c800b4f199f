/*
 * Implements the record-file verbs over a per-file FileImpl, which is SQLite-backed for TopSpeed
 * files and text-based for ASCII and DOS files. Most verbs follow the same path: usable checks
 * open state and access, withCallbacks runs the driver operation, and done reports the resulting
 * Status to the thread's error state. The FileImpl keeps the state the verbs share: seq (set by
 * SET and RESET, read by NEXT and PREVIOUS), current (the pointer PUT and DELETE act on), depth
 * (nesting of STREAM and LOGOUT) and share (the lock beside the file). The thread-local tLogout
 * lists the calling thread's transaction files from LOGOUT until COMMIT or ROLLBACK. Global
 * counters under callbackMutex let a CALLBACK removal wait out other threads' calls in progress.
 */
#include "platform/rt/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/rt/error.h"
#include "platform/rt/file_codec.h"
#include "platform/rt/file_impl.h"
#include "platform/rt/file_text.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/view.h"
#include "platform/win/charset.h"
#include "platform/win/lockedfile.h"

namespace rt {

// ---- keys and files ----

Key::Key(File& file, std::string label, std::initializer_list<KeyPart> parts, unsigned attrs, std::string name)
    : file_(file), label_(std::move(label)), name_(std::move(name)), attrs_(attrs), index_(static_cast<int>(file.keys_.size())) {
  // Each part's address becomes a byte offset into this file's record buffer, and leafAt maps that
  // offset to a leaf field index. A negative result means the part lies outside this record.
  for (const auto& p : parts) {
    auto off = static_cast<std::size_t>(static_cast<const char*>(p.at) - file.record_);
    int leaf = file.layout_.leafAt(off);
    if (leaf < 0) throw std::logic_error("key " + label_ + ": a component is not a field of the record");
    parts_.push_back({leaf, p.descending});
  }
  // index_ was taken from keys_.size() before this push, so keys are numbered 0, 1, 2 in
  // declaration order and index() equals the key's place in keys().
  file.keys_.push_back(this);
}

FileImpl& impl(File& f) { return *f.impl_; }

void Status::report(const std::string& file) const {
  // A zero code clears the error; file-system errors carry the driver's code and text, and other
  // codes carry the driver text only when there is one.
  if (!code_) clearError();
  else if (code_ == err::FileSystem) setDriverError(driverCode_, driverText_, file);
  else if (!driverText_.empty()) setDescribedError(code_, driverText_, file);
  else setError(code_, file);
}

bool done(File& f, const Status& e) {
  // Reports under the name the file was opened with; returns true only for a zero Status.
  e.report(impl(f).name);
  return !e;
}

// The low nibble is the access: mode 0x22 (ReadWrite|DenyWrite) gives 2, which is both readable
// and writable, while WriteOnly (1) is only writable.
bool canRead(FileImpl& i) { return (i.mode & 0x0F) != access::WriteOnly; }
bool canWrite(FileImpl& i) { return (i.mode & 0x0F) == access::WriteOnly || (i.mode & 0x0F) == access::ReadWrite; }

// Checks an operation that needs an open file with the given access.
long usable(File& f, bool write) {
  auto& i = impl(f);
  if (!i.opened) return err::NotOpen;
  if (write ? !canWrite(i) : !canRead(i)) return err::NoAccess;
  // Another holder's lock refuses a write only at depth 0, outside a STREAM or LOGOUT.
  if (write && i.depth == 0 && i.share.lockedByOther()) return err::IsLocked;
  return 0;
}

bool fail(File& f, long e) {
  // Before the first OPEN the impl's name is empty, so the error names the file by its label.
  setError(e, impl(f).name.empty() ? f.label() : impl(f).name);
  return false;
}


// For "/data/a.tps" checks whether "/data" exists: if it does the error is NoFile, otherwise
// NoPath. A name with no slash, or one only at position 0, gives NoFile.
long missingFileError(const std::string& disk) {
  auto slash = disk.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return err::NoFile;
  return ::access(disk.substr(0, slash).c_str(), F_OK) == 0 ? err::NoFile : err::NoPath;
}

File::File(std::string label, Driver driver, const Layout& layout, void* record, unsigned attrs)
    : label_(std::move(label)), driver_(driver), layout_(layout), record_(static_cast<char*>(record)),
      attrs_(attrs) {
  // ASCII and DOS files both get the text implementation.
  impl_ = driver == Driver::TopSpeed ? makeSqlFile(*this) : makeTextFile(*this);
}

File::~File() { CLOSE(*this); }

// Setting a fixed name or owner drops any bound variable, so whichever of set and bind came last
// wins.
void File::setName(std::string name) { name_ = std::move(name); nameFn_ = nullptr; }
void File::setOwner(std::string owner) { owner_ = std::move(owner); ownerFn_ = nullptr; }
bool File::isOpen() const { return impl_->opened; }
int File::openMode() const { return impl_->opened ? impl_->mode : 0; }

std::string File::currentName() const {
  std::string n = CLIP(nameFn_ ? nameFn_() : name_);
  // A blank name falls back to the label. For TopSpeed, "data/LANG" becomes "data/LANG.tps", while
  // "LANG.dat" stays as it is; only the part after the last separator is checked for a dot.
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

// Files in the calling thread's LOGOUT, in the order given; empty outside one.
thread_local std::vector<File*> tLogout;

// Where OPEN and CREATE find the file, its share locks and its owner.
struct Target {
  std::string disk, lock, owner;
  int refused = 0;  // the errno of a link not followed
};
Target target(File& f) {
  // The resolved name is stored on the impl, so NAME and error reports use it until the next OPEN
  // or CREATE.
  impl(f).name = f.currentName();
  Target t{diskPath(impl(f).name), {}, f.currentOwner()};
  // A record file reached through a link is the file the link names: its
  // share locks and log are beside that file, and a CREATE replaces that
  // file and keeps the link.
  // A link another user planted in a shared folder is not followed at all.
  std::string linked;
  // A non-zero result refuses the file. Otherwise only TopSpeed files take the linked path, and
  // text files keep the path as named.
  if (int e = win::followLink(t.disk, linked)) t.refused = e;
  else if (f.driver() == Driver::TopSpeed) t.disk = linked;
  // A TopSpeed lock is a separate file, e.g. "a.tps" locks through "a.tps-lock"; a text file locks
  // itself, which is how OPEN and CREATE tell the two cases apart.
  t.lock = f.driver() == Driver::TopSpeed ? t.disk + "-lock" : t.disk;
  return t;
}

bool refuse(File& f, const Target& t) {
  setFileError(t.refused, impl(f).name, t.disk);
  return false;
}

}  // namespace

bool OPEN(File& f, int accessMode) {
  auto& i = impl(f);
  // Opening an open file fails with IsOpen; on any failure below, opened stays false.
  if (i.opened) return fail(f, err::IsOpen);
  Target t = target(f);
  if (t.refused) return refuse(f, t);
  i.mode = accessMode;  // the driver opens a file only read without write access
  Status e = withCallbacks(f, fileop::Open, 0, 0, [&]() -> Status {
    const bool mayCreate = (f.attrs() & Create) != 0;
    // Equal only for text files.
    if (t.lock == t.disk) {
      // A text file is its own lock file: it is found (or made) first.
      if (Status r = i.open(t.disk, mayCreate, t.owner)) return r;
      if (Status r = i.share.acquire(t.lock, accessMode, true)) {
        // A file opened without its share is closed again, so a failed OPEN holds nothing.
        i.close();
        return r;
      }
      return 0;
    }
    // The share comes first: a file replaced as a whole is replaced only
    // while nobody holds a share, so what is opened under one is the file
    // at the name, never one that a new file has just taken the place of.
    if (Status r = i.share.acquire(t.lock, accessMode)) {
      // A missing file or folder is the cause the user is told.
      if (Status o = i.open(t.disk, mayCreate, t.owner)) return o;
      // The probe open worked, so the share error r is the one reported.
      i.close();
      return r;
    }
    if (Status r = i.open(t.disk, mayCreate, t.owner)) {
      // The share is released when the open fails, so a failed OPEN leaves no share held.
      i.share.release();
      return r;
    }
    return 0;
  });
  if (e) return done(f, e);
  // State is set only after success. Resetting seq makes the first NEXT start at file order, and
  // current 0 means there is no record for PUT or DELETE.
  i.opened = true;
  i.mode = accessMode;
  i.current = 0;
  i.seq = Seq{};
  return done(f, 0);
}

bool CREATE(File& f) {
  auto& i = impl(f);
  // CREATE makes the file but leaves it closed, needing its own OPEN.
  if (i.opened) return fail(f, err::IsOpen);
  Target t = target(f);
  if (t.refused) return refuse(f, t);
  Status e = withCallbacks(f, fileop::Create, 0, 0, [&]() -> Status {
    // A file another holder has open is not replaced under it.
    ShareLock probe;
    // The DenyAll probe is taken only when a file already exists at the disk path; it fails while
    // any other holder has that file open.
    if (::access(t.disk.c_str(), F_OK) == 0)
      if (Status r = probe.acquire(t.lock, access::ReadWrite | access::DenyAll, t.lock == t.disk)) return r;
    return i.create(t.disk, t.owner);
  });
  return done(f, e);
}

namespace {
// Messages from CLOSEs whose close failed, shared by all threads under the mutex and drained by
// takeUnfoldedLogs.
std::mutex gUnfoldedMutex;
std::vector<std::string> gUnfolded;
}  // namespace

void CLOSE(File& f) {
  auto& i = impl(f);
  // Closing a closed file does nothing and sets no error.
  if (!i.opened) return;
  Status closed;
  withCallbacks(f, fileop::Close, 0, 0, [&]() -> Status {
    // An open STREAM or LOGOUT is committed, not rolled back, at CLOSE.
    if (i.depth > 0) {
      i.depth = 0;
      i.commit();
    }
    // Leaves the thread's LOGOUT, so a later COMMIT or ROLLBACK skips this file.
    tLogout.erase(std::remove(tLogout.begin(), tLogout.end(), &f), tLogout.end());
    i.seq = Seq{};
    // The close's status is kept for after the callbacks; the lambda itself returns 0.
    closed = i.close();
    i.share.release();
    return 0;
  });
  // The file counts as closed whatever the close returned.
  i.opened = false;
  i.current = 0;
  // What the close could not write back is said, and kept for the end of
  // the program's command (most closes are not asked how they went).
  if (closed) {
    // report sets the thread's error, which errorMessage then reads back as the text to keep.
    closed.report(i.name);
    std::lock_guard hold(gUnfoldedMutex);
    gUnfolded.push_back(errorMessage());
  }
}

std::vector<std::string> takeUnfoldedLogs() {
  std::lock_guard hold(gUnfoldedMutex);
  // Swaps in an empty list, so each message is returned once.
  return std::exchange(gUnfolded, {});
}

namespace {
void setSeq(File& f, Seq s) { impl(f).seq = std::move(s); }
// Key order from the start: the key's components and index with the default anchor.
Seq keySeq(Key& k) {
  Seq s;
  s.parts = k.components();
  s.key = k.index();
  return s;
}
}  // namespace

void SET(File& f) { setSeq(f, Seq{}); }

void SET(File& f, long pointer) {
  // Anchored at record rid, inclusive, so the first NEXT reads that record itself.
  Seq s;
  s.anchor = Seq::Record;
  s.rid = pointer;
  s.inclusive = true;
  setSeq(f, std::move(s));
}

void SET(Key& k) { setSeq(k.file(), keySeq(k)); }

void SET(Key& k, Key& start) {
  (void)start;
  // Anchored on a copy of the buffer as it is now, so later changes to the buffer do not move the
  // start.
  Seq s = keySeq(k);
  s.anchor = Seq::Value;
  s.image = std::string(k.file().image());
  setSeq(k.file(), std::move(s));
}

namespace {
// dir is +1 for NEXT and -1 for PREVIOUS, stepping through the sequence last set by SET or RESET.
bool stepFile(File& f, int dir) {
  if (long e = usable(f, false)) return fail(f, e);
  auto& i = impl(f);
  Status e = withCallbacks(f, dir > 0 ? fileop::Next : fileop::Previous, 0, 0,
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

// s.image starts as a copy of the buffer; decodePosition fills rid and the key values into it, and
// ok tells whether it could decode. The inclusive record anchor makes NEXT read the positioned
// record again.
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
// File positions encode only the current pointer and no key components.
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
  // A position that does not decode gives NoRec before the file's open state is checked.
  if (!decodePosition(f.layout(), {}, position, rid, img)) return fail(f, err::NoRec);
  if (long e = usable(f, false)) return fail(f, e);
  auto& i = impl(f);
  return done(f, withCallbacks(f, fileop::Reget, rid, 0, [&] { return i.getPointer(rid); }));
}

bool REGET(Key& k, std::string_view position) { return REGET(k.file(), position); }

// ---- writes ----

bool ADD(File& f) {
  // Writes need write access and, outside a transaction, no other holder's lock.
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  return done(f, withCallbacks(f, fileop::Add, 0, 0, [&] { return i.add(); }));
}

bool PUT(File& f) {
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  // PUT and DELETE need a current record; current is 0 after OPEN, DELETE and EMPTY, which gives
  // BadRec.
  if (!i.current) return fail(f, err::BadRec);
  return done(f, withCallbacks(f, fileop::Put, i.current, 0, [&] { return i.put(i.current); }));
}

bool DELETE(File& f) {
  if (long e = usable(f, true)) return fail(f, e);
  auto& i = impl(f);
  if (!i.current) return fail(f, err::BadRec);
  Status e = withCallbacks(f, fileop::Delete, i.current, 0, [&] { return i.remove(i.current); });
  // Clearing current makes a second DELETE or PUT fail with BadRec instead of acting again.
  if (!e) i.current = 0;
  return done(f, e);
}

long RECORDS(File& f) {
  // The comma operator sets the error and still returns 0. records(-1) counts the whole file; a
  // negative count returns 0 without clearing the error.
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
  // The high nibble is the share. EMPTY is allowed under the file's own LOCK, or when the file was
  // opened DenyAll, DenyWrite or with no share given; e.g. 0x42 (ReadWrite|DenyNone) without a
  // LOCK gives ExclRec.
  int share = i.mode & 0xF0;
  if (!i.share.locked() && share != access::DenyAll && share != access::DenyWrite && share != 0)
    return fail(f, err::ExclRec);
  Status e = withCallbacks(f, fileop::Empty, 0, 0, [&] { return i.empty(); });
  if (!e) i.current = 0;
  return done(f, e);
}

bool STREAM(File& f) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  // As with single writes, another holder's lock is checked only for a writable file at depth 0.
  if (i.depth == 0 && canWrite(i) && i.share.lockedByOther()) return fail(f, err::IsLocked);
  Status e = withCallbacks(f, fileop::Stream, 0, 0, [&]() -> Status {
    // STREAMs nest, and only the outermost one begins the driver's transaction.
    if (i.depth == 0)
      if (Status r = i.begin()) return r;
    ++i.depth;
    return 0;
  });
  return done(f, e);
}

bool FLUSH(File& f) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  Status e = withCallbacks(f, fileop::Flush, 0, 0, [&]() -> Status {
    // A FLUSH outside a STREAM succeeds and does nothing; only the drop from depth 1 to 0 commits.
    if (i.depth == 0) return 0;
    if (--i.depth == 0) return i.commit();
    return 0;
  });
  return done(f, e);
}

long streamDepth(File& f) {
  auto& i = impl(f);
  return i.opened ? static_cast<long>(i.depth) : 0;
}

bool abandonStream(File& f) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  if (i.depth == 0) return done(f, 0);
  // Rolls back every nesting level at once.
  i.depth = 0;
  return done(f, i.rollback());
}

bool LOCK(File& f, std::optional<long> seconds) {
  auto& i = impl(f);
  if (!i.opened) return fail(f, err::NotOpen);
  Status e = withCallbacks(f, fileop::Lock, 0, 0, [&]() -> Status {
    // Seconds become milliseconds (5 gives 5000); -1 means no limit.
    return i.share.lock(seconds ? *seconds * 1000 : -1) ? 0 : err::IsLocked;
  });
  return done(f, e);
}

void UNLOCK(File& f) {
  auto& i = impl(f);
  if (!i.opened) return;
  withCallbacks(f, fileop::Unlock, 0, 0, [&]() -> Status { i.share.unlock(); return 0; });
  // UNLOCK always clears the error, even when the file holds no lock.
  clearError();
}

bool LOGOUT(long seconds, std::initializer_list<File*> files) {
  return LOGOUT(seconds, std::span<File* const>(files.begin(), files.size()));
}

bool LOGOUT(long seconds, std::span<File* const> files) {
  // A second LOGOUT before COMMIT or ROLLBACK fails with BadTran.
  if (!tLogout.empty()) {
    setError(err::BadTran);
    return false;
  }
  // The database waits for its other writers itself; a file another holder
  // has LOCKed is waited for up to `seconds`, as a single write would refuse it.
  long ms = std::max(seconds, 0L) * 1000;
  for (File* f : files) {
    auto& i = impl(*f);
    Status e = i.opened ? Status() : Status(err::NotOpen);
    // A file already inside a STREAM (depth > 0) skips both the wait and begin and joins by depth
    // alone.
    if (!e && i.depth == 0 && canWrite(i) && !i.share.waitFree(ms)) e = Status(err::IsLocked);
    if (!e && i.depth == 0) e = i.begin();
    if (e) {
      // Undoes the files already taken by this call; done then reports this file's error over
      // whatever ROLLBACK set.
      ROLLBACK();
      return done(*f, e);
    }
    ++i.depth;
    // The journal flag is set only for a LOGOUT of two or more files.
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
  // The list is taken first, so the thread counts as outside a LOGOUT while the files are ended.
  auto files = std::move(tLogout);
  tLogout.clear();
  Status first;
  File* bad = nullptr;
  std::vector<FileImpl*> ending;
  for (File* f : files) {
    auto& i = impl(*f);
    // Skips files whose depth already reached 0, such as one whose stream was abandoned.
    if (i.depth == 0) continue;
    Status e;
    if (commit) {
      // Only files whose depth returns to 0 are committed, all together; a file still inside an
      // outer STREAM keeps its writes pending.
      if (--i.depth == 0) ending.push_back(&i);
    } else {
      i.depth = 0;
      e = i.rollback();
      i.journal(false);
    }
    // Keeps the first error and its file, reported once all files are ended.
    if (e && !first) first = e, bad = f;
  }
  if (!ending.empty()) {
    // A failed joint commit is reported against the first file in it.
    if (Status e = commitTogether(ending); e && !first) first = e, bad = &ending.front()->file();
    for (FileImpl* i : ending) i->journal(false);
  }
  if (first) {
    first.report(impl(*bad).name);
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
  // "QUICKSCAN=on" gives "on", and an option with no '=' gives "".
  return eq == std::string_view::npos ? std::string() : CLIP(option.substr(eq + 1));
}

std::string NAME(File& f) {
  auto& i = impl(f);
  // While open, the name it was opened under; else the name an OPEN would use now.
  return i.opened ? i.name : f.currentName();
}

long POINTER(File& f) { return static_cast<long>(impl(f).current); }
long BYTES(File& f) { return impl(f).opened ? impl(f).bytes() : 0; }
bool lastLineCut(File& f) { return impl(f).opened && impl(f).lastLineCut(); }

bool DUPLICATE(File& f) {
  // An unusable file gives false without setting the error. Only keys without Dup are checked,
  // against the current record.
  if (usable(f, false)) return false;
  for (Key* k : f.keys())
    if (!(k->attrs() & Dup) && impl(f).duplicate(k->index(), impl(f).current)) return true;
  return false;
}

bool DUPLICATE(Key& k) {
  if ((k.attrs() & Dup) || usable(k.file(), false)) return false;
  return impl(k.file()).duplicate(k.index(), impl(k.file()).current);
}

void CLEAR(File& f, int how) {
  auto& i = impl(f);
  // For a plain CLEAR, copies the cached blank image instead of clearing field by field.
  if (how == 0 && !i.blank.empty()) {
    std::memcpy(f.record(), i.blank.data(), i.blank.size());
    return;
  }
  for (const auto& fd : f.layout().fields)
    if (fd.type != FieldType::Group) clearField(fd, f.record() + fd.offset, how);
  // The image is cached once, after the first field-by-field plain CLEAR, and blankTried stops the
  // layout being checked again.
  if (how != 0 || i.blankTried) return;
  i.blankTried = true;
  // Bytes no field describes keep their value: such a layout clears field by field.
  try {
    f.layout().checkCoverage(f.label().c_str());
  } catch (const std::logic_error&) {
    return;
  }
  i.blank.assign(f.record(), f.layout().length);
}

void CLEARKEY(Key& k, int first, int how) {
  const auto& parts = k.components();
  // A first below 1 counts as 1; first 3 starts at parts[2].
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
  // The highest value of the last component among records sharing the earlier parts.size()-1
  // components; e.g. top 41 writes 42, and a negative result returns false.
  long long top = impl(f).maxValue(k.index(), static_cast<int>(parts.size()) - 1);
  if (top < 0) return false;
  writeNumber(fd, f.record() + fd.offset, top + 1);
  clearError();
  return true;
}

std::mutex& callbackMutex() {
  static std::mutex m;
  return m;
}

namespace {
// Calls in progress to each callback, by all threads and by this one.
std::map<FileCallback*, int>& callbacksInUse() {
  static std::map<FileCallback*, int> m;
  return m;
}
thread_local std::map<FileCallback*, int> tCallbacksInUse;
std::condition_variable& callbacksReleased() {
  static std::condition_variable cv;
  return cv;
}
}  // namespace

// Counts one use per call, both for all threads and for this one; releaseCallbacks undoes the
// counts and wakes any CALLBACK removal that is waiting.
void holdCallbacks(const std::vector<FileCallback*>& cbs) {
  for (auto* cb : cbs) {
    ++callbacksInUse()[cb];
    ++tCallbacksInUse[cb];
  }
}

void releaseCallbacks(const std::vector<FileCallback*>& cbs) {
  {
    std::lock_guard lock(callbackMutex());
    for (auto* cb : cbs) {
      if (--callbacksInUse()[cb] == 0) callbacksInUse().erase(cb);
      if (--tCallbacksInUse[cb] == 0) tCallbacksInUse.erase(cb);
    }
  }
  callbacksReleased().notify_all();
}

void CALLBACK(File& f, FileCallback* cb, bool remove) {
  auto& cbs = impl(f).callbacks;
  {
    std::lock_guard lock(callbackMutex());
    auto it = std::find(cbs.begin(), cbs.end(), cb);
    if (!remove) {
      // Adding a callback that is already registered does nothing.
      if (it == cbs.end()) cbs.push_back(cb);
      return;
    }
    if (it == cbs.end()) return;
  }
  CallbackParams p{&f, static_cast<long>(f.layout().length), 0, 0};
  std::string code, msg;
  // The object is asked with opcode Callback, the record length and pointer 0; a false answer
  // keeps it registered.
  if (!cb->FUNCTIONCALLED(fileop::Callback, p, code, msg)) return;
  std::unique_lock lock(callbackMutex());
  auto it = std::find(cbs.begin(), cbs.end(), cb);
  if (it != cbs.end()) cbs.erase(it);
  // Another thread that took it before it went is still calling it: its
  // owner may be freed only once those calls are over.
  callbacksReleased().wait(lock, [cb] {
    auto all = callbacksInUse().find(cb);
    auto mine = tCallbacksInUse.find(cb);
    // The wait ends when no call is in progress, or when every one is this thread's own, as when
    // the removal is made from inside the callback itself.
    return all == callbacksInUse().end() || (mine != tCallbacksInUse.end() && all->second == mine->second);
  });
}

}  // namespace rt
