/*
 * Drives the program's real windows through the test driver, with no display. startProgram runs
 * ProgramMain on its own thread, waits for the frame by its title and closes the splash window;
 * endProgram closes the frame and waits for that thread, so every test ends before TearDown joins
 * what is left. storedPath reads the control file to see which data folder the program recorded.
 * The tests cover the first run moving a fresh installation's files into the data folder without
 * ever overwriting them, the status bar, a halt when the shared documents folder is missing, and
 * the set-up window's language, restart and preference handling.
 */
#include "envutil/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "envutil/setup.h"
#include "lmev_fixture.h"
#include "platform/abc/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/win/registry.h"
#include "translation/lmtyp.h"

namespace {

using namespace lmev;
using rt::WindowRef;

constexpr const char* kFrameTitle = "VX Environment Utility - Vemranox";
// The set-up window's controls.
enum { FraRadio = 14, LmsmlfEntry = 19, RestartCheck = 21, SetupOk = 29, SetupCancel = 30 };

class Frame : public LmevTest {
 protected:
  // Hides LmevTest::dataFolder: this is the program's own shared folder, which the fixture's
  // LM_DRIVE_C setting maps from C: to DIR/c.
  std::string dataFolder() const { return dir + "/c/Users/Public/Documents/Vemranox/VXEnv"; }
  // Starts the program's main on its own thread; gives the frame once open
  // with its splash window gone.
  WindowRef startProgram() {
    // The thread id is kept so endProgram and the tests can wait for this thread to end.
    program = d.start("Main", [] { ProgramMain(); });
    WindowRef frame = d.waitWindow(kFrameTitle);
    closeSplash();
    return frame;
  }
  void closeSplash() {
    // waitWindow can give an empty reference; each step is then skipped instead of posting to no
    // window.
    WindowRef splash = d.waitWindow("Splash");
    if (splash) d.post(splash, rt::EVENT_LoseFocus);
    if (splash) d.waitClosed(splash);
  }
  void endProgram(const WindowRef& frame) {
    ASSERT_TRUE(d.close(frame));
    ASSERT_TRUE(d.waitThreadEnd(program));
  }
  std::string storedPath() {
    Relate_CTL->Open();
    rt::SET(*CTL);
    // SET followed by Next reads the first record in file order; "(none)" means no record at all,
    // which an empty stored path could not show.
    std::string path = Access_CTL->Next() == abc::Level_Benign ? CTL->rec.PATHTOFILES.clip() : "(none)";
    Relate_CTL->Close();
    return path;
  }
  long program = 0;
};

TEST_F(Frame, FirstRunMakesTheDataFolderAndNeverOverwritesOnALaterOne) {
  writeFile(dir + "/env.tps", "fresh tables");
  writeFile(dir + "/codes.tps", "fresh codes");
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(d.waitUntil([&] { return frame.get(0, rt::PROP_StatusText, 2) == "Dictionary: None"; }));
  endProgram(frame);
  // The record holds the drive-C form of the folder, not the host path under DIR/c.
  EXPECT_EQ(storedPath(), "C:\\Users\\Public\\Documents\\Vemranox\\VXEnv");
  EXPECT_EQ(readFile(dataFolder() + "/env.tps"), "fresh tables");
  EXPECT_EQ(readFile(dataFolder() + "/codes.tps"), "fresh codes");
  EXPECT_FALSE(rt::EXISTS(dir + "/env.tps"));
  // The preferences went to the per-user folder.
  EXPECT_EQ(INIMgr.FileName.substr(INIMgr.FileName.size() - 24), "\\Vemranox\\VXEnv\\LmEv.ini");

  // The control file is lost and a fresh installation's files are there again:
  // the user's tables are kept.
  std::filesystem::remove(dir + "/CTL.tps");
  // With the control file gone the run behaves as a first run again, yet the data folder's
  // existing env.tps wins and the fresh copy stays where it is.
  writeFile(dir + "/env.tps", "fresh again");
  frame = startProgram();
  ASSERT_TRUE(frame);
  endProgram(frame);
  EXPECT_EQ(readFile(dataFolder() + "/env.tps"), "fresh tables");
  EXPECT_EQ(readFile(dir + "/env.tps"), "fresh again");
  EXPECT_EQ(storedPath(), "C:\\Users\\Public\\Documents\\Vemranox\\VXEnv");
}

TEST_F(Frame, TheStatusBarNamesTheDictionaryThatOpens) {
  // G_DICTFILE, set by the fixture, names DIR/DictFile.ldf, so this is the file the frame opens by
  // default.
  ASSERT_TRUE(rt::CREATE(*DictFile));  // the default one, beside the control file
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(d.waitUntil([&] { return frame.get(0, rt::PROP_StatusText, 2) == "Dictionary: DictFile.ldf"; }))
      << frame.get(0, rt::PROP_StatusText, 2);
  endProgram(frame);
}

TEST_F(Frame, NoSharedDocumentsFolderStopsWithAClearMessage) {
  // This registry holds only an empty HKLM SOFTWARE key, so the program finds no shared documents
  // folder, halts with code 1 and never writes a control record.
  writeFile(win::registryFile(), "LM registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n");
  program = d.start("Main", [] { ProgramMain(); });
  ASSERT_TRUE(d.waitThreadEnd(program));
  EXPECT_EQ(d.haltCode(program), 1);
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(boxes().back().find("Unable to create the data folder"), std::string::npos) << boxes().back();
  EXPECT_EQ(storedPath(), "(none)");
}

TEST_F(Frame, FrenchWithRestartLoadsItsInterfaceFileAndAPlainOkDoesNotRestart) {
  {
    // A one-row interface file maps the English status text to French; choosing French points
    // LmsmLF at this file, so the text seen after the restart proves that it was loaded.
    lm::LMTyp::File f;
    f.setName(dir + "/fr_LMSM.LTF");
    ASSERT_TRUE(rt::CREATE(f));
    ASSERT_TRUE(rt::OPEN(f));
    rt::CLEAR(f);
    f.rec.SOURCE = "Dictionary: None";
    f.rec.REPLACEMENT = "Dictionnaire : aucun";
    f.rec.TYPE = "String";
    ASSERT_TRUE(rt::ADD(f));
    rt::CLOSE(f);
  }
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  long setup = d.start("UT:Setup", [] { UT_Setup(); });
  WindowRef w = d.waitWindow("VX Environment Utility Setup");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, FraRadio));
  ASSERT_TRUE(d.press(w, RestartCheck));
  // OK with French and the restart box closes the frame, and the program then opens a new one.
  ASSERT_TRUE(d.press(w, SetupOk));
  ASSERT_TRUE(d.waitThreadEnd(setup));
  ASSERT_TRUE(d.waitClosed(frame));
  EXPECT_EQ(G_LOCALE, 1036u);
  EXPECT_EQ(rt::GETINI("Setup", "LmsmLF", std::nullopt, INIMgr.FileName), dir + "/fr_LMSM.LTF");
  // The frame comes back with the French interface.
  frame = d.waitWindow(kFrameTitle);
  ASSERT_TRUE(frame);
  closeSplash();
  EXPECT_TRUE(d.waitUntil([&] { return frame.get(0, rt::PROP_StatusText, 2) == "Dictionnaire : aucun"; }))
      << frame.get(0, rt::PROP_StatusText, 2);

  // OK with the box ticked and the same language: Exit ends the program.
  setup = d.start("UT:Setup", [] { UT_Setup(); });
  w = d.waitWindow("VX Environment Utility Setup");
  ASSERT_TRUE(w);
  // The language is unchanged, so the ticked box leaves G_RESTART at 0 and the frame stays open
  // for endProgram.
  ASSERT_TRUE(d.press(w, RestartCheck));
  ASSERT_TRUE(d.press(w, SetupOk));
  ASSERT_TRUE(d.waitThreadEnd(setup));
  EXPECT_EQ(G_RESTART, 0);
  endProgram(frame);
}

