#pragma once
// For a program's desktop tests driven by keys as a person types them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>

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
