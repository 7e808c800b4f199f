// The installed presentation backend and the headless one.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt {

namespace {
// gBackendMu guards both the backend and its scale together, so pixelScale always matches the
// backend that was installed with it.
std::mutex gBackendMu;
std::shared_ptr<Backend> gBackend;
PixelScale gScale;
}  // namespace

// Asks the new backend for its scale before taking the lock, so the backend's pixelScale runs
// without gBackendMu held. A null backend resets the scale to the default of 1.5 by 1.625 pixels
// per dialog unit.
void setBackend(std::shared_ptr<Backend> b) {
  PixelScale scale = b ? b->pixelScale() : PixelScale{};
  std::lock_guard lock(gBackendMu);
  gBackend = std::move(b);
  gScale = scale;
}
// Returns a shared copy, so the caller can keep using the backend after another thread replaces
// it.
std::shared_ptr<Backend> backend() {
  std::lock_guard lock(gBackendMu);
  return gBackend;
}
PixelScale pixelScale() {
  std::lock_guard lock(gBackendMu);
  return gScale;
}

// ---- input ----

namespace {
// Copies each field of the user's action into the queued event and stamps it with the window's id,
// so the thread knows which of its windows the event is for.
detail::PostedEvent posted(const WindowRef& w, const UserInput& in) {
  detail::PostedEvent e;
  e.event = in.event;
  e.feq = in.feq;
  e.keycode = in.keycode;
  e.typed = in.typed;
  e.choose = in.choose;
  e.toggle = in.toggle;
  e.action = in.action;
  e.keychar = in.keychar;
  e.row = in.row;
  e.column = in.column;
  e.zone = in.zone;
  e.steps = in.steps;
  e.width = in.width;
  e.height = in.height;
  e.mouseX = in.mouseX;
  e.mouseY = in.mouseY;
  e.editFeq = in.editFeq;
  e.editText = in.editText;
  e.window = w.id();
  return e;
}
}  // namespace

// Only an open window's thread gets the event. The number detail::post gives back is the one
// waitHandled later waits on.
std::uint64_t postInput(const WindowRef& w, const UserInput& in) {
  if (!w.isOpen()) return 0;
  return detail::post(w.thread(), posted(w, in));
}

// Converts every action first and then posts them as one batch, so no event of the thread's own
// can come between them.
std::uint64_t postInputs(const WindowRef& w, const std::vector<UserInput>& in) {
  if (!w.isOpen()) return 0;
  std::vector<detail::PostedEvent> events;
  for (const UserInput& i : in) events.push_back(posted(w, i));
  return detail::post(w.thread(), std::move(events));
}

UserInput UserInput::key(long keycode, long keychar) {
  UserInput in;
  in.action = InputAction::Key;
  in.keycode = keycode;
  in.keychar = keychar;
  return in;
}
UserInput UserInput::click(long feq, long button, long row, long column, long zone) {
  UserInput in;
  in.action = InputAction::Click;
  in.feq = feq;
  in.keycode = button;
  in.row = row;
  in.column = column;
  in.zone = zone;
  return in;
}
UserInput UserInput::wheel(long feq, long steps) {
  UserInput in;
  in.action = InputAction::Wheel;
  in.feq = feq;
  in.steps = steps;
  return in;
}
// Reuses wheel's fields, so the position travels in steps and only the action kind tells the two
// apart.
UserInput UserInput::thumb(long feq, long position) {
  UserInput in = wheel(feq, position);
  in.action = InputAction::Thumb;
  return in;
}
UserInput UserInput::closeBox() {
  UserInput in;
  in.action = InputAction::CloseBox;
  return in;
}
UserInput UserInput::resize(std::optional<double> width, std::optional<double> height) {
  UserInput in;
  in.action = InputAction::Resize;
  in.width = width;
  in.height = height;
  return in;
}

