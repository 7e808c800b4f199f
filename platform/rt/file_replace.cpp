// Replacing a record file whole: the temporaries a writer builds beside its
// target and the sweep of those a killed writer left, the holders a
// replacement waits for, the move into place, Replacement and the copy.
//
// A new file is built in a private folder beside the target and moved into
// the target's place when whole, so that a failure at any moment leaves the
// old file or the new one, with nothing beside it. The temporary is built
// without a write-ahead log (it has no reader until it moves), so a save
// needs room for about the new file; it moves as a file kept with a log, with
// the old file's mode (set-id bits too), group, owner where the process may
// give it, ACL and extended attributes (win::keepAttributes), and the folder
// is synced after the move.
//
// A temporary is removed only on its maker's mark (see Temporary): never on
// its name alone, never a person's file, never a file another process has open.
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
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/file_disk.h"
#include "platform/rt/file_impl.h"
#include "platform/rt/file_replace.h"
#include "platform/rt/file_sql.h"
#include "platform/rt/path.h"
#include "platform/win/fileattrs.h"
#include "platform/win/heldfolder.h"
#include "platform/win/holders.h"
#include "platform/win/lockedfile.h"
#include "platform/win/newfile.h"

namespace rt {

namespace {

// Holds an exclusive lock on a folder while it lives, so that the processes
// creating files in it take turns: between its check that no file is there
// and its move into place, no other creator can put one there or start using
// a log beside it. Anyone who may read the folder can take the lock too, so
// the wait is bounded, as a save's wait for holders is.
class FolderLock {
 public:
  FolderLock(int folder, long ms) : fd_(folder) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool told = false;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (!told && errno == EWOULDBLOCK && folderTurnBusyForTest) folderTurnBusyForTest();
      told = true;
      // A folder this user may not read is held by a descriptor that takes
      // no lock: nobody else can take turns in it either.
      if (errno == EBADF) return;
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
        held_ = false;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    locked_ = true;
  }
  ~FolderLock() {
    if (locked_) ::flock(fd_, LOCK_UN);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return held_; }
  // Brings the folder's entries (a rename into it) to the disk.
  void sync() const { ::fsync(fd_); }

 private:
  int fd_;
  bool held_ = true, locked_ = false;
};

// How long a creator waits for another's turn on the folder.
constexpr long kFolderWaitMs = 5000;

// What SQLite (its log, index and journal) and the share locks keep beside a database.
constexpr std::array<std::string_view, 4> kBeside{"-wal", "-shm", "-journal", "-lock"};

// Removes a database file and what lies beside it: files only (a folder of
// that name stays), its lock file last, as the mark of its maker.
void removeDatabase(const std::string& path) {
  ::unlink(path.c_str());
  for (std::string_view beside : kBeside) ::unlink((path + std::string(beside)).c_str());
}

// Removes `name` in the folder open on `folder` only when it is a regular
// file: a person's folder, FIFO or link of that name stays as it is.
void removeRegular(int folder, const std::string& name) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    ::unlinkat(folder, name.c_str(), 0);
}

// The files this process is building (Temporary), by the name they are
// built under: nobody else knows them, so they are written without a log.
std::mutex gBuildingMutex;
std::map<std::string, Temporary*> gBuilding;
// Those of them that move as they are, not as record files (a copy of a
// file that is not a database).
std::set<std::string> gAsIs;

