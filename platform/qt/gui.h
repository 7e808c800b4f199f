#pragma once
// Inside the desktop backend: the object on the GUI thread that owns every
// widget. Everything here runs on the GUI thread unless it says otherwise.
// Its work is spread by concern: gui.cpp (the bridge to the GUI thread),
// windows.cpp (windows and their placement), controls.cpp (a widget per
// control kind), input.cpp (the user's input as runtime events) and
// dialogs.cpp (boxes, standard dialogs, popup menus).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/abc/popup.h"
#include "platform/rt/message.h"
#include "platform/rt/windowbackend.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLineEdit;
class QColor;
class QFont;
class QIcon;
class QDialog;
class QKeyEvent;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabWidget;
class QToolBar;
class QWidget;

namespace qtui {

// Window-page text (bytes in the window's code page) to Qt and back.
QString toQt(const std::string& bytes, long charset);
std::string fromQt(const QString& text, long charset);

// Small conversions the backend's files share.
long number(const std::string& v);
bool has(const rt::ControlView& c, long p, long index = 0);
// A COLORREF (0x00BBGGRR) as Qt's colour, and back.
QColor colour(long v);
long colorRef(const QColor& c);
// The file of a picture a window names ("Filter.ico", "~STR.ICO"): a file of
// that name on the disk (its path mapped as the runtime maps paths), else
// the program's own drawn picture of the name's base, lower case, among its
// resources (:/images/filter.png, built in from images/). A name that begins
// with "~" is one built into the program, so only the latter is looked for.
// Empty when there is none: the control then shows its text instead.
QString pictureFile(const std::string& name);
// The picture as an icon; a null icon when there is none.
QIcon iconFile(const std::string& name);
// Of a line edit (a combo's): the user has typed into it since its edit was
// last taken. Qt's modified flag alone does not say it: completing the text
// typed ("C" to "CWedt") clears it.
inline constexpr const char* kTyping = "lmTyping";
bool userTyped(const QLineEdit* e);
// The width a button's, check box's or radio's text and picture take, its
// frame and margins included (not the least width a style gives a push button).
int buttonContentWidth(const QAbstractButton& b, const QString& text);
// Sets the font family a window or control names, where this desktop has it.
void setFamily(QFont& f, const QString& family);
// What a list's header shows above its columns' titles: each group's title
// and the columns it spans, "TITLE (1-3)".
QStringList groupTitles(const QWidget* list);

struct ShownWindow {
  rt::WindowRef ref;
  QPointer<QMainWindow> top;          // the window's own frame (inside an MDI sub-window for a child)
  QPointer<QMdiSubWindow> sub;
  QPointer<QMdiArea> area;            // an application frame's MDI area
  QPointer<QWidget> client;           // where the body's controls sit
  QPointer<QToolBar> toolbar;
  QPointer<QWidget> toolbarBody;      // the toolbar's controls sit here, placed as declared
  std::map<long, QPointer<QWidget>> widgets;
  std::map<long, QPointer<QAction>> actions;
  std::map<long, QPointer<QMenu>> menus;
  std::map<long, QPointer<QButtonGroup>> options;
  std::shared_ptr<const rt::WindowSnapshot> last;
  long charset = 0;
  std::uint64_t lastPosted = 0;  // the number of the last user action posted from it
  bool takesInput = true;        // false while another window of its thread accepts
  bool sizing = false;           // a resize by the user waits to be reported
  long lastKey = 0, lastChar = 0;  // the last key pressed in it, and the character it typed
  QSize declared;                // the size it opened with, in pixels: its least size unless it says one
};

class Gui : public QObject {
 public:
  Gui();
  ~Gui() override;
  static Gui* instance();

  // From any thread: queue work for the GUI thread. The hand-over goes
  // through a lock and a wake-up descriptor of our own rather than Qt's
  // cross-thread events, so that a thread checker sees it.
  void later(std::function<void()> f);
  // From any thread but the GUI thread: run f there and wait for it.
  void now(const std::function<void()>& f);

  // ---- fed by the backend (any thread) ----
  void opened(const rt::WindowRef& w);
  void shown(const std::shared_ptr<const rt::WindowSnapshot>& s);
  void closed(const rt::WindowRef& w);
  // A box or dialog: opened here, answered through the promise.
  void ask(const rt::DialogRequest& r, std::shared_ptr<std::promise<rt::DialogAnswer>> answer);
  // A popup menu over the window (its id; 0: none): opened here, the 1-based
  // entry chosen (0: none) answered through the promise as a box's result.
  void popup(std::uint64_t window, std::vector<abc::PopupClass::Entry> entries,
             std::shared_ptr<std::promise<rt::DialogAnswer>> answer);

