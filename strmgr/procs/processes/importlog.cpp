#include "strmgr/procs/processes/importlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/win/newfile.h"

namespace lm {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool sameName(std::string_view a, std::string_view b) { return rt::UPPER(trimmed(a)) == rt::UPPER(trimmed(b)); }

}  // namespace

// Opens the log PUTINI has just written and finds the value in it. The text
// is read through the descriptor written later, so the offsets found are
// those of the file written; only a regular file that may be written is
// taken (the open does not wait on a FIFO).
bool ImportLineLog::locate() {
  const std::string path = rt::diskPath(file_);
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || win::readOnlyFile(path)) return false;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  std::string text;
  char chunk[65536];
  for (ssize_t got; (got = ::pread(fd_, chunk, sizeof chunk, static_cast<off_t>(text.size()))) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    text.append(chunk, static_cast<std::size_t>(got));
  }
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
        return true;
      }
    }
    at = end + 1;
  }
  return false;
}

// The log is still the file opened, and may still be written: a log made
// read-only meanwhile is not written again, one replaced meanwhile (by
// another program's PUTINI) is found anew.
bool ImportLineLog::mayWriteInPlace() const {
  const std::string path = rt::diskPath(file_);
  struct stat named {};
  return ::stat(path.c_str(), &named) == 0 && named.st_dev == dev_ && named.st_ino == ino_ &&
         !win::readOnlyFile(path);
}

void ImportLineLog::put(long line) {
  if (refused_) return;
  const std::string value = std::to_string(line);
  if (fd_ >= 0 && mayWriteInPlace()) {
    const std::string bytes = value + tail_;
    const bool ok = ::pwrite(fd_, bytes.data(), bytes.size(), valueAt_) == static_cast<ssize_t>(bytes.size()) &&
                    (value.size() >= written_ || ::ftruncate(fd_, valueAt_ + static_cast<long long>(bytes.size())) == 0);
    written_ = value.size();
    if (ok) return;
  }
  close();
  // PUTINI is the platform's writer: it refuses a read-only log (for root
  // too) and anything but a regular file, and says why.
  if (!rt::PUTINI(section_, entry_, value, file_)) {
    refused_ = true;
    refusal_ = win::readOnlyFile(rt::diskPath(file_)) ? std::string("it is read-only") : rt::errorMessage();
    return;
  }
  if (!locate()) close();
}

std::string ImportLineLog::takeRefusal() { return std::exchange(refusal_, std::string()); }

void ImportLineLog::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace lm