// SQLite makes a database's name a full path by reading every link on it,
// "/proc/self/fd/N" too: the folder a writer holds would become its name
// again, which a user who owns a folder on the path can point elsewhere.
// Its lstat is told that this process's own folders are folders, so that
// the database and its log, index and journal are opened through the held
// descriptor by the kernel.
int (*gLstat)(const char*, struct stat*) = nullptr;
int lstatKeepingOwnFolders(const char* path, struct stat* st) {
  constexpr std::string_view own = "/proc/self";
  const std::string_view p(path);
  if (p.compare(0, own.size(), own) == 0 &&
      (p.size() == own.size() ||
       (p.compare(own.size(), 4, "/fd/") == 0 && p.find('/', own.size() + 4) == std::string_view::npos)))
    return ::stat(path, st);
  return gLstat(path, st);
}
void keepOwnFoldersInSqlitesNames() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    if (!unix || !unix->xGetSystemCall || !unix->xSetSystemCall) return;
    gLstat = reinterpret_cast<int (*)(const char*, struct stat*)>(unix->xGetSystemCall(unix, "lstat"));
    if (gLstat) unix->xSetSystemCall(unix, "lstat", reinterpret_cast<sqlite3_syscall_ptr>(lstatKeepingOwnFolders));
  });
}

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
  // Held by anyone, this process included (the kernel's answer counts every descriptor).
  struct stat file {};
  if (writable || ::stat(disk.c_str(), &file) != 0 || win::processHasOpen("self", file) ||
      win::processHolding(disk) != 0)
    return;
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
// A new file is built in a private folder beside its target,
// ".TARGET.new-XXXXXX" (made with mkdirat in the target's held folder:
// 0700, a name nobody can foresee, checked on its own descriptor to be this
// user's and private), as "file.new" (0600, made exclusively), with
// SQLite's log, index and journal and our lock file beside it there, where
// no other user can make them first or read them; it is moved into the
// target's place by rename. Its maker makes the folder's "mark" first
// (exclusively, 0600) and holds a lock on it from before the file exists
// until the folder is gone: that is its mark, a name no record file's lock
// file ("NAME-lock") has. A later writer removes such a folder only when
// the mark is there with its lock free (its maker gone, on this host or
// another, in any process namespace), the folder is the running user's or
// the target owner's and holds only what a writer makes there, and no other
// process has its file open. Nothing beside the target itself is removed by
// its name: a person's "app.ltf.new-2024-12" and its lock file stay. A
// folder of that form left empty (its maker killed before its mark) goes
// with the next writer, by rmdir, which takes only an empty one.
//
// Every step goes by descriptor: the target's folder held from the making
// to the move, the private folder by its own descriptor (its file and mark
// reached as "/proc/self/fd/N/NAME", which SQLite too opens through the
// descriptor), the old and new files' attributes through O_PATH
// descriptors, the move by renameat/linkat between the two held folders.

namespace {

constexpr std::string_view kBuilt = "file.new", kMark = "mark", kNew = ".new-";
constexpr std::size_t kRandom = 6;  // mkdtemp's letters

bool isRandomPart(std::string_view s) {
  return s.size() == kRandom && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

// Whether a private folder holds only what a writer makes there: its mark,
// the built file and what lies beside it, the private folders of a CREATE
// of the built file.
bool onlyWritersFiles(const std::string& folder) {
  const std::string nested = "." + std::string(kBuilt) + std::string(kNew);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name == kMark || name == kBuilt) continue;
    if (name.compare(0, kBuilt.size(), kBuilt) == 0 &&
        std::find(kBeside.begin(), kBeside.end(), std::string_view(name).substr(kBuilt.size())) != kBeside.end())
      continue;
    if (name.size() == nested.size() + kRandom && name.compare(0, nested.size(), nested) == 0) continue;
    return false;
  }
  return !ec;
}

// Removes a private folder whose mark's lock its caller holds (or its
// maker): the built file and what lies beside it, what a CREATE of the
// built file left (by its own mark), then the mark and the folder, `name`
// in the folder open on `parent`, when that is still the folder open on
// `inside`. Anything else in it keeps the folder and its mark.
void removeBuilt(int parent, const std::string& name, int inside) {
  const std::string folder = "/proc/self/fd/" + std::to_string(inside);
  const std::string built = folder + "/" + std::string(kBuilt);
  removeDatabase(built);
  sweepLeftovers(built);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename() != kMark) return;
  if (ec) return;
  ::unlinkat(inside, std::string(kMark).c_str(), 0);
  struct stat held {}, named {};
  if (::fstat(inside, &held) == 0 && ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

std::string randomPart() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandom];
  randombytes_buf(bytes, sizeof bytes);
  std::string out;
  for (unsigned char b : bytes) out += kChars[b % (sizeof kChars - 1)];
  return out;
}

}  // namespace

