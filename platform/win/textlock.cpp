#include "platform/win/textlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/win/lockedfile.h"

namespace win {

namespace {

constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Is the open file still the one at the path (not removed or replaced meanwhile)?
bool stillAt(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named);
}

std::chrono::milliseconds leftUntil(std::chrono::steady_clock::time_point until) {
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()),
                  std::chrono::milliseconds(0));
}

// The lock file runs of earlier versions take for `path`, held: the
// descriptor, -1 where there is none this writer may use (it then keeps no
// one out), or -2 with `err` the errno when another writer held it past
// `until`.
int takeEarlierLock(const std::string& path, const std::string& lockPath, std::chrono::steady_clock::time_point until,
                    int& err) {
  const std::size_t name = lockPath.size() - lockPath.find_last_of('/') - 1;
  if (name > NAME_MAX) return -1;
  struct stat file {};
  const bool hasFile = ::stat(path.c_str(), &file) == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::open(lockPath.c_str(), O_RDWR | kOpen);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpen, 0600);
      if (fd < 0 && errno == EEXIST) continue;
      made = fd >= 0;
    }
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        (st.st_uid != ::geteuid() && !(hasFile && st.st_uid == file.st_uid))) {
      ::close(fd);
      return -1;
    }
    // Made by root beside another's file, it is that owner's, as a run of
    // the owner's would have made it.
    if (made && hasFile && ::geteuid() == 0) {
      [[maybe_unused]] int given = ::fchown(fd, file.st_uid, file.st_gid);
    }
    if (int e = lockOpenFile(fd, leftUntil(until))) {
      ::close(fd);
      err = e;
      return -2;
    }
    // The holder before removes it as it lets go: the lock is then the one
    // on the file in its place.
    if (stillAt(fd, lockPath)) return fd;
    ::close(fd);
  }
  return -1;
}

}  // namespace

int TextLock::take(const std::string& path, std::chrono::milliseconds wait) {
  release();
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    bool isFile = true, missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | kOpen);
    if (fd < 0) {
      // Nothing to lock yet: the folder stands for the file until one is
      // made. So it does for a file this user may not read, which its read
      // then refuses, so that it is never written.
      if (errno != ENOENT && errno != EACCES) return errno;
      isFile = false;
      missing = errno == ENOENT;
      fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) return errno;
    } else {
      struct stat st {};
      const int kind = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? ENXIO : 0;
      if (kind) {
        ::close(fd);
        return kind;
      }
    }
    if (int e = lockOpenFile(fd, leftUntil(until))) {
      ::close(fd);
      return e;
    }
    // A writer before this one may have replaced the file (or made it, or
    // removed it) while this one waited: the writers meet on what is there now.
    struct stat named {};
    const bool still = isFile    ? stillAt(fd, path)
                       : missing ? ::lstat(path.c_str(), &named) != 0 && errno == ENOENT
                                 : true;
    if (still) {
      fd_ = fd;
      break;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= until) return EWOULDBLOCK;
  }
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string lockPath = folderOf(path) + "/." + name + ".lock";
  int err = 0;
  earlier_ = takeEarlierLock(path, lockPath, until, err);
  if (earlier_ == -2) {
    earlier_ = -1;
    release();
    return err;
  }
  if (earlier_ >= 0) earlierPath_ = lockPath;
  return 0;
}

void TextLock::release() {
  if (earlier_ >= 0) {
    // Removed while held, as earlier runs remove it: one waiting on it then
    // finds it gone and starts over.
    if (stillAt(earlier_, earlierPath_)) ::unlink(earlierPath_.c_str());
    ::close(earlier_);
  }
  earlier_ = -1;
  earlierPath_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace win
