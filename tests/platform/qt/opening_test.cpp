// What the desktop does with a window as the program opens and sets it: the
// focus it starts with, and a window the program minimises.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

// Field numbers for the window. ToolOpen sits in the toolbar, so the focus test can tell a toolbar
// start from a start on Name.
enum { ToolOpen = 1, Name, Ok };

// Runs the "Opened" window on its own thread and holds its ref. With mdi it first starts a "Frame"
// application on a second thread and waits for it, so the child has a frame to open in. The
// destructor closes the child before the frame.
struct Opened {
  qtui::GuiTestDriver d;
  long thread = 0, frameThread = 0;
  WindowRef w, frame;
  explicit Opened(bool mdi = false) {
    if (mdi) {
      frameThread = d.start("Frame", [] {
        Window app(APPLICATION("Frame").at(0, 0, 300, 200));
        app.OPEN();
        while (app.ACCEPT()) {
        }
        app.CLOSE();
      });
      frame = d.waitWindow("Frame");
    }
    thread = d.start("Opened", [mdi] {
      WindowDecl decl = WINDOW("Opened");
      if (mdi) decl.mdi();
      Window win(decl.at(0, 0, 160, 60).toolbar({BUTTON(ToolOpen, "Open").at(0, 0, 30, 12)}).controls({
          ENTRY(Name, "@s20").at(4, 4, 80, 10),
          BUTTON(Ok, "&OK").at(4, 20, 40, 14),
      }));
      win.OPEN();
      while (win.ACCEPT()) {
        // Pressing Ok makes the program minimise its own window (field 0 with PROP_Iconize);
        // AWindowTheProgramMinimisesIsMinimised relies on this.
        if (EVENT() == EVENT_Accepted && FIELD() == Ok) win.set(0, PROP_Iconize, 1L);
      }
      win.CLOSE();
    });
    w = d.waitWindow("Opened");
  }
  ~Opened() {
    d.close(w);
    d.waitThreadEnd(thread);
    if (frame) {
      d.close(frame);
      d.waitThreadEnd(frameThread);
    }
  }
  // Whether f holds on the GUI thread, waiting for it.
  bool soon(const std::function<bool()>& f) {
    return d.waitUntil([&] {
      bool yes = false;
      qtui::Gui::instance()->now([&] { yes = f(); });
      return yes;
    });
  }
};

TEST(DesktopOpening, TheFocusStartsOnTheFirstControlOfTheTabOrderNotTheToolbar) {
  for (bool mdi : {false, true}) {
    SCOPED_TRACE(mdi ? "MDI child" : "window");
    Opened o(mdi);
    ASSERT_TRUE(o.w);
    // The runtime's idea of the focus; the next line checks that Qt's focus widget agrees.
    EXPECT_EQ(o.w.focus(), Name);
    EXPECT_TRUE(o.soon([&] { return QApplication::focusWidget() == qtui::Gui::instance()->widget(o.w.id(), Name); }));
    // Typing goes where the focus shows.
    ASSERT_TRUE(o.d.typeKeys(o.w, 0, "Ann"));
    EXPECT_EQ(o.w.get(Name, PROP_ScreenText), "Ann");
  }
}

TEST(DesktopOpening, TheFocusStartsOnTheFirstEntryOfASheetsFirstTab) {
  // Numbered from 10 so they stay apart from Ok, which is 3.
  enum { Sheet = 10, First, Second, Inner, Later };
  qtui::GuiTestDriver d;
  long thread = d.start("Sheet", [] {
    Window win(WINDOW("Sheet").at(0, 0, 160, 80).controls({
        SHEET(Sheet, {TAB(First, "First", {ENTRY(Inner, "@s20").at(8, 20, 80, 10)}),
                      TAB(Second, "Second", {ENTRY(Later, "@s20").at(8, 20, 80, 10)})})
            .at(2, 2, 150, 60),
        BUTTON(Ok, "&OK").at(4, 64, 40, 14),
    }));
    win.OPEN();
    while (win.ACCEPT()) {
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Sheet");
  ASSERT_TRUE(w);
  // Inner, on the first tab, not Later on the hidden second tab and not Ok.
  EXPECT_EQ(w.focus(), Inner);
  bool there = d.waitUntil([&] {
    bool yes = false;
    qtui::Gui::instance()->now([&] { yes = QApplication::focusWidget() == qtui::Gui::instance()->widget(w.id(), Inner); });
    return yes;
  });
  EXPECT_TRUE(there);
  ASSERT_TRUE(d.typeKeys(w, 0, "Ann"));
  EXPECT_EQ(w.get(Inner, PROP_ScreenText), "Ann");
  d.close(w);
  d.waitThreadEnd(thread);
}

TEST(DesktopOpening, AWindowTheProgramMinimisesIsMinimised) {
  Opened o;
  ASSERT_TRUE(o.w);
  ASSERT_TRUE(o.d.press(o.w, Ok));
  EXPECT_TRUE(o.soon([&] { return qtui::Gui::instance()->topOf(o.w.id())->isMinimized(); }));
}

}  // namespace
