// The INI editor's cells edited in place on the desktop, key by key, as a
// person adds a user menu with its own program.
#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "idetools/standin.h"
#include "idetools/vxcl/inieditor.h"
#include "idetools/vxcl/vxcl.h"
#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/ini.h"
#include "platform/rt/string.h"
#include "platform/rt/windowbackend.h"
#include "support/temp_folder.h"

namespace {

using namespace vxcl::inieditor;
using Lines = std::vector<std::string>;

class DesktopIniEditor : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_DRIVE_C", dir + "/c");
    ide = installIde("Clarion 6.0  Enterprise Edition", "C:\\Clarion6", "C60EE", "C60EE.RED");
    writeFile(ide.iniFile, "[User Menus]\r\n1=&Zed|Zed\r\n2=&Apple|Apple\r\n3=Old|Old\r\n"
                           "[User Applications]\r\nZed=zed.exe\r\nApple=apple.exe\r\nOld=old.exe\r\n");
    thread = d.start("Edit", [] {
      vxcl::CommandLine cl;
      cl.tokens = {"EDIT"};
      vxcl::commandEdit(cl);
    });
    w = d.waitWindow("Clarion INI Editor");
    ASSERT_TRUE(w);
  }
  void TearDown() override {
    if (w.isOpen()) {
      // Closed without saving what the test changed.
      EXPECT_TRUE(d.press(w, CloseButton));
      if (d.waitBox()) {
        EXPECT_TRUE(d.answer(rt::BUTTON_NO));
      }
    }
    EXPECT_TRUE(d.waitThreadEnd(thread));
    TempFolderTest::TearDown();
  }
  Lines row(long n) { return {rt::CLIP(w.cell(List, n, 1)), rt::CLIP(w.cell(List, n, 2)), rt::CLIP(w.cell(List, n, 3))}; }
  bool editing() { return w.get(EditEntry, rt::PROP_Visible) == "1" || w.get(EditCombo, rt::PROP_Visible) == "1"; }
  // A new row (the n-th) with its menu text and AppRef typed, each cell left
  // by Tab, and the command line typed into its cell.
  void addUpToTheCommandLine(long n = 4) {
    ASSERT_TRUE(d.press(w, AddButton));
    ASSERT_TRUE(d.waitUntil([&] { return d.prop(w, EditEntry, rt::PROP_Visible) == "1"; }));
    ASSERT_TRUE(d.typeKeys(w, EditEntry, "&New"));
    ASSERT_TRUE(d.key(w, 0, rt::TabKey));
    ASSERT_TRUE(d.waitUntil([&] { return d.prop(w, EditCombo, rt::PROP_Visible) == "1"; }));
    ASSERT_TRUE(d.typeKeys(w, EditCombo, "T" + std::to_string(n)));
    ASSERT_TRUE(d.key(w, 0, rt::TabKey));
    ASSERT_TRUE(d.waitUntil([&] { return d.prop(w, EditEntry, rt::PROP_Visible) == "1"; }));
    // The AppRef typed into the combo was stored as the cell was left.
    EXPECT_EQ(row(n), (Lines{"&New", "T" + std::to_string(n), ""}));
    ASSERT_TRUE(d.typeKeys(w, EditEntry, "t" + std::to_string(n) + ".exe"));
  }

  IdeInstall ide;
  qtui::GuiTestDriver d;
  long thread = 0;
  rt::WindowRef w;
};

