// Replacing a record file whole: the temporaries a writer builds beside its
// target and the sweep of those a killed writer left, the holders a
// replacement waits for, the move into place, Replacement and the copy.
//
// A new file is built under a temporary beside the target and moved into the
// target's place when whole, so that a failure at any moment leaves the old
// file or the new one, with nothing beside it. The temporary is built without
// a write-ahead log (it has no reader until it moves), so a save needs room
// for about the new file; it moves as a file kept with a log, with the old
// file's mode, group and (where the process may) owner.
//
// A temporary is removed only on its maker's mark (see Temporary): never on
// its name alone, never a folder, never a file another process has open.
// A file whose mode gives no write permission is never replaced, whoever
// runs; a file only read is read so that nothing is left beside it.

#include <sodium.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/file_impl.h"
#include "platform/rt/file_replace.h"
#include "platform/rt/file_sql.h"
#include "platform/rt/path.h"
#include "platform/win/holders.h"
#include "platform/win/lockedfile.h"
#include "platform/win/newfile.h"

namespace rt {

namespace {

// Holds an exclusive lock on a folder while it lives, so that the processes
// creating files in it take turns: between its check that no file is there
// and its move into place, no other creator can put one there or start using
// a log beside it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& disk) {
    fd_ = ::open(folderOf(disk).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// What SQLite (its log, index and journal) and the share locks keep beside a database.
constexpr std::array<std::string_view, 4> kBeside{"-wal", "-shm", "-journal", "-lock"};

// Removes a database file and what lies beside it: files only (a folder of
// that name stays), its lock file last, as the mark of its maker.
void removeDatabase(const std::string& path) {
  ::unlink(path.c_str());
  for (std::string_view beside : kBeside) ::unlink((path + std::string(beside)).c_str());
}

// Whether this process has the file open through a descriptor of its own
// (SQLite's included).
bool openHere(const std::string& disk) {
  struct stat want {};
  return ::stat(disk.c_str(), &want) == 0 && win::processHasOpen("self", want);
}

// The files this process is building (Temporary): nobody else knows their
// names, so they are written without a log.
std::mutex gBuildingMutex;
std::set<std::string> gBuilding;

}  // namespace

// The log and index a session that could only read a file left beside it
// (it may not take them away when it closes, and they stay with the file's
// mode, 0444 for a read-only file): where no process has the file open and
// the log holds nothing, they go, so that the next writer is not refused by
// an index it may not write. A log or index this process may write is left
// to SQLite, whose last connection to close takes it away.
void clearReadOnlyLeftovers(const std::string& disk) {
  const std::string wal = disk + "-wal", shm = disk + "-shm";
  struct stat w {}, m {};
  const bool hasWal = ::lstat(wal.c_str(), &w) == 0, hasShm = ::lstat(shm.c_str(), &m) == 0;
  if (!hasWal && !hasShm) return;
  if ((hasWal && (!S_ISREG(w.st_mode) || w.st_size != 0)) || (hasShm && !S_ISREG(m.st_mode))) return;
  const bool writable = (!hasWal || ::access(wal.c_str(), W_OK) == 0) && (!hasShm || ::access(shm.c_str(), W_OK) == 0);
  if (writable || openHere(disk) || openInAnotherProcess(disk, 0) != 0) return;
  ::unlink(wal.c_str());
  ::unlink(shm.c_str());
}

Status createError(int code) {
  if (code == EACCES || code == EPERM || code == EROFS) return err::NoAccess;
  if (code == ENOENT || code == ENOTDIR || code == 0) return err::NoPath;
  return Status::driver(std::to_string(code), std::strerror(code));
}


// ---- the files a writer builds beside its target ----
//
// A new file is built under "TARGET.new-PID-N" (SQLite's log, index and
// journal, and our lock file, beside it with their suffixes) and moved into
// the target's place when whole. Its maker makes the temporary's own lock
// file ("TARGET.new-PID-N-lock") first, exclusively, and holds its turn byte
// from before the temporary exists until it is gone or moved: that is its
// mark. A later writer removes a temporary only when that lock file is there
// and it can take the byte itself, which it cannot while the maker runs, on
// this host or another, in any process namespace; and only a regular file no
// other process has open. Only names of exactly this form are looked at; the
// process id in them only keeps names apart.

namespace {

// Whether `rest`, what follows "TARGET.new-" in a name, is one a writer of
// this program makes: "PID-N", bare or with a suffix of what lies beside a
// database. The base name, without the suffix, goes to `base`.
bool temporaryRest(const std::string& rest, std::string& base) {
  auto digits = [](std::string_view v) {
    return !v.empty() && v.size() <= 18 && v.find_first_not_of("0123456789") == std::string_view::npos;
  };
  auto dash = rest.find('-');
  if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash))) return false;
  auto end = rest.find('-', dash + 1);
  if (!digits(std::string_view(rest).substr(dash + 1, end == std::string::npos ? end : end - dash - 1))) return false;
  if (end != std::string::npos) {
    std::string_view suffix = std::string_view(rest).substr(end);
    if (std::find(kBeside.begin(), kBeside.end(), suffix) == kBeside.end()) return false;
  }
  base = rest.substr(0, end);
  return true;
}

