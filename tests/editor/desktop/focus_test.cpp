// LMTA on the desktop, driven by keys and clicks as a person uses it: after
// a menu or a box closes, the next key is the window's the person was in.
#include <gtest/gtest.h>

#include <string>

#include "../lmta_fixture.h"
#include "editor/frame.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/ini.h"
#include "support/desktop_keys.h"

namespace {

using namespace lmta;
using rt::WindowRef;

enum { TileItem = 22, PrintLangFileButton = 34 };  // the frame's Window menu, its toolbar
enum { BrowseList = 20 };           // the language-file browse's

// The frame opened with its last file, whose browse shows; the person in its list.
class LmtaFocus : public DesktopBoxes, public LmtaTest {
 protected:
  void SetUp() override {
    LmtaTest::SetUp();
    showBoxesOnTheDesktop();
    writeFile(dir + "/LMTA.EXE", "");  // started from its own folder
    const std::string file = dir + "/app.ltf";
    writeTypeFile(file, {{"File", "F", "", "", "Menu"}, {"Open", "O", "", "", "MenuItem"}});
    rt::PUTINI("Setup", "LastFile", file, dir + "/lmta.INI");
    rt::PUTINI("Setup", "LastType", "2", dir + "/lmta.INI");
    rt::PUTINI("Setup", "Load Last Translation", "Always", dir + "/lmta.INI");
    program = gui.start("Main", [] { ProgramMain(); });
    WindowRef about = gui.waitWindow("About");
    ASSERT_TRUE(about && gui.close(about));
    frame = gui.waitWindow("StartUp");
    browse = gui.waitWindow("Browse Language File");
    ASSERT_TRUE(frame && browse);
    ASSERT_TRUE(gui.focus(browse, BrowseList));
  }
  void TearDown() override {
    if (frame.isOpen()) {
      EXPECT_TRUE(gui.close(frame));
    }
    EXPECT_TRUE(gui.waitThreadEnd(program));
    LmtaTest::TearDown();
  }

  qtui::GuiTestDriver gui;
  long program = 0;
  WindowRef frame, browse;
};

// Alt+L opens the frame's Language File menu and Escape closes it: Down then
// moves in the list, and Escape closes the browse, not LMTA.
TEST_F(LmtaFocus, AMenuClosedByEscapeLeavesTheKeysToTheList) {
  ASSERT_EQ(browse.getLong(BrowseList, rt::PROP_Selected), 1);
  ASSERT_TRUE(gui.key(browse, 0, rt::AltKey('L')));
  ASSERT_TRUE(gui.waitUntil([&] { return menuOpen(); }));
  ASSERT_TRUE(gui.key(browse, 0, rt::EscKey));
  ASSERT_FALSE(menuOpen());
  ASSERT_TRUE(gui.key(browse, 0, rt::DownKey));
  EXPECT_FALSE(menuOpen());
  EXPECT_TRUE(gui.waitUntil([&] { return browse.getLong(BrowseList, rt::PROP_Selected) == 2; }));
  escapeClosesOnlyTheChild(gui, browse, BrowseList, frame, TileItem);
}

// The toolbar's Print, clicked, prints on a thread of its own, which names
// the PDF file in a box; once it is answered Escape closes the browse, not LMTA.
TEST_F(LmtaFocus, TheToolbarsPrintAndItsBoxLeaveTheKeysToTheBrowse) {
  ASSERT_TRUE(gui.click(frame, PrintLangFileButton));
  ASSERT_EQ(gui.waitBox().value_or("").rfind("The report was saved as the PDF file", 0), 0u);
  ASSERT_TRUE(gui.answer(rt::BUTTON_OK));
  escapeClosesOnlyTheChild(gui, browse, BrowseList, frame, TileItem);
}

}  // namespace