namespace {
// The punctuation keys of a US keyboard: the key's code, what it types, and
// what it types with Shift.
struct PunctuationKey {
  long code;
  char plain, shifted;
};
constexpr PunctuationKey kPunctuation[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
constexpr const char* kShiftedDigits = ")!@#$%^&*(";  // Shift+0 .. Shift+9
}  // namespace

// Lower-case 'a' gives 'A', and upper-case 'A' gives ShiftKey('A'). '!' sits at index 1 of the
// shifted digits, so it gives ShiftKey('1'). Digits and space are their own codes, and a character
// found in no table gives 0.
long keyCodeOfChar(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') return ShiftKey(c);
  if ((c >= '0' && c <= '9') || c == ' ') return c;
  for (int d = 0; d < 10; ++d)
    if (kShiftedDigits[d] == c) return ShiftKey('0' + d);
  for (auto& k : kPunctuation) {
    if (k.plain == c) return k.code;
    if (k.shifted == c) return ShiftKey(k.code);
  }
  if (c == '\r' || c == '\n') return EnterKey;
  if (c == '\t') return TabKey;
  return 0;
}

// Reverses keyCodeOfChar for plain and Shift keys. ShiftKey('1') has 100h set and '1' as its low
// byte, so it gives '!', while 'A' without Shift gives 'a'. Any code carrying a Ctrl or Alt bit
// types nothing.
long charOfKeyCode(long keycode) {
  if (keycode & 0x600) return 0;  // Ctrl or Alt
  const bool shift = (keycode & 0x100) != 0;
  const long k = keycode & 0xFF;
  if (k >= 'A' && k <= 'Z') return shift ? k : k - 'A' + 'a';
  if (k >= '0' && k <= '9') return shift ? kShiftedDigits[k - '0'] : k;
  for (auto& p : kPunctuation)
    if (p.code == k) return static_cast<unsigned char>(shift ? p.shifted : p.plain);
  switch (k) {
    case SpaceKey: return ' ';
    case EnterKey: case TabKey: case EscKey: case BSKey: return k;
    default: return 0;
  }
}

bool waitHandled(const WindowRef& w, std::uint64_t number, std::chrono::milliseconds timeout) {
  // A zero number, which is postInput's failure, or an empty window ends the wait at once with
  // false.
  if (!number || !w) return false;
  // An action posted just as the window closed is never handled: once the
  // window is closed, the wait is over.
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Waits in slices of at most 50 ms, so a window that closes in between is noticed within one
  // slice rather than only at the deadline.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (detail::waitFinished(w.thread(), number, std::min(left, std::chrono::milliseconds(50)))) return true;
    if (!w.isOpen()) return true;
  }
}

void recordUserPlacement(const WindowRef& w, long feq, std::optional<long> x, std::optional<long> y,
                         std::optional<long> width, std::optional<long> height) {
  // Pixels become dialog units through the backend's scale, except on a report, whose positions
  // are stored as given. At 1.5 pixels per unit, x = 150 is stored as 100. Only the values given
  // are written, straight into props, so no changed() call reaches the backend.
  if (!w) return;
  PixelScale scale = pixelScale();
  auto& s = *w.state();
  std::lock_guard lock(s.mu);
  detail::Control* c = s.find(feq);
  if (!c) return;
  const bool report = s.self.type == CREATE_report;
  auto put = [&](long prop, std::optional<long> v, double perUnit) {
    if (v) c->props[{prop, 0}] = numberText(report ? static_cast<double>(*v) : static_cast<double>(*v) / perUnit);
  };
  put(PROP_Xpos, x, scale.x);
  put(PROP_Ypos, y, scale.y);
  put(PROP_Width, width, scale.x);
  put(PROP_Height, height, scale.y);
}

void recordUserColumnWidth(const WindowRef& w, long feq, long column, long pixels) {
  // Negative widths are ignored, and so is a feq the window does not have.
  if (!w || pixels < 0) return;
  PixelScale scale = pixelScale();
  auto& s = *w.state();
  std::lock_guard lock(s.mu);
  detail::Control* c = s.find(feq);
  if (!c) return;
  // Rounds the pixel width into dialog units: 90 pixels at 1.5 gives 60. The format text and its
  // parsed form are both replaced, so the two stay in agreement.
  std::string format = setColumnWidth(detail::raw(*c, PROP_Format), column,
                                      std::lround(static_cast<double>(pixels) / scale.x));
  c->props[{PROP_Format, 0}] = format;
  c->format = parseListFormat(format);
}

void recordRowsShown(const WindowRef& w, long feq, long rows) {
  // A row count below one, or an unknown feq, leaves the list unchanged.
  if (!w || rows < 1) return;
  auto& s = *w.state();
  std::lock_guard lock(s.mu);
  if (detail::Control* c = s.find(feq)) c->rowsShown = rows;
}

