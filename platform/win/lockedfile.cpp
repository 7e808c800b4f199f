#include "platform/win/lockedfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The temporary files a writer of target makes: ".NAME.<pid>-<n>.tmp".
std::string temporaryName(const fs::path& target, unsigned n) {
  return folderOf(target) + "/." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
         std::to_string(n) + ".tmp";
}

// The process that made a temporary of target named so; 0 when the name is
// not one of target's temporaries.
pid_t temporaryMaker(const std::string& name, const std::string& target) {
  const std::string prefix = "." + target + ".", suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = middle.find('-');
  auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string::npos || !digits(std::string_view(middle).substr(0, dash)) ||
      !digits(std::string_view(middle).substr(dash + 1)))
    return 0;
  const long long pid = std::stoll(middle.substr(0, dash));
  return pid > 0 && pid == static_cast<pid_t>(pid) ? static_cast<pid_t>(pid) : 0;
}

// A writer killed between making its temporary and renaming it over the file
// leaves the temporary behind; the next writer, holding the lock, removes
// those whose process is gone. A temporary of a live process (this one
// included) may still be renamed and stays.
void removeLeftTemporaries(const std::string& target) {
  const fs::path tp(target);
  const std::string name = tp.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(tp), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    const pid_t maker = temporaryMaker(entry, name);
    if (maker == 0 || maker == ::getpid() || ::kill(maker, 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

int writeBeside(const std::string& target, std::string_view data) {
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // A read-only file stays as it is, even for a superuser, as on Windows.
  if (exists && (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(target.c_str(), W_OK) != 0)) return EACCES;
  const fs::path tp(target);
  // A unique name, as mkstemp gives, but created with the mode a new file
  // gets from the umask (mkstemp's is 0600, and reading the umask changes it
  // for every thread).
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = temporaryName(tp, counter.fetch_add(1));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  int err = writeAll(fd, data) && ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return err;
  }
  return 0;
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
    fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
      removeLeftTemporaries(path_);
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
