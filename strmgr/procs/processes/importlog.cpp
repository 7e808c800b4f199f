#include "strmgr/procs/processes/importlog.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/win/logfile.h"
#include "platform/win/newfile.h"

namespace lm {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool sameName(std::string_view a, std::string_view b) { return rt::UPPER(trimmed(a)) == rt::UPPER(trimmed(b)); }

// The log written in place, for the interrupt's writer; set only while its
// descriptor, offset and tail stay as they are.
std::atomic<ImportLineLog*> inPlace{nullptr};

// Writes the line as the value; nothing here allocates or locks, so that a
// signal handler may call it.
bool writeValue(int fd, long long at, long line, std::string_view tail, std::size_t& size) noexcept {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, line);
  return win::rewriteLogEnd(fd, at, std::string_view(digits, static_cast<std::size_t>(end - digits)), tail, size) == 0;
}

}  // namespace

// Opens the log PUTINI has just written, checks it once (win::openLogInPlace)
// and finds the value in it. The text is read through the descriptor written
// later, so the offsets found are those of the file written.
bool ImportLineLog::openInPlace() {
  int err = 0;
  const char* why = nullptr;
  const int fd = win::openLogInPlace(rt::diskPath(file_), err, why);
  if (fd < 0) return false;
  bool ok = true;
  std::string text;
  char chunk[65536];
  for (ssize_t got; ok && (got = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(text.size()))) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    else text.append(chunk, static_cast<std::size_t>(got));
  }
  // The first section of that name and the first entry of that name in it,
  // as PUTINI finds them.
  bool found = false, inSection = false, sectionSeen = false;
  for (std::size_t at = 0; ok && !found && at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view t = trimmed(line);
    if (!t.empty() && t.front() == '[') {
      if (sectionSeen) break;
      const auto close = t.find(']');
      inSection = close != std::string_view::npos && sameName(t.substr(1, close - 1), section_);
      sectionSeen = inSection;
    } else if (inSection && !t.empty() && t.front() != ';') {
      const auto eq = line.find('=');
      if (eq != std::string_view::npos && sameName(line.substr(0, eq), entry_)) {
        valueAt_ = static_cast<long long>(at + eq + 1);
        const std::size_t valueEnd = at + line.size();
        valueSize_ = valueEnd - (at + eq + 1);
        tail_ = text.substr(valueEnd);
        found = true;
      }
    }
    at = end + 1;
  }
  if (!found) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  inPlace.store(this);
  return true;
}

void ImportLineLog::endInPlace() {
  if (fd_ < 0) return;
  ImportLineLog* self = this;
  inPlace.compare_exchange_strong(self, nullptr);
  ::close(fd_);
  fd_ = -1;
}

void ImportLineLog::write(long line) {
  if (refused_) return;
  if (fd_ >= 0) {
    if (writeValue(fd_, valueAt_, line, tail_, valueSize_)) {
      written_ = line;
      return;
    }
    endInPlace();
  }
  if (!rt::PUTINI(section_, entry_, std::to_string(line), file_)) {
    refused_ = true;
    refusal_ = win::readOnlyFile(rt::diskPath(file_)) ? std::string("it is read-only") : rt::errorMessage();
    return;
  }
  written_ = line;
  openInPlace();
}

void ImportLineLog::put(long line) {
  reached_.store(line);
  if (refused_) return;
  // A clock set back does not hold the writes up.
  const std::int64_t now = rt::clock().nowMs();
  if (anyWritten_ && now >= lastWriteMs_ && now - lastWriteMs_ < intervalMs_) return;
  anyWritten_ = true;
  lastWriteMs_ = now;
  write(line);
}

void ImportLineLog::flush() {
  if (anyWritten_ && reached_.load() != written_.load()) write(reached_.load());
}

std::string ImportLineLog::takeRefusal() { return std::exchange(refusal_, std::string()); }

void ImportLineLog::close() {
  flush();
  endInPlace();
  anyWritten_ = false;
}

void writeImportLineOnInterrupt() noexcept {
  ImportLineLog* log = inPlace.load();
  if (!log) return;
  const long line = log->reached_.load();
  if (line == log->written_.load()) return;
  std::size_t size = log->valueSize_;
  writeValue(log->fd_, log->valueAt_, line, log->tail_, size);
}

}  // namespace lm
