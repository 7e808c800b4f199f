#pragma once
// The driver side of record files: what every driver implements, and the
// state of a walk (a file's sequence or a view's).

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <mutex>
#include <vector>

#include "platform/rt/file.h"
#include "platform/rt/error.h"
#include "platform/rt/view.h"

namespace rt {

// The outcome of a driver operation: 0 or the runtime's error code. A driver
// error (90) carries the driver's own code and text, which the verb reports.
class Status {
 public:
  Status() = default;
  Status(long code) : code_(code) {}  // NOLINT: a runtime error code is a status
  static Status driver(std::string code, std::string text) {
    Status s(err::FileSystem);
    s.driverCode_ = std::move(code);
    s.driverText_ = std::move(text);
    return s;
  }
  // A runtime error with a text that says more than the code's own (which program holds a file).
  static Status described(long code, std::string text) {
    Status s(code);
    s.driverText_ = std::move(text);
    return s;
  }
  long code() const { return code_; }
  explicit operator bool() const { return code_ != 0; }
  // Sets the thread's error state to this outcome for the file's name.
  void report(const std::string& file) const;

 private:
  long code_ = 0;
  std::string driverCode_, driverText_;
};

// The error of opening a file that is not there: 3 when its folder is missing too, else 2.
long missingFileError(const std::string& disk);

// A driver's open read through a sequence, kept while the walk goes on in one
// direction. The sequence owns it: it ends with the sequence, when the
// sequence is reset, or when the driver drops every open read (a write, a
// close), after which the driver sees it as dead and starts a new one.
class Cursor {
 public:
  virtual ~Cursor() = default;
};

// One sequence through a file: its order, where it stands, and an optional range.
struct Seq {
  std::vector<Key::Component> parts;  // empty: file order (by pointer)
  int key = -1;                       // the key giving the order (its OPT and NOCASE apply)
  enum Anchor { Fresh, Value, Record } anchor = Fresh;
  std::string image;                  // Value/Record: the key values, as a record image
  long long rid = 0;                  // Record: the record's pointer
  int valueParts = 0;                 // Value: how many leading parts it compares (0: all)
  long long next = 0;                 // text drivers: where the record after it starts
  bool inclusive = true;              // Record: the anchor record itself is read again
  int rangeCount = 0;                 // range on the first parts
  std::string lo, hi;                 // its bounds, as record images
  std::unique_ptr<Cursor> cursor;
};

// The words for a program found holding a file (win::processHolding's
// answer): " (NAME, process N)", " (by a program this user cannot see)" for
// one that cannot be seen, nothing for none.
std::string holderInWords(pid_t holder);

// A lock file beside a record file ("NAME-lock"), on the rule of every file
// beside one: opened without following a link and without waiting, used only
// when it is a regular file of one link that is the record file's owner's or
// this user's (else left as it is, and the open says why), and made, where
// none is, with the record file's owner and group (when root makes it) and
// reaching no one the record file does not let read and write it.
class LockFile {
 public:
  LockFile() = default;
  ~LockFile() { close(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  enum class Opened {
    Writable,  // open to read and write
    ReadOnly,  // open only to read, or not at all: one this user may not write
    None,      // none is there and none can be made (a read-only folder)
    Refused,   // not this layer's, or not to be opened: `refused` says why
  };
  // Opens (or makes) the lock file at lockPath; a reader (mayReadOnly) takes
  // what it may read, or none.
  Opened open(const std::string& lockPath, bool mayReadOnly, Status& refused);
  // Opens a file that is its own lock file (a text file), as it is.
  void openItself(const std::string& path, bool mayReadOnly);
  int fd() const { return fd_; }
  void close();
  // Removes the lock file when no other holder has any byte of it and it is
  // still the file at its name.
  void removeIfFree();
  // Closes it and says that another program holds it, naming that program
  // where it can be seen.
  Status heldError();

 private:
  int fd_ = -1;
  std::string path_;
};

// Process-wide share modes and the whole-file lock, held through byte locks
// on a lock file (a separate description per holder). A lock file of its own
// ("NAME-lock") is removed by its last holder, so none stays beside a file
// that nobody has open. Every wait for a byte another holder has is bounded;
// then the holder is named.
class ShareLock {
 public:
  ~ShareLock() { release(); }
  // Takes the access and share of an OPEN; 0 or the runtime's error. While a
  // replacement of the file is about to land (announceReplacement), it waits
  // for it, up to kReplacementWaitMs, rather than being refused by it.
  // `itself`: lockPath is the file itself (a text file), not a lock file
  // beside it.
  Status acquire(const std::string& lockPath, int accessMode, bool itself = false);
  static constexpr long kReplacementWaitMs = 60000;
  void release();
  // LOCK: waits at most `ms` milliseconds (negative: for ever).
  bool lock(long ms);
  void unlock();
  bool locked() const { return locked_; }
  // True when another holder has the whole-file lock.
  bool lockedByOther() const;
  // A writer's turn to replace the whole file (Replacement), taken without
  // any access or share: waits at most ms; 0, 32 when another writer keeps
  // it, or the error that keeps the lock file from being made.
  Status takeTurn(const std::string& lockPath, long ms);
  // Waits at most ms for another holder's whole-file lock to go; false when it stays.
  bool waitFree(long ms) const;
  // Held with the turn: a new file is about to replace this one. Holders
  // that come meanwhile wait, so the holders of the moment can close and
  // the replacement is not held off for good by readers that come and go.
  void announceReplacement();
  // The replacing writer's own share (ReadWrite, DenyAll), which alone does not wait for the announcement.
  Status acquireSole(const std::string& lockPath);

 private:
  enum class Guard {
    Held,      // the lock file is open and its guard byte held
    None,      // no lock file can be made, and a reader goes on without
    ReadOnly,  // one this user may only read: nobody can hold deny locks on it
    Refused,   // `refused` says why
  };
  Guard openGuarded(bool mayReadOnly, Status& refused);
  Status take(const std::string& lockPath, int accessMode, bool waitReplacement, bool itself);

  LockFile file_;
  bool locked_ = false;
  std::string path_;
  bool itself_ = false;
  bool removable_ = false;
  int held_ = -1;  // its place among the lock files a signal's handler removes
};

class FileImpl {
 public:
  explicit FileImpl(File& f) : file_(f) {}
  virtual ~FileImpl() = default;

  // Each returns 0 or a runtime error code (after setting a driver error itself for 90).
  virtual Status open(const std::string& disk, bool mayCreate, const std::string& owner) = 0;
  virtual Status create(const std::string& disk, const std::string& owner) = 0;
  // Closes the file: 0, or what it could not write back as it closed (the
  // file is closed all the same).
  virtual Status close() = 0;
  // Reads the next record of the sequence in the direction (+1/-1) into the
  // buffer (only the projected fields when given); 33 at the end.
  virtual Status step(Seq& s, int dir, const std::vector<int>* project) = 0;
  virtual Status getKey(int key) = 0;
  virtual Status getPointer(long long rid) = 0;
  virtual Status add() = 0;
  virtual Status put(long long rid) = 0;
  virtual Status remove(long long rid) = 0;
  virtual long records(int key) = 0;
  virtual Status empty() = 0;
  virtual Status begin() = 0;   // STREAM, LOGOUT
  virtual Status commit() = 0;  // FLUSH, COMMIT
  virtual Status rollback() = 0;
  virtual Status build() = 0;
  virtual bool duplicate(int key, long long exceptRid) = 0;
  virtual long long maxValue(int key, int component) = 0;
  virtual long bytes() = 0;
  virtual bool lastLineCut() { return false; }

  // Transactions over several files (file_commit.cpp). journal(true) starts
  // recording the changes of the running transaction; journalPath() is the
  // file's absolute path while it records (blank: it takes no part);
  // noteCommit() writes the transaction's id into the file inside its
  // transaction; recover() finishes a transaction cut short, when the file's
  // marker says there is one.
  virtual void journal(bool on) { (void)on; }
  virtual std::string journalPath() const { return {}; }
  virtual std::string takeRedo() { return {}; }
  virtual Status noteCommit(const std::string& id) { (void)id; return 0; }
  virtual Status recover() { return 0; }

  File& file() { return file_; }
  long long current = 0;  // pointer of the record last read or written; 0 none
  Seq seq;                // the file's own sequence
  bool opened = false;
  int mode = 0;           // access mode of the OPEN
  std::string name;       // NAME(): the name it was opened under
  int depth = 0;          // nesting of STREAM and LOGOUT
  std::vector<FileCallback*> callbacks;
  ShareLock share;
  // The buffer as CLEAR leaves it, kept once CLEAR has run on a layout whose
  // fields cover every byte, so that a later CLEAR is one copy.
  std::string blank;
  bool blankTried = false;

 protected:
  File& file_;
};

// ---- transactions over several files ----
struct TxnMarker {
  std::string journal, id;  // blank id: no marker
  // Why the marker or its journal may not be used (left as they are, nothing
  // replayed); blank when they may.
  std::string refused;
};
std::string txnMarkerPath(const std::string& disk);
TxnMarker readTxnMarker(const std::string& disk);
// A file's part of a journal's changes; nullopt when the journal is not there
// or not a journal of this id. The journal was checked by readTxnMarker.
std::optional<std::string> journalPart(const std::string& journal, const std::string& id, const std::string& disk);
// Why a file beside the record file `disk` (its marker, journal, or SQLite's
// log, index or journal) may not be used: it is not a regular file, has
// another link, or belongs to neither the record file's owner nor this
// user. Blank when it may be used or is not there.
std::string sideFileRefused(const std::string& side, const std::string& disk);
// The same for the file beside it as it is seen (its lstat or its fstat).
std::string sideFileRefused(const struct stat& side, const std::string& disk);
// Removes the file's marker, and the journal once no marker names it.
void finishTxnMarker(const std::string& disk, const TxnMarker& m);
// Holds the transaction byte of a lock file while it lives, waiting a
// bounded time for another holder's. Where no lock file can be made or
// written, nobody takes turns on it and it holds nothing.
class TxnLock {
 public:
  explicit TxnLock(const std::string& lockPath);
  ~TxnLock();
  TxnLock(const TxnLock&) = delete;
  TxnLock& operator=(const TxnLock&) = delete;
  // 0, or why the byte is not held: another program kept it past the wait,
  // or the lock file is not this layer's.
  const Status& status() const { return status_; }

 private:
  LockFile file_;
  Status status_;
};
// COMMIT of the files whose transactions end now, together.
Status commitTogether(const std::vector<FileImpl*>& files);

std::unique_ptr<FileImpl> makeSqlFile(File& f);
std::unique_ptr<FileImpl> makeTextFile(File& f);


// ---- what the verbs share (file.cpp) ----
FileImpl& impl(File& f);
// Ends a verb: clears the error state, or sets it to the driver's outcome; true when it went well.
bool done(File& f, const Status& e);
// Sets the error and gives false.
bool fail(File& f, long e);
// 0 when the file is open with the access an operation needs, else its error.
long usable(File& f, bool write);
// A sequence restarting at a position in an order; ok is false when it is not a position.
Seq positionSeq(File& f, std::vector<Key::Component> parts, int key, std::string_view pos, bool& ok);

// Guards every file's callback list: threads that share a file register
// their managers' callbacks on it at once.
std::mutex& callbackMutex();
// A callback taken from a list to be called is held until the call is over:
// its removal waits for the calls other threads are making to it, so that its
// owner is not freed under them.
void holdCallbacks(const std::vector<FileCallback*>& cbs);  // with callbackMutex held
void releaseCallbacks(const std::vector<FileCallback*>& cbs);

// Runs a driver operation between the file's callbacks.
template <class Fn>
Status withCallbacks(File& f, long op, long long pointer, long view, Fn fn) {
  auto& i = impl(f);
  std::vector<FileCallback*> cbs;
  {
    std::lock_guard lock(callbackMutex());
    cbs = i.callbacks;
    holdCallbacks(cbs);
  }
  if (cbs.empty()) return fn();
  struct Held {
    const std::vector<FileCallback*>& cbs;
    ~Held() { releaseCallbacks(cbs); }
  } held{cbs};
  CallbackParams p{&f, static_cast<long>(f.layout().length), static_cast<long>(pointer), view};
  for (auto* cb : cbs) {
    std::string code, msg;
    if (!cb->FUNCTIONCALLED(op, p, code, msg)) return Status::driver(code, msg);
  }
  Status e = fn();
  p.pointer = static_cast<long>(i.current);
  for (auto* cb : cbs) {
    std::string code, msg;
    if (!cb->FUNCTIONDONE(op, p, code, msg) && !e) e = Status::driver(code, msg);
  }
  return e;
}

}  // namespace rt
