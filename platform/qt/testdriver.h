#pragma once
// The test driver for the desktop backend: the headless driver's vocabulary,
// acting through the real widgets on the GUI thread.
//
//   qtui::GuiTestDriver d;                 // on a thread of its own; Qt runs the main thread
//   long t = d.start("PRO:Example", [] { example(); });
//   rt::WindowRef w = d.waitWindow("Example");
//   ASSERT_TRUE(d.type(w, NameFeq, "Smith"));   // typed into the line edit, Enter pressed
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

#include "platform/abc/popup.h"
#include "platform/rt/driver.h"
#include "platform/rt/window.h"

class QWidget;

namespace qtui {

class GuiTestDriver {
 public:
  explicit GuiTestDriver(std::chrono::milliseconds timeout = std::chrono::seconds(10));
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

  // User actions on the widgets; false when the control cannot be reached or
  // the event was not handled in time.
  bool press(const rt::WindowRef& w, long feq);
  bool type(const rt::WindowRef& w, long feq, std::string_view text);
  bool select(const rt::WindowRef& w, long feq, long row);
  bool key(const rt::WindowRef& w, long feq, long keycode);
  bool close(const rt::WindowRef& w);

  // The text of the box or dialog open now (its title for a dialog); nullopt
  // when none opened in time.
  std::optional<std::string> waitBox();
  // Clicks the button of the open box that answers `result` (a BUTTON_ flag,
  // or the 1-based number of a button given as text).
  bool answer(long result);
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

 private:
  // Runs act on the GUI thread; it gives false when the control cannot be
  // reached. Then waits until the action it posted was handled.
  bool act(const rt::WindowRef& w, const std::function<bool()>& act);
  std::shared_ptr<rt::Responder> desktop_;  // taken before the headless driver puts its own in
  rt::TestDriver d_;
};

}  // namespace qtui