TEST_F(Frame, SetupRefusesWhileAnotherWindowIsOpenAndOtherKeepsTheFile) {
  // StartPath also decides where the interface files are looked for, as the de_LMSM.LTF check
  // below shows.
  StartPath = dir;
  long splash = d.start("Splash", [] { Splash(); });
  ASSERT_TRUE(d.waitWindow("Splash"));
  // With the splash open, UT_Setup shows its message and ends at once.
  long setup = d.start("UT:Setup", [] { UT_Setup(); });
  ASSERT_TRUE(d.waitThreadEnd(setup));
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes().back(), "Other Windows Open: Please close all other active windows before calling this procedure");
  // Closing the splash lets its thread end before the preference checks run on this thread.
  d.post(d.waitWindow("Splash"), rt::EVENT_LoseFocus);
  ASSERT_TRUE(d.waitThreadEnd(splash));

  // "Other" keeps the interface file and the locale as they were.
  G_LOCALE = 2057;
  G_LMSMLF = "mine.ltf";
  G_USERLANGUAGE = "OTH";
  SaveSetupPreferences();
  EXPECT_EQ(G_LOCALE, 2057u);
  EXPECT_EQ(G_LMSMLF.clip(), "mine.ltf");
  // A lowercase code is accepted: "deu" sets locale 1031 and the interface file DIR/de_LMSM.LTF.
  G_USERLANGUAGE = "deu";
  SaveSetupPreferences();
  EXPECT_EQ(G_LOCALE, 1031u);
  EXPECT_EQ(G_LMSMLF.clip(), dir + "/de_LMSM.LTF");
  // A missing INI file gives the defaults, and no dictionary is open.
  INIMgr.FileName = dir + "/none.ini";
  GetSetupPreferences();
  EXPECT_EQ(G_USERLANGUAGE.clip(), "enu");
  EXPECT_EQ(G_LOCALE, 0u);
  EXPECT_EQ(G_LTFEXT.clip(), "Typ");
  EXPECT_EQ(G_DICTFILE.clip(), dir + "/DictFile.ldf");
  EXPECT_EQ(DictionaryOpen, 0);
}

}  // namespace
