#pragma once
// The test driver for the desktop backend: the headless driver's vocabulary,
// acting through the real widgets on the GUI thread.
//
//   qtui::GuiTestDriver d;                 // on a thread of its own; Qt runs the main thread
//   long t = d.start("PRO:Example", [] { example(); });
//   rt::WindowRef w = d.waitWindow("Example");
//   ASSERT_TRUE(d.type(w, NameFeq, "Smith"));   // typed key by key into the line edit, then Tab
//   ASSERT_TRUE(d.key(w, 0, rt::AltKey('O')));  // the OK button's accelerator
//   ASSERT_TRUE(d.press(w, OkFeq));             // the button clicked
//   ASSERT_TRUE(d.answer(rt::BUTTON_YES));      // the box's Yes clicked
//   ASSERT_TRUE(d.choose("By Name"));           // an item of the popup menu clicked
//   d.screenshot(w, "example.png");
//
// Every action waits until the procedure has handled the event it caused.
// Boxes, dialogs and popup menus are real ones: answer them with answer /
// answerFile / choose.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Qt>

#include "platform/abc/popup.h"
#include "platform/rt/driver.h"
#include "platform/rt/window.h"

class QWidget;

namespace qtui {

class GuiTestDriver {
 public:
  explicit GuiTestDriver(std::chrono::milliseconds timeout = rt::TestDriver::kDefaultTimeout);
  ~GuiTestDriver();
  GuiTestDriver(const GuiTestDriver&) = delete;
  GuiTestDriver& operator=(const GuiTestDriver&) = delete;

  long start(std::string procedureName, std::function<void()> procedure, long stackSize = 0) {
    return d_.start(std::move(procedureName), std::move(procedure), stackSize);
  }
  std::optional<int> haltCode(long thread) const { return d_.haltCode(thread); }
  // The window once its procedure waits for the user and its widgets are shown.
  rt::WindowRef waitWindow(std::string_view name);
  bool waitClosed(const rt::WindowRef& w) { return d_.waitClosed(w); }
  bool waitThreadEnd(long thread) { return d_.waitThreadEnd(thread); }
  bool waitUntil(const std::function<bool()>& condition) { return d_.waitUntil(condition); }
  void abandon(long thread) { d_.abandon(thread); }
  std::string prop(const rt::WindowRef& w, long feq, long prop, long index = 0) const {
    return w.get(feq, prop, index);
  }

  // What a person does, through the real widgets of the active window (the
  // window is made active first); false when the control cannot be reached
  // or the event it caused was not handled in time.
  //   press:      a button clicked with the mouse, or a menu item chosen
  //   click, doubleClick, rightClick: the mouse on the control (on a list's row when row > 0; click
  //               on the row's cell in a column > 0, or on the column's header with row 0)
  //   type:       the control reached by Tab, its text replaced key by key, then Tab
  //   typeKeys:   text typed key by key at the caret (feq 0: where the focus is)
  //   key:        a key or chord (rt::AltKey('O'), rt::CtrlKey(rt::HomeKey)) where the
  //               focus is, on feq first when given
  //   select:     a list's row clicked, a drop-down's item or a sheet's tab picked
  //   wheel:      the mouse wheel turned over a list (notches > 0: away from the user)
  //   dragThumb:  the thumb of a page-loaded list's scroll bar dragged and let go
  //   resize:     the window's border dragged to this client size in dialog units
  //   close:      the close box; waits until the program closed the window
  // typeKeys and key need not cause an event: they wait only for one they caused.
  bool press(const rt::WindowRef& w, long feq);
  bool click(const rt::WindowRef& w, long feq, long row = 0, long column = 0);
  bool doubleClick(const rt::WindowRef& w, long feq, long row = 0, long column = 0);
  bool rightClick(const rt::WindowRef& w, long feq, long row = 0, long column = 0);
  bool rightDoubleClick(const rt::WindowRef& w, long feq, long row = 0, long column = 0);
  bool type(const rt::WindowRef& w, long feq, std::string_view text);
  bool typeKeys(const rt::WindowRef& w, long feq, std::string_view text);
  bool key(const rt::WindowRef& w, long feq, long keycode);
  bool select(const rt::WindowRef& w, long feq, long row);
  bool wheel(const rt::WindowRef& w, long feq, int notches);
  // The thumb of a page-loaded list's scroll bar dragged to a place (0: top, 100: bottom).
  bool dragThumb(const rt::WindowRef& w, long feq, long position);
  bool resize(const rt::WindowRef& w, long width, long height);
  bool close(const rt::WindowRef& w);
  // Gives the control the focus as Tab does.
  bool focus(const rt::WindowRef& w, long feq);

  // The text of the box or dialog open now (its title for a dialog); nullopt
  // when none opened in time.
  std::optional<std::string> waitBox();
  // Clicks the button of the open box that answers `result` (a BUTTON_ flag,
  // or the 1-based number of a button given as text).
  bool answer(long result);
  // A key pressed in the open box, where its focus is (EscKey, EnterKey, ...).
  bool boxKey(long keycode);
  // Chooses the file in the open file dialog (empty: cancels it).
  bool answerFile(std::string_view path);

  // The entries of the popup menu open now as it shows them: "-" for a
  // separator, a submenu's entries one level below the entry that opens it.
  // nullopt when none opened in time.
  std::optional<std::vector<abc::PopupClass::Entry>> waitPopup();
  // Clicks the popup's item of that text, '&' left out (empty: the popup is
  // closed without a choice); false when there is no such item or it is disabled.
  bool choose(std::string_view item);

  // Runs f on the GUI thread with the window's frame (nullptr when not shown).
  void onWidget(const rt::WindowRef& w, long feq, const std::function<void(QWidget*)>& f);
  // What the window shows now, as a PNG file.
  bool screenshot(const rt::WindowRef& w, const std::string& path);
  // What the window, at its present size, does not show whole, one line each
  // ("12 \"Help context strings\": past its box"): a text its control cannot
  // hold in one line or in its lines, or shows cut short with an ellipsis; a
  // control that reaches past the box, page or window that holds it; a list's
  // header too narrow for its column's title, or columns that run past the
  // list's edge; a button or image whose picture did not load. Empty when all
  // is whole.
  std::vector<std::string> shortfalls(const rt::WindowRef& w);
  // The group titles a list's header shows above its columns' titles, each
  // with the columns it spans: "TITLE (1-3)".
  std::vector<std::string> groupTitles(const rt::WindowRef& w, long feq);

 private:
  // Runs act on the GUI thread; it gives false when the control cannot be
  // reached. Then waits until the action it posted was handled.
  // With mustPost, waits for an event to be posted; otherwise only for one that was.
  bool act(const rt::WindowRef& w, const std::function<bool()>& act, bool mustPost = true);
  bool activate(const rt::WindowRef& w);
  // Gives the focus (feq 0: activates the window), then sends the keys to
  // the window's top. A window that lost its activation in between (a popup
  // closed a moment ago takes it on the offscreen display) would take them
  // nowhere: they are held back and the focus given again.
  bool sendKeys(const rt::WindowRef& w, long feq, const std::function<void(QWidget*)>& send);
  bool mouse(const rt::WindowRef& w, long feq, long row, Qt::MouseButton button, bool twice, long column = 0);
  std::shared_ptr<rt::Responder> desktop_;  // taken before the headless driver puts its own in
  rt::TestDriver d_;
};

}  // namespace qtui
