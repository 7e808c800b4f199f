#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "idetools/standin.h"
#include "idetools/vxcl/inieditor.h"
#include "idetools/vxcl/vxcl.h"
#include "platform/rt/driver.h"
#include "platform/rt/file.h"
#include "platform/rt/ini.h"
#include "platform/rt/command.h"
#include "platform/rt/thread.h"
#include "translation/library.h"
#include "translation/lmstr.h"
#include "support/temp_folder.h"

namespace {

using namespace vxcl::inieditor;
using Lines = std::vector<std::string>;

class IniEditorTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_DRIVE_C", dir + "/c");
    ide = installIde("Clarion 6.0  Enterprise Edition", "C:\\Clarion6", "C60EE", "C60EE.RED");
    writeFile(ide.iniFile, original);
  }
  rt::WindowRef open() {
    thread = d.start("Edit", [this] {
      vxcl::CommandLine cl;
      cl.tokens = {"EDIT"};
      status = vxcl::commandEdit(cl);
    });
    return d.waitWindow("Clarion INI Editor");
  }
  Lines section(const char* name) {
    Lines out;
    for (const auto& e : rt::iniEntries(name, ide.iniFile)) out.push_back(e.name + "=" + e.value);
    return out;
  }
  Lines backups() {
    Lines out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ide.iniFile).parent_path()))
      if (e.path().filename().string().rfind("C60EE ", 0) == 0) out.push_back(readFile(e.path().string()));
    return out;
  }

  const std::string original =
      "[User Menus]\r\n1=&Zed|Zed\r\n2=&Apple|Apple\r\n3=Old|Old\r\n"
      "[User Applications]\r\nZed=zed.exe\r\nApple=apple.exe\r\nOld=old.exe\r\n";
  IdeInstall ide;
  rt::TestDriver d;
  long thread = 0;
  int status = -1;
};

TEST_F(IniEditorTest, DeletingSortingAndUpdatingRewritesTheSectionAfterABackup) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "3 Items");
  EXPECT_EQ(rt::CLIP(w.cell(List, 1, 3)), "zed.exe");
  ASSERT_TRUE(d.select(w, List, 3));
  d.dialogs().script(rt::BUTTON_YES);
  ASSERT_TRUE(d.press(w, DeleteButton));
  ASSERT_TRUE(d.press(w, SortButton));
  d.dialogs().script(rt::BUTTON_YES);
  // The section is written in one replacement of the file, never entry by
  // entry, so that no other writer's change falls between its entries. (Each
  // write makes its temporary first: no two renames are merged into one event.)
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, std::filesystem::path(ide.iniFile).parent_path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  ASSERT_TRUE(d.press(w, UpdateButton));
  int replaced = 0;
  alignas(inotify_event) char events[8192];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
    for (char* at = events; at < events + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len) {
      const auto* e = reinterpret_cast<inotify_event*>(at);
      replaced += (e->mask & IN_MOVED_TO) && e->name == std::filesystem::path(ide.iniFile).filename().string();
    }
  ::close(watch);
  EXPECT_EQ(replaced, 1);
  // The row past the new count is emptied, so the IDE no longer shows it.
  EXPECT_EQ(section("User Menus"), (Lines{"1=&Apple|Apple", "2=&Zed|Zed", "3="}));
  EXPECT_EQ(backups(), (Lines{original}));
  std::vector<std::string> captions;
  for (const auto& c : d.dialogs().calls()) captions.push_back(c.caption.value_or(""));
  EXPECT_EQ(captions, (Lines{"Delete Record", "Update File", "Update Completed"}));
  // A second update in the same second keeps the first backup and makes another.
  ASSERT_TRUE(d.press(w, DefaultButton));
  d.dialogs().script(rt::BUTTON_YES);
  ASSERT_TRUE(d.press(w, UpdateButton));
  EXPECT_EQ(backups().size(), 2u);
  EXPECT_EQ(section("User Menus"), (Lines{"1=&Zed|Zed", "2=&Apple|Apple", "3="}));
  ASSERT_TRUE(d.press(w, CloseButton));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(status, 0);
}

