#include "platform/win/fileattrs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

namespace win {

namespace {

// The names of the extended attributes of the file at `path`, read through
// its name (no descriptor of it is opened: closing one would drop the locks
// this process's SQLite connections hold on a database).
std::vector<std::string> attributeNames(const std::string& path) {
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

std::vector<char> attributeValue(const std::string& path, const std::string& name, bool& ok) {
  ok = false;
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

int keepAttributes(const std::string& from, int toFd, const std::string& to) {
  struct stat old {}, made {};
  if (::stat(from.c_str(), &old) != 0) return 0;  // nothing to keep
  const bool byFd = toFd >= 0;
  if ((byFd ? ::fstat(toFd, &made) : ::lstat(to.c_str(), &made)) != 0) return errno;
  auto chownTo = [&](uid_t u, gid_t g) {
    return byFd ? ::fchown(toFd, u, g) : ::lchown(to.c_str(), u, g);
  };
  // The group of the process's own, the owner as a superuser.
  if (old.st_gid != made.st_gid && chownTo(static_cast<uid_t>(-1), old.st_gid) != 0) {
  }
  if (old.st_uid != made.st_uid && chownTo(old.st_uid, static_cast<gid_t>(-1)) != 0) {
  }
  // An ACL the new file took from its folder's default, which the old one
  // did not have, goes: the old file's mode alone says who may read it.
  const std::vector<std::string> names = attributeNames(from);
  constexpr const char* kAcl = "system.posix_acl_access";
  if (std::find(names.begin(), names.end(), kAcl) == names.end()) {
    if (byFd)
      ::fremovexattr(toFd, kAcl);
    else
      ::lremovexattr(to.c_str(), kAcl);
  }
  for (const std::string& name : names) {
    bool ok = false;
    const std::vector<char> value = attributeValue(from, name, ok);
    if (!ok) continue;
    // One the process may not give (another's security label, a trusted
    // attribute without the privilege) stays as the new file has it.
    if (byFd)
      ::fsetxattr(toFd, name.c_str(), value.data(), value.size(), 0);
    else
      ::lsetxattr(to.c_str(), name.c_str(), value.data(), value.size(), 0);
  }
  const mode_t mode = old.st_mode & 07777;
  if ((byFd ? ::fchmod(toFd, mode) : ::fchmodat(AT_FDCWD, to.c_str(), mode, 0)) != 0) return errno;
  return 0;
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
