// Share modes and the whole-file LOCK across threads and processes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <mutex>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/rt/file_impl.h"
#include "platform/win/chars.h"
#include "platform/win/holders.h"

namespace rt {

// Byte locks on the lock file, one open file description per holder, so that
// holders in one process exclude each other as holders in two processes do.

namespace {
enum : off_t {
  kGuard = 0, kReads = 1, kWrites = 2, kDenyRead = 3, kDenyWrite = 4, kLock = 5, kTxn = 6, kTurn = 7, kReplacing = 8
};

// How long a holder waits for the guard another holder has: as long as a
// creator waits for its folder's turn. A holder keeps the guard only while it
// takes its share, so a longer hold is a program stopped there, or one
// holding it on purpose.
constexpr long kGuardWaitMs = 5000;
// How long a transaction waits for another's to finish: as long as the
// driver waits for another connection's transaction.
constexpr long kTxnWaitMs = 10000;

constexpr std::string_view kLockEnd = "-lock";

// 0, or the errno of a lock not taken (EAGAIN: another holder has the byte).
int lockByte(int fd, off_t at, short type, bool wait = false) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
  return errno == EACCES ? EAGAIN : errno;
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

// Polls done() until it holds or ms have passed; its last answer.
template <class Done>
bool pollFor(long ms, Done done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Takes a byte exclusively, waiting at most ms while another holder has it:
// 0, EAGAIN when it was held all that time, or the errno of the failure
// (EBADF: the lock file is open only to read).
int waitByte(int fd, off_t at, long ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    const int e = lockByte(fd, at, F_WRLCK);
    if (e != EAGAIN && e != EINTR) return e;
    if (std::chrono::steady_clock::now() >= until) return EAGAIN;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

// Is the open file still the one at the path (not removed or replaced meanwhile)?
bool stillAt(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string shown(const std::string& path) {
  return win::escapeForLine(std::filesystem::path(path).filename().string());
}

bool isOwnLockFile(const std::string& lockPath) {
  return lockPath.size() > kLockEnd.size() &&
         lockPath.compare(lockPath.size() - kLockEnd.size(), kLockEnd.size(), kLockEnd) == 0;
}

// The mode of a lock file made for a record file: its owner reads and writes
// it; the group and others only where the record file lets them read and
// write it (a holder takes its bytes through a descriptor open to write).
// No one who may not read the record file reaches it, and no one who may
// only read it can hold a byte that another holder waits for.
mode_t lockMode(const struct stat* record) {
  mode_t mode = 0600;
  if (record && (record->st_mode & 060) == 060) mode |= 060;
  if (record && (record->st_mode & 006) == 006) mode |= 006;
  return mode;
}

// Makes the lock file at `path` for the record file `disk`, where nothing
// stands: the descriptor, or -1 with errno (EEXIST: one is there now). Made
// as root, it is the record file's owner's and group's, as SQLite gives its
// log and index, so that a run of root's killed with it open leaves nothing
// the owner may not use.
int makeLockFile(const std::string& path, const std::string& disk) {
  struct stat record {};
  const bool hasRecord = ::stat(disk.c_str(), &record) == 0 && S_ISREG(record.st_mode);
  const mode_t mode = lockMode(hasRecord ? &record : nullptr);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (hasRecord && ::geteuid() == 0) {
    [[maybe_unused]] int given = ::fchown(fd, record.st_uid, record.st_gid);
  }
  // The umask may have taken bits a holder needs.
  ::fchmod(fd, mode);
  return fd;
}
// The lock files of its own this process holds, for a signal's handler: a
// slot's name is written before its descriptor is published, and the
// descriptor taken back before the name may change.
struct HeldSlot {
  std::atomic<int> fd{-1};
  pid_t by = 0;  // a child forked from the holder shares its descriptions, not its holds
  char path[PATH_MAX] = {};
};
std::array<HeldSlot, 64> gHeld;
std::mutex gHeldMutex;  // between the holders claiming slots

int noteHeld(int fd, const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  std::lock_guard hold(gHeldMutex);
  for (std::size_t i = 0; i < gHeld.size(); ++i) {
    if (gHeld[i].fd.load() >= 0) continue;
    std::memcpy(gHeld[i].path, path.c_str(), path.size() + 1);
    gHeld[i].by = ::getpid();
    gHeld[i].fd.store(fd);
    return static_cast<int>(i);
  }
  return -1;  // so many held at once: these go at their CLOSE only
}

void forgetHeld(int& slot) {
  if (slot >= 0) gHeld[static_cast<std::size_t>(slot)].fd.store(-1);
  slot = -1;
}

struct flock wholeFile(short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = kReplacing + 1;
  return fl;
}
}  // namespace

void removeLockFilesOnSignal() {
  // This process's own holders let go first: two of one file would each
  // keep the other from finding it free.
  const pid_t self = ::getpid();
  for (HeldSlot& s : gHeld) {
    struct flock none = wholeFile(F_UNLCK);
    if (int fd = s.fd.load(); fd >= 0 && s.by == self) ::fcntl(fd, F_OFD_SETLK, &none);
  }
  for (HeldSlot& s : gHeld) {
    const int fd = s.by == self ? s.fd.load() : -1;
    struct flock all = wholeFile(F_WRLCK);
    struct stat held {}, named {};
    if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &all) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(s.path, &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      ::unlink(s.path);
  }
}

std::string holderInWords(pid_t holder) {
  if (holder < 0) return " (by a program this user cannot see)";
  if (holder == 0) return {};
  std::string name;
  std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
  std::getline(comm, name);
  return " (" + (name.empty() ? std::string() : name + ", ") + "process " + std::to_string(holder) + ")";
}

LockFile::Opened LockFile::open(const std::string& lockPath, bool mayReadOnly, Status& refused) {
  close();
  path_ = lockPath;
  const std::string disk = lockPath.substr(0, lockPath.size() - kLockEnd.size());
  const std::string name = shown(lockPath);
  auto notOurs = [&](const std::string& why) {
    refused = Status::described(err::NoAccess, "The lock file " + name + " beside it is not this program's: " + why +
                                                   "; it was left as it is");
    return Opened::Refused;
  };
  // Opened without following a link and without waiting (a FIFO planted at
  // the name would hold an open for reading until a writer came).
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int writeError = 0;
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    fd_ = ::open(lockPath.c_str(), O_RDWR | kFlags);
    if (fd_ < 0 && errno == ENOENT) fd_ = makeLockFile(lockPath, disk);
    if (fd_ < 0 && errno == EEXIST) continue;  // made by another holder meanwhile
    break;
  }
  if (fd_ < 0) {
    writeError = errno;
    if (mayReadOnly && writeError != ELOOP) fd_ = ::open(lockPath.c_str(), O_RDONLY | kFlags);
  }
  struct stat st {};
  const bool there = fd_ >= 0 ? ::fstat(fd_, &st) == 0 : ::lstat(lockPath.c_str(), &st) == 0;
  if (there) {
    if (std::string why = sideFileRefused(st, disk); !why.empty()) {
      close();
      return notOurs(why);
    }
  } else if (mayReadOnly) {
    // No lock file can be made in a read-only folder (nor where the folder
    // is missing, which the open of the record file says): nobody holds
    // locks there, and a reader goes on without them.
    return Opened::None;
  }
  if (fd_ < 0 && !mayReadOnly) {
    refused = Status::described(err::NoAccess, "The lock file " + name + (there ? " beside it cannot be opened to write: " : " cannot be made beside it: ") +
                                                   std::strerror(writeError));
    return Opened::Refused;
  }
  // One this user may not write (nor, perhaps, read): a reader goes on
  // without locks, as nobody could hold them against it.
  return fd_ < 0 || writeError ? Opened::ReadOnly : Opened::Writable;
}

void LockFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void LockFile::removeIfFree() {
  if (fd_ < 0) return;
  // No other holder has any of its bytes (a holder keeps one as long as it
  // has the file open, and one that waits meets the new file): it goes, when
  // it is still the file opened.
  struct flock fl = wholeFile(F_WRLCK);
  if (fcntl(fd_, F_OFD_SETLK, &fl) == 0 && stillAt(fd_, path_)) ::unlink(path_.c_str());
}

Status LockFile::heldError() {
  // Asked with this one's descriptor closed: the kernel's answer then counts only the others'.
  close();
  return Status::described(err::NoAccess,
                           "Another program has " + shown(path_) + " open" + holderInWords(win::processHolding(path_)));
}

TxnLock::TxnLock(const std::string& lockPath) {
  Status refused;
  switch (file_.open(lockPath, true, refused)) {
    case LockFile::Opened::Refused: status_ = refused; return;
    // Where no lock file can be made or written, nobody takes turns on it.
    case LockFile::Opened::None:
    case LockFile::Opened::ReadOnly: file_.close(); return;
    case LockFile::Opened::Writable: break;
  }
  if (int e = waitByte(file_.fd(), kTxn, kTxnWaitMs)) {
    if (e == EAGAIN) status_ = file_.heldError();
    file_.close();
  }
}

TxnLock::~TxnLock() { file_.close(); }

ShareLock::Guard ShareLock::openGuarded(bool mayReadOnly, Status& refused) {
  for (int attempt = 0;; ++attempt) {
    if (itself_) {
      // The file is its own lock file (a text file): it is there already.
      file_.openItself(path_, mayReadOnly);
      if (file_.fd() < 0) return mayReadOnly ? Guard::None : (refused = err::NoAccess, Guard::Refused);
    } else {
      switch (file_.open(path_, mayReadOnly, refused)) {
        case LockFile::Opened::Refused: return Guard::Refused;
        case LockFile::Opened::None: return Guard::None;
        case LockFile::Opened::ReadOnly: return Guard::ReadOnly;
        case LockFile::Opened::Writable: break;
      }
    }
    if (int e = waitByte(file_.fd(), kGuard, kGuardWaitMs)) {
      // A read-only lock file: nobody can hold deny locks on it.
      if (e == EBADF) return Guard::ReadOnly;
      refused = e == EAGAIN ? file_.heldError() : Status(err::NoAccess);
      return Guard::Refused;
    }
    // Its last holder may have removed the lock file while this one waited:
    // the holders meet on the file now at the path.
    if (stillAt(file_.fd(), path_)) return Guard::Held;
    file_.close();
    if (attempt == 100) return (refused = err::NoAccess, Guard::Refused);
  }
}

void LockFile::openItself(const std::string& path, bool mayReadOnly) {
  close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0 && mayReadOnly && errno != ELOOP)
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

Status ShareLock::acquire(const std::string& lockPath, int accessMode, bool itself) {
  return take(lockPath, accessMode, true, itself);
}

Status ShareLock::acquireSole(const std::string& lockPath) {
  return take(lockPath, access::ReadWrite | access::DenyAll, false, false);
}

Status ShareLock::take(const std::string& lockPath, int accessMode, bool waitReplacement, bool itself) {
  int acc = accessMode & 0x0F;
  int share = accessMode & 0xF0;
  bool reads = acc != access::WriteOnly, writes = acc != access::ReadOnly;
  bool denyRead = share == 0 || share == access::DenyAll || share == access::DenyRead;
  bool denyWrite = share == 0 || share == access::DenyAll || share == access::DenyWrite;
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplacementWaitMs);
  for (;;) {
    release();
    path_ = lockPath;
    itself_ = itself;
    // A lock file of its own ("-lock" beside the file) is removed by its last holder.
    removable_ = !itself && isOwnLockFile(lockPath);
    Status refused;
    switch (openGuarded(acc == access::ReadOnly, refused)) {
      case Guard::Refused: release(); return refused;
      case Guard::None: release(); return 0;
      case Guard::ReadOnly:
        removable_ = false;
        if (writes || denyRead || denyWrite) {
          release();
          return err::NoAccess;
        }
        return 0;
      case Guard::Held: break;
    }
    const int fd = file_.fd();
    // A new file is about to take this one's place: it is met once it is
    // there, not refused while it lands (the replacing writer's own share
    // denies all).
    if (waitReplacement && heldByOther(fd, kReplacing) && std::chrono::steady_clock::now() < giveUp) {
      release();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    bool conflict = (reads && heldByOther(fd, kDenyRead)) || (writes && heldByOther(fd, kDenyWrite)) ||
                    (denyRead && heldByOther(fd, kReads)) || (denyWrite && heldByOther(fd, kWrites));
    if (!conflict) {
      if (reads) lockByte(fd, kReads, F_RDLCK);
      if (writes) lockByte(fd, kWrites, F_RDLCK);
      if (denyRead) lockByte(fd, kDenyRead, F_RDLCK);
      if (denyWrite) lockByte(fd, kDenyWrite, F_RDLCK);
    }
    lockByte(fd, kGuard, F_UNLCK);
    if (conflict) {
      release();
      return err::NoAccess;
    }
    if (removable_) held_ = noteHeld(fd, path_);
    return 0;
  }
}

void ShareLock::announceReplacement() {
  if (file_.fd() >= 0) lockByte(file_.fd(), kReplacing, F_WRLCK);
}

void ShareLock::release() {
  forgetHeld(held_);
  if (removable_) file_.removeIfFree();
  file_.close();
  locked_ = false;
}

Status ShareLock::takeTurn(const std::string& lockPath, long ms) {
  release();
  path_ = lockPath;
  itself_ = false;
  removable_ = isOwnLockFile(lockPath);
  auto slash = lockPath.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && ::access(lockPath.substr(0, slash).c_str(), F_OK) != 0)
    return err::NoPath;
  Status failed;
  // Each try meets the lock file now at the path: while this one waits
  // without a byte held, the last holder may take the file away.
  bool got = pollFor(ms, [&] {
    file_.close();
    Status refused;
    if (Guard g = openGuarded(false, refused); g != Guard::Held) {
      failed = g == Guard::Refused && refused ? refused : Status(err::NoAccess);
      return true;
    }
    bool mine = lockByte(file_.fd(), kTurn, F_WRLCK) == 0;
    lockByte(file_.fd(), kGuard, F_UNLCK);
    return mine;
  });
  if (!failed && got) {
    if (removable_) held_ = noteHeld(file_.fd(), path_);
    return 0;
  }
  release();
  return failed ? failed : Status(err::IsLocked);
}

bool ShareLock::lock(long ms) {
  const int fd = file_.fd();
  if (fd < 0) return false;
  if (locked_) return true;
  if (ms < 0) {
    locked_ = lockByte(fd, kLock, F_WRLCK, true) == 0;
    return locked_;
  }
  return pollFor(ms, [&] { return locked_ = lockByte(fd, kLock, F_WRLCK) == 0; });
}

void ShareLock::unlock() {
  if (file_.fd() >= 0 && locked_) lockByte(file_.fd(), kLock, F_UNLCK);
  locked_ = false;
}

bool ShareLock::lockedByOther() const { return file_.fd() >= 0 && !locked_ && heldByOther(file_.fd(), kLock); }

bool ShareLock::waitFree(long ms) const {
  return pollFor(ms, [&] { return !lockedByOther(); });
}

}  // namespace rt
