#include "platform/rt/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/rt/error.h"
#include "platform/rt/file_replace.h"
#include "platform/win/charset.h"
#include "platform/win/fileattrs.h"
#include "platform/win/heldfolder.h"
#include "platform/win/lockedfile.h"
#include "platform/win/newfile.h"
#include "platform/win/userfolder.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

bool existsExact(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Finds an entry of folder whose name matches name case-insensitively. A
// link another user planted in a shared folder is no match (no writer would
// follow it): the name is then a new one.
std::string findNoCase(const std::string& folder, std::string_view name) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (win::cp1252EqualNoCase(e->d_name, name) &&
        !win::plantedLink((folder.empty() ? std::string(".") : folder) + "/" + e->d_name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

// The folder drive X: (an upper-case letter) stands for.
std::string driveFolder(char drive) {
  std::string lower(1, static_cast<char>(win::cp1252Lower(static_cast<unsigned char>(drive))));
  return envOr((std::string("LM_DRIVE_") + drive).c_str(), userFolder() + "/drive_" + lower);
}

}  // namespace

std::string userFolder() { return win::userFolder(); }

// LM_WIN_INI points at another WIN.INI, such as the one of a Windows
// compatibility layer's prefix that an installed IDE wrote.
std::string winIniPath() {
  const char* own = std::getenv("LM_WIN_INI");
  return own && *own ? std::string(own) : userFolder() + "/WIN.INI";
}

void setFileError(int errnum, std::string_view file, std::string_view onDisk) {
  switch (errnum) {
    case ENOENT: {
      // Windows tells a missing folder from a missing file.
      std::string parent = fs::path(std::string(onDisk)).parent_path().string();
      struct stat st;
      bool noFolder = !parent.empty() && ::stat(parent.c_str(), &st) != 0;
      setError(noFolder ? err::NoPath : err::NoFile, file);
      break;
    }
    case ENOTDIR: setError(err::NoPath, file); break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // a folder where a file is expected: Windows denies access
    case ENXIO:   // a FIFO, a device or a socket, which no file reader opens
    case ENOTEMPTY:
    case EEXIST: setError(err::NoAccess, file); break;
    case EMFILE:
    case ENFILE: setError(err::TooMany, file); break;
    case ENAMETOOLONG: setError(err::BadName, file); break;
    case win::kOwnerNotKept:
    case ELOOP: {
      // A link not followed (win::followLink), or a save that would open the
      // file to others: denied, saying why.
      std::string why = win::fileErrorText(errnum);
      why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
      setDescribedError(err::NoAccess, why, file);
      break;
    }
    case EWOULDBLOCK: setError(err::IsLocked, file); break;  // another writer kept the file
    default: setDriverError(std::to_string(errnum), std::strerror(errnum), file); break;
  }
}

std::string whyNotAFile(std::string_view file) {
  switch (file.empty() ? 0 : win::notRegularFile(diskPath(file))) {
    case 0: return {};
    case EISDIR: return "is a folder";
    default: return "is not a regular file";
  }
}

std::string diskPath(std::string_view path) {
  std::string p(path);
  for (auto& c : p)
    if (c == '\\') c = '/';
  std::string root;
  if (p.size() >= 2 && p[1] == ':' && win::cp1252IsAlpha(static_cast<unsigned char>(p[0]))) {
    char drive = static_cast<char>(win::cp1252Upper(static_cast<unsigned char>(p[0])));
    std::string var = std::string("LM_DRIVE_") + drive;
    root = driveFolder(drive);
    if (!std::getenv(var.c_str())) win::makeFolder(root);
    p = p.substr(2);
    if (!p.empty() && p[0] == '/') p = p.substr(1);
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    if (p.empty()) return root;
    p = root + "/" + p;
  }
  // Resolve each component case-insensitively where the exact name is missing.
  std::string out;
  std::size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    out = "/";
    i = 1;
  }
  bool missing = false;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    i = j + 1;
    if (comp.empty()) {
      if (j == p.size()) break;
      continue;
    }
    std::string next = out.empty() || out.back() == '/' ? out + comp : out + "/" + comp;
    if (!missing && comp != "." && comp != ".." && !existsExact(next)) {
      std::string real = findNoCase(out.empty() ? "." : out, comp);
      if (real.empty()) {
        missing = true;
      } else {
        next = out.empty() || out.back() == '/' ? out + real : out + "/" + real;
      }
    }
    out = next;
    if (j == p.size()) break;
  }
  // A name ending in a separator names a folder, and stays one: a writer
  // given it refuses a file there rather than write through it.
  if (!out.empty() && out.back() != '/' && !p.empty() && p.back() == '/') out += '/';
  return out.empty() ? std::string(".") : out;
}

std::string systemPath(std::string_view disk) {
  const auto whole = [](const fs::path& p) {
    std::error_code ec;
    std::string s = (p.is_absolute() ? p : fs::current_path(ec) / p).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  // With links resolved: a drive's folder may be a link, or be reached
  // through one. A link at the file's own name stays.
  const auto resolved = [&](const fs::path& p) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p.string() : whole(r);
  };
  const fs::path given = whole(fs::path(std::string(disk)));
  const std::string file = given.string();
  const std::string fileResolved = given.has_parent_path() && given.has_filename()
                                       ? whole(fs::path(resolved(given.parent_path())) / given.filename())
                                       : file;
  std::optional<std::string> best;  // "X:" and the rest, the shortest rest
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const std::string folder = whole(driveFolder(drive));
    for (const auto& [root, path] : {std::pair{folder, file}, std::pair{resolved(folder), fileResolved}}) {
      std::string rest;
      if (root == "/") rest = path;
      else if (path == root) rest = "";
      else if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
        rest = path.substr(root.size());
      else continue;
      if (best && best->size() <= rest.size() + 2) continue;
      for (auto& c : rest)
        if (c == '/') c = '\\';
      best = std::string(1, drive) + ":" + rest;
    }
  }
  if (!best) return std::string(disk);
  return best->size() == 2 ? *best + "\\" : *best;
}