// Each way of leaving the command line's cell stores the row and ends the
// edit: Add and Update File show again.
TEST_F(DesktopIniEditor, TheCommandLineCellIsCompletedByEnterTabAClickElsewhere) {
  long n = 4;
  const std::vector<std::pair<const char*, std::function<bool()>>> ways = {
      {"Enter", [&] { return d.key(w, 0, rt::EnterKey); }},
      {"Tab", [&] { return d.key(w, 0, rt::TabKey); }},
      {"a click on another row", [&] { return d.click(w, List, 2, 1); }},
      {"a click on its own row", [&] { return d.click(w, List, n, 1); }},
  };
  for (const auto& [way, complete] : ways) {
    SCOPED_TRACE(way);
    addUpToTheCommandLine(n);
    ASSERT_TRUE(complete());
    EXPECT_TRUE(d.waitUntil([&] { return !editing(); }));
    const std::string s = std::to_string(n);
    EXPECT_EQ(row(n), (Lines{"&New", "T" + s, "t" + s + ".exe"}));
    EXPECT_EQ(w.get(AddButton, rt::PROP_Visible), "1");
    EXPECT_EQ(w.get(UpdateButton, rt::PROP_Visible), "1");
    ++n;
  }
}

// Close completes the cell first; saving then writes the new user menu and its program.
TEST_F(DesktopIniEditor, CloseCompletesTheCommandLineCellAndSavesIt) {
  addUpToTheCommandLine();
  ASSERT_TRUE(d.press(w, CloseButton));
  for (long answer : {rt::BUTTON_YES, rt::BUTTON_YES, rt::BUTTON_OK}) {
    ASSERT_TRUE(d.waitBox());
    ASSERT_TRUE(d.answer(answer));
  }
  ASSERT_TRUE(d.waitClosed(w));
  EXPECT_EQ(rt::GETINI("User Menus", "4", "", ide.iniFile), "&New|T4");
  EXPECT_EQ(rt::GETINI("User Applications", "T4", "", ide.iniFile), "t4.exe");
}

// Close asks whether to save, and the box takes the focus from the editor.
// The editor's losing it is not its last action: that is still the click,
// handled, which is what the driver waits for, not the lost focus, which
// waits behind the box until it is answered.
TEST_F(DesktopIniEditor, TheFocusABoxTakesIsNotTheWindowsLastAction) {
  addUpToTheCommandLine();
  ASSERT_TRUE(d.press(w, CloseButton));
  ASSERT_TRUE(d.waitBox());
  qtui::Gui* gui = qtui::Gui::instance();
  std::uint64_t last = 0;
  ASSERT_TRUE(d.waitUntil([&] {
    bool lost = false;
    gui->now([&] {
      const qtui::ShownWindow* sw = gui->find(w.id());
      QWidget* top = gui->topOf(w.id());
      lost = sw && top && !top->isActiveWindow();
      if (sw) last = sw->lastPosted;
    });
    return lost;
  }));
  EXPECT_TRUE(rt::waitHandled(w, last, std::chrono::seconds(1)));
  ASSERT_TRUE(d.answer(rt::BUTTON_CANCEL));
}

// Esc takes back only what was typed into the cell being edited.
TEST_F(DesktopIniEditor, EscapeTakesBackOnlyTheCellsOwnEdit) {
  addUpToTheCommandLine();
  ASSERT_TRUE(d.key(w, 0, rt::EscKey));
  EXPECT_TRUE(d.waitUntil([&] { return !editing(); }));
  EXPECT_EQ(row(4), (Lines{"&New", "T4", ""}));
  EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "4 Items");
  // In a row that was there: its other cells and its old command line stay.
  ASSERT_TRUE(d.click(w, List, 1, 3));
  ASSERT_TRUE(d.press(w, ChangeButton));
  ASSERT_TRUE(d.waitUntil([&] { return d.prop(w, EditEntry, rt::PROP_Visible) == "1"; }));
  ASSERT_TRUE(d.typeKeys(w, 0, "other.exe"));
  ASSERT_TRUE(d.key(w, 0, rt::EscKey));
  EXPECT_TRUE(d.waitUntil([&] { return !editing(); }));
  EXPECT_EQ(row(1), (Lines{"&Zed", "Zed", "zed.exe"}));
  EXPECT_TRUE(w.isOpen());
}

}  // namespace
