#include "strmgr/procs/processes/importlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"

namespace lm {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool sameName(std::string_view a, std::string_view b) { return rt::UPPER(trimmed(a)) == rt::UPPER(trimmed(b)); }

}  // namespace

bool ImportLineLog::locate() {
  const std::string path = rt::diskPath(file_);
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  // The first section of that name and the first entry of that name in it,
  // as PUTINI finds them.
  bool inSection = false, sectionSeen = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view t = trimmed(line);
    if (!t.empty() && t.front() == '[') {
      if (sectionSeen) return false;
      const auto close = t.find(']');
      inSection = close != std::string_view::npos && sameName(t.substr(1, close - 1), section_);
      sectionSeen = inSection;
    } else if (inSection && !t.empty() && t.front() != ';') {
      const auto eq = line.find('=');
      if (eq != std::string_view::npos && sameName(line.substr(0, eq), entry_)) {
        valueAt_ = static_cast<long long>(at + eq + 1);
        const std::size_t valueEnd = at + line.size();
        written_ = valueEnd - (at + eq + 1);
        tail_ = text.substr(valueEnd);
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0;
      }
    }
    at = end + 1;
  }
  return false;
}

void ImportLineLog::put(long line) {
  const std::string value = std::to_string(line);
  if (fd_ < 0) {
    rt::PUTINI(section_, entry_, value, file_);
    if (!locate()) close();
    return;
  }
  const std::string bytes = value + tail_;
  const bool ok = ::pwrite(fd_, bytes.data(), bytes.size(), valueAt_) == static_cast<ssize_t>(bytes.size()) &&
                  (value.size() >= written_ || ::ftruncate(fd_, valueAt_ + static_cast<long long>(bytes.size())) == 0);
  written_ = value.size();
  if (!ok) {
    close();
    rt::PUTINI(section_, entry_, value, file_);
  }
}

void ImportLineLog::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace lm
