// The editor's windows as a person sees them: each opened on the desktop
// (offscreen, with the pinned fonts) at its first size shows every text
// whole and every picture it names.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "../lmta_fixture.h"
#include "editor/dictionary.h"
#include "editor/editlangfile.h"
#include "editor/setup.h"
#include "platform/qt/testdriver.h"

namespace {

using Lines = std::vector<std::string>;

// LmtaTest's driver answers the boxes; the windows show on the desktop.
class LmtaWindows : public LmtaDictionary {
 protected:
  void SetUp() override {
    LmtaDictionary::SetUp();
    writeDictionary({{"enu", "Open", "Ouvrir", "O", 100}, {"enu", "Quit", "Quitter", "Q", 100}});
    loadEntries({{"Open", "O", "Ouvrir", "O", "MenuItem"},
                 {"Quit", "Q", "Sortir de l'application tout de suite", "S", "MenuItem"},
                 {"Help context strings", "", "", "", "HelpItem"}});
  }
  // The window a procedure opens; what it shows short, at its first size and
  // after `then` (a tab chosen); closed again.
  Lines shortfalls(const char* procedure, std::function<void()> run, const char* window,
                   const std::function<void(const rt::WindowRef&)>& then = nullptr) {
    long t = gui.start(procedure, std::move(run));
    rt::WindowRef w = gui.waitWindow(window);
    if (!w) return {std::string(window) + " did not open"};
    Lines out = gui.shortfalls(w);
    if (then) {
      then(w);
      for (const std::string& s : gui.shortfalls(w)) out.push_back("then " + s);
    }
    EXPECT_TRUE(gui.close(w)) << window;
    EXPECT_TRUE(gui.waitThreadEnd(t)) << window;
    return out;
  }

  qtui::GuiTestDriver gui;
};

TEST_F(LmtaWindows, EachWindowOpensWithItsTextsWholeAndItsPictures) {
  enum { SetupTree = 1 };  // the set-up window's pages, chosen in its tree: Language, Translation Files
  EXPECT_EQ(shortfalls("EditLangFile", [] { lmta::EditLangFile(); }, "Browse Language File"), Lines{});
  EXPECT_EQ(shortfalls("EditDictFile", [] { lmta::lmta_DictionaryBrowse(); }, "EditDictFile"), Lines{});
  EXPECT_EQ(shortfalls("About", [] { lmta::About(); }, "About"), Lines{});
  EXPECT_EQ(shortfalls("Consolidate", [] { lmta::lmta_Consolidate(); },
                       "Syncronize Differences Between Dictionary and Translation Files"),
            Lines{});
  for (long row : {2, 3})
    EXPECT_EQ(shortfalls("UT:Setup", [] { lmta::UT_Setup(); }, "VX Pavoline Setup",
                         [&](const rt::WindowRef& w) { ASSERT_TRUE(gui.select(w, SetupTree, row)); }),
              Lines{})
        << "page " << row;
}

// Each list of the synchronisation window says, above its columns, which
// file its rows will update.
TEST_F(LmtaWindows, TheSynchronisationListsSayWhichFileTheyUpdate) {
  enum { LIST1 = 1, LIST2 };
  long t = gui.start("Consolidate", [] { lmta::lmta_Consolidate(); });
  rt::WindowRef w = gui.waitWindow("Syncronize Differences Between Dictionary and Translation Files");
  ASSERT_TRUE(w);
  EXPECT_EQ(gui.groupTitles(w, LIST1), Lines{"SYNCRONIZED WITH DICTIONARY FILE (1-3)"});
  EXPECT_EQ(gui.groupTitles(w, LIST2), Lines{"SYNCRONIZED WITH TRANSLATION FILE (1-3)"});
  EXPECT_TRUE(gui.close(w));
  EXPECT_TRUE(gui.waitThreadEnd(t));
}

// Auto Edit moves from row to row: the read-only lookup shows each row's
// text with no highlight left over from the text shown when it opened, and
// the replacement, which has the focus, is selected to be typed over.
TEST_F(LmtaWindows, AutoEditShowsEachLookupWithoutAStaleSelection) {
  enum { LOOKUP = 2, REPLACEMENT = 5, NEXTBUTTON = 9 };
  long t = gui.start("AutoEdit", [] { lmta::AutoEdit(); });
  rt::WindowRef w = gui.waitWindow("Update Translation Item - Auto Edit Mode");
  ASSERT_TRUE(w);
  auto selected = [&](long feq) {
    std::string text;
    gui.onWidget(w, feq, [&](QWidget* x) {
      if (auto* e = qobject_cast<QLineEdit*>(x)) text = e->selectedText().toStdString();
    });
    return text;
  };
  EXPECT_EQ(selected(LOOKUP), "");
  ASSERT_TRUE(gui.press(w, NEXTBUTTON));  // from the untranslated first row on to the last
  ASSERT_EQ(rt::CLIP(w.get(LOOKUP, rt::PROP_ScreenText)), "Quit");
  EXPECT_TRUE(gui.waitUntil([&] { return selected(REPLACEMENT) == "Sortir de l'application tout de suite"; }))
      << selected(REPLACEMENT);
  EXPECT_EQ(selected(LOOKUP), "");
  EXPECT_TRUE(gui.close(w));
  EXPECT_TRUE(gui.waitThreadEnd(t));
}

// Grown, the dictionary browse keeps its filter button and its row of
// buttons where they were against the window's corners, and its list takes
// the new room.
TEST_F(LmtaWindows, TheDictionaryBrowseGrowsItsListAndKeepsItsButtonsInPlace) {
  enum { FILTERBTN = 1, Browse_1, INSERT_2, CHANGE_2, DELETE_2, CLOSE, HELP };
  long t = gui.start("EditDictFile", [] { lmta::lmta_DictionaryBrowse(); });
  rt::WindowRef w = gui.waitWindow("EditDictFile");
  ASSERT_TRUE(w);
  auto place = [&](long feq) {
    QRect r;
    gui.onWidget(w, feq, [&](QWidget* x) {
      if (x) r = QRect(x->mapTo(x->window(), QPoint(0, 0)), x->size());
    });
    return r;
  };
  const QRect list = place(Browse_1), filter = place(FILTERBTN), insert = place(INSERT_2), help = place(HELP);
  ASSERT_TRUE(gui.resize(w, 400, 240));  // from 320 x 184 dialog units
  EXPECT_TRUE(gui.waitUntil([&] { return place(Browse_1).width() > list.width(); }));
  const QRect grownList = place(Browse_1);
  EXPECT_EQ(grownList.topLeft(), list.topLeft());
  EXPECT_GT(grownList.height(), list.height());
  EXPECT_EQ(gui.prop(w, Browse_1, rt::PROP_Width), "392");
  EXPECT_EQ(place(FILTERBTN), filter);
  // The buttons stay below the list, by as much as before, left and right.
  EXPECT_EQ(place(INSERT_2).top() - grownList.bottom(), insert.top() - list.bottom());
  EXPECT_EQ(place(INSERT_2).left(), insert.left());
  EXPECT_EQ(grownList.right() - place(HELP).right(), list.right() - help.right());
  EXPECT_EQ(gui.shortfalls(w), Lines{});
  EXPECT_TRUE(gui.close(w));
  EXPECT_TRUE(gui.waitThreadEnd(t));
}

}  // namespace
