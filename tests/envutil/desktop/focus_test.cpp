// LMEV on the desktop, driven by keys as a person types them: after a menu
// or a box closes, the next key is the window's the person was in.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "../lmev_fixture.h"
#include "envutil/frame.h"
#include "platform/abc/equates.h"
#include "platform/qt/testdriver.h"
#include "support/desktop_keys.h"

namespace {

using namespace lmev;
using rt::WindowRef;

constexpr const char* kFrameTitle = "VX Environment Utility - Vemranox";
enum { EnvironmentFilesItem = 11, TileItem = 17 };  // the frame's International Files and Window menus
enum { List = 3 };                   // the environment browse's

class LmevFocus : public DesktopBoxes, public LmevTest {
 protected:
  void SetUp() override {
    LmevTest::SetUp();
    showBoxesOnTheDesktop();
    program = gui.start("Main", [] { ProgramMain(); });
    frame = gui.waitWindow(kFrameTitle);
    ASSERT_TRUE(frame);
    WindowRef splash = gui.waitWindow("Splash");
    if (splash) d.post(splash, rt::EVENT_LoseFocus);
    if (splash) gui.waitClosed(splash);
    envRecord("DEU");
    envRecord("FRA");
  }
  void TearDown() override {
    if (frame.isOpen()) {
      EXPECT_TRUE(gui.close(frame));
    }
    EXPECT_TRUE(gui.waitThreadEnd(program));
    LmevTest::TearDown();
  }
  void envRecord(const char* code) {
    Relate_Env->Open();
    Access_Env->PrimeRecord();
    Env.rec.LanguageCode = code;
    Env.rec.EnvironmentFile = code;
    ASSERT_EQ(Access_Env->Insert(), abc::Level_Benign);
    Relate_Env->Close();
  }
  // The browse opened from the frame's menu, its two rows shown, the person in its list.
  WindowRef openBrowse() {
    if (!gui.press(frame, EnvironmentFilesItem)) return {};
    WindowRef w = gui.waitWindow("Environmental Files");
    if (!w || !gui.waitUntil([&] { return w.cell(List, 2, 1) == "FRA"; }) || !gui.focus(w, List)) return {};
    return w;
  }

  qtui::GuiTestDriver gui;
  long program = 0;
  WindowRef frame;
};

// Alt+D opens the frame's Dictionary menu; Escape closes it. Down then moves
// in the list (it opened the menu again), and Escape closes the browse, not
// LMEV.
TEST_F(LmevFocus, AMenuClosedByEscapeLeavesTheKeysToTheList) {
  WindowRef w = openBrowse();
  ASSERT_TRUE(w);
  ASSERT_EQ(w.getLong(List, rt::PROP_Selected), 1);
  ASSERT_TRUE(gui.key(w, 0, rt::AltKey('D')));
  ASSERT_TRUE(gui.waitUntil([&] { return menuOpen(); }));
  ASSERT_TRUE(gui.key(w, 0, rt::EscKey));
  ASSERT_FALSE(menuOpen());
  ASSERT_TRUE(gui.key(w, 0, rt::DownKey));
  EXPECT_FALSE(menuOpen());
  EXPECT_TRUE(gui.waitUntil([&] { return w.getLong(List, rt::PROP_Selected) == 2; }));
  escapeClosesOnlyTheChild(gui, w, List, frame, TileItem);
}

// The question Delete asks, answered No; Escape then closes the browse, not LMEV.
TEST_F(LmevFocus, ABoxAnsweredLeavesTheKeysToTheBrowse) {
  WindowRef w = openBrowse();
  ASSERT_TRUE(w);
  // The key waits until the question is answered.
  auto deleting = std::async(std::launch::async, [&] { return gui.key(w, 0, rt::DeleteKey); });
  ASSERT_EQ(gui.waitBox().value_or(""), "Are you sure you want to delete this record?");
  ASSERT_TRUE(gui.answer(rt::BUTTON_NO));
  ASSERT_TRUE(deleting.get());
  EXPECT_EQ(w.cell(List, 2, 1), "FRA");
  escapeClosesOnlyTheChild(gui, w, List, frame, TileItem);
}

}  // namespace
