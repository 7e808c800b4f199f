#include "platform/win/newfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include "platform/win/fileattrs.h"
#include "platform/win/heldfolder.h"
#include "platform/win/holders.h"
#include "platform/win/lockedfile.h"

namespace fs = std::filesystem;

namespace win {

namespace {

constexpr std::size_t kRandomPart = 12;
constexpr std::string_view kTemporaryEnd = ".tmp", kMarkEnd = "-lock";

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::mutex gOtherLinksMutex;
std::vector<std::string> gOtherLinks;

// ".NAME." as the temporaries of NAME begin, NAME shortened so that the
// longest of them (a mark) fits in a name.
std::string temporaryPrefix(const std::string& name) {
  constexpr std::size_t room = NAME_MAX - 2 - kRandomPart - kTemporaryEnd.size() - kMarkEnd.size();
  return "." + name.substr(0, room) + ".";
}

bool isRandomPart(std::string_view s) {
  return s.size() == kRandomPart && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

std::string randomPart() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomPart];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string out;
  for (unsigned char b : bytes) out += kChars[b % (sizeof kChars - 1)];
  return out;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string joinedPath(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A path that reaches the file open on `fd` (an O_PATH descriptor too).
std::string heldPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

void lockWhole(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// What a writer says of a file at the target that is not a regular one: a
// folder, or a FIFO, a device or a socket (which a rename would replace by a
// regular file: /dev/null printed to, say).
int notRegular(const struct stat& st) { return S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : ENXIO; }

// A leftover whose mark's lock this sweep took.
struct Leftover {
  std::string temporary, mark;
  int markFd;
  struct stat st;  // the temporary's; st_nlink 0 when there is none
};

}  // namespace

bool readOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(path.c_str(), W_OK) != 0;
}

int Mark::make(const std::string& path) {
  release();
  // The mark is its maker's alone: one another user could open, they could
  // hold its lock and keep a leftover from ever being swept.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  // Held before what it marks exists: a sweep never finds it unheld. A
  // sweep that took the new mark for a leftover's may have removed it.
  lockWhole(fd);
  struct stat held {}, named {};
  if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0 || !sameFile(held, named)) {
    ::close(fd);
    return ESTALE;
  }
  path_ = path;
  fd_ = fd;
  return 0;
}

void Mark::remove() {
  if (fd_ < 0) return;
  struct stat held {}, named {};
  if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && sameFile(held, named))
    ::unlink(path_.c_str());
  release();
}

void Mark::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

int takeMark(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::lstat(path.c_str(), &named) != 0 || !sameFile(st, named)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void sweepTemporaries(const std::string& target) {
  const std::string folder = folderOf(target), prefix = temporaryPrefix(nameOf(target));
  std::vector<Leftover> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const std::size_t endSize = kTemporaryEnd.size() + kMarkEnd.size();
    if (name.size() != prefix.size() + kRandomPart + endSize || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(prefix.size() + kRandomPart, std::string::npos,
                     std::string(kTemporaryEnd) + std::string(kMarkEnd)))
      continue;
    if (!isRandomPart(std::string_view(name).substr(prefix.size(), kRandomPart))) continue;
    // A mark: its lock free means its maker is gone.
    const std::string mark = folder + "/" + name;
    struct stat held {};
    const int fd = takeMark(mark, held);
    if (fd < 0) continue;
    Leftover l{mark.substr(0, mark.size() - kMarkEnd.size()), mark, fd, {}};
    if (::lstat(l.temporary.c_str(), &l.st) != 0) {
      l.st = {};
      // A mark alone: removed when it holds nothing, as a maker leaves it.
      if (held.st_size != 0) {
        ::close(fd);
        continue;
      }
    } else if (!S_ISREG(l.st.st_mode)) {
      ::close(fd);
      continue;
    }
    found.push_back(l);
  }
  for (const Leftover& l : found) {
    // A temporary another process has open is in use (a reader's, say), whatever its mark says.
    if (!l.st.st_nlink || processHolding(l.temporary) == 0) {
      // What its killed maker was writing in its place goes first.
      if (l.st.st_nlink) sweepTemporaries(l.temporary);
      if (l.st.st_nlink) ::unlink(l.temporary.c_str());
      ::unlink(l.mark.c_str());
    }
    ::close(l.markFd);
  }
}

