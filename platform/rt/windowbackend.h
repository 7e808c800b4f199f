#pragma once
// A presentation backend shows windows and feeds the user's events into the
// same queues the program's ACCEPT loops read. The model never depends on
// one: with no backend installed windows simply live in memory.
//
// The observer calls come on the thread that changed the window, after the
// change; a backend must not call back into the window from them. A backend
// that draws on a thread of its own sees each window only through the
// snapshots handed to shown(), never by reading USE variables or queues, and
// feeds the user's actions back through postInput without waiting.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/report.h"
#include "platform/rt/window.h"

namespace rt {

// A list cell's own colours (a column with `*` in its format): COLORREFs,
// COLOR_None for the list's own.
struct CellColours {
  long text = COLOR_None, background = COLOR_None, selectedText = COLOR_None, selectedBackground = COLOR_None;
  bool operator==(const CellColours&) const = default;
};

// What one control (or the window itself, feq 0) shows.
struct ControlView {
  long feq = 0, type = 0, parent = 0;
  bool toolbar = false;  // declared in the window's toolbar
  std::map<std::pair<long, long>, std::string> props;  // (property, index) -> value as stored; positions in dialog units
  std::string screen;  // the text it shows (PROP:ScreenText)
  long choice = 0;     // the highlighted row, chosen radio or tab
  bool checked = false;
  long progress = 0;   // a progress bar's value
  long selStart = 0, selEnd = 0;  // a text control's caret and selection (PROP:SelStart, PROP:SelEnd)
  // A list's rows: the text of each column as the list shows it (one column
  // for a FROM string), and each column's icon (empty when none).
  std::vector<std::vector<std::string>> rows, icons;
  // Each cell's colours (empty when no column has `*`), and each row's level
  // in the tree of the first column with `T` (empty when none): 1 for the
  // top, negative while the row's children are folded away.
  std::vector<std::vector<CellColours>> colours;
  std::vector<long> levels;
  std::uint64_t queueVersion = 0;  // the version of the queue the rows came from
  std::vector<long> marked;        // a list in mark mode: the rows marked, shown as selected
  std::string prop(long p, long index = 0) const {
    auto it = props.find({p, index});
    return it == props.end() ? std::string() : it->second;
  }
  bool flag(long p) const { return !prop(p).empty(); }
  bool operator==(const ControlView&) const = default;
};

// What a window shows, made by the window's own thread once per ACCEPT pass
// (and when it opens), only when something differs from the last one.
struct WindowSnapshot {
  std::uint64_t window = 0;  // WindowRef::id()
  long thread = 0;
  std::uint64_t owner = 0, frame = 0;  // ids; 0 when none
  bool accepting = false;  // this window's ACCEPT takes the thread's events now
  long focus = 0;
  std::uint64_t activations = 0;  // grows each time the program makes the window active: bring it to the front
  std::uint64_t selections = 0;   // grows with each SELECT: the focus goes to `focus` even where it was already
  ControlView self;
  std::vector<ControlView> controls;  // in control order
  const ControlView* find(long feq) const {
    if (feq == 0) return &self;
    for (auto& c : controls)
      if (c.feq == feq) return &c;
    return nullptr;
  }
  bool operator==(const WindowSnapshot&) const = default;
};

// Pixels per dialog unit of the backend's default font.
struct PixelScale {
  double x = 1.5, y = 1.625;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void opened(const WindowRef&) {}
  virtual void closed(const WindowRef&) {}
  // A property of a control (feq 0: the window) was written, or a control was
  // created (PROP_Create) or destroyed (PROP_Type with the control gone).
  virtual void changed(const WindowRef&, long /*feq*/, long /*prop*/, long /*index*/) {}
  // A new picture of what the window shows.
  virtual void shown(const std::shared_ptr<const WindowSnapshot>&) {}
  // Asked once, when the backend is installed.
  virtual PixelScale pixelScale() const { return {}; }
  // The desktop's clipboard (CLIPBOARD, SETCLIPBOARD), from any thread; a
  // backend without one gives nullopt and false, and the runtime keeps the
  // text itself.
  virtual std::optional<std::string> clipboard() { return std::nullopt; }
  virtual bool setClipboard(std::string_view /*text*/) { return false; }
  // A menu item's standard action (STD_...) was chosen in window w, from
  // w's thread. The clipboard actions act on the control with the focus in
  // the window the person works in (workWindow). The arrangements act on a
  // frame's children. By default the clipboard actions go through the
  // runtime's keystrokes (Ctrl+X, Ctrl+C, Ctrl+V) and the arrangements are
  // left to the backend.
  virtual void standardAction(const WindowRef& w, long action);
  // The child of application frame w the person works in: by default the
  // newest active one; empty when none.
  virtual WindowRef activeChild(const WindowRef& frame);
  // The window whose control the clipboard actions of frame's menu act on:
  // the window taking the input of the active child's thread (a form the
  // child opened, else the child), else of the frame's own thread.
  WindowRef workWindow(const WindowRef& frame);
  // SETCURSOR changed the process's cursor ("~Wait", ...; "" the default one).
  virtual void cursorChanged(std::string_view /*cursor*/) {}
  // Prints a closed report's pages, from the report's thread; nullopt when
  // the backend does not print (the runtime then writes them to a file).
  virtual std::optional<PrintResult> print(const PrintJob& /*job*/) { return std::nullopt; }
};

void setBackend(std::shared_ptr<Backend> b);
std::shared_ptr<Backend> backend();
// The installed backend's scale (the default one without a backend).
PixelScale pixelScale();

// ---- input from the user ----

// What kind of user action an input is. Event: the event itself, as the
// backend made it. Every other kind is what the person did; the window's
// thread turns it into the runtime's events (one keystroke handling for
// every backend and the driver): Key at the control with the focus, Click on
// a control (keycode MouseLeft, MouseRight or MouseLeft2), Wheel over a list,
// CloseBox, Resize, Thumb (a list's scroll-bar thumb dragged to a place).
enum class InputAction { Event, Key, Click, Wheel, CloseBox, Resize, Thumb };

// One user action on a window.
struct UserInput {
  long event = 0, feq = 0, keycode = 0;
  std::optional<std::string> typed;  // the text typed into the control
  long choose = 0;                   // the row (list), tab (sheet) or radio (option) picked
  bool toggle = false;               // the check box was clicked
  InputAction action = InputAction::Event;
  long keychar = 0;                    // the character the key typed (KEYCHAR); 0 for none
  long row = 0, column = 0;            // a click on a list: its row and column (0: none); on an entry: the caret's
                                       // place, and with row characters column..row selected
  long zone = LISTZONE_Field;          // a click on a list: where (LISTZONE_Header on its header)
  long steps = 0;                      // wheel notches, positive towards the end of the list
  std::optional<double> width, height; // a resize: the new client size in dialog units
  // A click: where the mouse was in the window's client area, in dialog units
  // (when not given, a point inside the control: in a list, on its row and column).
  std::optional<double> mouseX, mouseY;
  // A click: the edit in progress in a control whose text its widget edits
  // itself (a combo's), which goes with the click. The model completes it
  // as the click moves the focus, as it completes an entry's: the program
  // takes the edit knowing where the focus went.
  long editFeq = 0;
  std::optional<std::string> editText;

