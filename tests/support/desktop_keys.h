#pragma once
// For a program's desktop tests driven by keys as a person types them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/message.h"
#include "platform/rt/window.h"

// A fixture holding a headless driver answers the boxes itself. Taken first,
// as a base before that fixture, the desktop's responder is put back once
// the fixture is set up: the boxes show on the desktop and are answered there.
//
//   class T : public DesktopBoxes, public LmevTest {
//     void SetUp() override { LmevTest::SetUp(); showBoxesOnTheDesktop(); }
//   };
class DesktopBoxes {
 protected:
  void showBoxesOnTheDesktop() { rt::setResponder(desktop_); }

 private:
  std::shared_ptr<rt::Responder> desktop_ = rt::responder();
};

// Whether a menu is open (a menu bar's, a popup), which the keys go to.
inline bool menuOpen() {
  bool open = false;
  qtui::Gui::instance()->now([&] { open = QApplication::activePopupWidget() != nullptr; });
  return open;
}

// The text of the box open now; nullopt when none is.
inline std::optional<std::string> openBox() {
  std::optional<std::string> text;
  qtui::Gui::instance()->now([&] {
    for (auto& d : qtui::Gui::instance()->dialogs())
      if (auto* box = qobject_cast<QMessageBox*>(d.data()); box && box->isVisible()) text = box->text().toStdString();
  });
  return text;
}

// Does the action; the box it opens, if any, is answered with `answer` and
// its text given ("" when none opened).
inline std::string thenBox(qtui::GuiTestDriver& gui, const std::function<bool()>& action, long answer) {
  auto acting = std::async(std::launch::async, action);
  std::optional<std::string> box;
  gui.waitUntil([&] {
    box = openBox();
    return box || acting.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (box) {
    EXPECT_TRUE(gui.answer(answer)) << *box;
  }
  EXPECT_TRUE(acting.get());
  return box.value_or("");
}

// The window's control has the focus again; Escape closes the window (an
// MDI child) and not its frame, which still takes its menu's `item` after.
inline void escapeClosesOnlyTheChild(qtui::GuiTestDriver& gui, const rt::WindowRef& child, long control,
                                     const rt::WindowRef& frame, long item) {
  EXPECT_TRUE(gui.waitUntil([&] {
    bool has = false;
    gui.onWidget(child, control, [&](QWidget* x) { has = x && QApplication::focusWidget() == x; });
    return has;
  }));
  ASSERT_TRUE(gui.key(child, 0, rt::EscKey));
  EXPECT_TRUE(gui.waitClosed(child));
  EXPECT_TRUE(gui.press(frame, item));
  EXPECT_TRUE(frame.isOpen());
}