int NewFile::begin(const std::string& target) {
  abort();
  HeldFolder held;
  if (int e = holdTarget(target, held)) return e;
  target_ = held.path();
  // The old file as it stands in the held folder, no link followed (the
  // resolver followed the one that was there; one put there since is not).
  struct stat st {};
  if (::fstatat(held.fd(), held.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (int e = notRegular(st)) return e;
    if (readOnlyFile(held.at(held.name()))) return EACCES;
  }
  sweepTemporaries(held.at(held.name()));
  held_ = std::move(held);
  return make(held_.at(""), held_.folder(), held_.name());
}

int NewFile::make(const std::string& folder, const std::string& shown, const std::string& name) {
  const std::string prefix = temporaryPrefix(name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string own = prefix + randomPart() + std::string(kTemporaryEnd);
    const std::string temporary = joinedPath(folder, own);
    // A sweep that took the new mark for one left alone removed it: then
    // another name.
    if (int e = mark_.make(temporary + std::string(kMarkEnd))) {
      if (e == EEXIST || e == ESTALE) continue;
      return e;
    }
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      const int cause = errno;
      mark_.remove();
      if (cause == EEXIST) continue;
      return cause;
    }
    struct stat made {};
    ::fstat(fd, &made);
    at_ = temporary;
    name_ = own;
    path_ = joinedPath(shown, own);
    markShown_ = path_ + std::string(kMarkEnd);
    fd_ = fd;
    dev_ = made.st_dev;
    ino_ = made.st_ino;
    return 0;
  }
  return EEXIST;
}

int NewFile::commit() {
  if (fd_ < 0 || !held_.held()) return EBADF;
  int err = ::fsync(fd_) == 0 ? 0 : errno;
  const std::string& name = held_.name();
  // The old file is taken by its descriptor, opened from the held folder
  // without following a link: what is checked of it is what it gives.
  const int old = err ? -1 : ::openat(held_.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (err) {
  } else if (old < 0 && errno != ENOENT) {
    err = errno;
  } else if (old < 0) {
    err = setModeOf(fd_, newFileMode());
  } else if (::fstat(old, &st) != 0) {
    err = errno;
  } else if (S_ISLNK(st.st_mode)) {
    err = ELOOP;  // a link put at the name since begin: not followed
  } else if (int e = notRegular(st)) {
    err = e;  // changed since begin: the same rules as there
  } else if (readOnlyFile(heldPath(old))) {
    err = EACCES;
  } else {
    err = keepAttributes(old, fd_);
  }
  // Read-only now, or another file at the name: checked again just before the move.
  if (!err && old >= 0) {
    struct stat now {};
    if (::fstatat(held_.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(now, st))
      err = EAGAIN;
    else if (readOnlyFile(heldPath(old)))
      err = EACCES;
  }
  if (old >= 0) ::close(old);
  if (!err && ::renameat(held_.fd(), name_.c_str(), held_.fd(), name.c_str()) != 0) err = errno;
  if (err != 0) {
    abort();
    return err;
  }
  // The rename itself reaches the disk with its folder.
  ::fsync(held_.fd());
  if (old >= 0 && st.st_nlink > 1) noteOtherLinksKept(target_);
  ::close(fd_);
  fd_ = -1;
  abort();
  return 0;
}

void NewFile::abort() {
  if (fd_ >= 0) {
    struct stat named {};
    if (::lstat(at_.c_str(), &named) == 0 && named.st_dev == dev_ && named.st_ino == ino_) ::unlink(at_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
  mark_.remove();
  path_.clear();
  at_.clear();
  name_.clear();
  markShown_.clear();
  held_.reset();
}

int ScratchFile::make(const std::string& folder, const std::string& stem) {
  remove();
  sweepTemporaries(folder + "/" + stem);
  return file_.make(folder, folder, stem);
}

void ScratchFile::adopt(int fd) {
  struct stat st {};
  if (file_.fd_ < 0 || ::fstat(fd, &st) != 0) return;
  file_.dev_ = st.st_dev;
  file_.ino_ = st.st_ino;
}

void noteOtherLinksKept(const std::string& path) {
  std::lock_guard hold(gOtherLinksMutex);
  gOtherLinks.push_back(path);
}

std::vector<std::string> takeOtherLinksKept() {
  std::lock_guard hold(gOtherLinksMutex);
  return std::exchange(gOtherLinks, {});
}

int writeFully(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string fileErrorText(int errnum) {
  if (errnum == ENOSPC) return "the disk is full (No space left on device)";
  if (errnum == EDQUOT) return "the disk quota is full (Disk quota exceeded)";
  if (errnum == ENXIO) return "it is not a regular file (a FIFO, a device or a socket)";
  if (errnum == kOwnerNotKept)
    return "the new file cannot be given the old one's owner and group, and would open it to users it was "
           "closed to";
  if (errnum == ELOOP) return "a link another user planted in a shared folder (or a loop of links) is not followed";
  return std::strerror(errnum);
}

}  // namespace win
