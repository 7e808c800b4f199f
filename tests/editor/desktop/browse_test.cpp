// The language-file browse as a person works in it on the desktop
// (offscreen): its letters, the box a save shows when another program
// changed the file, and the type icons of its rows.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTreeWidget>
#include <QWidget>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../lmta_fixture.h"
#include "editor/editlangfile.h"
#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/file.h"
#include "support/desktop_keys.h"

namespace {

using namespace std::chrono_literals;

enum { AllRadio = 2, LIST = 20, APPLYBUTTON = 24, DELETEBUTTON = 26 };

class LmtaBrowseDesktop : public DesktopBoxes, public LmtaDictionary {
 protected:
  void SetUp() override {
    LmtaDictionary::SetUp();
    path = dir + "/app.ltf";
    writeTypeFile(path, {{"Customer Details", "", "", "", "Text"},
                         {"Customer Details", "", "", "", "WinTitle"},
                         {"Open", "O", "Ouvrir", "O", "MenuItem"}});
    chooseFile(path);
    lmta::OpenLangFile();
    ASSERT_EQ(lmta::LangFileQueue.RECORDS(), 3);
    showBoxesOnTheDesktop();
  }
  void TearDown() override {
    if (w.isOpen()) {
      EXPECT_TRUE(gui.close(w));
    }
    if (thread) {
      EXPECT_TRUE(gui.waitThreadEnd(thread));
    }
    LmtaDictionary::TearDown();
  }

  void openBrowse() {
    thread = gui.start("EditLangFile", [] { lmta::EditLangFile(); });
    w = gui.waitWindow("Browse Language File");
    ASSERT_TRUE(w);
  }

  // Does the action; the box it opens, if any, is answered with `answer`
  // and its text given ("" when none opened).
  std::string thenBox(const std::function<bool()>& action, long answer) { return ::thenBox(gui, action, answer); }

  // The rows the list shows without an icon; -1 when it is not shown.
  int rowsWithoutIcon() {
    int n = -1;
    gui.onWidget(w, LIST, [&](QWidget* x) {
      auto* t = qobject_cast<QTreeWidget*>(x);
      if (!t) return;
      n = 0;
      for (int r = 0; r < t->topLevelItemCount(); ++r)
        if (t->topLevelItem(r)->icon(0).isNull()) ++n;
    });
    return n;
  }
  int rowsShown() {
    int n = -1;
    gui.onWidget(w, LIST, [&](QWidget* x) {
      if (auto* t = qobject_cast<QTreeWidget*>(x)) n = t->topLevelItemCount();
    });
    return n;
  }

  // The person changed an entry; then another declaration of the file (an
  // import's) added `count` entries to it. Made on the test's thread: a
  // process forked beside the desktop's thread could hang on a lock it held.
  void changedHereAndThere(int count) {
    lmta::LangFileQueue.GET(3);
    lmta::LangFileQueue.Replacement = "Ouvrez";
    lmta::LangFileQueue.PUT();
    lmta::LangFileChanged = 1;
    ASSERT_TRUE(addEntries(path, 0, count, [](int i) { return i % 2 ? "Message" : "ToolTip"; }));
  }

  std::string path;
  qtui::GuiTestDriver gui;
  rt::WindowRef w;
  long thread = 0;
};

// "&Display" and "&Delete" both mark D: each Alt+D moves on to the next of
// them and presses neither; Enter on Delete asks before it deletes.
TEST_F(LmtaBrowseDesktop, AltDMovesBetweenDisplayAndDeleteAndOnlyEnterDeletes) {
  openBrowse();
  ASSERT_TRUE(gui.click(w, LIST, 1));
  auto key = [&](long k) { return [this, k] { return gui.key(w, 0, k); }; };
  EXPECT_EQ(thenBox(key(rt::AltKey('D')), rt::BUTTON_NO), "");
  EXPECT_EQ(w.focus(), AllRadio);
  EXPECT_EQ(thenBox(key(rt::AltKey('D')), rt::BUTTON_NO), "");
  EXPECT_EQ(w.focus(), DELETEBUTTON);
  EXPECT_EQ(thenBox(key(rt::AltKey('D')), rt::BUTTON_NO), "");
  EXPECT_EQ(w.focus(), AllRadio);
  EXPECT_EQ(thenBox(key(rt::AltKey('D')), rt::BUTTON_NO), "");
  EXPECT_EQ(thenBox(key(rt::EnterKey), rt::BUTTON_NO), "Delete: Are you sure?");
  EXPECT_EQ(lmta::LangFileQueue.RECORDS(), 3);
}

// Escape in the box a save shows when another program changed the file
// takes Cancel: nothing is saved or reloaded, and the change stays to save.
TEST_F(LmtaBrowseDesktop, EscapeInTheChangedFileBoxCancelsTheSave) {
  changedHereAndThere(2);
  openBrowse();
  auto applying = std::async(std::launch::async, [&] { return gui.press(w, APPLYBUTTON); });
  ASSERT_TRUE(gui.waitUntil([] { return openBox().value_or("").find("Another program changed") == 0; }));
  ASSERT_TRUE(gui.boxKey(rt::EscKey));
  const bool cancelled =
      gui.waitUntil([] { return openBox().value_or("").find("The language file was changed by another") == 0; });
  EXPECT_TRUE(cancelled) << "Escape did not answer the box";
  if (!cancelled) {
    EXPECT_TRUE(gui.answer(3));  // Cancel, so that the test ends
  }
  EXPECT_TRUE(gui.answer(rt::BUTTON_OK));      // the save's refusal
  EXPECT_TRUE(applying.get());
  EXPECT_EQ(typeFileRows(path).size(), 5u);
  EXPECT_EQ(lmta::LangFileQueue.RECORDS(), 3);
  EXPECT_EQ(lmta::LangFileChanged, 1);
}

// The list shows each row's type icon however its rows were filled: when
// the browse opens, and after Reload in the changed-file box.
TEST_F(LmtaBrowseDesktop, TheListShowsTheTypeIconsAfterAReload) {
  changedHereAndThere(70);
  openBrowse();
  ASSERT_TRUE(gui.waitUntil([&] { return rowsShown() == 3; }));
  EXPECT_EQ(rowsWithoutIcon(), 0);
  EXPECT_EQ(thenBox([&] { return gui.press(w, APPLYBUTTON); }, 1),  // Reload
            "Another program changed the language file after it was read.\nSaving now would erase its "
            "changes.\n\nReload the file (your changes are lost) or save over it?");
  ASSERT_TRUE(gui.waitUntil([&] { return rowsShown() == 73; })) << rowsShown();
  EXPECT_EQ(rowsWithoutIcon(), 0);
}

}  // namespace
