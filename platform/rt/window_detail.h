#pragma once
// Inside the window layer: the state behind a window and the per-thread event
// queues. Not for the system's code.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/anyref.h"
#include "platform/rt/listformat.h"
#include "platform/rt/queue.h"
#include "platform/rt/windowbackend.h"

namespace rt {
class Window;
struct WindowSnapshot;
}

namespace rt::detail {

// What a user's raw action is; the window's thread turns it into events.
using Action = InputAction;

struct PostedEvent {
  long event = 0, feq = 0, keycode = 0;
  long keychar = 0;                  // the character typed (KEYCHAR), 0 for none
  long notifyCode = 0, notifyThread = 0, notifyParam = 0;
  std::optional<std::string> typed;  // what the user typed into the control
  long choose = 0;                   // the row (list), tab (sheet) or radio (option) the user picked
  bool toggle = false;               // the user clicked the check box
  std::uint64_t seq = 0;
  std::uint64_t window = 0;          // 0: whichever window of the thread takes events next
  Action action = Action::Event;     // anything but Event: a raw action (handleInput)
  long row = 0, column = 0, zone = 0;  // where a click landed in a list
  long steps = 0;                      // wheel notches, positive towards the end
  bool wheel = false;                  // a scroll event the mouse wheel gave
  std::optional<double> width, height;  // a resize, in dialog units
  std::optional<double> mouseX, mouseY;  // a click: the mouse in the client area, in dialog units
  long editFeq = 0;                      // a click: the control whose edit in progress goes with it,
  std::optional<std::string> editText;   // and its text (UserInput::editText)
};

struct ThreadQueue {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<PostedEvent> events;
  // Posted and not yet handled to the end; the events a raw action gives
  // carry its number, so it is finished when the last of them is.
  std::multiset<std::uint64_t> unfinished;
  bool abandoned = false;
};

// The queue of a thread (created on first use; dropped when the thread ends).
std::shared_ptr<ThreadQueue> threadQueue(long thread);
// Queues an event and gives its sequence number.
std::uint64_t post(long thread, PostedEvent e, bool front = false);
// Queues events at the back in one go: the thread takes none of them before
// all are there. Gives the last one's sequence number.
std::uint64_t post(long thread, std::vector<PostedEvent> events);
// The event has been handled (or dropped).
void finish(ThreadQueue& q, std::uint64_t seq);
// Waits until the event was handled; false on time-out.
bool waitFinished(long thread, std::uint64_t seq, std::chrono::milliseconds timeout);
// Every ACCEPT of the thread ends from now on.
void abandonThread(long thread);
// Drops the calling thread's queue. A started thread does it before its
// number is given back, so a thread that gets the number next never shares
// the queue (or loses its first events to the old one's release).
void releaseThreadQueue();
// Drops whatever queue a number that was free still has: one made by a
// thread that waited for, posted to or abandoned the number after its
// thread had given its queue back. A thread given the number again starts
// clean instead of inheriting (say) an abandoned loop.
void clearThreadQueue(long thread);

struct CurrentEvent {
  long event = 0, feq = 0, keycode = 0, keychar = 0;
  long notifyCode = 0, notifyThread = 0, notifyParam = 0;
  bool wheel = false;  // a scroll event the mouse wheel gave
};

struct Control {
  long feq = 0, type = 0, parent = 0;
  std::map<std::pair<long, long>, std::string> props;  // (property, index) -> value
  AnyRef use;
  QueueBase* fromQueue = nullptr;
  std::string screen;  // what the control shows
  // A text control's caret and selection (PROP:SelStart, PROP:SelEnd): the
  // caret is before character selStart (1-based); characters selStart..selEnd
  // are selected, none when selEnd < selStart.
  long selStart = 1, selEnd = 0;
  bool edited = false;  // typed into since its value was last accepted (PROP:Touched)
  long choice = 0;
  bool toolbar = false;  // declared in the window's toolbar
  std::vector<std::string> items, values;  // a FROM string's items and their #values
  ListFormat format;
  long rowsShown = 0;  // a list: the whole rows the desktop shows it with; 0 until it says
  // The list rows last handed to the backend and the queue state they came from.
  struct Rows {
    const QueueBase* queue = nullptr;
    std::uint64_t version = 0;
    std::string format;
    std::vector<std::vector<std::string>> cells, icons;
    std::vector<std::vector<CellColours>> colours;  // empty when no column has them
    std::vector<long> levels;                       // empty when no column is a tree
  } shownRows;
};

struct WindowState {
  mutable std::recursive_mutex mu;
  std::uint64_t id = 0;
  Control self;  // the window's own properties (feq 0)
  std::vector<Control> controls;
  std::string procedure;
  long thread = 0;
  bool open = false;
  bool everOpened = false;
  long focus = 0;
  long nextNegative = -1;
  bool pendingClose = false, broke = false, looping = false;
  bool inactive = false;       // PROP:Active set to 0
  double declaredWidth = 0, declaredHeight = 0;  // the size it was declared with, in dialog units
  std::uint64_t activations = 0;  // how often PROP:Active was set to 1
  std::uint64_t selections = 0;   // how often SELECT gave a control the focus
  double mouseX = 0, mouseY = 0;  // where the mouse was at the last click, in dialog units (MOUSEX, MOUSEY)
  std::int64_t nextTimer = 0;
  std::uint64_t currentSeq = 0;
  std::uint64_t openSeq = 0;  // the EVENT:OpenWindow of the last OPEN
  CurrentEvent saved;  // the thread's event when the window opened
  std::weak_ptr<WindowState> owner, frame;
  std::shared_ptr<const WindowSnapshot> lastShown;

