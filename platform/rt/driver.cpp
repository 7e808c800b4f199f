/*
 * Plays the user against procedures that run on their own threads. For its whole lifetime the
 * driver installs a headless responder, and the destructor puts the previous responder back. start
 * runs each procedure through START, remembers the thread number and records any HALT code in a
 * table that the thread shares. Every user action first checks that the control can be reached,
 * then builds a UserInput and goes through send, which posts the input and waits for it to be
 * handled under the driver's current time-out.
 */
#include "platform/rt/driver.h"

#include <thread>

#include "platform/rt/thread.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"

namespace rt {

// previous_ is read in the initializer list, before the body installs the new responder, so the
// destructor can restore it.
TestDriver::TestDriver(std::chrono::milliseconds timeout)
    : timeout_(timeout),
      responder_(std::make_shared<HeadlessResponder>()),
      previous_(responder()),
      halts_(std::make_shared<Halts>()) {
  setResponder(responder_);
}

TestDriver::~TestDriver() {
  std::vector<long> threads;
  {
    std::lock_guard lock(mu_);
    threads = threads_;
  }
  for (long t : threads)
    if (threadRunning(t)) {
      abandon(t);
      joinThread(t, timeout());
    }
  setResponder(previous_);
}

long TestDriver::start(std::string procedureName, std::function<void()> procedure, long stackSize) {
  // The thread may outlive the driver: it keeps the halt table alive itself.
  auto halts = halts_;
  long t = START(
      [name = std::move(procedureName), procedure = std::move(procedure), halts](const std::vector<std::string>&) {
        setProcedureName(name);
        try {
          procedure();
        } catch (const Halt& h) {
          std::lock_guard lock(halts->mu);
          halts->codes[THREAD()] = h.code;
        }
      },
      stackSize);
  // The thread is recorded only after START returns, so it may already be running before the
  // destructor can see it.
  std::lock_guard lock(mu_);
  threads_.push_back(t);
  return t;
}

// Gives nullopt for a thread that is unknown, still running or ended without a HALT.
std::optional<int> TestDriver::haltCode(long thread) const {
  std::lock_guard lock(halts_->mu);
  auto it = halts_->codes.find(thread);
  if (it == halts_->codes.end()) return std::nullopt;
  return it->second;
}

WindowRef TestDriver::waitWindow(std::string_view name) { return waitWindow(name, timeout()); }

WindowRef TestDriver::waitWindow(std::string_view name, std::chrono::milliseconds timeout) {
  WindowRef found;
  detail::waitForWindows(
      [&] {
        for (auto& w : openWindows())
          // A window on its way out is still listed for a moment after it
          // stopped being open: a window of the same title opened next is meant.
          if ((CLIP(w.title()) == CLIP(name) || w.procedure() == name) && w.isOpen()) {
            found = w;
            return true;
          }
        return false;
      },
      timeout);
  if (!found) return found;
  // Ready once the procedure has handled the window's opening and waits for the user.
  std::uint64_t seq;
  {
    std::lock_guard lock(found.state()->mu);
    seq = found.state()->openSeq;
  }
  // The window was found, but if its thread does not finish with the recorded open sequence in
  // time, an empty ref is returned.
  if (!detail::waitFinished(found.thread(), seq, timeout)) return WindowRef();
  return found;
}

bool TestDriver::waitClosed(const WindowRef& w) {
  // Closed once it is off the list of open windows as well, so that nothing
  // the test does next finds it there.
  return detail::waitForWindows(
      [&] {
        // Both the window's own state and the open-window list must show it gone.
        if (w.isOpen()) return false;
        for (auto& o : openWindows())
          if (o.id() == w.id()) return false;
        return true;
      },
      timeout());
}

bool TestDriver::waitThreadEnd(long thread) { return joinThread(thread, timeout()); }

bool TestDriver::waitUntil(const std::function<bool()>& condition) {
  auto until = std::chrono::steady_clock::now() + timeout();
  // The condition is tested before the deadline, so one that already holds returns true without
  // sleeping, even with a zero time-out. Otherwise it is polled about once a millisecond.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool TestDriver::send(const WindowRef& w, const UserInput& e) {
  // The input is posted first and then waited on, using the time-out as it is at the moment of the
  // call.
  return waitHandled(w, postInput(w, e), timeout());
}

bool TestDriver::post(const WindowRef& w, long event, long feq) {
  UserInput e;
  e.event = event;
  e.feq = feq;
  return send(w, e);
}

namespace {
// A user can reach only controls that are shown and enabled.
bool reachable(const WindowRef& w, long feq) {
  // feq 0 stands for the window itself and always passes; an empty PROP_Type means there is no
  // such control.
  return feq == 0 || (w.get(feq, PROP_Type) != "" && w.get(feq, PROP_Visible) == "1" &&
                      w.get(feq, PROP_Enabled) == "1");
}
}  // namespace

bool TestDriver::press(const WindowRef& w, long feq) {
  if (!reachable(w, feq)) return false;
  UserInput e;
  e.event = EVENT_Accepted;
  e.feq = feq;
  // A radio is chosen through its parent option. For example, radio 5 inside option 4 is sent as
  // feq 4 with choose 5.
  switch (w.getLong(feq, PROP_Type)) {
    case CREATE_check:
      e.toggle = true;
      break;
    case CREATE_radio:
      e.feq = w.getLong(feq, PROP_Parent);
      e.choose = feq;
      break;
    default:
      break;
  }
  return send(w, e);
}

bool TestDriver::type(const WindowRef& w, long feq, std::string_view text) {
  if (!reachable(w, feq)) return false;
  UserInput e;
  e.event = EVENT_Accepted;
  e.feq = feq;
  e.typed = std::string(text);
  return send(w, e);
}

bool TestDriver::select(const WindowRef& w, long feq, long row) {
  if (!reachable(w, feq)) return false;
  UserInput e;
  e.event = EVENT_NewSelection;
  e.feq = feq;
  e.choose = row;
  return send(w, e);
}

bool TestDriver::key(const WindowRef& w, long feq, long keycode) {
  // The alert check is made under the window state's lock. Any key that is not alerted, other than
  // Enter on a button, returns false and sends nothing.
  if (!reachable(w, feq) || !w) return false;
  bool alerted;
  {
    std::lock_guard lock(w.state()->mu);
    alerted = w.state()->alerted(feq, keycode);
  }
  UserInput e;
  e.feq = feq;
  e.keycode = keycode;
  if (alerted) e.event = EVENT_AlertKey;
  else if (keycode == EnterKey && w.getLong(feq, PROP_Type) == CREATE_button) e.event = EVENT_Accepted;
  else return false;
  return send(w, e);
}

// The wait for the close only starts once the close box input has been handled.
bool TestDriver::close(const WindowRef& w) { return closeBox(w) && waitClosed(w); }

bool TestDriver::closeBox(const WindowRef& w) { return send(w, UserInput::closeBox()); }

bool TestDriver::typeKeys(const WindowRef& w, std::string_view text) {
  for (char c : text)
    if (!send(w, UserInput::key(keyCodeOfChar(c), static_cast<unsigned char>(c)))) return false;
  return true;
}

bool TestDriver::pressKey(const WindowRef& w, long keycode, std::optional<long> keychar) {
  return send(w, UserInput::key(keycode, keychar.value_or(charOfKeyCode(keycode))));
}

bool TestDriver::click(const WindowRef& w, long feq, long row, long column, long zone) {
  // The mouse, wheel and thumb actions check reachability, while resize and closeBox send to the
  // window straight away.
  return reachable(w, feq) && send(w, UserInput::click(feq, MouseLeft, row, column, zone));
}
bool TestDriver::rightClick(const WindowRef& w, long feq, long row, long column) {
  return reachable(w, feq) && send(w, UserInput::click(feq, MouseRight, row, column));
}
bool TestDriver::doubleClick(const WindowRef& w, long feq, long row, long column) {
  return reachable(w, feq) && send(w, UserInput::click(feq, MouseLeft2, row, column));
}

bool TestDriver::wheel(const WindowRef& w, long feq, long steps) {
  return reachable(w, feq) && send(w, UserInput::wheel(feq, steps));
}
bool TestDriver::dragThumb(const WindowRef& w, long feq, long position) {
  return reachable(w, feq) && send(w, UserInput::thumb(feq, position));
}

bool TestDriver::resize(const WindowRef& w, std::optional<double> width, std::optional<double> height) {
  return send(w, UserInput::resize(width, height));
}

void TestDriver::abandon(long thread) { detail::abandonThread(thread); }

}  // namespace rt