// The longest "PID-N" and suffix a temporary's name carries after its prefix.
constexpr std::size_t kLongestRest = 7 + 1 + 10 + 8;

}  // namespace

std::string temporaryPrefix(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::string head = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // A name too long to take the suffixes is cut, and marked with a digest of
  // the whole name, so that targets alike in their first letters keep their
  // temporaries apart.
  constexpr std::size_t kNew = 5;  // ".new-"
  if (name.size() + kNew + kLongestRest > NAME_MAX) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    char digest[10];
    std::snprintf(digest, sizeof digest, "~%08x", static_cast<unsigned>(h));
    name = name.substr(0, NAME_MAX - kNew - kLongestRest - 9) + digest;
  }
  return head + name + ".new-";
}

void sweepLeftovers(const std::string& target) {
  clearReadOnlyLeftovers(target);
  const std::string prefixPath = temporaryPrefix(target);
  const std::string folder = folderOf(target);
  const std::string prefix = prefixPath.substr(prefixPath.find_last_of('/') + 1);
  std::set<std::string> bases;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string(), base;
    if (name.compare(0, prefix.size(), prefix) == 0 && temporaryRest(name.substr(prefix.size()), base))
      bases.insert(base);
  }
  for (const std::string& base : bases) {
    const std::string path = folder + "/" + prefix + base;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) continue;  // never a folder or a link
    ShareLock mark;
    if (!mark.takeMark(path + "-lock")) continue;  // no maker's mark, or its maker is at work
    if (openInAnotherProcess(path, 0) != 0) continue;
    // What a killed writer was building under it goes first (a CREATE of the built file).
    sweepLeftovers(path);
    removeDatabase(path);
  }
}

bool beingBuilt(const std::string& disk) {
  std::lock_guard hold(gBuildingMutex);
  return gBuilding.count(disk) > 0;
}

bool mayWriteFile(const std::string& disk) { return ::access(disk.c_str(), F_OK) == 0 && !win::readOnlyFile(disk); }

// ---- the holders a replacement waits for ----

pid_t openInAnotherProcess(const std::string& disk, pid_t known) { return win::processHolding(disk, known); }