  Control* find(long feq);
  const Control* find(long feq) const;
  long indexOf(long feq) const;
  std::string get(long feq, long prop, long index) const;
  // Gives false when nothing changed.
  bool set(long feq, long prop, long index, std::string_view value);
  // Shows the USE variable. Unless forced, a control still being typed into
  // keeps its text, and one whose text stands for the same value keeps its
  // form (trailing blanks typed stay).
  void display(Control& c, bool force = false);
  void update(Control& c);
  std::string cell(const Control& c, long row, long column) const;
  long items(const Control& c) const;
  // The whole rows a list shows at once (see Window::rowsShown).
  long rowsShown(const Control& c) const;
  bool alerted(long feq, long key) const;
  bool setCellEditor(Control& list, long column, long editor);
};

struct ThreadUi {
  std::vector<WindowState*> stack;  // open windows, the last on top
  std::vector<Window*> owners;
  CurrentEvent current;
  WindowState* accepting = nullptr;  // the window whose ACCEPT gave the current event
  Window* target = nullptr;
  std::string procedure;
};
ThreadUi& ui();

// The windows open now, oldest first, and the ids given to windows.
struct Registry {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::shared_ptr<WindowState>> open;
};
Registry& registry();
extern std::atomic<std::uint64_t> gWindowIds;

// A list row's height in dialog units, and a header line's, where no
// backend has laid the list out.
inline constexpr double kListRow = 10;

// Kinds of control.
bool isListLike(long type);
bool takesFocus(long type);
// A property as stored, and whether a flag property is on.
std::string raw(const Control& c, long prop, long index = 0);
bool flagOn(const Control& c, long prop);
// The radios of an option (or tabs of a sheet) in order.
std::vector<const Control*> members(const WindowState& w, long parent, long type);
// The value a radio gives its option, and the value of a list row.
std::string radioValue(const Control& r);
std::string listValue(const Control& c, long row);

// Turns a raw user action (a key, a click, the wheel, the close box, a
// resize) into the runtime's events for the window, in order, changing the
// window as the action does (text typed, caret, focus). Called on the
// window's thread with the window locked.
// The clipboard is read before and written after, outside the window's lock
// (the desktop's clipboard lives on the GUI thread).
struct Clipboard {
  std::optional<std::string> in;   // what it holds, read when the action pastes
  std::optional<std::string> out;  // what the action copied or cut
  long standard = 0;               // a menu item's standard action, done once the window's lock is let go
};
void handleInput(WindowState& w, const PostedEvent& in, std::vector<PostedEvent>& out, Clipboard& clip);
// Whether the action pastes (and so needs the clipboard read first).
bool pastes(const PostedEvent& in);
// Whether a control is one the user types text into.
bool isTextInput(long type);

// Hands the backend a snapshot of what the window shows, unless it shows
// the same as the last one. Called on the window's thread.
void publish(const std::shared_ptr<WindowState>& w, bool accepting);

// Waits until done() holds, looking again whenever a window opens or closes; false on time-out.
bool waitForWindows(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace rt::detail
