#include "idetools/vxcl/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rt/error.h"
#include "platform/rt/path.h"

namespace vxcl {

std::optional<std::string> readText(const std::string& systemPath) {
  rt::clearError();
  const std::string path = rt::diskPath(systemPath);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    rt::setFileError(errno ? errno : ENOENT, systemPath, path);
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool replaceText(const std::string& systemPath, const std::string& bytes) {
  rt::clearError();
  std::string path = rt::diskPath(systemPath);
  // A file reached through a link is written where the link points, and the
  // link stays.
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (!ec) path = target.string();
  }
  const std::string temp = path + ".vxcl-new";
  struct stat old;
  const bool existed = ::stat(path.c_str(), &old) == 0;
  // A file marked read-only is the user's "do not change": the rename below
  // would replace it all the same, so it is refused as Windows refuses it.
  if (existed && S_ISREG(old.st_mode) && (old.st_mode & 0222) == 0) {
    rt::setFileError(EACCES, systemPath, path);
    return false;
  }
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    rt::setFileError(errno, systemPath, path);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  int err = errno;
  ok = std::fclose(f) == 0 && ok;
  if (ok && existed) ::chmod(temp.c_str(), old.st_mode & 07777);
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    std::remove(temp.c_str());
    rt::setFileError(err ? err : EIO, systemPath, path);
  }
  return ok;
}

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string lineEnding(const std::string& text) {
  std::size_t nl = text.find('\n');
  return nl != std::string::npos && (nl == 0 || text[nl - 1] != '\r') ? "\n" : "\r\n";
}

}  // namespace vxcl
