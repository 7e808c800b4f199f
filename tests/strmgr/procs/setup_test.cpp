// UT:SETUP: what it stores, when it restarts the host, and when it refuses.
#include "strmgr/procs/utilities/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/abc/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "strmgr/data/winq.h"
#include "strmgr/procs/forms_program.h"

namespace {

using namespace lm;

// The values count up from 1 in declaration order, so LTFEXT is 19 and the second enum picks up at
// PROMPT8 = 20. The presses and reads below address the set-up window's controls by these numbers.
enum {
  LIST = 1, SHEET, VXTATFTAB, PROMPT1, USERLANGUAGE, US, BRITISH, FRENCH, GERMAN, OTHER, FILEGRP, FILEPROMPT, LMSMLF,
  LOOKUPFILE, RESTART, PROCESSTAB, PROCESSTEXT, LTFEXTPROMPT, LTFEXT
};
enum { PROMPT8 = 20, EXTRACTHOTKEYS, DCTTAB, DCTPROMPT, DCTFILEPROMPT, DCT, SELECTDCTBTN, OKBUTTON, CANCELBUTTON };

// Fixture for the set-up procedure; run, start, d, response, writeFile, boxes and chosen come from
// FormsProgram.
class Setup : public FormsProgram {
 protected:
  // Thread 1 plays the host's main frame while `robot` plays the user; gives
  // whether the set-up window closed the frame.
  bool withFrame(const std::function<void(rt::WindowRef frame)>& robot) {
    bool closedBySetup = false;
    run([&] {
      rt::Window frame(rt::APPLICATION("Host").at(0, 0, 200, 100));
      frame.OPEN();
      rt::WindowRef ref = frame.ref();
      // The robot ends the frame with an event of its own; a close that comes
      // first was the set-up window's.
      std::thread user([&] {
        robot(ref);
        rt::POST(rt::EVENT_User, 0, 1);
      });
      // Set before the loop: if ACCEPT ends without the robot's User event, nothing but the set-up
      // window closed the frame, and the flag stays true.
      closedBySetup = true;
      while (frame.ACCEPT()) {
        if (rt::EVENT() == rt::EVENT_User) {
          closedBySetup = false;
          break;
        }
      }
      // Joined before CLOSE so the robot is done with `ref` before the frame goes away.
      user.join();
      frame.CLOSE();
    });
    return closedBySetup;
  }
  long startSetup() {
    // Runs UT_SETUP on its own thread named "UT:Setup" and gives that thread's id for
    // waitThreadEnd.
    return start("UT:Setup", 0, [] { UT_SETUP(); });
  }
  // Reads an entry of the [Setup] section of LMSM.INI, the file the procedure stores its choices
  // in.
  static std::string stored(const char* entry) { return rt::GETINI("Setup", entry, std::nullopt, "LMSM.INI"); }
};

TEST_F(Setup, ANewLanguageWithApplySetStoresItAndClosesTheHostFrame) {
  bool restarted = withFrame([&](rt::WindowRef) {
    long t = startSetup();
    rt::WindowRef w = d.waitWindow("VX Pavoline Setup");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.getLong(SHEET, rt::PROP_Hide), 1) << "only the tree and the buttons show at first";
    // Row 2 of the tree brings the sheet out, on the language page.
    ASSERT_TRUE(d.select(w, LIST, 2));
    EXPECT_EQ(w.getLong(SHEET, rt::PROP_Hide), 0);
    ASSERT_TRUE(d.press(w, OTHER));
    EXPECT_EQ(w.getLong(FILEGRP, rt::PROP_Disable), 0) << "Other enables the file";
    // Choosing French after Other disables the file group again, so the file choice only applies
    // to Other.
    ASSERT_TRUE(d.press(w, FRENCH));
    EXPECT_EQ(w.getLong(FILEGRP, rt::PROP_Disable), 1);
    // A press toggles the check box, so it is pressed only when unchecked; either way the restart
    // is on when OK is pressed.
    if (w.getLong(RESTART, rt::PROP_Checked) == 0) {
      ASSERT_TRUE(d.press(w, RESTART));
    }
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
  EXPECT_TRUE(restarted);
  EXPECT_EQ(stored("UserLanguage"), "fra");
  // `response` is the procedure's result, which must say it completed.
  EXPECT_EQ(response, abc::RequestCompleted);
}

// Only the file extension changes here, on row 3's page; with the language unchanged the frame
// stays open, yet the extension is still stored.
TEST_F(Setup, TheSameLanguageOrNoApplyClosesOnlyTheWindow) {
  bool restarted = withFrame([&](rt::WindowRef) {
    long t = startSetup();
    rt::WindowRef w = d.waitWindow("VX Pavoline Setup");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.select(w, LIST, 3));
    ASSERT_TRUE(d.type(w, LTFEXT, "trn"));
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
  EXPECT_FALSE(restarted);
  EXPECT_EQ(stored("LtfExt"), "trn");
}

TEST_F(Setup, OtherWithOnlyANewInterfaceFileRestartsAndACancelledLookupKeepsTheName) {
  // The stored language is already Other, so the only change the window can see is the interface
  // file's name.
  writeFile("LMSM.INI", "[Setup]\r\nUserLanguage=OTH\r\nLmsmLF=old.ltf\r\n");
  bool restarted = withFrame([&](rt::WindowRef) {
    long t = startSetup();
    rt::WindowRef w = d.waitWindow("VX Pavoline Setup");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.select(w, LIST, 2));
    // An empty DialogAnswer plays a cancelled file dialog; the entry must keep the name it had.
    d.dialogs().script(rt::DialogAnswer{}, rt::DialogKind::FileDialog);  // cancelled
    ASSERT_TRUE(d.press(w, LOOKUPFILE));
    EXPECT_EQ(rt::CLIP(w.get(LMSMLF, rt::PROP_ScreenText)), "old.ltf");
    d.dialogs().script(chosen("new.ltf"), rt::DialogKind::FileDialog);
    ASSERT_TRUE(d.press(w, LOOKUPFILE));
    if (w.getLong(RESTART, rt::PROP_Checked) == 0) {
      ASSERT_TRUE(d.press(w, RESTART));
    }
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
  EXPECT_TRUE(restarted);
  // Only the name is checked; the stored value may hold more than "new.ltf".
  EXPECT_NE(stored("LmsmLF").find("new.ltf"), std::string::npos);
}

TEST_F(Setup, CancelGivesTheSettingsBackAndClearsRestart) {
  withFrame([&](rt::WindowRef) {
    // These settings are set before the procedure starts, so a cancel has known values to give
    // back.
    G_USERLANGUAGE = "enu";
    G_LTFEXT = "ltf";
    G_RESTART = 1;
    // The thread goes on to another window, which the cancel must leave open.
    long t = start("UT:Setup", 0, [] {
      UT_SETUP();
      rt::Window next(rt::WINDOW("Next").at(0, 0, 100, 40));
      next.OPEN();
      while (next.ACCEPT()) {
      }
      next.CLOSE();
    });
    rt::WindowRef w = d.waitWindow("VX Pavoline Setup");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.select(w, LIST, 2));
    ASSERT_TRUE(d.press(w, GERMAN));
    ASSERT_TRUE(d.select(w, LIST, 3));
    ASSERT_TRUE(d.type(w, LTFEXT, "xyz"));
    // The window writes the choices straight into the globals, which is why the cancel has to
    // restore them.
    EXPECT_EQ(G_USERLANGUAGE.clip(), "deu") << "the window edits the settings directly";
    ASSERT_TRUE(d.press(w, CANCELBUTTON));
    rt::WindowRef next = d.waitWindow("Next");
    // The next window must still open and close on the driver's close, so the cancel's own close
    // did not reach it.
    ASSERT_TRUE(next && d.close(next)) << "a second close ended the next window";
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(G_USERLANGUAGE.clip(), "enu");
    EXPECT_EQ(G_LTFEXT.clip(), "ltf");
    EXPECT_EQ(G_RESTART, 0);
  });
  // No LMSM.INI exists afterwards: the cancel wrote nothing.
  EXPECT_FALSE(std::filesystem::exists("LMSM.INI"));
}

// The tree's rows are walked by the arrow keys, each showing its page as a
// click does, and the focus stays in the tree for the next key.
TEST_F(Setup, TheArrowKeysWalkTheTreeAndShowEachPage) {
  withFrame([&](rt::WindowRef) {
    long t = startSetup();
    rt::WindowRef w = d.waitWindow("VX Pavoline Setup");
    ASSERT_TRUE(w);
    // The focus starts in the tree.
    ASSERT_EQ(d.focus(w), LIST);
    struct Step {
      long key, row, tab;  // tab 0: the sheet is hidden
    };
    // Row n shows tab n - 1 and row 1 hides the sheet; row 4 is the last, so a second Down stays
    // on row 4, tab 3.
    for (const Step& s : {Step{rt::DownKey, 2, 1}, Step{rt::DownKey, 3, 2}, Step{rt::DownKey, 4, 3},
                          Step{rt::DownKey, 4, 3}, Step{rt::UpKey, 3, 2}, Step{rt::UpKey, 2, 1},
                          Step{rt::UpKey, 1, 0}, Step{rt::DownKey, 2, 1}}) {
      ASSERT_TRUE(d.pressKey(w, s.key));
      EXPECT_EQ(w.getLong(LIST, rt::PROP_Selected), s.row);
      EXPECT_EQ(d.focus(w), LIST) << "row " << s.row;
      EXPECT_EQ(w.getLong(SHEET, rt::PROP_Hide), s.tab == 0 ? 1 : 0) << "row " << s.row;
      if (s.tab) {
        EXPECT_EQ(w.getLong(SHEET, rt::PROP_Selected), s.tab) << "row " << s.row;
      }
    }
    // A click on a row, then the keys go on from there.
    ASSERT_TRUE(d.click(w, LIST, 4));
    ASSERT_TRUE(d.pressKey(w, rt::UpKey));
    EXPECT_EQ(w.getLong(LIST, rt::PROP_Selected), 3);
    EXPECT_EQ(w.getLong(SHEET, rt::PROP_Selected), 2);
    ASSERT_TRUE(d.press(w, CANCELBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

TEST_F(Setup, RefusesBesideAnyOtherProcedureWindowAndASecondCopyOfItself) {
  withFrame([&](rt::WindowRef) {
    // A browse-like window registered in the open-window registry.
    long browse = d.start("Browse", [&] {
      rt::Window other(rt::WINDOW("Browse").at(0, 0, 100, 50));
      other.OPEN();
      // Entering the window in VXWINQ as "ProB" makes it an open procedure window that the set-up
      // refuses to run beside.
      VXWINQCT winq;
      winq.INIT(VXWINQ, other, "ProB");
      while (other.ACCEPT()) {
      }
    });
    ASSERT_TRUE(d.waitWindow("Browse"));
    // A value no preference holds; it survives only if the refusal comes before the preferences
    // are read.
    G_USERLANGUAGE = "xyz";
    long t = startSetup();
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Other Windows Open: Please close all other active windows before calling this procedure"}));
    EXPECT_EQ(G_USERLANGUAGE.clip(), "xyz") << "refused before the preferences were read";
    // Abandoning the browse ends its thread so the set-up can then open.
    d.abandon(browse);
    ASSERT_TRUE(d.waitThreadEnd(browse));

    long first = startSetup();
    rt::WindowRef w = d.waitWindow("VX Pavoline Setup");
    ASSERT_TRUE(w);
    long second = startSetup();
    ASSERT_TRUE(d.waitThreadEnd(second));
    // The one box is the earlier refusal's; the second copy's thread ends with no box of its own.
    EXPECT_EQ(boxes().size(), 1u) << "a second copy is refused without a box";
    ASSERT_TRUE(d.press(w, CANCELBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(first));
  });
}

}  // namespace
