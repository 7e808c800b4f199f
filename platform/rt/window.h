#pragma once
// Windows and their controls as in-memory objects.
//
// A window is declared once, in a form that reads like the 4GL's WINDOW
// structure, and opened on the thread that runs its event loop:
//
//   enum { Name = 1, Ok, Cancel };
//   rt::String<20> name;
//   rt::Window w(rt::WINDOW("Who").at(0, 0, 160, 60).center().controls({
//       rt::PROMPT(0, "&Name:").at(8, 8),
//       rt::ENTRY(Name, "@s20").at(40, 8, 80).use(name).msg("Your name").req(),
//       rt::BUTTON(Ok, "&OK").at(40, 30, 40, 14).key(rt::EnterKey),
//       rt::BUTTON(Cancel, "Cancel").at(84, 30, 40, 14),
//   }));
//   w.OPEN();
//   while (w.ACCEPT()) {
//     if (rt::EVENT() == rt::EVENT_Accepted && rt::FIELD() == Ok) break;
//   }
//   w.CLOSE();
//
// Controls keep the declaration order (menus, then toolbar, then the body,
// each container followed by its contents); that is the order PROP:NextField
// walks. Properties are read and written by the runtime's numbers
// (w.get(feq, PROP_Text), w.set(feq, PROP_Hide, 1), w(feq, PROP_Text) = "x");
// feq 0 is the window itself. Controls created at run time get negative
// equates. Position properties are in dialog units, or in pixels while the
// window's PROP:Pixels is set.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/rt/anyref.h"
#include "platform/rt/equates.h"
#include "platform/rt/listformat.h"
#include "platform/rt/queue.h"

namespace rt {

namespace detail {
struct WindowState;
struct Control;
}

// ---- declarations ----

struct ControlDecl {
  long type = 0;
  long feq = 0;
  std::vector<std::tuple<long, long, std::string>> props;  // (property, index, value), in order
  AnyRef useRef;
  QueueBase* fromQueue = nullptr;
  std::vector<ControlDecl> children;

