#include "platform/win/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/lockedfile.h"
#include "platform/win/newfile.h"

namespace win {

int openLogToAppend(const std::string& path, int& err, const char*& why) {
  constexpr const char* kNotAFile = "it is not a regular file";
  // A link is followed as every writer follows one: never another user's
  // planted in a shared folder.
  std::string file;
  if ((err = followLink(path, file)) != 0) return -1;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  struct stat st {};
  if (fd < 0) {
    err = errno;
    if (err == ENXIO && ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) why = kNotAFile;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
    why = kNotAFile;
  } else if (readOnlyFile(file)) {
    err = EACCES;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace win
