// The INI editor's cells edited in place on the desktop, key by key, as a
// person adds a user menu with its own program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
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
#include "support/desktop_keys.h"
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
      // Closed without saving what the test changed: at once when nothing
      // was, else No to the box that asks.
      EXPECT_TRUE(d.press(w, CloseButton));
      EXPECT_TRUE(d.waitUntil([&] { return !w.isOpen() || boxShown(); }));
      if (w.isOpen()) {
        EXPECT_TRUE(d.answer(rt::BUTTON_NO));
      }
    }
    EXPECT_TRUE(d.waitThreadEnd(thread));
    TempFolderTest::TearDown();
  }
  bool boxShown() {
    bool shown = false;
    qtui::Gui::instance()->now([&] {
      for (auto& b : qtui::Gui::instance()->dialogs()) shown = shown || (b && b->isVisible());
    });
    return shown;
  }
  std::string thenBox(const std::function<bool()>& action, long answer) { return ::thenBox(d, action, answer); }
  // A new row given a menu text and, its AppRef's cell clicked, an AppRef
  // of a program with no command line: not complete.
  void addHalfMadeRow() {
    ASSERT_TRUE(d.press(w, AddButton));
    ASSERT_TRUE(waitEditing(4, 1));
    ASSERT_TRUE(typeOn("Half"));
    ASSERT_TRUE(d.click(w, List, 4, 2));
    ASSERT_TRUE(waitEditing(4, 2));
    ASSERT_TRUE(typeOn("Other"));
  }
  Lines row(long n) { return {rt::CLIP(w.cell(List, n, 1)), rt::CLIP(w.cell(List, n, 2)), rt::CLIP(w.cell(List, n, 3))}; }
  bool editing() { return w.get(EditEntry, rt::PROP_Visible) == "1" || w.get(EditCombo, rt::PROP_Visible) == "1"; }
  // Whether the cell is edited in place: its editor shows on the highlighted
  // row and has the focus on the desktop, so what is typed next goes there.
  bool editsCell(long row, long column) {
    const long editor = w.getLong(List, rt::PROP_Edit, column);
    if (!editor || w.getLong(List, rt::PROP_Selected) != row || w.get(editor, rt::PROP_Visible) != "1") return false;
    bool focused = false;
    d.onWidget(w, editor, [&](QWidget* e) {
      QWidget* f = QApplication::focusWidget();
      focused = e && f && (f == e || e->isAncestorOf(f));
    });
    return focused;
  }
  bool waitEditing(long row, long column) { return d.waitUntil([&] { return editsCell(row, column); }); }
  // Types key by key where the focus is, as a person goes on typing.
  bool typeOn(std::string_view text) { return d.typeKeys(w, 0, text); }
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

