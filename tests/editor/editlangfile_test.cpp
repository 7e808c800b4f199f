#include "editor/editlangfile.h"

#include <gtest/gtest.h>

#include <string>

#include "lmta_fixture.h"
#include "platform/rt/event.h"
#include "platform/rt/string.h"
#include "support/ordinary_user.h"

namespace {

using namespace lmta;
using rt::WindowRef;
using Rows = std::vector<std::string>;

// The browse's controls.
enum {
  MenuItemRadio = 5, FilterButton = 13, EditInPlace = 16, SortOrder = 17, List = 20, DictionaryButton = 21, AutoDictButton = 22,
  AutoEditButton = 23, ApplyButton = 24, ChangeButton = 25, DeleteButton = 26
};
// The forms' controls.
enum {
  FormReplacement = 5, FormRepHotKey = 6, NextButton = 9, PreviousButton = 10, QueuePointer = 12, UndoButton = 15,
  FormCancel = 20, StopButton = 20
};
// The filter window's.
enum { FilterEntry = 2, FilterOk = 3 };

class LmtaBrowse : public LmtaTest {
 protected:
  void SetUp() override {
    LmtaTest::SetUp();
    path = dir + "/app.ltf";
  }
  // Loads the entries from a new file and opens the browse on them.
  WindowRef open(const std::vector<Entry>& entries) {
    writeTypeFile(path, entries);
    return browse();
  }
  // Loads the file and opens the browse on it.
  WindowRef browse() {
    chooseFile(path);
    OpenLangFile();
    thread = d.start("EditLangFile", [] { EditLangFile(); });
    return d.waitWindow("EditLangFile");  // its procedure: a read-only file's title says more
  }
  static std::vector<std::string> lookups() {
    std::vector<std::string> out;
    for (long i = 1; i <= LangFileQueue.RECORDS(); ++i) out.push_back(LangFileQueue.entry(i).Lookup.clip());
    return out;
  }
  std::string path;
  long thread = 0;
};

TEST_F(LmtaBrowse, TheTextFilterLooksAtEveryTextOfARowAndAFilterThatMatchesNothingGoesOff) {
  WindowRef w = open({{"File", "F", "", "", "Menu"},
                      {"Open", "O", "", "", "MenuItem"},
                      {"Save it", "", "Enregistrer", "", "Message"},
                      {"Name", "", "Nom", "", "Text"}});
  ASSERT_TRUE(w);
  // By type first: the menu items only.
  ASSERT_TRUE(d.press(w, MenuItemRadio));
  EXPECT_TRUE(d.waitUntil([&] { return lookups() == Rows{"Open"}; }));

  // A text overrides the type: "menu" is in the entry types of two rows, "nom" in a translation.
  for (auto [text, expected] : {std::pair{"menu", Rows{"File", "Open"}}, {"nom", Rows{"Name"}}}) {
    auto pressed = pressing(w, FilterButton);
    WindowRef f = d.waitWindow("Filter");
    ASSERT_TRUE(f);
    ASSERT_TRUE(d.type(f, FilterEntry, text));
    ASSERT_TRUE(d.press(f, FilterOk));
    ASSERT_TRUE(pressed.get());
    EXPECT_EQ(lookups(), expected) << text;
    EXPECT_EQ(w.get(FilterButton, rt::PROP_Text), "&Filter On");
    ASSERT_TRUE(d.press(w, FilterButton));  // off
  }

  auto pressed = pressing(w, FilterButton);
  WindowRef f = d.waitWindow("Filter");
  ASSERT_TRUE(f);
  ASSERT_TRUE(d.type(f, FilterEntry, "xyz"));
  ASSERT_TRUE(d.press(f, FilterOk));
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(boxes(), (Rows{"No Records: No Records match: xyz"}));
  EXPECT_EQ(w.get(FilterButton, rt::PROP_Text), "&Filter Off");
  EXPECT_EQ(lookups(), (Rows{"Open"}));  // back to the type chosen

  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(lookups(), (Rows{"File", "Name", "Open", "Save it"}));
  EXPECT_EQ(LangEditOpen, 0);
}

// A file that may not be written is shown, not changed: the title says so,
// the buttons that change entries are off, a row chosen to be changed says
// that the file is read-only, and a merge of its entries is only shown.
// Read-only by its mode (as root too) and, with an ordinary user's rights,
// by its owner's bits.
TEST_F(LmtaBrowse, AReadOnlyFileIsShownAndNothingOffersAChange) {
  writeTypeFile(path, {{"Open", "", "Ouvrir", "", "Text"}, {"Save", "", "", "", "Window"}, {"Save", "", "", "", "Frame"}});
  whileReadOnly(path, [&] {
    d.dialogs().clear();
    WindowRef w = browse();
    ASSERT_TRUE(w);
    const std::string refused = "Language File: " + path + " is read-only: its entries can be read but not changed.";
    EXPECT_EQ(boxes(), Rows{"Language File: 1 entries of the same text and type are shown as one; the file is read-only "
                            "and keeps them as they are."});
    EXPECT_EQ(LangFileChanged, 0);
    EXPECT_TRUE(d.waitUntil([&] { return w.title() == "Browse Language File (read-only)"; })) << w.title();
    for (long feq : {DictionaryButton, AutoDictButton, AutoEditButton, ChangeButton, DeleteButton})
      EXPECT_EQ(w.getLong(feq, rt::PROP_Disable), 1) << feq;
    EXPECT_EQ(w.getLong(ApplyButton, rt::PROP_Hide), 1);
    for (long column : {1, 3}) {  // the change form's column and the one edited in place
      ASSERT_TRUE(d.click(w, List, 1, column));
      ASSERT_TRUE(d.key(w, List, rt::EnterKey));
      EXPECT_EQ(lastBox(), refused) << column;
    }
    EXPECT_EQ(w.getLong(EditInPlace, rt::PROP_Hide), 1);
    ASSERT_TRUE(d.close(w));
    ASSERT_TRUE(d.waitThreadEnd(thread));
    EXPECT_EQ(boxes().size(), 3u);
    CloseLangFile();
  });
}

TEST_F(LmtaBrowse, AutoEditStepsToTheUntranslatedRowsAndStopKeepsAChangeToTheLastRow) {
  WindowRef w = open({{"A", "", "a", "", "String"},
                      {"B", "", "", "", "String"},
                      {"C", "", "c", "", "String"},
                      {"D", "", "", "", "String"}});
  ASSERT_TRUE(w);
  auto pressed = pressing(w, AutoEditButton);
  WindowRef f = d.waitWindow("AutoEdit");
  ASSERT_TRUE(f);
  EXPECT_EQ(std::stol(f.get(QueuePointer, rt::PROP_ScreenText)), 2);
  EXPECT_EQ(f.getLong(PreviousButton, rt::PROP_Hide), 0);
  EXPECT_EQ(d.focus(f), FormReplacement) << "the translation is typed at once";
  ASSERT_TRUE(d.type(f, FormReplacement, "b"));
  ASSERT_TRUE(d.press(f, NextButton));
  // C has a translation: on to D, the last row, where "&Next" goes.
  EXPECT_EQ(std::stol(f.get(QueuePointer, rt::PROP_ScreenText)), 4);
  EXPECT_EQ(f.getLong(NextButton, rt::PROP_Hide), 1);
  ASSERT_TRUE(d.type(f, FormReplacement, "d"));
  ASSERT_TRUE(d.press(f, StopButton));  // keep it? the default answer is Yes
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(boxes(), (Rows{"Update Translation Item: Save the changes to this item?"}));
  EXPECT_EQ(queueRows(), (Rows{"A||a||String|1", "B||b||String|1", "C||c||String|1", "D||d||String|1"}));
  EXPECT_EQ(LangFileChanged, 1);
  EXPECT_TRUE(d.waitUntil([&] { return w.getLong(ApplyButton, rt::PROP_Hide) == 0; }));

  // Saved through "&Apply", which then goes.
  ASSERT_TRUE(d.press(w, ApplyButton));
  EXPECT_EQ(w.getLong(ApplyButton, rt::PROP_Hide), 1);
  EXPECT_EQ(typeFileRows(path), (Rows{"A||a||String", "B||b||String", "C||c||String", "D||d||String"}));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

// Typed as a translator works: a translation, Enter (the default "&Next"),
// the next translation. Each step lands in the replacement with its text
// selected, so a blank never presses "&Next" and no row is skipped.
TEST_F(LmtaBrowse, AutoEditTakesTranslationsTypedKeyByKeyThroughTheUntranslatedRows) {
  WindowRef w = open({{"Close", "", "", "", "String"},
                      {"Open", "", "Ouvrir", "", "String"},
                      {"Quit", "", "", "", "String"},
                      {"Save", "", "", "", "String"},
                      {"Zoom", "", "Zoom", "", "String"}});
  ASSERT_TRUE(w);
  auto pressed = pressing(w, AutoEditButton);
  WindowRef f = d.waitWindow("AutoEdit");
  ASSERT_TRUE(f);
  for (auto [text, next] : {std::pair{"Fermer sans enregistrer", 3L}, {"Quitter le programme", 4L},
                            {"Enregistrer sous", 5L}}) {
    ASSERT_TRUE(d.typeKeys(f, text));
    ASSERT_TRUE(d.pressKey(f, rt::EnterKey));
    EXPECT_EQ(std::stol(f.get(QueuePointer, rt::PROP_ScreenText)), next) << text;
    EXPECT_EQ(d.focus(f), FormReplacement) << text;
  }
  // The last row's translation is replaced, not added to.
  ASSERT_TRUE(d.typeKeys(f, "Agrandir"));
  ASSERT_TRUE(d.press(f, StopButton));  // keep it: Yes
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(queueRows(), (Rows{"Close||Fermer sans enregistrer||String|1", "Open||Ouvrir||String|1",
                               "Quit||Quitter le programme||String|1", "Save||Enregistrer sous||String|1",
                               "Zoom||Agrandir||String|1"}));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

TEST_F(LmtaBrowse, ReopenedAfterSortingByReplacementTheRowsAreInLookupOrderAsTheTabSays) {
  WindowRef w = open({{"Alpha", "", "Zulu", "", "String"}, {"Bravo", "", "Alfa", "", "String"}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.select(w, SortOrder, 2));
  EXPECT_TRUE(d.waitUntil([&] { return lookups() == Rows{"Bravo", "Alpha"}; }));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));

  thread = d.start("EditLangFile", [] { EditLangFile(); });
  w = d.waitWindow("Browse Language File");
  ASSERT_TRUE(w);
  EXPECT_NE(w.getLong(SortOrder, rt::PROP_Selected), 2);  // on "List by Lookup &Value"
  EXPECT_EQ(rt::CLIP(w.cell(List, 1)), "Alpha");
  EXPECT_EQ(lookups(), (Rows{"Alpha", "Bravo"}));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

TEST_F(LmtaBrowse, ATranslationAndItsHotKeyAreEditedInTheirCells) {
  WindowRef w = open({{"Close", "C", "", "", "Menu"}, {"Open", "O", "", "", "MenuItem"}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.doubleClick(w, List, 1, 3));
  EXPECT_EQ(w.getLong(List, rt::PROP_Edit, 3), EditInPlace);
  ASSERT_TRUE(d.typeKeys(w, "Fermer"));
  ASSERT_TRUE(d.pressKey(w, rt::EnterKey));
  ASSERT_TRUE(d.doubleClick(w, List, 1, 4));  // the "R" column
  ASSERT_TRUE(d.typeKeys(w, "F"));
  ASSERT_TRUE(d.pressKey(w, rt::EnterKey));
  // Esc leaves the cell as it was.
  ASSERT_TRUE(d.doubleClick(w, List, 2, 3));
  ASSERT_TRUE(d.typeKeys(w, "Ouvrir"));
  ASSERT_TRUE(d.pressKey(w, rt::EscKey));
  EXPECT_EQ(w.getLong(List, rt::PROP_Edit, 3), 0);
  EXPECT_EQ(queueRows(), (Rows{"Close|C|Fermer|F|Menu|2", "Open|O|||MenuItem|3"}));
  EXPECT_EQ(LangFileChanged, 1);
  // A double-click on the "L" column opens the form instead.
  auto pressed = std::async(std::launch::async, [&] { return d.doubleClick(w, List, 2, 2); });
  WindowRef f = d.waitWindow("Update Translation Item");
  ASSERT_TRUE(f);
  ASSERT_TRUE(d.close(f));
  ASSERT_TRUE(pressed.get());
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(queueRows(), (Rows{"Close|C|Fermer|F|Menu|2", "Open|O|||MenuItem|3"}));
}

TEST_F(LmtaBrowse, DeletingThroughTheMenuWhileFilteredRemovesTheRowForGood) {
  WindowRef w = open({{"Close", "C", "", "", "Menu"}, {"Open", "O", "", "", "MenuItem"}, {"Quit", "Q", "", "", "MenuItem"}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, MenuItemRadio));
  ASSERT_TRUE(d.waitUntil([&] { return LangFileQueue.RECORDS() == 2; }));
  ASSERT_TRUE(d.select(w, List, 2));
  d.dialogs().choose("Delete");
  d.dialogs().script(rt::BUTTON_YES, rt::DialogKind::Message);  // "Delete: Are you sure?"
  ASSERT_TRUE(d.key(w, List, 6));                               // a right double-click
  std::vector<rt::PopupEntry> menu;
  long confirmDefault = 0;
  for (const auto& c : d.dialogs().calls()) {
    if (c.kind == rt::DialogKind::Popup) menu = c.entries;
    if (c.text == "Delete: Are you sure?") confirmDefault = c.defaultButton;
  }
  EXPECT_EQ(confirmDefault, rt::BUTTON_NO);  // Enter keeps the row
  ASSERT_EQ(menu.size(), 6u);
  EXPECT_EQ(menu[3].text, "Dictionary Lookup");
  EXPECT_FALSE(menu[3].enabled);  // no dictionary
  EXPECT_FALSE(menu[5].enabled);  // nothing to apply yet
  EXPECT_EQ(lookups(), (Rows{"Open"}));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(lookups(), (Rows{"Close", "Open"}));
  EXPECT_EQ(LangFileChanged, 1);
}

TEST_F(LmtaBrowse, TheChangeFormShowsUndoForAHotKeyAndCancelLeavesTheRowAsItWas) {
  WindowRef w = open({{"Open", "O", "Ouvrir", "O", "Text"}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.select(w, List, 1));
  auto pressed = pressing(w, ChangeButton);
  WindowRef f = d.waitWindow("Update Translation Item");
  ASSERT_TRUE(f);
  EXPECT_EQ(f.getLong(UndoButton, rt::PROP_Hide), 1);
  ASSERT_TRUE(d.type(f, FormRepHotKey, "u"));
  EXPECT_EQ(f.getLong(UndoButton, rt::PROP_Hide), 0);
  ASSERT_TRUE(d.type(f, FormReplacement, "Ouvrez"));
  ASSERT_TRUE(d.press(f, FormCancel));
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(queueRows(), (Rows{"Open|O|Ouvrir|O|Text|5"}));
  EXPECT_EQ(LangFileChanged, 0);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

TEST_F(LmtaBrowse, TheDictionaryLookupFillsTheRowFromTheCurrentLanguage) {
  DictFileName = dir + "/dict.ldf";
  ASSERT_TRUE(rt::CREATE(*DictFile));
  ASSERT_TRUE(rt::OPEN(*DictFile));
  for (auto [language, replacement] : {std::pair{"deu", "Offnen"}, {"fra", "Ouvrir"}}) {
    rt::CLEAR(*DictFile);
    DictFile->rec.LANGUAGE = language;
    DictFile->rec.LOOKUP = "Open";
    DictFile->rec.REPLACEMENT = replacement;
    DictFile->rec.REPHOTKEY = "O";
    ASSERT_TRUE(rt::ADD(*DictFile));
  }
  rt::CLOSE(*DictFile);
  DictionaryAssigned = 1;
  G_SLANGUAGE = "fra";
  WindowRef w = open({{"Close", "", "", "", "String"}, {"Open", "", "", "", "String"}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.select(w, List, 1));
  ASSERT_TRUE(d.press(w, DictionaryButton));
  EXPECT_EQ(boxes(), (Rows{"Not Found!: Entry not found in dictionary"}));
  ASSERT_TRUE(d.select(w, List, 2));
  ASSERT_TRUE(d.press(w, DictionaryButton));
  EXPECT_EQ(queueRows(), (Rows{"Close||||String|1", "Open||Ouvrir|O|String|1"}));
  EXPECT_EQ(LangFileChanged, 1);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  DictionaryAssigned = 0;
}

}  // namespace