// ---- standard actions ----

WindowRef Backend::activeChild(const WindowRef& frame) {
  WindowRef found;
  for (const WindowRef& w : openWindows())
    if (w.frame() == frame && w.getLong(0, PROP_Active)) found = w;  // oldest first: the newest wins
  return found;
}

WindowRef Backend::workWindow(const WindowRef& frame) {
  WindowRef child = activeChild(frame);
  // With no active child, the frame itself is where the search for the newest window on the thread
  // starts.
  WindowRef found = child ? child : frame;
  // A form the child opened takes its thread's input: it is the newest
  // window on that thread.
  for (const WindowRef& w : openWindows())
    if (w.thread() == found.thread()) found = w;
  return found;
}

void Backend::standardAction(const WindowRef& w, long action) {
  // Only the three clipboard actions map to a keystroke; any other action is dropped here.
  long key = action == STD_Cut ? CtrlKey('X') : action == STD_Copy ? CtrlKey('C') : action == STD_Paste ? CtrlKey('V') : 0;
  if (!key) return;
  // The key goes to the window the person works in, which may be a child or a form it opened, not
  // to w itself.
  postInput(workWindow(w), UserInput::key(key, 0));
}

void HeadlessBackend::standardAction(const WindowRef& w, long action) {
  const char* how = action == STD_TileWindow      ? "tile"
                    : action == STD_CascadeWindow ? "cascade"
                    : action == STD_ArrangeIcons  ? "icons"
                                                  : nullptr;
  // Every action other than an arrangement falls back to the base class's clipboard keystrokes.
  if (!how) return Backend::standardAction(w, action);
  std::lock_guard lock(mu_);
  log_.push_back("arrange " + w.title() + " " + how);
}

void HeadlessBackend::opened(const WindowRef& w) {
  std::lock_guard lock(mu_);
  log_.push_back("open " + w.title());
}
void HeadlessBackend::closed(const WindowRef& w) {
  std::lock_guard lock(mu_);
  log_.push_back("close " + w.title());
}
// With feq 3, prop 7Ah and index 0 it logs "set 3 7Ah"; with index 2 it logs "set 3 7Ah,2". The
// line is formatted before the lock is taken.
void HeadlessBackend::changed(const WindowRef&, long feq, long prop, long index) {
  char buf[64];
  if (index) std::snprintf(buf, sizeof buf, "set %ld %lXh,%ld", feq, prop, index);
  else std::snprintf(buf, sizeof buf, "set %ld %lXh", feq, prop);
  std::lock_guard lock(mu_);
  log_.push_back(buf);
}
// Keeps only the latest snapshot for each window id, together with a count of all the snapshots
// that window handed over.
void HeadlessBackend::shown(const std::shared_ptr<const WindowSnapshot>& s) {
  std::lock_guard lock(mu_);
  auto& [last, count] = shown_[s->window];
  last = s;
  ++count;
}
std::shared_ptr<const WindowSnapshot> HeadlessBackend::snapshot(const WindowRef& w) const {
  std::lock_guard lock(mu_);
  // An empty window reference finds no entry.
  auto it = w ? shown_.find(w.id()) : shown_.end();
  return it == shown_.end() ? nullptr : it->second.first;
}
long HeadlessBackend::snapshots(const WindowRef& w) const {
  std::lock_guard lock(mu_);
  auto it = w ? shown_.find(w.id()) : shown_.end();
  return it == shown_.end() ? 0 : it->second.second;
}
// Returns a copy taken under the lock, so the caller can read it while windows keep adding lines.
std::vector<std::string> HeadlessBackend::log() const {
  std::lock_guard lock(mu_);
  return log_;
}
// Clears only the log; the snapshots and their counts stay.
void HeadlessBackend::clear() {
  std::lock_guard lock(mu_);
  log_.clear();
}
// Posts the event as an Event action, so it skips the keystroke and click handling. Nothing is
// queued when the window is closed.
void HeadlessBackend::feed(const WindowRef& w, long event, long feq) {
  if (!w) return;
  UserInput in;
  in.event = event;
  in.feq = feq;
  postInput(w, in);
}

}  // namespace rt