  ControlDecl& prop(long p, std::string_view v) { return prop(p, 0, v); }
  ControlDecl& prop(long p, long index, std::string_view v);
  ControlDecl& prop(long p, long v) { return prop(p, 0, numberText(static_cast<double>(v))); }
  ControlDecl& flag(long p) { return prop(p, "1"); }
  // AT(x, y, width, height); an omitted value keeps the default.
  ControlDecl& at(std::optional<double> x, std::optional<double> y = std::nullopt,
                  std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt);
  ControlDecl& use(AnyRef r) {
    useRef = r;
    return *this;
  }
  ControlDecl& msg(std::string_view v) { return prop(PROP_Msg, v); }
  ControlDecl& tip(std::string_view v) { return prop(PROP_Tip, v); }
  ControlDecl& hlp(std::string_view v) { return prop(PROP_Hlp, v); }
  ControlDecl& key(long k) { return prop(PROP_Key, k); }
  // ALRT(key): each call alerts one more key.
  ControlDecl& alrt(long k);
  ControlDecl& icon(std::string_view v) { return prop(PROP_Icon, v); }
  ControlDecl& from(std::string_view items) { return prop(PROP_From, items); }
  ControlDecl& from(QueueBase& q) {
    fromQueue = &q;
    return *this;
  }
  ControlDecl& format(std::string_view v) { return prop(PROP_Format, v); }
  // MARK: a list of the queue in mark mode on one of its numeric fields: a
  // click on a row or the space bar toggles the row's mark, and marked rows
  // show as selected.
  template <class R, class F>
  ControlDecl& mark(Queue<R>& q, F R::*field) {
    q.markBy(field);
    return from(q).flag(PROP_Mark);
  }
  ControlDecl& range(long lo, long hi) { return prop(PROP_RangeLow, lo).prop(PROP_RangeHigh, hi); }
  // VALUE(true[, false]) of a check box, or the value a radio gives its option.
  ControlDecl& value(std::string_view trueValue, std::optional<std::string_view> falseValue = std::nullopt);
  ControlDecl& font(std::optional<std::string_view> name, std::optional<long> size = std::nullopt,
                    std::optional<long> color = std::nullopt, std::optional<long> style = std::nullopt,
                    std::optional<long> charset = std::nullopt);
  ControlDecl& color(long background) { return prop(PROP_Color, background); }
  // DROP(n): a list or combo that drops down.
  ControlDecl& drop(long items);
  // STD(action) of a menu item: the runtime does the action (STD_Cut ...)
  // instead of giving the program an event.
  ControlDecl& standard(long action) { return prop(PROP_Std, action); }
  ControlDecl& req() { return flag(PROP_Req); }
  ControlDecl& hide() { return flag(PROP_Hide); }
  ControlDecl& disable() { return flag(PROP_Disable); }
  ControlDecl& skip() { return flag(PROP_Skip); }
  ControlDecl& password() { return flag(PROP_Password); }
  ControlDecl& readOnly() { return flag(PROP_ReadOnly); }
  ControlDecl& single() { return flag(PROP_Single); }
  ControlDecl& boxed() { return flag(PROP_Boxed); }
  ControlDecl& trn() { return flag(PROP_Trn); }
  ControlDecl& upr() { return flag(PROP_Upr); }
  ControlDecl& cap() { return flag(PROP_Cap); }
  ControlDecl& imm() { return flag(PROP_Imm); }
  ControlDecl& vscroll() { return flag(PROP_VScroll); }
  ControlDecl& hscroll() { return flag(PROP_HScroll); }
  ControlDecl& isDefault() { return flag(PROP_Default); }
  // PAGENO: a report's string that prints the number of the page through its picture.
  ControlDecl& pageNo() { return flag(PROP_PageNo); }
  ControlDecl& right(long offset = 0) { return prop(PROP_Right, offset ? numberText(offset) : "1"); }
  ControlDecl& center(long offset = 0) { return prop(PROP_Center, offset ? numberText(offset) : "1"); }
};

// Control declarations. A STRING whose text is a picture (@n3, @s20, ...)
// shows its USE variable through it; any other text is constant.
ControlDecl STRING(long feq, std::string_view textOrPicture);
ControlDecl PROMPT(long feq, std::string_view text);
ControlDecl ENTRY(long feq, std::string_view picture);
ControlDecl TEXT(long feq);
ControlDecl SPIN(long feq, std::string_view picture);
ControlDecl COMBO(long feq, std::string_view picture);
ControlDecl LIST(long feq);
ControlDecl BUTTON(long feq, std::string_view text);
ControlDecl CHECK(long feq, std::string_view text);
ControlDecl OPTION(long feq, std::string_view text, std::initializer_list<ControlDecl> radios);
ControlDecl RADIO(long feq, std::string_view text);
ControlDecl GROUP(long feq, std::string_view text, std::initializer_list<ControlDecl> contents);
ControlDecl SHEET(long feq, std::initializer_list<ControlDecl> tabs);
ControlDecl TAB(long feq, std::string_view text, std::initializer_list<ControlDecl> contents);
ControlDecl MENU(long feq, std::string_view text, std::initializer_list<ControlDecl> items);
ControlDecl ITEM(long feq, std::string_view text);
ControlDecl REGION(long feq);
ControlDecl BOX(long feq);
ControlDecl LINE(long feq);
ControlDecl ELLIPSE(long feq);
ControlDecl IMAGE(long feq, std::string_view file);
ControlDecl PROGRESS(long feq);
ControlDecl PANEL(long feq);
// Report bands; their contents are placed relative to the band.
ControlDecl HEADER(long feq, std::initializer_list<ControlDecl> contents);
ControlDecl DETAIL(long feq, std::initializer_list<ControlDecl> contents);
ControlDecl FOOTER(long feq, std::initializer_list<ControlDecl> contents);
ControlDecl FORM(long feq, std::initializer_list<ControlDecl> contents);

struct WindowDecl {
  long type = CREATE_window;
  std::vector<std::tuple<long, long, std::string>> props;
  std::vector<ControlDecl> menuControls, toolControls, body;