std::string temporaryPrefix(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::string head = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // A name too long to take the rest is cut, never inside a character of
  // UTF-8: targets alike in their first letters then share a prefix, and
  // each sweeps what the other's killed writers left.
  constexpr std::size_t room = NAME_MAX - 1 - kNew.size() - kRandom;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return head + "." + name + std::string(kNew);
}

void sweepLeftovers(const std::string& target) {
  clearReadOnlyLeftovers(target);
  // The target's folder is held: what is found in it is what is removed.
  win::HeldFolder held;
  if (win::holdTarget(target, held)) return;
  const std::string prefixPath = temporaryPrefix(held.name());
  const std::string prefix = prefixPath.substr(prefixPath.find_last_of('/') + 1);
  struct stat owner {};
  const bool hasOwner = ::fstatat(held.fd(), held.name().c_str(), &owner, 0) == 0;
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(held.at(""), ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() == prefix.size() + kRandom && name.compare(0, prefix.size(), prefix) == 0 &&
        isRandomPart(std::string_view(name).substr(prefix.size())))
      found.push_back(name);
  }
  for (const std::string& name : found) {
    // Never a file or a link: only a folder is opened.
    const int inside = ::openat(held.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inside < 0) continue;
    struct stat st {};
    const bool mine = ::fstat(inside, &st) == 0 && st.st_uid == ::geteuid();
    if (!mine && !(hasOwner && st.st_uid == owner.st_uid)) {
      ::close(inside);
      continue;
    }
    const std::string folder = "/proc/self/fd/" + std::to_string(inside);
    struct stat m {};
    const int fd = win::takeMark(folder + "/" + std::string(kMark), m);
    if (fd >= 0) {
      if (onlyWritersFiles(folder) && win::processHolding(folder + "/" + std::string(kBuilt)) == 0)
        removeBuilt(held.fd(), name, inside);
      ::close(fd);
    } else if (mine && ::fstatat(inside, std::string(kMark).c_str(), &m, AT_SYMLINK_NOFOLLOW) != 0 &&
               std::filesystem::is_empty(folder, ec)) {
      // One its maker left empty, killed before it made its mark: it holds
      // nothing, and only an empty folder goes (a maker at work that loses
      // it makes another).
      ::unlinkat(held.fd(), name.c_str(), AT_REMOVEDIR);
    }
    ::close(inside);
  }
}

bool beingBuilt(const std::string& disk) {
  std::lock_guard hold(gBuildingMutex);
  return gBuilding.count(disk) > 0;
}

namespace {
// The Temporary a name was built under, while it lives (the caller holds it).
Temporary* builtUnder(const std::string& tmp) {
  std::lock_guard hold(gBuildingMutex);
  const auto it = gBuilding.find(tmp);
  return it == gBuilding.end() ? nullptr : it->second;
}
}  // namespace


// ---- the holders a replacement waits for ----