// Each way of leaving the command line's cell stores the row: Enter, Tab
// past the last column and a click on the list's header end the edit; a
// click on another cell opens that one. Add and Update File show again.
TEST_F(DesktopIniEditor, TheCommandLineCellIsCompletedByEnterTabOrAClick) {
  long n = 4;
  constexpr long kOwnRow = -1;
  struct Way {
    const char* name;
    std::function<bool()> complete;
    long openRow, openColumn;  // the cell the way opens (0: none)
  };
  const std::vector<Way> ways = {
      {"Enter", [&] { return d.key(w, 0, rt::EnterKey); }, 0, 0},
      {"Tab", [&] { return d.key(w, 0, rt::TabKey); }, 0, 0},
      {"a click on the header", [&] { return d.click(w, List, 0, 1); }, 0, 0},
      {"a click on another row's cell", [&] { return d.click(w, List, 2, 1); }, 2, 1},
      {"a click on its own row's first cell", [&] { return d.click(w, List, n, 1); }, kOwnRow, 1},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    addUpToTheCommandLine(n);
    ASSERT_TRUE(way.complete());
    if (way.openRow) {
      EXPECT_TRUE(waitEditing(way.openRow == kOwnRow ? n : way.openRow, way.openColumn));
      ASSERT_TRUE(d.key(w, 0, rt::EscKey));
    }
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

// Esc takes back only what was typed into the cell being edited: in a row
// that was there, its other cells and its old command line stay.
TEST_F(DesktopIniEditor, EscapeTakesBackOnlyTheCellsOwnEdit) {
  ASSERT_TRUE(d.click(w, List, 1, 3));
  ASSERT_TRUE(d.press(w, ChangeButton));
  ASSERT_TRUE(d.waitUntil([&] { return d.prop(w, EditEntry, rt::PROP_Visible) == "1"; }));
  ASSERT_TRUE(d.typeKeys(w, 0, "other.exe"));
  ASSERT_TRUE(d.key(w, 0, rt::EscKey));
  EXPECT_TRUE(d.waitUntil([&] { return !editing(); }));
  EXPECT_EQ(row(1), (Lines{"&Zed", "Zed", "zed.exe"}));
  EXPECT_TRUE(w.isOpen());
}

// Esc on a row just added takes back the cell's own edit; a row that is not
// complete without it (a program's AppRef with no command line, a menu text
// alone) is taken back as a whole, so no half-made entry is ever written.
// A row that is complete stays.
TEST_F(DesktopIniEditor, EscapeTakesBackANewRowThatIsNotComplete) {
  struct Case {
    const char* what;
    std::vector<std::string> cells;  // typed into the cells one after another, Tab between them
    Lines after;                     // the row left, or none
  };
  const std::vector<Case> cases = {
      {"in the command line of a program's AppRef", {"Esc Tool", "ETOOL", "etool --half"}, {}},
      {"in the AppRef", {"Only Menu", ""}, {}},
      {"past an applet, which needs no command line", {"Editor", "CWedt", "cwedt.exe"}, {"Editor", "CWedt", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(d.press(w, AddButton));
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      ASSERT_TRUE(waitEditing(4, static_cast<long>(i) + 1));
      if (!c.cells[i].empty()) {
        ASSERT_TRUE(typeOn(c.cells[i]));
      }
      if (i + 1 < c.cells.size()) {
        ASSERT_TRUE(d.key(w, 0, rt::TabKey));
      }
    }
    ASSERT_TRUE(d.key(w, 0, rt::EscKey));
    EXPECT_TRUE(d.waitUntil([&] { return !editing(); }));
    if (c.after.empty()) {
      EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "3 Items");
      // Nothing is left to save.
      EXPECT_NE(w.get(UpdateButton, rt::PROP_Enabled), "1");
    } else {
      EXPECT_EQ(row(4), c.after);
    }
    EXPECT_EQ(w.get(AddButton, rt::PROP_Visible), "1");
  }
  // Update File writes the complete row and nothing of the others (posted
  // without waiting: the window's thread then waits for its boxes).
  ASSERT_NE(rt::postInput(w, rt::UserInput::click(UpdateButton)), 0u);
  for (long answer : {rt::BUTTON_YES, rt::BUTTON_OK}) {
    ASSERT_TRUE(d.waitBox());
    ASSERT_TRUE(d.answer(answer));
  }
  EXPECT_TRUE(d.waitUntil([&] { return w.get(UpdateButton, rt::PROP_Enabled) != "1"; }));
  Lines menus;
  for (const auto& e : rt::iniEntries("User Menus", ide.iniFile)) menus.push_back(e.name + "=" + e.value);
  EXPECT_EQ(menus, (Lines{"1=&Zed|Zed", "2=&Apple|Apple", "3=Old|Old", "4=Editor|CWedt"}));
  EXPECT_EQ(rt::GETINI("User Applications", "ETOOL", "none", ide.iniFile), "none");
}

// A click on another cell of the row being edited completes the cell and
// opens the one clicked, as Tab does: the text typed next goes into it.
TEST_F(DesktopIniEditor, AClickOnAnotherCellCompletesTheCellAndOpensTheOneClicked) {
  ASSERT_TRUE(d.press(w, AddButton));
  ASSERT_TRUE(waitEditing(4, 1));
  ASSERT_TRUE(typeOn("Mouse Tool"));
  ASSERT_TRUE(d.click(w, List, 4, 2));
  ASSERT_TRUE(waitEditing(4, 2));
  EXPECT_EQ(row(4), (Lines{"Mouse Tool", "", ""}));
  // From the AppRef's combo, whose text its widget holds.
  ASSERT_TRUE(typeOn("MTOOL"));
  ASSERT_TRUE(d.click(w, List, 4, 3));
  ASSERT_TRUE(waitEditing(4, 3));
  EXPECT_EQ(row(4), (Lines{"Mouse Tool", "MTOOL", ""}));
  ASSERT_TRUE(typeOn("mtool.exe"));
  // Back to the first cell: what was typed is there, the command line stored.
  ASSERT_TRUE(d.click(w, List, 4, 1));
  ASSERT_TRUE(waitEditing(4, 1));
  EXPECT_EQ(row(4), (Lines{"Mouse Tool", "MTOOL", "mtool.exe"}));
  // The row is complete: a click on another row's cell leaves it and opens that cell.
  ASSERT_TRUE(d.click(w, List, 2, 3));
  ASSERT_TRUE(waitEditing(2, 3));
  EXPECT_EQ(w.get(AddButton, rt::PROP_Visible), "1");
  ASSERT_TRUE(d.key(w, 0, rt::EscKey));
  EXPECT_TRUE(d.waitUntil([&] { return !editing(); }));
  EXPECT_EQ(row(2), (Lines{"&Apple", "Apple", "apple.exe"}));
  EXPECT_EQ(row(4), (Lines{"Mouse Tool", "MTOOL", "mtool.exe"}));
}

// A new row that is not complete cannot be left by a click on another row:
// the edit goes on in its cell as it was, caret included, and the row stays
// highlighted.
TEST_F(DesktopIniEditor, AClickOnAnotherRowKeepsTheEditOfARowNotComplete) {
  ASSERT_TRUE(d.press(w, AddButton));
  ASSERT_TRUE(waitEditing(4, 1));
  ASSERT_TRUE(typeOn("Half"));
  ASSERT_TRUE(d.click(w, List, 1, 1));
  ASSERT_TRUE(waitEditing(4, 1));
  ASSERT_TRUE(typeOn("way"));
  ASSERT_TRUE(d.click(w, List, 4, 2));
  ASSERT_TRUE(waitEditing(4, 2));
  ASSERT_TRUE(typeOn("HALF"));
  ASSERT_TRUE(d.click(w, List, 2, 2));
  ASSERT_TRUE(waitEditing(4, 2));
  ASSERT_TRUE(typeOn("X"));
  ASSERT_TRUE(d.key(w, 0, rt::TabKey));
  ASSERT_TRUE(waitEditing(4, 3));
  EXPECT_EQ(row(4), (Lines{"Halfway", "HALFX", ""}));
  EXPECT_NE(w.get(AddButton, rt::PROP_Visible), "1");
  // Esc takes the row back: the window can close.
  ASSERT_TRUE(d.key(w, 0, rt::EscKey));
  EXPECT_TRUE(d.waitUntil([&] { return w.get(RowCount, rt::PROP_Text) == "3 Items"; }));
}

// Close on a new row that is not complete, typed into and clicked about as
// a person does, takes the row back as Esc does and goes on closing: with
// nothing else changed the window closes at once, and nothing is written.
TEST_F(DesktopIniEditor, CloseTakesBackANewRowThatIsNotCompleteAndCloses) {
  addHalfMadeRow();
  ASSERT_TRUE(d.press(w, CloseButton));
  ASSERT_TRUE(d.waitClosed(w));
  EXPECT_EQ(rt::GETINI("User Menus", "4", "none", ide.iniFile), "none");
  EXPECT_EQ(rt::GETINI("User Applications", "Other", "none", ide.iniFile), "none");
}

// With an earlier change Close asks about it once the half-made row is taken
// back; Cancel leaves the window open without the row.
TEST_F(DesktopIniEditor, CloseAsksAboutEarlierChangesOnceTheHalfMadeRowIsTakenBack) {
  ASSERT_TRUE(d.press(w, SortButton));
  addHalfMadeRow();
  // The button posts the close: the box comes once the click is handled.
  ASSERT_TRUE(d.press(w, CloseButton));
  ASSERT_EQ(d.waitBox().value_or(""), "The list has been changed. To you want to save your changes?");
  // Asked over the list as it is without the row: no row of it, no cell editor.
  int shownRows = -1;
  bool editorShown = true;
  d.onWidget(w, List, [&](QWidget* list) { shownRows = list ? static_cast<QTreeWidget*>(list)->topLevelItemCount() : -1; });
  for (long editor : {EditEntry, EditCombo})
    d.onWidget(w, editor, [&](QWidget* e) { editorShown = editorShown && e && e->isVisible(); });
  EXPECT_EQ(shownRows, 3);
  EXPECT_FALSE(editorShown);
  ASSERT_TRUE(d.answer(rt::BUTTON_CANCEL));
  EXPECT_TRUE(d.waitUntil([&] { return !editing() && w.get(RowCount, rt::PROP_Text) == "3 Items"; }));
  EXPECT_EQ(w.get(AddButton, rt::PROP_Visible), "1");
  // Asked again, No closes without writing anything.
  ASSERT_TRUE(d.press(w, CloseButton));
  ASSERT_TRUE(d.waitBox());
  ASSERT_TRUE(d.answer(rt::BUTTON_NO));
  ASSERT_TRUE(d.waitClosed(w));
  EXPECT_EQ(rt::GETINI("User Menus", "4", "none", ide.iniFile), "none");
}

// An Alt chord types no letter into a cell: not Alt+U (Update File, hidden
// while a new row is edited), Alt+Z or Alt+Q, in the AppRef's combo or in
// the menu text's entry.
TEST_F(DesktopIniEditor, AnAltChordTypesNoLetterIntoACell) {
  auto shownText = [&](long editor) {
    std::string text;
    d.onWidget(w, editor, [&](QWidget* e) {
      QLineEdit* line = e ? (qobject_cast<QLineEdit*>(e) ? qobject_cast<QLineEdit*>(e) : e->findChild<QLineEdit*>()) : nullptr;
      if (line) text = line->text().toStdString();
    });
    return text;
  };
  ASSERT_TRUE(d.press(w, AddButton));
  ASSERT_TRUE(waitEditing(4, 1));
  ASSERT_TRUE(typeOn("&New"));
  for (char letter : {'U', 'Z', 'Q'}) ASSERT_TRUE(d.key(w, 0, rt::AltKey(letter))) << letter;
  EXPECT_EQ(shownText(EditEntry), "&New");
  ASSERT_TRUE(d.key(w, 0, rt::TabKey));
  ASSERT_TRUE(waitEditing(4, 2));
  ASSERT_TRUE(typeOn("T4"));
  for (char letter : {'U', 'Z', 'Q'}) ASSERT_TRUE(d.key(w, 0, rt::AltKey(letter))) << letter;
  EXPECT_EQ(shownText(EditCombo), "T4");
  ASSERT_TRUE(d.key(w, 0, rt::TabKey));
  ASSERT_TRUE(waitEditing(4, 3));
  EXPECT_EQ(row(4), (Lines{"&New", "T4", ""}));
  ASSERT_TRUE(d.key(w, 0, rt::EscKey));
  EXPECT_TRUE(d.waitUntil([&] { return !editing(); }));
}

// Alt+D and Yes delete each row; once the list is empty, Enter on Delete and
// a click on it ask nothing: the list saved empty is not marked changed again.
TEST_F(DesktopIniEditor, DeleteAsksOnlyAboutARowThatIsThere) {
  ASSERT_TRUE(d.click(w, List, 1, 1));
  for (const char* item : {"&Zed", "&Apple", "Old"}) {
    auto deleting = std::async(std::launch::async, [&] { return d.key(w, 0, rt::AltKey('D')); });
    ASSERT_EQ(d.waitBox().value_or(""), std::string("Are you sure you want to delete the item: ") + item + "?");
    ASSERT_TRUE(d.answer(rt::BUTTON_YES));
    ASSERT_TRUE(deleting.get());
  }
  EXPECT_TRUE(d.waitUntil([&] { return w.get(RowCount, rt::PROP_Text) == "0 Items"; }));
  // Saved empty (posted without waiting: the window's thread then waits for its boxes).
  ASSERT_NE(rt::postInput(w, rt::UserInput::click(UpdateButton)), 0u);
  for (long answer : {rt::BUTTON_YES, rt::BUTTON_OK}) {
    ASSERT_TRUE(d.waitBox());
    ASSERT_TRUE(d.answer(answer));
  }
  ASSERT_TRUE(d.waitUntil([&] { return w.get(UpdateButton, rt::PROP_Enabled) != "1"; }));
  EXPECT_EQ(thenBox([&] { return d.key(w, DeleteButton, rt::EnterKey); }, rt::BUTTON_YES), "");
  EXPECT_EQ(thenBox([&] { return d.press(w, DeleteButton); }, rt::BUTTON_YES), "");
  EXPECT_NE(w.get(UpdateButton, rt::PROP_Enabled), "1");
  EXPECT_EQ(w.get(RowCount, rt::PROP_Text), "0 Items");
}

// The editor shows the suite's icon in its title bar, and so do the boxes
// and the file dialog over it: never the toolkit's picture.
TEST_F(DesktopIniEditor, TheWindowItsBoxesAndFileToRunShowTheSuitesIcon) {
  auto image = [](const QIcon& i) { return i.pixmap(16, 16).toImage(); };
  QImage lion, window, box, fileDialog;
  qtui::Gui::instance()->now([&] { lion = image(qtui::iconFile(vxcl::kWindowIcon)); });
  ASSERT_FALSE(lion.isNull());
  d.onWidget(w, 0, [&](QWidget* top) {
    if (top) window = image(top->window()->windowIcon());
  });
  EXPECT_EQ(window, lion);
  auto shownDialog = [&] {
    QImage out;
    qtui::Gui::instance()->now([&] {
      for (auto& b : qtui::Gui::instance()->dialogs())
        if (b && b->isVisible()) out = image(b->windowIcon());
    });
    return out;
  };
  // Each posted without waiting: the window's thread then waits for its box.
  ASSERT_TRUE(d.click(w, List, 1, 3));
  ASSERT_NE(rt::postInput(w, rt::UserInput::click(DeleteButton)), 0u);
  ASSERT_TRUE(d.waitBox());
  box = shownDialog();
  ASSERT_TRUE(d.answer(rt::BUTTON_NO));
  ASSERT_TRUE(d.press(w, ChangeButton));
  ASSERT_TRUE(waitEditing(1, 3));
  ASSERT_NE(rt::postInput(w, rt::UserInput::key(rt::AltKey(rt::DownKey), 0)), 0u);
  ASSERT_EQ(d.waitBox().value_or(""), "File to Run");
  fileDialog = shownDialog();
  ASSERT_TRUE(d.answerFile(""));
  EXPECT_EQ(box, lion);
  EXPECT_EQ(fileDialog, lion);
  ASSERT_TRUE(waitEditing(1, 3));
  ASSERT_TRUE(d.key(w, 0, rt::EscKey));
}

}  // namespace
