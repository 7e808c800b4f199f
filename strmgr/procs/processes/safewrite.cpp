#include "strmgr/procs/processes/safewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "platform/abc/equates.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/win/newfile.h"

namespace lm {

namespace {

std::string runtimeReason() {
  std::string text = rt::errorMessage();
  return text.empty() ? "error " + std::to_string(rt::ERRORCODE()) : text;
}

void fileError(const std::string& text) { rt::MESSAGE(text, "File Error", rt::ICON_Exclamation, rt::BUTTON_OK); }

}  // namespace

// ---- WriteCheck ----

bool WriteCheck::written(bool ok, std::string_view path) {
  if (!ok && !failed()) {
    reason_ = runtimeReason();
    path_ = path.empty() ? std::string("?") : shownName(path);
  }
  return ok;
}

bool WriteCheck::written(bool ok, rt::File& f) { return ok || written(false, rt::NAME(f)); }

bool WriteCheck::inserted(long level, rt::File& f) {
  if (level == abc::Level_Benign || rt::ERRORCODE() == rt::err::DupKey) return true;
  return written(false, f);
}

bool WriteCheck::end(rt::File& f, bool stands) {
  if (!f.isOpen()) return !failed();
  if (failed()) {
    rt::abandonStream(f);
    return false;
  }
  // Only the FLUSH that commits makes the work stand; one inside another
  // STREAM (an import's part of a whole) only ends its part.
  if (!stands || rt::streamDepth(f) != 1) return written(rt::FLUSH(f), f);
  holdForTest("flushing");
  finalWritesBegin();
  const bool flushed = written(rt::FLUSH(f), f);
  holdForTest("flushed");
  return flushed;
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
  fileError("Cannot open " + (name.empty() ? std::string("the file") : shownName(name)) + ": no such file.");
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

namespace {
std::atomic<bool> finalWrites{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
}  // namespace

void finalWritesBegin() { finalWrites = true; }
void finalWritesEnd() { finalWrites = false; }
bool inFinalWrites() { return finalWrites.load(); }

// ---- a hold for tests ----

// Defined only by a library that a test of interruptions preloads into the
// program: there it stops the program at the named point of a write, so that
// the test sends its signal while the program is held there instead of
// racing it. In the programs as built nothing defines it, and nothing happens.
extern "C" void lm_hold_for_test(const char* point) __attribute__((weak));

void holdForTest(const char* point) {
  if (lm_hold_for_test) lm_hold_for_test(point);
}

// ---- names shown for the host's own files ----

namespace {
std::mutex gShownMutex;
std::map<std::string, std::string, std::less<>> gShown;
}  // namespace

void showAs(const std::string& path, const std::string& shown) {
  std::lock_guard lock(gShownMutex);
  gShown[path] = shown;
  gShown[path.substr(path.find_last_of('/') + 1)] = shown;
}

void forgetShown(const std::string& path) {
  std::lock_guard lock(gShownMutex);
  gShown.erase(path);
  gShown.erase(path.substr(path.find_last_of('/') + 1));
}

std::string shownName(std::string_view path) {
  std::lock_guard lock(gShownMutex);
  auto it = gShown.find(path);
  return it == gShown.end() ? std::string(path) : it->second;
}

// ---- TextTarget ----

namespace {
std::string writeReason(int code) { return code == EACCES ? "Access Denied" : win::fileErrorText(code); }
}  // namespace

bool TextTarget::begin(std::string_view target) {
  abandon();
  target_ = rt::CLIP(target);
  final_ = rt::diskPath(target_);
  const std::string shown = shownName(target_);
  struct stat st {};
  if (::stat(final_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    fileError("Cannot write " + shown + ": it is not a regular file.");
    return false;
  }
  // The new file beside the target, as every file of a person's is made
  // (win::NewFile: the target's link followed, a read-only target refused).
  if (int code = file_.begin(final_)) {
    fileError("Cannot write " + shown + ": " + writeReason(code) + ".");
    return false;
  }
  // An interrupted program removes it (a program killed outright leaves it
  // to the next writer's sweep).
  temp_ = file_.path();
  mark_ = file_.mark();
  noteUnfinished(temp_);
  noteUnfinished(mark_);
  showAs(temp_, shown);
  holdForTest("made");
  if (temp_.size() > 255) {
    abandon();
    fileError("Cannot write " + shown + ": its path is too long.");
    return false;
  }
  return true;
}

bool TextTarget::commit() {
  if (temp_.empty()) return false;
  holdForTest("complete");
  finalWritesBegin();
  if (int code = file_.commit()) {
    rt::setDriverError(std::to_string(code), writeReason(code), target_);
    abandon();
    return false;
  }
  forgetNames();
  return true;
}

void TextTarget::abandon() {
  file_.abort();
  forgetNames();
}

void TextTarget::forgetNames() {
  if (!temp_.empty()) {
    forgetUnfinished(temp_);
    forgetUnfinished(mark_);
    forgetShown(temp_);
  }
  temp_.clear();
  mark_.clear();
}

}  // namespace lm