bool heldBySqlite(const std::string& disk, pid_t& holder, Status* unfolded) {
  if (::access(disk.c_str(), F_OK) != 0) return false;
  if ((holder = win::processHolding(disk, holder)) != 0) return true;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(disk.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    guardConnection(db, disk);
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // A log the disk has no room to fold into the file stays beside it with
    // no holder: the disk is the cause, not a program.
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (unfolded && rc != SQLITE_OK && rc != SQLITE_BUSY && isDiskResult(rc))
      *unfolded = logNotFolded(db, disk, "; nothing was written");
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

Status ownerNotKept() {
  std::string why = win::fileErrorText(win::kOwnerNotKept);
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return Status::described(err::NoAccess, why + ": nothing was written");
}

Status readOnlyError() {
  return Status::described(err::NoAccess, "Access Denied: the file is read-only, nothing was written");
}

Status nameTooLong() {
  return Status::described(err::BadName, "The file's name is too long (a record file's name has at most " +
                                             std::to_string(NAME_MAX - 5) + " bytes): nothing was written");
}

// Moves a finished database `tmp` to `disk`: in place of a file there only
// when `replace`, else only where none is (another creator's file is then
// kept and tmp dropped). The caller sees that no holder has `disk` open.
// Every step is taken in the folders the Temporary holds: the target's
// folder as it was resolved when the build began, and the private folder.
Status placeFile(const std::string& tmp, const std::string& disk, bool replace) {
  const Temporary* built = builtUnder(tmp);
  win::HeldFolder resolved, from;
  // One not built by a Temporary of this process: both resolved now.
  const bool heldAlready = built && built->given() == disk;
  if (!heldAlready) {
    if (int e = win::holdTarget(disk, resolved)) return createError(e);
  }
  if (int e = win::holdTarget(tmp, from)) return createError(e);
  const win::HeldFolder& to = heldAlready ? built->target() : resolved;
  const char* name = to.name().c_str();
  const char* fromName = from.name().c_str();
  FolderLock turn(to.fd(), kFolderWaitMs);
  if (!turn.held())
    return Status::described(err::IsLocked,
                             "Another program holds the folder " + to.folder() + ": nothing was written");
  struct stat there {};
  const bool exists = ::fstatat(to.fd(), name, &there, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replace && exists) {
    // Another process made the file first: that one is used.
    ::unlinkat(from.fd(), fromName, 0);
    return 0;
  }
  // Made read-only while its writer waited: it stays as it is.
  if (replace && exists && !mayWriteFile(to.at(to.name()))) return readOnlyError();
  // No file of this name is there (or it is being replaced, with no other
  // holder): a write-ahead log beside it is left from an earlier file of the
  // name and must not be replayed into this one. Only a regular file goes.
  for (const char* beside : {"-wal", "-shm", "-txn"}) removeRegular(to.fd(), to.name() + beside);
  // The new file is the old one's: its owner and group where the process
  // may give them, its attributes and ACL, its whole mode. A file made new
  // gets the mode the umask gives (it was built 0600, out of reach). Both
  // are taken by O_PATH descriptors: no descriptor that could drop a lock
  // SQLite holds is opened or closed.
  const int made = ::openat(from.fd(), fromName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (made < 0) return createError(errno);
  int code = 0;
  bool otherLinks = false;  // the old file's other names keep its earlier contents
  if (exists && replace) {
    const int old = ::openat(to.fd(), name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    code = old < 0 ? errno : win::keepAttributes(old, made);
    struct stat oldSt {};
    otherLinks = old >= 0 && ::fstat(old, &oldSt) == 0 && oldSt.st_nlink > 1;
    if (old >= 0) ::close(old);
  } else {
    code = win::setModeOf(made, win::newFileMode());
  }
  ::close(made);
  if (code == win::kOwnerNotKept) return ownerNotKept();
  if (code) return createError(code);
  // Checked again just before the move.
  if (replace && exists && !mayWriteFile(to.at(to.name()))) return readOnlyError();
  // A new file goes in only where none is: a link fails on an existing
  // name. A file system without links gets a plain move, which the folder
  // lock keeps from racing with another creator.
  int moved = replace ? ::renameat(from.fd(), fromName, to.fd(), name) : ::linkat(from.fd(), fromName, to.fd(), name, 0);
  code = errno;
  bool linked = !replace && moved == 0;
  if (!replace && moved != 0 && code != EEXIST && code != EACCES && code != EROFS && code != ENOSPC) {
    moved = ::renameat(from.fd(), fromName, to.fd(), name);
    code = errno;
  }
  if (linked) ::unlinkat(from.fd(), fromName, 0);
  if (moved != 0) {
    if (!replace && code == EEXIST) ::unlinkat(from.fd(), fromName, 0);
    return !replace && code == EEXIST ? Status() : createError(code);
  }
  // The move reaches the disk with its folder.
  turn.sync();
  if (otherLinks) win::noteOtherLinksKept(disk);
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

Temporary::~Temporary() { remove(); }

bool Temporary::make(const std::string& target) {
  remove();
  keepOwnFoldersInSqlitesNames();
  if (int e = win::holdTarget(target, target_)) {
    errno = e;
    return false;
  }
  given_ = target;
  const std::string prefix = temporaryPrefix(target_.name());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + randomPart();
    if (::mkdirat(target_.fd(), name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      const int cause = errno;
      target_.reset();
      errno = cause;
      return false;
    }
    // The folder made, by its own descriptor: this user's and private, or
    // not used (a name someone else could have put there is none of ours).
    const int folder = ::openat(target_.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (folder < 0 || ::fstat(folder, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
        ((st.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(folder, 0700) != 0)) {
      if (folder >= 0) ::close(folder);
      continue;
    }
    // A sweeper that found the mark before its lock was held, or the
    // folder before its mark was there, may have taken it away: then another.
    const std::string inside = "/proc/self/fd/" + std::to_string(folder);
    if (const int cause = mark_.make(inside + "/" + std::string(kMark))) {
      if (cause == ESTALE || cause == ENOENT) {
        ::close(folder);
        continue;
      }
      ::close(folder);
      ::unlinkat(target_.fd(), name.c_str(), AT_REMOVEDIR);
      target_.reset();
      errno = cause;
      return false;
    }
    folder_ = folder;
    name_ = name;
    const int file = ::openat(folder_, std::string(kBuilt).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
      const int cause = errno;
      remove();  // its removal must not hide why
      errno = cause;
      return false;
    }
    ::close(file);
    path_ = inside + "/" + std::string(kBuilt);
    std::lock_guard hold(gBuildingMutex);
    gBuilding[path_] = this;
    return true;
  }
  target_.reset();
  errno = EEXIST;
  return false;
}

void Temporary::remove() {
  if (!path_.empty()) {
    std::lock_guard hold(gBuildingMutex);
    gBuilding.erase(path_);
    gAsIs.erase(path_);
  }
  if (!mark_.path().empty()) {
    removeBuilt(target_.fd(), name_, folder_);  // the mark too, while its lock is held
    mark_.release();
  }
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
  target_.reset();
  given_.clear();
  name_.clear();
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
  Guarded g;
  std::string stamp;
  if (!openGuarded(disk, false, g)) {
    crypto_generichash_state h;
    crypto_generichash_init(&h, nullptr, 0, 16);
    Stmt st = prepare(g.db, "SELECT * FROM records ORDER BY rid");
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
  closeGuarded(g);
  return stamp;
}

namespace {
// Copies a file that is not a database (an empty one too) byte for byte as a
// record file is replaced: a read-only target is refused, the new file is
// built out of reach and keeps the old one's mode and attributes, and it
// lands by rename once nobody holds the target. Only a regular file is read.
bool copyAsIs(const std::string& src, const struct stat& st, const std::string& dst, std::string_view to) {
  if (!S_ISREG(st.st_mode)) {
    Status::described(err::NoAccess, "Not a regular file: nothing was copied").report(src);
    return false;
  }
  Replacement r;
  if (!r.begin(dst, kCopyWaitMs)) return false;
  {
    std::lock_guard hold(gBuildingMutex);
    gAsIs.insert(r.builtName());
  }
  int code = 0;
  const int in = ::open(src.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  const int out = ::open(r.builtName().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0 || out < 0) code = errno;
  char buffer[65536];
  while (!code) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      code = n < 0 ? errno : 0;
      break;
    }
    code = win::writeFully(out, std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (!code && ::fsync(out) != 0) code = errno;
  if (in >= 0) ::close(in);
  if (out >= 0 && ::close(out) != 0 && !code) code = errno;
  if (code) {
    setFileError(code, to, dst);
    return false;  // r takes the temporary away
  }
  return r.commit(kCopyWaitMs);
}
}  // namespace

bool copyDataFile(std::string_view from, std::string_view to) {
  std::string src = diskPath(from);
  std::string dst = diskPath(to);
  struct stat st {};
  if (::stat(dst.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    auto slash = src.find_last_of('/');
    dst += "/" + (slash == std::string::npos ? src : src.substr(slash + 1));
  }
  if (::stat(src.c_str(), &st) != 0) return COPY(from, to);  // it says what is missing
  // Its folder is resolved as the writer resolves it, before the source is
  // read: a missing folder, or a link not followed, said in this program's words.
  if (win::HeldFolder held; int e = win::holdTarget(dst, held)) {
    if (e != EISDIR) {
      setFileError(e, to, dst);
      return false;
    }
  }
  // Anything but a database (an empty file too) is copied as it is, by the same rule.
  if (st.st_size == 0 || !S_ISREG(st.st_mode)) return copyAsIs(src, st, dst, to);
  // A database is read as every reader reads a person's record file: what
  // OPEN refuses, the copy refuses with the same words, naming the source.
  Guarded g;
  bool notDatabase = false;
  if (Status e = openGuarded(src, false, g, &notDatabase)) {
    if (notDatabase) return copyAsIs(src, st, dst, to);
    e.report(std::string(from));
    return false;
  }
  sqlite3* db = g.db;
  // The copy lands as a save does: in the writers' turn, once nobody has
  // the target open, in the place of the file a link names.
  Replacement r;
  if (!r.begin(dst, kCopyWaitMs)) {
    closeGuarded(g);
    return false;
  }
  const std::string& tmp = r.builtName();
  // VACUUM INTO writes the copy alone, which a connection kept from
  // writing (query_only) may not do either.
  sqlite3_exec(db, "PRAGMA query_only=0", nullptr, nullptr, nullptr);
  Stmt into = prepare(db, "VACUUM INTO ?1");
  bool copied = into && sqlite3_bind_text(into.get(), 1, tmp.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(into.get()) == SQLITE_DONE;
  Status e = copied ? Status() : sqlFailure(db);
  into = Stmt();
  closeGuarded(g);
  // A damaged source is the source's fault, named so; the rest is the copy's.
  if (e.code() == err::BadFile) {
    e.report(std::string(from));
    return false;
  }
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
    readOnlyError().report(name_);
    return false;
  }
  // Every record file has its lock file beside it ("NAME-lock"): a name
  // with no room for that suffix cannot be kept as one.
  if (const auto slash = target_.find_last_of('/');
      target_.size() - (slash == std::string::npos ? 0 : slash + 1) + 5 > NAME_MAX) {
    nameTooLong().report(name_);
    return false;
  }
  turn_ = std::make_unique<ShareLock>();
  if (Status e = turn_->takeTurn(target_ + "-lock", ms)) {
    turn_.reset();
    e.report(name_);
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
  bool asIs = false;
  {
    std::lock_guard hold(gBuildingMutex);
    asIs = gAsIs.count(built_->path()) > 0;
  }
  Status e = asIs ? Status() : logStillHolds(built_->path());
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
    long r = sole.acquireSole(target_ + "-lock").code();
    Status unfolded;
    if (!r && !heldBySqlite(target_, holder, &unfolded)) break;
    if (unfolded) {
      e = unfolded;
      break;
    }
    if (!r) {
      sole.release();
      r = err::NoAccess;
    }
    if (r != err::NoAccess) e = r;
    else if (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The holder is named: one through the runtime's shares has a connection
    // to the file, and so a descriptor of it, too.
    else e = heldError(win::processHolding(target_, holder));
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
