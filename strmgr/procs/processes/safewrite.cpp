#include "strmgr/procs/processes/safewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "platform/abc/equates.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"

namespace lm {

namespace {

std::string runtimeReason() {
  long code = rt::ERRORCODE();
  std::string text = code == rt::err::FileSystem ? rt::FILEERROR() : rt::ERROR();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

std::string systemReason(int code) { return std::strerror(code); }

bool syncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void fileError(const std::string& text) { rt::MESSAGE(text, "File Error", rt::ICON_Exclamation, rt::BUTTON_OK); }

// The pattern's trailing "XXXXXX" replaced by letters and digits at random,
// as mkstemp chooses them.
std::string withRandomEnd(std::string pattern) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) pattern[i] = kChars[pick(random)];
  return pattern;
}

}  // namespace

// ---- WriteCheck ----

bool WriteCheck::written(bool ok, std::string_view path) {
  if (!ok && !failed()) {
    reason_ = runtimeReason();
    path_ = path.empty() ? std::string("?") : std::string(path);
  }
  return ok;
}

bool WriteCheck::written(bool ok, rt::File& f) { return ok || written(false, rt::NAME(f)); }

bool WriteCheck::inserted(long level, rt::File& f) {
  if (level == abc::Level_Benign || rt::ERRORCODE() == rt::err::DupKey) return true;
  return written(false, f);
}

bool WriteCheck::finish(rt::File& f) {
  if (!f.isOpen()) return !failed();
  if (failed()) {
    rt::abandonStream(f);
    return false;
  }
  return written(rt::FLUSH(f), f);
}

std::string WriteCheck::text() const { return failed() ? "Could not write " + path_ + ": " + reason_ : std::string(); }

void WriteCheck::report() {
  if (!failed() || reported_) return;
  reported_ = true;
  rt::MESSAGE(text() + "||The file was left as it was before.", "Write Error", rt::ICON_Exclamation, rt::BUTTON_OK);
}

bool inputThere(std::string_view path) {
  std::string name = rt::CLIP(path);
  if (!name.empty() && rt::EXISTS(name)) return true;
  fileError("Cannot open " + (name.empty() ? std::string("the file") : name) + ": no such file.");
  return false;
}

// ---- unfinished files ----

namespace {
constexpr std::size_t kUnfinished = 16;
// A slot is taken, then filled, then marked as holding a path, so that a
// signal handler never reads a path half written or left from before.
enum SlotState { Free, Filling, Holding };
struct Slot {
  std::atomic<int> state{Free};
  char path[PATH_MAX];
};
Slot unfinished[kUnfinished];
}  // namespace

void noteUnfinished(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (Slot& s : unfinished) {
    int expected = Free;
    if (s.state.load() != Free || !s.state.compare_exchange_strong(expected, Filling)) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.state = Holding;
    return;
  }
}

void forgetUnfinished(const std::string& path) {
  for (Slot& s : unfinished)
    if (s.state.load() == Holding && path == s.path) s.state = Free;
}

void removeUnfinishedFiles() {
  for (Slot& s : unfinished)
    if (s.state.load() == Holding) ::unlink(s.path);
}

// ---- a hold for tests ----

// Defined only by a library that a test of interruptions preloads into the
// program: there it stops the program at the named point of a write, so that
// the test sends its signal while the program is held there instead of
// racing it. In the programs as built nothing defines it, and nothing happens.
extern "C" void lm_hold_for_test(const char* point) __attribute__((weak));

namespace {
void holdForTest(const char* point) {
  if (lm_hold_for_test) lm_hold_for_test(point);
}
}  // namespace

// ---- TextTarget ----

bool TextTarget::begin(std::string_view target) {
  abandon();
  target_ = rt::CLIP(target);
  final_ = rt::diskPath(target_);
  struct stat st {};
  if (::stat(final_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      fileError("Cannot write " + target_ + ": it is not a regular file.");
      return false;
    }
    // A link is followed: the file it names is replaced, and the link stays.
    char resolved[PATH_MAX];
    if (::realpath(final_.c_str(), resolved)) final_ = resolved;
  }
  std::string pattern = folderOf(final_) + "/." + final_.substr(final_.find_last_of('/') + 1) + ".XXXXXX";
  if (final_.find('/') == std::string::npos) pattern = "." + final_ + ".XXXXXX";
  // The new file's name is noted for removal before the file is made, so
  // that a signal at any moment leaves no file behind: before it is made the
  // handler removes a name that is not there.
  std::string name;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    name = withRandomEnd(pattern);
    noteUnfinished(name);
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) break;
    int code = errno;
    forgetUnfinished(name);
    if (code != EEXIST || tries == 100) {
      fileError("Cannot write " + target_ + ": " + systemReason(code) + ".");
      return false;
    }
  }
  holdForTest("made");
  // The new file gets the target's permissions, or a new file's.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, S_ISREG(st.st_mode) ? (st.st_mode & 07777) : (0666 & ~mask));
  ::close(fd);
  if (name.size() > 255) {
    ::unlink(name.c_str());
    forgetUnfinished(name);
    fileError("Cannot write " + target_ + ": its path is too long.");
    return false;
  }
  temp_ = name;
  return true;
}

bool TextTarget::commit() {
  if (temp_.empty()) return false;
  holdForTest("complete");
  errno = 0;
  bool ok = syncPath(temp_, O_RDONLY) && ::rename(temp_.c_str(), final_.c_str()) == 0;
  if (!ok) {
    int code = errno;
    rt::setDriverError(std::to_string(code), systemReason(code), target_);
    abandon();
    return false;
  }
  forgetUnfinished(temp_);
  temp_.clear();
  syncPath(folderOf(final_), O_RDONLY | O_DIRECTORY);
  return true;
}

void TextTarget::abandon() {
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    forgetUnfinished(temp_);
  }
  temp_.clear();
}

}  // namespace lm