TEST_F(IniEditorTest, ANewRowIsEditedInPlaceAndCannotBeLeftUntilItIsComplete) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  // Esc on a row just added takes the row away again.
  ASSERT_TRUE(d.press(w, AddButton));
  EXPECT_TRUE(d.waitUntil([&] { return d.focus(w) == EditEntry; }));
  ASSERT_TRUE(d.pressKey(w, rt::EscKey));
  EXPECT_TRUE(d.waitUntil([&] { return d.focus(w) == List; }));
  EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "3 Items");
  ASSERT_TRUE(d.press(w, AddButton));
  // The editor takes the focus on an event the program posts to itself.
  EXPECT_TRUE(d.waitUntil([&] { return d.focus(w) == EditEntry; }));
  ASSERT_TRUE(d.typeKeys(w, "&New"));
  ASSERT_TRUE(d.pressKey(w, rt::TabKey));
  EXPECT_TRUE(d.waitUntil([&] { return d.focus(w) == EditCombo; }));
  ASSERT_TRUE(d.typeKeys(w, "MyApp"));
  ASSERT_TRUE(d.pressKey(w, rt::TabKey));
  // A user application without its command line is not complete.
  ASSERT_TRUE(d.pressKey(w, rt::EnterKey));
  EXPECT_TRUE(d.waitUntil([&] { return d.focus(w) == EditEntry; }));
  ASSERT_TRUE(d.typeKeys(w, "my.exe"));
  ASSERT_TRUE(d.pressKey(w, rt::EnterKey));
  EXPECT_TRUE(d.waitUntil([&] { return d.focus(w) == List; }));
  EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "4 Items");
  // Closing asks to save; Yes updates (and a No there keeps the window open).
  d.dialogs().script(rt::BUTTON_YES);
  d.dialogs().script(rt::BUTTON_NO);
  d.post(w, rt::EVENT_CloseWindow);
  EXPECT_TRUE(w.isOpen());
  d.dialogs().script(rt::BUTTON_YES);
  d.dialogs().script(rt::BUTTON_YES);
  d.post(w, rt::EVENT_CloseWindow);
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(section("User Menus").at(3), "4=&New|MyApp");
  EXPECT_EQ(rt::GETINI("User Applications", "MyApp", "", ide.iniFile), "my.exe");
  EXPECT_TRUE(isApplet("cwgen.103"));
  EXPECT_FALSE(isApplet("CW"));
}

// Close on a new row that is not complete even with what its cell holds
// takes the row back, as Esc does, and goes on closing: it asks only about
// what was changed before the row was added, and with nothing changed the
// window closes at once. Nothing of the row is written.
TEST_F(IniEditorTest, CloseTakesBackANewRowThatIsNotCompleteAndGoesOnClosing) {
  for (bool changedBefore : {true, false}) {
    SCOPED_TRACE(changedBefore ? "changed before" : "nothing changed");
    rt::WindowRef w = open();
    ASSERT_TRUE(w);
    d.dialogs().clear();
    if (changedBefore) {
      ASSERT_TRUE(d.press(w, SortButton));
    }
    ASSERT_TRUE(d.press(w, AddButton));
    ASSERT_TRUE(d.waitUntil([&] { return d.focus(w) == EditEntry; }));
    ASSERT_TRUE(d.typeKeys(w, "Half"));
    ASSERT_TRUE(d.pressKey(w, rt::TabKey));
    ASSERT_TRUE(d.waitUntil([&] { return d.focus(w) == EditCombo; }));
    ASSERT_TRUE(d.typeKeys(w, "Other"));
    if (changedBefore) {
      d.dialogs().script(rt::BUTTON_CANCEL);
      // The button posts the close: the box comes once that is handled.
      ASSERT_TRUE(d.press(w, CloseButton));
      ASSERT_TRUE(d.waitUntil([&] { return d.dialogs().calls().size() == 1u; }));
      EXPECT_EQ(d.dialogs().calls()[0].caption.value_or(""), "Close");
      // Cancel keeps the window, the row taken back and the keys on the list.
      EXPECT_TRUE(w.isOpen());
      EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "3 Items");
      EXPECT_EQ(d.focus(w), List);
      EXPECT_EQ(w.get(AddButton, rt::PROP_Visible), "1");
      d.dialogs().script(rt::BUTTON_NO);
    }
    ASSERT_TRUE(d.press(w, CloseButton));
    ASSERT_TRUE(d.waitThreadEnd(thread));
    EXPECT_EQ(d.dialogs().calls().size(), changedBefore ? 2u : 0u);
    EXPECT_EQ(readFile(ide.iniFile), original);
  }
}