  // ---- GUI thread ----
  ShownWindow* find(std::uint64_t id);
  QWidget* widget(std::uint64_t id, long feq);
  QAction* action(std::uint64_t id, long feq);
  QWidget* topOf(std::uint64_t id);
  // Boxes and dialogs open now, oldest first.
  std::vector<QPointer<QDialog>> dialogs() const { return dialogs_; }
  // Popup menus open now, oldest first.
  std::vector<QPointer<QMenu>> popups() const { return popups_; }
  // A menu item's standard action chosen in the window (rt::STD_...):
  // clipboard keys to the widget with the focus in the window the person
  // works in (`target`), or an arrangement of a frame's children.
  void standardAction(std::uint64_t id, long action, std::uint64_t target);
  // The window of a frame's active MDI child; 0 when none.
  std::uint64_t activeChild(std::uint64_t frame);
  // Posts a user action for the window and remembers its number.
  std::uint64_t post(ShownWindow& w, const rt::UserInput& in);
  // The program's own icon: its application frame's ICON, else the suite's
  // picture of a program window.
  QIcon programIcon() const;
  // A box over the window (0: over none) was answered: the window is active
  // again, with the focus where the person had it (`before`, when that lies
  // in it) or where the program put it.
  void focusBack(std::uint64_t id, const QPointer<QWidget>& before);

  // The program is ending: open boxes close and their threads get a cancel.
  void dropDialogs();

  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void drain();
  void apply(ShownWindow& w, const std::shared_ptr<const rt::WindowSnapshot>& s);
  void build(ShownWindow& w, const rt::WindowSnapshot& s);
  void makeTop(ShownWindow& w, const rt::WindowSnapshot& s);
  void applyControl(ShownWindow& w, const rt::ControlView& c, const rt::ControlView* old);
  void showEntry(ShownWindow& w, const rt::ControlView& c);
  void placeCellEditors(ShownWindow& w, const rt::WindowSnapshot& s);
  void hideWithBoxes(ShownWindow& w, const rt::WindowSnapshot& s);
  void style(ShownWindow& w, QWidget* wd, const rt::ControlView& c);
  void applyWindow(ShownWindow& w, const rt::WindowSnapshot& s, const rt::WindowSnapshot* old);
  void placeWindow(ShownWindow& w, const rt::WindowSnapshot& s, const rt::WindowSnapshot* old);
  QPoint apart(const ShownWindow& w, QPoint at);
  void wire(ShownWindow& w, long feq, QWidget* widget);
  bool takeEdit(ShownWindow& w, long feq, QWidget* wd, const rt::UserInput* click = nullptr);
  void clickList(ShownWindow& w, const rt::UserInput& click);
  static std::optional<QString> pendingEdit(QWidget* wd);
  void editsHandled();
  void commitEdit(ShownWindow& w);
  void commitEditBefore(ShownWindow& w, long feq);
  long feqOf(const ShownWindow& w, const QWidget* wd) const;
  bool takeKey(ShownWindow& w, QWidget* focused, const QKeyEvent& e);
  void noteRowsShown(ShownWindow& w, long feq);
  // A button, menu item or toolbar button of the window was pressed.
  void pressed(std::uint64_t id, long feq);
  ShownWindow* windowOf(QObject* o);
  void enableThread(long thread);
  void toFront(ShownWindow& w);
  void sized(std::uint64_t id);
  // A menu bar left holding the keyboard after its menu closed lets go of it.
  void menuBarLetGo();
  void forgetAccepting(const ShownWindow& w);

  void runQueued();
  // Answers a box, dialog or popup once; later answers of the same one are dropped.
  void reply(const std::shared_ptr<std::promise<rt::DialogAnswer>>& answer, rt::DialogAnswer a);
  std::mutex workMu_;
  std::deque<std::function<void()>> work_;
  int wake_ = -1;  // an eventfd the GUI thread's loop watches

  std::mutex mu_;  // guards the mailbox
  std::map<std::uint64_t, std::shared_ptr<const rt::WindowSnapshot>> mailbox_;
  std::map<std::uint64_t, rt::WindowRef> refs_;
  bool drainQueued_ = false;

  std::map<std::uint64_t, std::unique_ptr<ShownWindow>> windows_;
  std::map<QObject*, std::uint64_t> tops_;
  std::map<long, std::uint64_t> accepting_;  // thread -> the window whose ACCEPT takes its input
  std::vector<QPointer<QDialog>> dialogs_;
  std::vector<QPointer<QMenu>> popups_;
  QPointer<QWidget> lastFocus_;  // see Gui()
  std::vector<std::shared_ptr<std::promise<rt::DialogAnswer>>> pending_;
  std::atomic<bool> closing_{false};
  struct PostedEdit {
    rt::WindowRef window;
    long feq;
    std::uint64_t number;
  };
  std::vector<PostedEdit> edits_;  // entries' edits not yet handled
  QTimer editTimer_;
  int applying_ = 0;  // > 0 while the model's state is put on the widgets: their signals are not the user's
};

}  // namespace qtui
