#include "platform/win/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/lockedfile.h"
#include "platform/win/newfile.h"

namespace win {

namespace {

constexpr const char* kNotAFile = "it is not a regular file";

// Opens `path` with `flags` (a link followed as every writer follows one:
// never another user's planted in a shared folder) and checks what was
// opened; `inPlace` adds the checks of a file rewritten in place.
int openLog(const std::string& path, int flags, bool inPlace, int& err, const char*& why) {
  std::string file;
  if ((err = followLink(path, file)) != 0) return -1;
  const int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  struct stat st {}, named {};
  if (fd < 0) {
    err = errno;
    if (err == ENXIO && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) why = kNotAFile;
    return -1;
  }
  // The open does not wait; the writes after it may.
  if (::fstat(fd, &st) != 0 || ::fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
    why = kNotAFile;
  } else if (readOnlyFile(file)) {
    err = EACCES;
  } else if (inPlace && st.st_nlink != 1) {
    err = EMLINK;
    why = "it has another link";
  } else if (inPlace && (::stat(file.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino)) {
    // Judged by name: the name must still be the file held.
    err = ESTALE;
    why = "it was replaced while it was opened";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

int openLogToAppend(const std::string& path, int& err, const char*& why) {
  return openLog(path, O_WRONLY | O_CREAT | O_APPEND, false, err, why);
}

int openLogInPlace(const std::string& path, int& err, const char*& why) {
  return openLog(path, O_RDWR, true, err, why);
}

int rewriteLogEnd(int fd, long long at, std::string_view value, std::string_view tail, std::size_t& size) noexcept {
  iovec parts[2] = {{const_cast<char*>(value.data()), value.size()}, {const_cast<char*>(tail.data()), tail.size()}};
  ssize_t done;
  do done = ::pwritev(fd, parts, 2, static_cast<off_t>(at));
  while (done < 0 && errno == EINTR);
  if (done < 0) return errno;
  if (done != static_cast<ssize_t>(value.size() + tail.size())) return ENOSPC;
  if (value.size() < size && ::ftruncate(fd, static_cast<off_t>(at + static_cast<long long>(value.size() + tail.size()))) != 0)
    return errno;
  size = value.size();
  return 0;
}

}  // namespace win