  WindowDecl& prop(long p, std::string_view v) { return prop(p, 0, v); }
  WindowDecl& prop(long p, long index, std::string_view v);
  WindowDecl& prop(long p, long v) { return prop(p, 0, numberText(static_cast<double>(v))); }
  WindowDecl& at(std::optional<double> x, std::optional<double> y = std::nullopt,
                 std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt);
  WindowDecl& icon(std::string_view v) { return prop(PROP_Icon, v); }
  WindowDecl& timer(long hundredths) { return prop(PROP_Timer, hundredths); }
  WindowDecl& mdi() { return prop(PROP_Mdi, "1"); }
  WindowDecl& modal() { return prop(PROP_Modal, "1"); }
  WindowDecl& center() { return prop(PROP_Center, "1"); }
  WindowDecl& resize() { return prop(PROP_Resize, "1"); }
  WindowDecl& font(std::optional<std::string_view> name, std::optional<long> size = std::nullopt,
                   std::optional<long> color = std::nullopt, std::optional<long> style = std::nullopt,
                   std::optional<long> charset = std::nullopt);
  WindowDecl& color(long background) { return prop(PROP_Color, background); }
  WindowDecl& alrt(long key);
  // STATUS(width, ...): a status bar with these zones.
  WindowDecl& status(std::initializer_list<long> widths);
  WindowDecl& menubar(std::initializer_list<ControlDecl> menus) {
    menuControls = menus;
    return *this;
  }
  WindowDecl& toolbar(std::initializer_list<ControlDecl> controls) {
    toolControls = controls;
    return *this;
  }
  WindowDecl& controls(std::initializer_list<ControlDecl> controls) {
    body = controls;
    return *this;
  }
};

WindowDecl WINDOW(std::string_view title = {});
WindowDecl APPLICATION(std::string_view title = {});
// A report: positions in thousandths of an inch; bands as its controls.
WindowDecl REPORT(std::string_view title = {});

// ---- a shared view of an open (or closed) window, safe to hold on any thread ----

class WindowRef {
 public:
  WindowRef() = default;
  explicit WindowRef(std::shared_ptr<detail::WindowState> s) : s_(std::move(s)) {}
  explicit operator bool() const { return s_ != nullptr; }
  std::string get(long feq, long prop, long index = 0) const;
  long getLong(long feq, long prop, long index = 0) const;
  std::string title() const { return get(0, PROP_Text); }
  std::string procedure() const;
  long thread() const;
  // The control that has the focus (0: none).
  long focus() const;
  bool isOpen() const;
  // The window's number, unique in the process.
  std::uint64_t id() const;
  // The window that was on top of the thread when this one opened (for a
  // window opened by a thread's first window, the MDI frame), and the
  // application frame an MDI child lives in; empty when none.
  WindowRef owner() const;
  WindowRef frame() const;
  // The text of a list cell as the list shows it (1-based row and column).
  std::string cell(long feq, long row, long column = 1) const;
  // The whole rows a list shows at once (Window::rowsShown).
  long rowsShown(long feq) const;
  const std::shared_ptr<detail::WindowState>& state() const { return s_; }
  friend bool operator==(const WindowRef& a, const WindowRef& b) { return a.s_ == b.s_; }

 private:
  std::shared_ptr<detail::WindowState> s_;
};

class Window;

// w(feq, PROP_Text) = "x";  std::string t = w(feq, PROP_Text);
class PropRef {
 public:
  PropRef(Window& w, long feq, long prop, long index) : w_(w), feq_(feq), prop_(prop), index_(index) {}
  PropRef& operator=(std::string_view v);
  PropRef& operator=(const char* v) { return *this = std::string_view(v); }
  PropRef& operator=(const std::string& v) { return *this = std::string_view(v); }
  PropRef& operator=(long v);
  PropRef& operator=(int v) { return *this = static_cast<long>(v); }
  operator std::string() const;  // NOLINT
  std::string str() const { return *this; }
  long num() const;

 private:
  Window& w_;
  long feq_, prop_, index_;
};

class Window {
 public:
  explicit Window(const WindowDecl& decl);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // OPEN: shows the window on the calling thread; its first event is EVENT:OpenWindow.
  void OPEN();
  // CLOSE: takes the window down; events still queued for it are dropped.
  void CLOSE();
  bool isOpen() const;

  // The event loop: waits for the next event of this window and makes it
  // current (EVENT(), FIELD(), KEYCODE()); false when the loop is over (the
  // window was closed by an EVENT:CloseWindow or EVENT:CloseDown that was not
  // CYCLEd, BREAK was called, or the thread's windows were abandoned). Each
  // pass shows every USE variable again; an accepted field has first been
  // read back into its variable. When nothing is queued the loop waits for
  // the window's timer; with a manual clock it moves the clock on instead.
  bool ACCEPT();
  // BREAK: the next ACCEPT ends the loop.
  void BREAK();
  // An event the user gave this window still waits in its thread's queue, as
  // it does while a window opened after it on the thread runs its own loop.
  bool waiting(long event, long feq) const;

  // ---- properties ----
  std::string get(long feq, long prop, long index = 0) const;
  long getLong(long feq, long prop, long index = 0) const;
  void set(long feq, long prop, std::string_view value, long index = 0);
  void set(long feq, long prop, const char* value, long index = 0) { set(feq, prop, std::string_view(value), index); }
  void set(long feq, long prop, const std::string& value, long index = 0) { set(feq, prop, std::string_view(value), index); }
  void set(long feq, long prop, long value, long index = 0);
  void set(long feq, long prop, int value, long index = 0) { set(feq, prop, static_cast<long>(value), index); }
  PropRef operator()(long feq, long prop, long index = 0) { return PropRef(*this, feq, prop, index); }
  bool exists(long feq) const;

