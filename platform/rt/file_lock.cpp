// Share modes and the whole-file LOCK across threads and processes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/rt/file_impl.h"

namespace rt {

// Byte locks on the lock file, one open file description per holder, so that
// holders in one process exclude each other as holders in two processes do.

namespace {
enum : off_t {
  kGuard = 0, kReads = 1, kWrites = 2, kDenyRead = 3, kDenyWrite = 4, kLock = 5, kTxn = 6, kTurn = 7, kReplacing = 8
};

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

namespace {
// Is the open file still the one at the path (not removed or replaced meanwhile)?
bool stillAt(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

long ShareLock::openGuarded(bool mayReadOnly) {
  for (int attempt = 0;; ++attempt) {
    // Never through a link: one planted at the lock file's name is refused,
    // not followed to make or lock the file it names.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && mayReadOnly && errno != ELOOP) fd_ = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
      // No lock file can be made in a read-only folder, so nobody holds locks
      // there: a reader goes on without them; a writer is refused.
      return errno == ENOENT && mayReadOnly ? -1 : err::NoAccess;
    }
    if (!lockByte(fd_, kGuard, F_WRLCK, true)) {
      // A read-only lock file: nobody can hold deny locks on it.
      removable_ = false;
      return -2;
    }
    // Its last holder may have removed the lock file while this one waited:
    // the holders meet on the file now at the path.
    if (stillAt(fd_, path_)) return 0;
    ::close(fd_);
    fd_ = -1;
    if (attempt == 100) return err::NoAccess;
  }
}

long ShareLock::acquire(const std::string& lockPath, int accessMode) { return take(lockPath, accessMode, true); }

long ShareLock::acquireSole(const std::string& lockPath) {
  return take(lockPath, access::ReadWrite | access::DenyAll, false);
}

long ShareLock::take(const std::string& lockPath, int accessMode, bool waitReplacement) {
  int acc = accessMode & 0x0F;
  int share = accessMode & 0xF0;
  bool reads = acc != access::WriteOnly, writes = acc != access::ReadOnly;
  bool denyRead = share == 0 || share == access::DenyAll || share == access::DenyRead;
  bool denyWrite = share == 0 || share == access::DenyAll || share == access::DenyWrite;
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplacementWaitMs);
  for (;;) {
    release();
    path_ = lockPath;
    // A lock file of its own ("-lock" beside the file) is removed by its last holder.
    removable_ = lockPath.size() > 5 && lockPath.compare(lockPath.size() - 5, 5, "-lock") == 0;
    long opened = openGuarded(acc == access::ReadOnly);
    if (opened == -1) return 0;
    if (opened == -2) {
      if (writes || denyRead || denyWrite) {
        release();
        return err::NoAccess;
      }
      return 0;
    }
    if (opened) return opened;
    // A new file is about to take this one's place: it is met once it is
    // there, not refused while it lands (the replacing writer's own share
    // denies all).
    if (waitReplacement && heldByOther(fd_, kReplacing) && std::chrono::steady_clock::now() < giveUp) {
      release();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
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
}

void ShareLock::announceReplacement() {
  if (fd_ >= 0) lockByte(fd_, kReplacing, F_WRLCK, false);
}

void ShareLock::release() {
  if (fd_ >= 0 && removable_) {
    // The last holder takes the lock file away: no other holder has any of
    // its bytes (a holder keeps one as long as it has the file open, and one
    // that waits meets the new file).
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = kReplacing + 1;
    if (fcntl(fd_, F_OFD_SETLK, &fl) == 0 && stillAt(fd_, path_)) ::unlink(path_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  locked_ = false;
}

namespace {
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
}  // namespace

long ShareLock::takeTurn(const std::string& lockPath, long ms) {
  release();
  path_ = lockPath;
  removable_ = lockPath.size() > 5 && lockPath.compare(lockPath.size() - 5, 5, "-lock") == 0;
  auto slash = lockPath.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && ::access(lockPath.substr(0, slash).c_str(), F_OK) != 0)
    return err::NoPath;
  long failed = 0;
  // Each try meets the lock file now at the path: while this one waits
  // without a byte held, the last holder may take the file away.
  bool got = pollFor(ms, [&] {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (long r = openGuarded(false)) {
      failed = r < 0 ? err::NoAccess : r;
      return true;
    }
    bool mine = lockByte(fd_, kTurn, F_WRLCK, false);
    lockByte(fd_, kGuard, F_UNLCK, false);
    return mine;
  });
  if (!failed && got) return 0;
  release();
  return failed ? failed : err::IsLocked;
}

bool ShareLock::lock(long ms) {
  if (fd_ < 0) return false;
  if (locked_) return true;
  if (ms < 0) {
    locked_ = lockByte(fd_, kLock, F_WRLCK, true);
    return locked_;
  }
  return pollFor(ms, [&] { return locked_ = lockByte(fd_, kLock, F_WRLCK, false); });
}

void ShareLock::unlock() {
  if (fd_ >= 0 && locked_) lockByte(fd_, kLock, F_UNLCK, false);
  locked_ = false;
}

bool ShareLock::lockedByOther() const { return fd_ >= 0 && !locked_ && heldByOther(fd_, kLock); }

bool ShareLock::waitFree(long ms) const {
  return pollFor(ms, [&] { return !lockedByOther(); });
}

}  // namespace rt
