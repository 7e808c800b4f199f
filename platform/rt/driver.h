#pragma once
// The test driver: runs a procedure on its own thread and plays the user.
//
//   rt::TestDriver d;                               // installs a headless responder
//   d.dialogs().script(rt::BUTTON_YES);             // the next box is answered Yes
//   long t = d.start("PRO:Example", [] { example(); });
//   rt::WindowRef w = d.waitWindow("Example");      // by title or procedure name
//   ASSERT_TRUE(w);
//   ASSERT_TRUE(d.type(w, NameFeq, "Smith"));
//   ASSERT_TRUE(d.press(w, OkFeq));
//   ASSERT_TRUE(d.waitThreadEnd(t));
//
// Every action waits until the procedure has handled the event it caused
// (its ACCEPT came round again or the window closed), so what the test reads
// next is settled. Every wait has the driver's time-out and gives false when
// it runs out, so a hung window fails the test instead of hanging it. The
// time-out is long: a wait ends as soon as its condition holds, and on a
// machine busy with other work opening a window or creating a file can take
// many seconds, which only a hang should exceed. At the end the driver
// abandons the event loops of its threads that are still running and waits
// for them.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/message.h"
#include "platform/rt/window.h"

namespace rt {

struct UserInput;

class TestDriver {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(60);
  explicit TestDriver(std::chrono::milliseconds timeout = kDefaultTimeout);
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  // Read by every wait, which a test may run on several threads at once.
  std::chrono::milliseconds timeout() const { return timeout_.load(); }
  void setTimeout(std::chrono::milliseconds t) { timeout_.store(t); }
  // The responder that answers this driver's boxes and dialogs.
  HeadlessResponder& dialogs() { return *responder_; }

  // Starts the procedure on a new thread (rt::START), its windows registered
  // under the name. Gives the thread number.
  long start(std::string procedureName, std::function<void()> procedure, long stackSize = 0);
  // The HALT code a started thread ended with, if it halted.
  std::optional<int> haltCode(long thread) const;

  // The first open window whose title or procedure name is `name`, once its
  // procedure has handled EVENT:OpenWindow; an empty ref on time-out.
  WindowRef waitWindow(std::string_view name);
  WindowRef waitWindow(std::string_view name, std::chrono::milliseconds timeout);
  bool waitClosed(const WindowRef& w);
  bool waitThreadEnd(long thread);
  // Polls the condition until it holds; false on time-out.
  bool waitUntil(const std::function<bool()>& condition);

  // User actions. Each is false when the window is not open or the event was
  // not handled in time.
  bool post(const WindowRef& w, long event, long feq = 0);
  // A click: a button or menu item is accepted, a check box toggles, a radio
  // is chosen in its option.
  bool press(const WindowRef& w, long feq);
  // Types text into an entry, spin, combo or text control and accepts it.
  bool type(const WindowRef& w, long feq, std::string_view text);
  // Highlights a row of a list (or a tab of a sheet).
  bool select(const WindowRef& w, long feq, long row);
  // A key pressed on the control: EVENT:AlertKey when alerted there or on the
  // window; otherwise Enter accepts a button.
  bool key(const WindowRef& w, long feq, long keycode);
  // The close box: the edit in progress completes, EVENT:CloseWindow
  // follows; then waits for the window to close.
  bool close(const WindowRef& w);

  // What a person does, through the keystroke handling the desktop uses
  // (the window's thread turns each action into the runtime's events; each
  // call waits until the last of them is handled).
  //
  //   d.click(w, Name);                    // focus on the entry, caret at its end
  //   d.typeKeys(w, "Smith");              // key by key at the caret
  //   d.pressKey(w, rt::AltKey('O'));      // the edit completes, then OK is pressed
  //
  // Types the text key by key at the caret of the control with the focus.
  bool typeKeys(const WindowRef& w, std::string_view text);
  // A key or chord where the focus is (EnterKey, EscKey, TabKey,
  // ShiftKey(TabKey), AltKey('O'), InsertKey, DeleteKey, CtrlKey('V'), ...);
  // the character it types is taken from the key unless given.
  bool pressKey(const WindowRef& w, long keycode, std::optional<long> keychar = std::nullopt);
  // Mouse clicks on a control: on a list at a row and column (0: off the
  // rows; zone LISTZONE_Header for its header), on an entry with the caret
  // before character `column` (0: at the end).
  bool click(const WindowRef& w, long feq, long row = 0, long column = 0, long zone = LISTZONE_Field);
  bool rightClick(const WindowRef& w, long feq, long row = 0, long column = 0);
  bool doubleClick(const WindowRef& w, long feq, long row = 0, long column = 0);
  // Turns the mouse wheel over a control by notches (positive: towards the end).
  bool wheel(const WindowRef& w, long feq, long steps);
  // Drags the thumb of a list's scroll bar to a place (0: top, 100: bottom).
  bool dragThumb(const WindowRef& w, long feq, long position);
  // The user resizes the window (client size in dialog units).
  bool resize(const WindowRef& w, std::optional<double> width, std::optional<double> height);
  // The close box, without waiting for the window to close (the program may keep it).
  bool closeBox(const WindowRef& w);
  // The control with the focus.
  long focus(const WindowRef& w) const { return w.focus(); }
  std::string prop(const WindowRef& w, long feq, long prop, long index = 0) const { return w.get(feq, prop, index); }

  // Ends the event loops of a thread that will not end by itself.
  void abandon(long thread);

 private:
  bool send(const WindowRef& w, const UserInput& e);
  std::atomic<std::chrono::milliseconds> timeout_;
  std::shared_ptr<HeadlessResponder> responder_;
  std::shared_ptr<Responder> previous_;
  mutable std::mutex mu_;
  std::vector<long> threads_;
  struct Halts {
    std::mutex mu;
    std::map<long, int> codes;
  };
  std::shared_ptr<Halts> halts_;
};

}  // namespace rt
