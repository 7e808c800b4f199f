#include "platform/win/lockedfile.h"

#include "platform/win/newfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace win {

std::string followLink(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  if (fs::exists(path, ec)) {
    auto real = fs::weakly_canonical(path, ec);
    return ec ? path : real.string();
  }
  // A link to a file not made yet: the file it names is made there.
  std::string p = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    fs::path to = fs::read_symlink(p, ec);
    if (ec) return path;
    p = (to.is_absolute() ? to : fs::path(p).parent_path() / to).string();
  }
  return p;
}

namespace {

std::string folderOf(const fs::path& p) {
  return p.parent_path().empty() ? std::string(".") : p.parent_path().string();
}

int writeBeside(const std::string& target, std::string_view data) {
  NewFile f;
  if (int e = f.begin(target)) return e;
  if (int e = writeFully(f.fd(), data)) return e;
  return f.commit();
}

}  // namespace

int lockOpenFile(int fd, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, until - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(32));
  }
}

LockedFile::LockedFile(std::string path) : path_(followLink(path)) {
  const fs::path p(path_);
  lockPath_ = folderOf(p) + "/." + p.filename().string() + ".lock";
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (int e = lockOpenFile(fd_, std::max(left, std::chrono::milliseconds(0)))) {
      error_ = e;
      ::close(fd_);
      fd_ = -1;
      return;
    }
    // The holder before may have removed this lock file as it let go; then
    // the lock is the one on the file in its place.
    struct stat held, named;
    if (::fstat(fd_, &held) == 0 && ::stat(lockPath_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      return;
    }
    ::close(fd_);
    fd_ = -1;
  }
}

LockedFile::~LockedFile() {
  if (fd_ < 0) return;
  ::unlink(lockPath_.c_str());
  ::close(fd_);
}

int LockedFile::read(std::string& out) const { return readWholeFile(path_, out); }

int readWholeFile(const std::string& path, std::string& out) {
  out.clear();
  // Opened without waiting: a FIFO would hold the open until a writer came.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? ENXIO : 0;
  if (err == 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  }
  // A regular file ends: read to its end as it stands when the end is reached.
  if (err == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (err == 0) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
    }
  }
  ::close(fd);
  if (err != 0) out.clear();
  return err;
}

int notRegularFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

int LockedFile::replace(std::string_view data) const {
  if (error_) return error_;
  return writeBeside(path_, data);
}

int LockedFile::remove() const {
  if (error_) return error_;
  return ::unlink(path_.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int replaceFile(const std::string& path, std::string_view data) { return writeBeside(followLink(path), data); }

}  // namespace win