char pathSeparator(std::string_view path) {
  bool windows = path.find('\\') != std::string_view::npos || (path.size() >= 2 && path[1] == ':');
  return !windows && path.find('/') != std::string_view::npos ? '/' : '\\';
}

bool isBareName(std::string_view name) {
  return name.find_first_not_of(' ') != std::string_view::npos && name.find_first_of("\\/") == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += pathSeparator(path);
  return path + std::string(name);
}

std::string PATH() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? std::string(".") : p.string();
}

bool SETPATH(std::string_view folder) {
  std::error_code ec;
  fs::current_path(diskPath(folder), ec);
  if (ec) {
    setError(err::NoPath, folder);
    return false;
  }
  clearError();
  return true;
}

std::string SHORTPATH(std::string_view path) { return path.empty() ? PATH() : std::string(path); }
std::string LONGPATH(std::string_view path) { return path.empty() ? PATH() : std::string(path); }

bool EXISTS(std::string_view path) {
  if (path.empty()) return false;
  return existsExact(diskPath(path));
}

bool readOnlyFile(const std::string& disk) { return win::readOnlyFile(disk); }

bool COPY(std::string_view from, std::string_view to) {
  std::string src = diskPath(from);
  std::string dst = diskPath(to);
  struct stat st {};
  if (::stat(dst.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) dst += "/" + fs::path(src).filename().string();
  // Only a regular file is read; opened without waiting, as a FIFO would hold the open.
  const int in = ::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) {
    if (errno == ENOENT)
      setError(err::NoFile, from);
    else
      setFileError(errno, from, src);
    return false;
  }
  int e = ::fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? ENXIO : 0;
  if (!e && ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK) != 0) e = errno;
  if (e) {
    ::close(in);
    setFileError(e, from, src);
    return false;
  }
  // The target is replaced as every file of a person's is: a new file built
  // beside it and renamed over it, its mode kept; a read-only target, or a
  // link another user planted, is refused, whoever runs.
  win::NewFile out;
  if ((e = out.begin(dst)) == 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        e = n < 0 ? errno : 0;
        break;
      }
      if ((e = win::writeFully(out.fd(), std::string_view(buffer, static_cast<std::size_t>(n))))) break;
    }
    if (!e) e = out.commit();
  }
  ::close(in);
  if (e) {
    out.abort();
    if (e == EACCES && win::readOnlyFile(dst))
      readOnlyError().report(std::string(to));
    else
      setFileError(e, to, dst);
    return false;
  }
  clearError();
  return true;
}

bool REMOVE(std::string_view path) {
  std::string p = diskPath(path);
  // The folder is resolved once under the link rule and held; the name in
  // it is removed as it is (a link there goes, the file it names stays).
  win::HeldFolder held;
  int e = win::holdTarget(p, held, false);
  if (!e && ::unlinkat(held.fd(), held.name().c_str(), 0) != 0) {
    // The folder is held, so a name missing from it is a missing file,
    // whatever its path reaches now.
    if (errno == ENOENT) {
      setError(err::NoFile, path);
      return false;
    }
    e = errno;
  }
  if (e) {
    setFileError(e, path, p);
    return false;
  }
  clearError();
  return true;
}

bool RENAME(std::string_view from, std::string_view to) {
  std::string src = diskPath(from);
  std::string dst = diskPath(to);
  // Both folders resolved once under the link rule and held; the names in
  // them taken as they are.
  win::HeldFolder a, b;
  if (int e = win::holdTarget(src, a, false)) {
    setFileError(e, from, src);
    return false;
  }
  if (int e = win::holdTarget(dst, b, false)) {
    setFileError(e, to, dst);
    return false;
  }
  struct stat s {}, d {};
  if (::fstatat(a.fd(), a.name().c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
    setError(err::NoFile, from);
    return false;
  }
  std::string name = b.name();
  if (::fstatat(b.fd(), name.c_str(), &d, AT_SYMLINK_NOFOLLOW) == 0) {
    // When only the case changes ("a.txt" to "A.TXT") the new name resolves to
    // the file itself; it is then renamed to the name as given.
    std::string given(to);
    for (auto& c : given)
      if (c == '\\') c = '/';
    if (s.st_dev != d.st_dev || s.st_ino != d.st_ino || a.name() != name) {
      // The runtime does not replace an existing file on RENAME.
      setError(err::NoAccess, to);
      return false;
    }
    name = fs::path(given).filename().string();
  }
  if (::renameat(a.fd(), a.name().c_str(), b.fd(), name.c_str()) != 0) {
    setFileError(errno, to, dst);
    return false;
  }
  clearError();
  return true;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // "*.*" matches every name, with or without a dot, as on the system this was written for.
  if (pattern == "*.*" || pattern == "*") return true;
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  auto up = [](char c) { return win::cp1252Upper(static_cast<unsigned char>(c)); };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || up(pattern[p]) == up(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "name.*" also matches "name" with no extension.
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
  return p == pattern.size();
}

}  // namespace rt