bool heldBySqlite(const std::string& disk, pid_t& holder) {
  if (::access(disk.c_str(), F_OK) != 0) return false;
  if ((holder = openInAnotherProcess(disk, holder)) != 0) return true;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(disk.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  return ::access((disk + "-wal").c_str(), F_OK) == 0 || ::access((disk + "-shm").c_str(), F_OK) == 0;
}

Status heldError(pid_t holder) {
  std::string which;
  if (holder > 0) {
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
    std::getline(comm, name);
    which = " (" + (name.empty() ? std::string() : name + ", ") + "process " + std::to_string(holder) + ")";
  }
  return Status::described(err::NoAccess, "Another program has the file open" + which + ": nothing was written");
}

// Moves a finished database `tmp` to `disk`: in place of a file there only
// when `replace`, else only where none is (another creator's file is then
// kept and tmp dropped). The caller sees that no holder has `disk` open.
Status placeFile(const std::string& tmp, const std::string& disk, bool replace) {
  FolderLock turn(disk);
  if (!replace && ::access(disk.c_str(), F_OK) == 0) {
    // Another process made the file first: that one is used.
    std::remove(tmp.c_str());
    return 0;
  }
  // No file of this name is there (or it is being replaced, with no other
  // holder): a write-ahead log beside it is left from an earlier file of the
  // name and must not be replayed into this one.
  std::remove((disk + "-wal").c_str());
  std::remove((disk + "-shm").c_str());
  std::remove(txnMarkerPath(disk).c_str());
  // The new file is the old one's: its mode, its group and, where the
  // process may give it, its owner (the owner first: a change of owner
  // clears the set-id bits the mode then restores).
  struct stat old {};
  if (replace && ::stat(disk.c_str(), &old) == 0) {
    // Where neither may be given, the new file keeps the saver's group.
    if (::chown(tmp.c_str(), old.st_uid, old.st_gid) != 0) ::chown(tmp.c_str(), static_cast<uid_t>(-1), old.st_gid);
    ::chmod(tmp.c_str(), old.st_mode & 07777);
  }
  // A new file goes in only where none is: a link fails on an existing
  // name. A file system without links gets a plain move, which the folder
  // lock keeps from racing with another creator.
  int moved = replace ? std::rename(tmp.c_str(), disk.c_str()) : ::link(tmp.c_str(), disk.c_str());
  int code = errno;
  bool linked = !replace && moved == 0;
  if (!replace && moved != 0 && code != EEXIST && code != EACCES && code != EROFS && code != ENOSPC) {
    moved = std::rename(tmp.c_str(), disk.c_str());
    code = errno;
  }
  if (linked) std::remove(tmp.c_str());
  if (moved != 0) {
    if (!replace && code == EEXIST) std::remove(tmp.c_str());
    return !replace && code == EEXIST ? Status() : createError(code);
  }
  return 0;
}

// A built file moves as every record file is kept, with a write-ahead log,
// and without one beside it: it was built without a log, and is switched to
// one now (its page 1 alone changes, through a journal in memory) and read
// through it once; refused while records are still only in a log.
Status logStillHolds(const std::string& built) {
  sqlite3* db = nullptr;
  Status e;
  if (sqlite3_open_v2(built.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    e = sqlFailure(db);
  } else {
    auto mode = [&](const char* sql) {
      Stmt st = prepare(db, sql);
      const unsigned char* text = st && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_text(st.get(), 0) : nullptr;
      return std::string(text ? reinterpret_cast<const char*>(text) : "");
    };
    if (mode("PRAGMA journal_mode") != "wal" &&
        (mode("PRAGMA journal_mode=MEMORY") != "memory" || mode("PRAGMA journal_mode=WAL") != "wal"))
      e = sqlite3_errcode(db) != SQLITE_OK ? sqlFailure(db) : Status::driver("log", "the new file takes no log");
    // Read once as a file kept with a log is: a disk with no room for its
    // index refuses it here, not the next reader of the file it replaces.
    else if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
      e = sqlFailure(db);
  }
  sqlite3_close_v2(db);
  struct stat wal {};
  if (!e && ::stat((built + "-wal").c_str(), &wal) == 0 && wal.st_size > 0)
    return Status::driver("log", "the new file's records are still in its log");
  return e;
}

Temporary::~Temporary() { drop(); }

bool Temporary::make(const std::string& target) {
  drop();
  static std::atomic<unsigned> serial{0};
  const std::string prefix = temporaryPrefix(target) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = prefix + std::to_string(++serial);
    auto alive = std::make_unique<ShareLock>();
    if (int cause = alive->makeMark(name + "-lock")) {
      if (cause == EEXIST) continue;  // a leftover of an earlier process of this id, or a person's file
      errno = cause;
      return false;
    }
    // Marked before it exists: a sweeper never sees it unheld.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int cause = errno;
      alive.reset();  // its lock file's removal must not hide why
      if (cause == EEXIST) continue;
      errno = cause;
      return false;
    }
    ::close(fd);
    path_ = name;
    alive_ = std::move(alive);
    std::lock_guard hold(gBuildingMutex);
    gBuilding.insert(path_);
    return true;
  }
  errno = EEXIST;
  return false;
}

