// Alt and a letter on the desktop, key by key: the active window's controls
// take their letter before the menus of the frame they live in, and letters
// no control of the window marks still open the frame's menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <atomic>
#include <string>

#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

enum { LangMenu = 1, LangItem, FileMenu, FileItem, DictMenu, DictItem, WindowMenu, WindowItem, HelpMenu, HelpItem };
enum { List = 1, Lookup, Filter, Delete, TagAll, Add, Helper };

TEST(DesktopAccelerators, TheActiveWindowsControlsTakeTheirLettersBeforeTheFramesMenus) {
  qtui::GuiTestDriver d;
  std::atomic<long> pressed{0};
  long frameThread = d.start("Frame", [&pressed] {
    Window frame(APPLICATION("Frame").at(0, 0, 400, 260).menubar(
        {MENU(LangMenu, "&Language File", {ITEM(LangItem, "&Open")}), MENU(FileMenu, "&File", {ITEM(FileItem, "E&xit")}),
         MENU(DictMenu, "&Dictionary File", {ITEM(DictItem, "&Open")}),
         MENU(WindowMenu, "&Window", {ITEM(WindowItem, "&Tile")}), MENU(HelpMenu, "&Help", {ITEM(HelpItem, "&About")})}));
    frame.OPEN();
    START([&pressed](const auto&) {
      static Queue<std::string> rows;
      Window child(WINDOW("Browse").at(0, 0, 300, 150).mdi().controls({
          LIST(List).at(4, 4, 292, 100).from(rows),
          BUTTON(Lookup, "Dictionary &Lookup").at(4, 110, 70, 14),
          BUTTON(Filter, "&Filter Off").at(76, 110, 50, 14),
          BUTTON(Delete, "&Delete").at(128, 110, 40, 14),
          BUTTON(TagAll, "Tag &All").at(170, 110, 40, 14),
          BUTTON(Add, "&Add").at(212, 110, 40, 14),
          BUTTON(Helper, "&Help").at(254, 110, 40, 14).hide(),
      }));
      child.OPEN();
      child.SELECT(List);
      while (child.ACCEPT())
        if (EVENT() == EVENT_Accepted) pressed = FIELD();
      child.CLOSE();
    });
    while (frame.ACCEPT()) {
    }
    frame.CLOSE();
  });
  WindowRef frame = d.waitWindow("Frame");
  WindowRef w = d.waitWindow("Browse");
  ASSERT_TRUE(frame && w);
  // A letter one control marks presses it and leaves the focus in the list;
  // a letter two share moves the focus to the next of them, and Enter
  // presses the one that has it.
  struct Case {
    std::vector<long> keys;
    long focus, pressed;
  };
  for (const Case& c : {Case{{AltKey('L')}, List, Lookup}, Case{{AltKey('F')}, List, Filter},
                        Case{{AltKey('D')}, List, Delete}, Case{{AltKey('A')}, TagAll, 0},
                        Case{{AltKey('A'), AltKey('A')}, Add, 0}, Case{{AltKey('A'), EnterKey}, TagAll, TagAll},
                        Case{{AltKey('A'), AltKey('A'), EnterKey}, Add, Add}}) {
    ASSERT_TRUE(d.click(w, List));  // the focus in the list, as the person left it
    ASSERT_EQ(w.focus(), List);
    pressed = 0;
    std::string keys;
    for (long k : c.keys) {
      ASSERT_TRUE(d.key(w, 0, k));
      keys += std::to_string(k) + " ";
    }
    EXPECT_EQ(w.focus(), c.focus) << keys;
    EXPECT_TRUE(d.waitUntil([&] { return pressed == c.pressed; })) << keys << "pressed " << pressed;
  }
  // A letter no control of the window shows (Help is hidden) is the frame's.
  for (long k : {AltKey('W'), AltKey('H')}) {
    ASSERT_TRUE(d.key(w, List, k));
    bool opened = false;
    EXPECT_TRUE(d.waitUntil([&] {
      d.onWidget(frame, 0, [&](QWidget*) {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
          opened = true;
          m->close();
        }
      });
      return opened;
    })) << k;
  }
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(frameThread));
}

}  // namespace
