// DIRECTORY: the entries of a folder that match a DOS wildcard.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"

namespace rt {

std::vector<DirEntry> DIRECTORY(std::string_view pattern, unsigned attributes) {
  std::string p(pattern);
  std::replace(p.begin(), p.end(), '\\', '/');
  // The folder part goes to the disk; the name part is the wildcard.
  std::string folder = ".";
  std::string mask = p;
  if (std::size_t slash = p.rfind('/'); slash != std::string::npos) {
    folder = p.substr(0, slash + 1);
    mask = p.substr(slash + 1);
  } else if (p.size() >= 2 && p[1] == ':') {
    folder = p.substr(0, 2);
    mask = p.substr(2);
  }
  if (mask.empty()) mask = "*.*";
  std::string dir = diskPath(folder);

  std::vector<DirEntry> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (errno == ENOENT || errno == ENOTDIR)
      setError(err::NoPath, pattern);
    else
      setFileError(errno, pattern);
    return out;
  }
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !wildcardMatch(mask, name)) continue;
    std::string full = dir + "/" + name;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    bool hidden = name[0] == '.';
    // As with the system's file search, folders and hidden files come only when asked for.
    if ((isDir && !(attributes & ff::Directory)) || (hidden && !(attributes & ff::Hidden))) continue;
    DirEntry row;
    row.name = name;
    row.shortName = name;
    std::tm tm{};
    ::localtime_r(&st.st_mtim.tv_sec, &tm);
    row.date = DATE(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    row.time = tm.tm_hour * 360000L + tm.tm_min * 6000L + tm.tm_sec * 100L + st.st_mtim.tv_nsec / 10000000L + 1;
    row.size = isDir ? 0 : static_cast<long long>(st.st_size);
    if (isDir) row.attrib |= ff::Directory;
    if (readOnlyFile(full)) row.attrib |= ff::ReadOnly;
    if (hidden) row.attrib |= ff::Hidden;
    out.push_back(std::move(row));
  }
  ::closedir(d);
  // A listing in name order, as the system's file search gives it on its own disks.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return UPPER(a.name) < UPPER(b.name); });
  clearError();
  return out;
}

}  // namespace rt