void Temporary::remove() {
  if (!path_.empty()) removeDatabase(path_);
  drop();
}

void Temporary::drop() {
  if (!path_.empty()) {
    std::lock_guard hold(gBuildingMutex);
    gBuilding.erase(path_);
  }
  alive_.reset();
  path_.clear();
}

// ---- copying ----

namespace {
// How long a copy waits for the target's other writers and holders, as a save does.
constexpr long kCopyWaitMs = 5000;
}  // namespace

std::string contentStamp(std::string_view name) {
  std::string disk = diskPath(name);
  if (::access(disk.c_str(), F_OK) != 0) return {};
  sqlite3* db = nullptr;
  std::string stamp;
  if (openToRead(disk, &db) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    crypto_generichash_state h;
    crypto_generichash_init(&h, nullptr, 0, 16);
    Stmt st = prepare(db, "SELECT * FROM records ORDER BY rid");
    int rc = st ? SQLITE_ROW : SQLITE_ERROR;
    while (st && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      int n = sqlite3_column_count(st.get());
      for (int c = 0; c < n; ++c) {
        unsigned char head[5] = {static_cast<unsigned char>(sqlite3_column_type(st.get(), c))};
        const void* p = sqlite3_column_blob(st.get(), c);
        auto len = static_cast<std::uint32_t>(sqlite3_column_bytes(st.get(), c));
        std::memcpy(head + 1, &len, 4);
        crypto_generichash_update(&h, head, sizeof head);
        if (len) crypto_generichash_update(&h, static_cast<const unsigned char*>(p), len);
      }
    }
    st = Stmt();
    if (rc == SQLITE_DONE) {
      unsigned char out[16];
      crypto_generichash_final(&h, out, sizeof out);
      static const char hex[] = "0123456789abcdef";
      for (unsigned char b : out) stamp += hex[b >> 4], stamp += hex[b & 15];
    }
  }
  sqlite3_close_v2(db);
  return stamp;
}