  // A key at the control with the focus (keycode as the runtime codes it:
  // KEYCODE; keychar the character typed). A letter is its upper-case code,
  // +100h with Shift: 'a' is key('A', 'a'), 'A' is key(ShiftKey('A'), 'A').
  static UserInput key(long keycode, long keychar);
  static UserInput click(long feq, long button = MouseLeft, long row = 0, long column = 0, long zone = LISTZONE_Field);
  static UserInput wheel(long feq, long steps);
  // The thumb of a list's scroll bar dragged to `position` (0: top, 100: bottom).
  static UserInput thumb(long feq, long position);
  static UserInput closeBox();
  static UserInput resize(std::optional<double> width, std::optional<double> height);
};

// The runtime's key code for a character typed on a US keyboard (a letter
// as its upper-case code, +100h with Shift; punctuation as its key's code);
// 0 for a character no key types.
long keyCodeOfChar(char c);
// The character a key (as the runtime codes it) types, 0 for none: letters,
// digits, space, punctuation, and Enter, Tab, Esc and Backspace as their
// control characters.
long charOfKeyCode(long keycode);
// Queues the action for the window's thread without waiting and gives its
// number; 0 when the window is not open.
std::uint64_t postInput(const WindowRef& w, const UserInput& in);
// Queues the actions together, as quick clicks reach a busy window: its
// thread takes them one after another, with no tick of its own timer between
// them. Gives the last one's number; 0 when the window is not open.
std::uint64_t postInputs(const WindowRef& w, const std::vector<UserInput>& in);
// Waits until the window's thread has handled the action (its ACCEPT came
// round again, or the window closed); false on time-out.
bool waitHandled(const WindowRef& w, std::uint64_t number, std::chrono::milliseconds timeout);
// The user moved or resized the window (feq 0) or a control: the new place,
// in pixels, goes into the model without being reported back to the backend.
void recordUserPlacement(const WindowRef& w, long feq, std::optional<long> x, std::optional<long> y,
                         std::optional<long> width = std::nullopt, std::optional<long> height = std::nullopt);

// The user dragged a list's column (1-based) to a new width, in pixels: the
// list's format takes it, without it being reported back to the backend.
void recordUserColumnWidth(const WindowRef& w, long feq, long column, long pixels);

// A list (feq) shows this many whole rows at once as the backend laid it
// out: a page of it from then on (Window::rowsShown).
void recordRowsShown(const WindowRef& w, long feq, long rows);

// The backend for tests and batch runs: nothing is drawn; it keeps a log of
// what a screen would have shown and feeds scripted user events.
class HeadlessBackend : public Backend {
 public:
  void opened(const WindowRef& w) override;
  void closed(const WindowRef& w) override;
  void changed(const WindowRef& w, long feq, long prop, long index) override;
  void shown(const std::shared_ptr<const WindowSnapshot>& s) override;
  void standardAction(const WindowRef& w, long action) override;
  // "open <title>", "close <title>", "set <feq> <property in hex>[,index]"
  // and "arrange <title> <tile|cascade|icons>" lines.
  std::vector<std::string> log() const;
  void clear();
  // A user event for the window: queued for the window's thread.
  void feed(const WindowRef& w, long event, long feq = 0);
  // The last snapshot the window handed over; nullptr when none.
  std::shared_ptr<const WindowSnapshot> snapshot(const WindowRef& w) const;
  // How many snapshots the window handed over.
  long snapshots(const WindowRef& w) const;

 private:
  mutable std::mutex mu_;
  std::vector<std::string> log_;
  std::map<std::uint64_t, std::pair<std::shared_ptr<const WindowSnapshot>, long>> shown_;
};

}  // namespace rt
