#include "platform/win/fileattrs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace win {

namespace {

// A path that reaches the file open on `fd` itself, for the calls that have
// no form taking an O_PATH descriptor (the attributes, the mode). A
// database's descriptor is never opened for this: closing one would drop
// the locks this process's SQLite connections hold on it; an O_PATH one
// holds none.
std::string byDescriptor(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The names of the extended attributes of the file open on `fd`.
std::vector<std::string> attributeNames(int fd) {
  const std::string path = byDescriptor(fd);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return {};
    std::vector<char> list(static_cast<std::size_t>(size));
    const ssize_t got = ::listxattr(path.c_str(), list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // added to meanwhile
    if (got < 0) return {};
    std::vector<std::string> names;
    for (std::string_view rest(list.data(), static_cast<std::size_t>(got)); !rest.empty();) {
      const std::size_t end = rest.find('\0');
      names.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return names;
  }
  return {};
}

std::vector<char> attributeValue(int fd, const std::string& name, bool& ok) {
  ok = false;
  const std::string path = byDescriptor(fd);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return {};
    std::vector<char> value(static_cast<std::size_t>(size));
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return {};
    value.resize(static_cast<std::size_t>(got));
    ok = true;
    return value;
  }
  return {};
}

}  // namespace

int setModeOf(int fd, mode_t mode) {
  if (::fchmod(fd, mode) == 0) return 0;
  // An O_PATH descriptor takes no fchmod; its file is reached through /proc.
  if (errno != EBADF) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return ELOOP;  // a link's mode is never given, nor its target's
  return ::chmod(byDescriptor(fd).c_str(), mode) == 0 ? 0 : errno;
}

int keepAttributes(int fromFd, int toFd) {
  struct stat old {}, made {};
  if (::fstat(fromFd, &old) != 0 || ::fstat(toFd, &made) != 0) return errno;
  if (!S_ISREG(old.st_mode) || !S_ISREG(made.st_mode)) return ENXIO;
  // The group of the process's own, the owner as a superuser.
  if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) &&
      ::fchownat(toFd, "", old.st_uid, old.st_gid, AT_EMPTY_PATH) != 0 && old.st_gid != made.st_gid)
    ::fchownat(toFd, "", static_cast<uid_t>(-1), old.st_gid, AT_EMPTY_PATH);
  if (::fstat(toFd, &made) != 0) return errno;
  // Where the owner or the group stays another, the old mode's bits for
  // them (and its set-id bits) would go to someone they were not set for:
  // refused when they give more than every other user has.
  const mode_t others = old.st_mode & S_IRWXO;
  if ((made.st_uid != old.st_uid && ((((old.st_mode & S_IRWXU) >> 6) & ~others) || (old.st_mode & S_ISUID))) ||
      (made.st_gid != old.st_gid && ((((old.st_mode & S_IRWXG) >> 3) & ~others) || (old.st_mode & S_ISGID))))
    return kOwnerNotKept;
  const std::string to = byDescriptor(toFd);
  // An ACL the new file took from its folder's default, which the old one
  // did not have, goes: the old file's mode alone says who may read it.
  const std::vector<std::string> names = attributeNames(fromFd);
  constexpr const char* kAcl = "system.posix_acl_access";
  if (std::find(names.begin(), names.end(), kAcl) == names.end()) ::removexattr(to.c_str(), kAcl);
  for (const std::string& name : names) {
    bool ok = false;
    const std::vector<char> value = attributeValue(fromFd, name, ok);
    if (!ok) continue;
    // One the process may not give (another's security label, a trusted
    // attribute without the privilege) stays as the new file has it.
    ::setxattr(to.c_str(), name.c_str(), value.data(), value.size(), 0);
  }
  return setModeOf(toFd, old.st_mode & 07777);
}

mode_t newFileMode() {
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(0666 & ~mask);
  }
  return 0644;
}

}  // namespace win