bool copyDataFile(std::string_view from, std::string_view to) {
  std::string src = diskPath(from);
  std::string dst = diskPath(to);
  struct stat st {};
  if (::stat(dst.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    auto slash = src.find_last_of('/');
    dst += "/" + (slash == std::string::npos ? src : src.substr(slash + 1));
  }
  if (::stat(src.c_str(), &st) != 0 || st.st_size == 0) return COPY(from, to);
  sqlite3* db = nullptr;
  if (openToRead(src, &db) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return COPY(from, to);
  }
  addCollations(db);
  sqlite3_busy_timeout(db, 10000);
  // Anything but a database is copied as it is.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_NOTADB) {
    sqlite3_close_v2(db);
    return COPY(from, to);
  }
  if (::access(folderOf(dst).c_str(), F_OK) != 0) {
    sqlite3_close_v2(db);
    setError(err::NoPath, to);
    return false;
  }
  // The copy lands as a save does: in the writers' turn, once nobody has
  // the target open, in the place of the file a link names.
  Replacement r;
  if (!r.begin(dst, kCopyWaitMs)) {
    sqlite3_close_v2(db);
    return false;
  }
  const std::string& tmp = r.builtName();
  Stmt into = prepare(db, "VACUUM INTO ?1");
  bool copied = into && sqlite3_bind_text(into.get(), 1, tmp.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(into.get()) == SQLITE_DONE;
  Status e = copied ? Status() : sqlFailure(db);
  into = Stmt();
  sqlite3_close_v2(db);
  // The copy is written as a plain database; it is kept with a log as every record file is.
  if (!e) {
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &out, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(out, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
      e = sqlFailure(out);
    sqlite3_close_v2(out);
  }
  if (e) {
    e.report(std::string(to));
    return false;  // r takes the temporary away
  }
  return r.commit(kCopyWaitMs);
}

// ---- replacing a whole file ----

Replacement::Replacement() = default;
Replacement::~Replacement() { discard(); }

void Replacement::discard() {
  if (built_) built_->remove();
  built_.reset();
  turn_.reset();
}

bool Replacement::begin(std::string_view name, long ms) {
  discard();
  name_ = std::string(name);
  // Through a link, the file it names is replaced and the link stays.
  if (int e = win::followLink(diskPath(name_), target_)) {
    setFileError(e, name_, target_);
    return false;
  }
  // A read-only file stays as it is, whoever runs (its folder may allow a replacement).
  if (::access(target_.c_str(), F_OK) == 0 && !mayWriteFile(target_)) {
    setError(err::NoAccess, name_);
    return false;
  }
  turn_ = std::make_unique<ShareLock>();
  if (long e = turn_->takeTurn(target_ + "-lock", ms)) {
    turn_.reset();
    setError(e, name_);
    return false;
  }
  sweepLeftovers(target_);
  built_ = std::make_unique<Temporary>();
  if (!built_->make(target_)) {
    setFileError(errno, name_, target_);
    built_.reset();
    turn_.reset();
    return false;
  }
  clearError();
  return true;
}

const std::string& Replacement::builtName() const {
  static const std::string none;
  return built_ ? built_->path() : none;
}

bool Replacement::commit(long ms, std::optional<std::string_view> unchangedSince) {
  changed_ = false;
  if (!turn_ || !built_) {
    setError(err::NotOpen, name_);
    return false;
  }
  // Records still only in a log beside the built file would not move with it.
  Status e = logStillHolds(built_->path());
  // Nobody may have the file open while it is replaced: a holder's log
  // beside it would be read as the new file's. Holders close soon; wait.
  // Those that come meanwhile wait for the new file instead of holding this
  // one, and so does a connection of SQLite's own (the sqlite3 tool) that
  // our share locks do not see.
  turn_->announceReplacement();
  ShareLock sole;
  pid_t holder = 0;  // the other process last seen with the file open
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!e) {
    long r = sole.acquireSole(target_ + "-lock");
    if (!r && !heldBySqlite(target_, holder)) break;
    if (!r) {
      sole.release();
      r = err::NoAccess;
    }
    if (r != err::NoAccess) e = r;
    else if (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The holder is named: one through the runtime's shares has a connection
    // to the file, and so a descriptor of it, too.
    else e = heldError(openInAnotherProcess(target_, holder));
  }
  // Read while nobody may write it: a change that landed since the writer
  // read the file is not erased by this one.
  if (!e && unchangedSince && (unchangedSince->empty() || contentStamp(name_) != *unchangedSince)) {
    changed_ = true;
    e = Status::driver("changed", "the file was changed by another program since it was read");
  }
  if (!e) e = placeFile(built_->path(), target_, true);
  sole.release();
  if (e) {
    e.report(name_);
    discard();
    return false;
  }
  built_->drop();
  built_.reset();
  turn_.reset();
  clearError();
  return true;
}

}  // namespace rt