// Delete asks only about a row that is there: once the list is empty, Enter
// on Delete or a click on it asks nothing and changes nothing.
TEST_F(IniEditorTest, DeleteAsksOnlyAboutARowThatIsThere) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.select(w, List, 1));
  for (const char* item : {"&Zed", "&Apple", "Old"}) {
    d.dialogs().script(rt::BUTTON_YES);
    ASSERT_TRUE(d.pressKey(w, rt::AltKey('D')));
    EXPECT_EQ(d.dialogs().calls().back().text, std::string("Are you sure you want to delete the item: ") + item + "?");
  }
  EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "0 Items");
  d.dialogs().script(rt::BUTTON_YES);
  d.dialogs().script(rt::BUTTON_OK);
  ASSERT_TRUE(d.press(w, UpdateButton));
  ASSERT_NE(w.get(UpdateButton, rt::PROP_Enabled), "1");
  const std::size_t asked = d.dialogs().calls().size();
  ASSERT_TRUE(d.click(w, DeleteButton));
  ASSERT_EQ(d.focus(w), DeleteButton);
  ASSERT_TRUE(d.pressKey(w, rt::EnterKey));
  EXPECT_EQ(d.dialogs().calls().size(), asked);
  EXPECT_NE(w.get(UpdateButton, rt::PROP_Enabled), "1");
  ASSERT_TRUE(d.press(w, CloseButton));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(section("User Menus"), (Lines{"1=", "2=", "3="}));
}

// Alt+Down picks a file only in the command-line column; in the AppRef
// column before it (the applet combo) it opens no file dialog.
TEST_F(IniEditorTest, AltDownPicksTheFileToRunOnlyInTheCommandLine) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.select(w, List, 1));
  ASSERT_TRUE(d.press(w, ChangeButton));
  ASSERT_TRUE(d.waitUntil([&] { return d.focus(w) == EditEntry; }));
  ASSERT_TRUE(d.pressKey(w, rt::TabKey));
  ASSERT_TRUE(d.waitUntil([&] { return d.focus(w) == EditCombo; }));
  ASSERT_TRUE(d.pressKey(w, rt::AltKey(rt::DownKey)));
  EXPECT_TRUE(d.dialogs().calls().empty());
  ASSERT_TRUE(d.pressKey(w, rt::TabKey));
  ASSERT_TRUE(d.waitUntil([&] { return d.focus(w) == EditEntry; }));
  rt::DialogAnswer picked;
  picked.result = 1;
  picked.file = "C:\\Tools\\new.exe";
  d.dialogs().script(picked, rt::DialogKind::FileDialog);
  ASSERT_TRUE(d.pressKey(w, rt::AltKey(rt::DownKey)));
  ASSERT_EQ(d.dialogs().calls().size(), 1u);
  EXPECT_EQ(d.dialogs().calls()[0].title.value_or(""), "File to Run");
  ASSERT_TRUE(d.pressKey(w, rt::TabKey));  // past the last column: stored, the edit ends
  EXPECT_EQ(rt::CLIP(w.cell(List, 1, 3)), "C:\\Tools\\new.exe");
  d.dialogs().script(rt::BUTTON_NO);
  d.post(w, rt::EVENT_CloseWindow);
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