  // ---- statements on controls (a range first..last where the runtime allows one) ----
  void HIDE(long feq, std::optional<long> last = std::nullopt);
  void UNHIDE(long feq, std::optional<long> last = std::nullopt);
  void ENABLE(long feq, std::optional<long> last = std::nullopt);
  void DISABLE(long feq, std::optional<long> last = std::nullopt);
  // DISPLAY: the USE variables of the controls (all when omitted) into the controls.
  void DISPLAY(std::optional<long> feq = std::nullopt);
  // UPDATE: what the controls show (all when omitted) back into their USE variables.
  void UPDATE(std::optional<long> feq = std::nullopt);
  // SELECT: gives the control the focus (EVENT:Selected follows); for a list
  // also highlights row; for a text control puts the caret before character
  // `row` (1-based), or without it selects the whole text.
  void SELECT(long feq, long row = 0);
  // SELECT(feq, start, end) of a text control: the focus, with characters
  // start..end selected (none when end < start) and the caret at start.
  void SELECT(long feq, long start, long end);
  // CHANGE: the control shows the value and its USE variable takes it.
  void CHANGE(long feq, std::string_view value);
  // CHOICE: the highlighted row of a list, the chosen radio of an option, the tab of a sheet.
  long CHOICE(long feq) const;
  // The whole rows a list shows at once, what a page of it is: as the
  // desktop laid it out (recordRowsShown), else its height less its header
  // lines (a row of 10 dialog units, and a header line); at least 1.
  long rowsShown(long feq) const;
  long FOCUS() const;
  // CREATE(feq, type, parent): a hidden control at the end of the control
  // order; feq 0 takes the next free negative equate. Gives the equate, 0
  // when feq is taken.
  long CREATE(long feq, long type, long parent = 0);
  void DESTROY(long feq, std::optional<long> last = std::nullopt);
  // ALERT(key) on the window: the key raises EVENT:AlertKey wherever the focus is.
  void ALERT(long key);
  // UNALERT(key): the key is no longer alerted on the window; all keys when omitted.
  void UNALERT(std::optional<long> key = std::nullopt);
  // The same on one control: the key raises EVENT:AlertKey while it has the focus.
  void ALERT_CONTROL(long feq, long key);
  void UNALERT_CONTROL(long feq, std::optional<long> key = std::nullopt);
  // PROP:Use: binds a control to a variable.
  void setUse(long feq, AnyRef var);
  // The variable a control is bound to (unbound when it has none).
  AnyRef useOf(long feq) const;
  // A list or combo shows a queue.
  void setFrom(long feq, QueueBase& q);

  // The equates of the controls in control order.
  std::vector<long> controlOrder() const;
  std::string cell(long feq, long row, long column = 1) const;
  WindowRef ref() const { return WindowRef(s_); }

 protected:
  std::shared_ptr<detail::WindowState> s_;

 private:
  void setRange(long feq, std::optional<long> last, long prop, long value);
  // Gives the control the focus after mark() set what it selects.
  void select(long feq, const std::function<void(detail::Control&)>& mark);
};

// ---- the thread's windows ----

// The window statements without a window apply to (the last window opened on
// the thread unless SETTARGET chose another); nullptr when none.
Window* TARGET();
void SETTARGET(Window* w = nullptr);
// The name windows opened on this thread register under (the driver and the
// window manager set it).
void setProcedureName(std::string_view name);
std::string procedureName();
// Windows open now, on every thread, oldest first.
std::vector<WindowRef> openWindows();

// ---- SYSTEM{...}: process-wide properties (default fonts, hooks, ...) ----
class SystemProperties {
 public:
  std::string get(long prop, long index = 0) const;
  long getLong(long prop, long index = 0) const;
  void set(long prop, std::string_view value, long index = 0);
  void set(long prop, const char* value, long index = 0) { set(prop, std::string_view(value), index); }
  void set(long prop, const std::string& value, long index = 0) { set(prop, std::string_view(value), index); }
  void set(long prop, long value, long index = 0);
  void set(long prop, int value, long index = 0) { set(prop, static_cast<long>(value), index); }
  // Back to the runtime's defaults (tests).
  void reset();
};
inline SystemProperties SYSTEM;

}  // namespace rt