TEST_F(IniEditorTest, TranslationsAreOfferedWithAFileAndNeverLoseARow) {
  // VXCL started with EDIT, its translation file beside it in the current folder.
  {
    lm::LMStr::File f;
    f.setName(dir + "/VXCLLang.str");
    ASSERT_TRUE(rt::CREATE(f));
    ASSERT_TRUE(rt::OPEN(f));
    f.rec.SOURCE = "&Update File";
    f.rec.REPLACEMENT = "Enregistrer";
    ASSERT_TRUE(rt::ADD(f));
    rt::CLOSE(f);
  }
  const rt::Library lib = lm::translationLibrary();
  const int hooks = rt::registerThreadHooks(lib.name, lib.threadStart, lib.threadEnd);
  rt::setCommandLine("EDIT");
  thread = d.start("Edit", [this] { status = vxcl::runCommand(); });
  rt::WindowRef w = d.waitWindow("Clarion INI Editor");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(UpdateButton, rt::PROP_Text), "Enregistrer");
  EXPECT_EQ(w.get(SectionList, rt::PROP_Items), "6");
  // Picked from the drop list (accepted), as on the desktop.
  ASSERT_TRUE(d.doubleClick(w, SectionList, 6));
  EXPECT_EQ(rt::CLIP(w.cell(List, 1, 2)), "Enregistrer");
  // A second row for the same source would be dropped by the file: refused.
  ASSERT_TRUE(d.press(w, AddButton));
  ASSERT_TRUE(d.typeKeys(w, "&Update File"));
  ASSERT_TRUE(d.pressKey(w, rt::EnterKey));
  d.dialogs().script(rt::BUTTON_YES);
  ASSERT_TRUE(d.press(w, UpdateButton));
  EXPECT_EQ(d.dialogs().calls().back().text, "The source string is in the list twice: &Update File");
  ASSERT_TRUE(d.select(w, List, 2));
  d.dialogs().script(rt::BUTTON_YES);
  ASSERT_TRUE(d.press(w, DeleteButton));
  ASSERT_TRUE(d.press(w, AddButton));
  ASSERT_TRUE(d.typeKeys(w, "Close"));
  ASSERT_TRUE(d.pressKey(w, rt::TabKey));
  ASSERT_TRUE(d.typeKeys(w, "Fermer"));
  ASSERT_TRUE(d.pressKey(w, rt::EnterKey));
  d.dialogs().script(rt::BUTTON_YES);
  ASSERT_TRUE(d.press(w, UpdateButton));
  ASSERT_TRUE(d.press(w, CloseButton));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  rt::unregisterThreadHooks(hooks);
  rt::setCommandLine("");
  // The loaded file was backed up beside itself before it was rewritten.
  int backupsMade = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    backupsMade += e.path().filename().string().rfind("VXCLLang ", 0) == 0;
  EXPECT_EQ(backupsMade, 1);
  lm::LMStr::File f;
  f.setName(dir + "/VXCLLang.str");
  ASSERT_TRUE(rt::OPEN(f, 0x40));
  Lines records;
  rt::SET(f.KSOURCE);
  while (rt::NEXT(f)) records.push_back(f.rec.SOURCE.clip() + "=" + f.rec.REPLACEMENT.clip());
  rt::CLOSE(f);
  // Texts VXCL did not find are added when it ends, for a translator to fill in.
  EXPECT_NE(std::find(records.begin(), records.end(), "Close=Fermer"), records.end());
  EXPECT_NE(std::find(records.begin(), records.end(), "&Update File=Enregistrer"), records.end());
}

}  // namespace
