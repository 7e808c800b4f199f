// The dictionary browse and its form, on a real dictionary and codes file.
#include <future>
#include <string>
#include <vector>

#include "forms_program.h"
#include "strmgr/data/data_folder.h"
#include "platform/abc/equates.h"
#include "platform/rt/clipboard.h"
#include "platform/rt/date.h"
#include "platform/rt/picture.h"
#include "strmgr/procs/browses/dictfile.h"

namespace {

using namespace lm;
using rt::WindowRef;

// Control numbers of the dictionary form; the unnumbered ones follow on, so DF_LOOKUPBTN is 5,
// DF_OK 16 and DF_CANCEL 17.
enum DictForm { DF_LANGUAGE = 4, DF_LOOKUPBTN, DF_TEXT = 7, DF_REPLACEMENT = 11, DF_ADDED = 15, DF_OK, DF_CANCEL };
// Control numbers of the dictionary browse, counting on from 2: B_LIST is 5 and B_CLOSE is 9.
enum DictBrowse { B_LANGUAGE = 2, B_LOOKUP, B_FILTER, B_LIST, B_INSERT, B_CHANGE, B_DELETE, B_CLOSE };

class Dictionary : public FormsProgram {
 protected:
  void SetUp() override {
    FormsProgram::SetUp();
    // Names the data files inside the test's folder, so each test starts on its own dictionary and
    // codes files.
    nameDataFilesIn(dir);
  }
  // Opens the dictionary once around all the inserts. Each replacement is its lookup text with "!"
  // added ("No" gives "No!"), which is what the filter test matches.
  static void addEntries(const std::vector<std::pair<const char*, const char*>>& entries) {
    RELATE_DICTFILE->Open();
    for (auto [lang, text] : entries) {
      ACCESS_DICTFILE->PrimeRecord();
      DICTFILE->rec.LANGUAGE = lang;
      DICTFILE->rec.LOOKUP = text;
      DICTFILE->rec.REPLACEMENT = std::string(text) + "!";
      EXPECT_EQ(ACCESS_DICTFILE->Insert(), abc::Level_Benign);
    }
    RELATE_DICTFILE->Close();
  }
  static void addCode(const char* code) {
    RELATE_CODES->Open();
    ACCESS_CODES->PrimeRecord();
    CODES->rec.COD = code;
    EXPECT_EQ(ACCESS_CODES->Insert(), abc::Level_Benign);
    RELATE_CODES->Close();
  }
  // Reads the list from row 1 until a row whose second column is blank, stopping at row 99 at
  // most. Each row comes back as "column1:column2", e.g. "DEU:No".
  static std::vector<std::string> rows(const WindowRef& w) {
    std::vector<std::string> out;
    for (long row = 1; row < 100 && !rt::CLIP(w.cell(B_LIST, row, 2)).empty(); ++row)
      out.push_back(rt::CLIP(w.cell(B_LIST, row, 1)) + ":" + rt::CLIP(w.cell(B_LIST, row, 2)));
    return out;
  }
  // Presses on another thread, so the test can work the Filter window that the press opens while
  // the press is still pending; the future gives the press's result.
  std::future<bool> pressing(const WindowRef& w, long feq) {
    return std::async(std::launch::async, [this, w, feq] { return d.press(w, feq); });
  }
};

TEST_F(Dictionary, LanguageChosenShowsItsEntriesWhateverTheirCaseAndTheFilterNarrows) {
  run([&] {
    // The same language in two cases, "deu" and "DEU", plus two other languages whose entries must
    // stay out of the list.
    addEntries({{"deu", "Yes"}, {"DEU", "No"}, {"fra", "Oui"}, {"eng", "Yes"}});
    long t = start("BrowseDictFile", 0, BROWSEDICTFILE);
    WindowRef w = d.waitWindow("Browse the DictFile File");
    ASSERT_TRUE(w);
    EXPECT_TRUE(rows(w).empty());  // a blank language: no entries
    ASSERT_TRUE(d.click(w, B_LANGUAGE));
    // One typed key is enough: "D" completes to the code "deu" from the codes file.
    ASSERT_TRUE(d.typeKeys(w, "D"));  // completed from the codes, the list follows at once
    EXPECT_EQ(rt::CLIP(w.get(B_LANGUAGE, rt::PROP_ScreenText)), "deu");
    EXPECT_EQ(rows(w), (std::vector<std::string>{"DEU:No", "deu:Yes"}));
    auto pressed = pressing(w, B_FILTER);
    WindowRef fw = d.waitWindow("Filter");
    ASSERT_TRUE(fw);
    // "no!" matches the replacement "No!" of the DEU entry only, so one row is left.
    ASSERT_TRUE(d.type(fw, 2, "no!"));
    ASSERT_TRUE(d.press(fw, 3));
    ASSERT_TRUE(pressed.get());
    EXPECT_EQ(rows(w), (std::vector<std::string>{"DEU:No"}));
    EXPECT_EQ(w.get(B_FILTER, rt::PROP_Text), "&Filter On");
    // A second press turns the filter off, and both "deu" rows come back.
    ASSERT_TRUE(d.press(w, B_FILTER));
    EXPECT_EQ(rows(w).size(), 2u);
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    // The dictionary's languages were added to the codes, in the codes' case.
    RELATE_CODES->Open();
    std::vector<std::string> codes;
    // Walks the codes in key order and keeps each clipped code.
    for (rt::SET(CODES->KCODE); ACCESS_CODES->Next() == abc::Level_Benign;) codes.push_back(CODES->rec.COD.clip());
    RELATE_CODES->Close();
    EXPECT_EQ(codes, (std::vector<std::string>{"deu", "eng", "fra"}));
  });
}

TEST_F(Dictionary, FormKeepsTheFieldsOfAnUnknownLanguageButWillNotSaveIt) {
  run([&] {
    // "xx" is not in the codes; only "deu" is added to them.
    addEntries({{"xx", "Orphan"}});
    addCode("deu");
    // The browse's part: the record to change in the form's thread's buffer.
    long t = start("UpdateDictFile", abc::ChangeRecord, [] {
      RELATE_DICTFILE->Open();
      rt::SET(DICTFILE->LOOKUPKEY);
      ACCESS_DICTFILE->Next();
      UpdateDictFile();
      RELATE_DICTFILE->Close();
    });
    WindowRef f = d.waitWindow("Changing a DictFile Record");
    ASSERT_TRUE(f);
    EXPECT_EQ(rt::CLIP(f.get(DF_LANGUAGE, rt::PROP_ScreenText)), "xx");
    EXPECT_EQ(rt::CLIP(f.get(DF_TEXT, rt::PROP_ScreenText)), "Orphan");
    EXPECT_EQ(rt::CLIP(f.get(DF_REPLACEMENT, rt::PROP_ScreenText)), "Orphan!");
    // OK on the unknown code is refused: the form stays open and one message box names the code.
    ASSERT_TRUE(d.press(f, DF_OK));
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Language Code: The language code xx is not in the language codes."});
    // A code pasted that the codes hold is taken, in their case, and the entry saved.
    ASSERT_TRUE(d.click(f, DF_LANGUAGE));
    rt::SETCLIPBOARD("DEU");
    // The pasted "DEU" is replaced by the case the codes hold, "deu", and the other fields keep
    // their values.
    ASSERT_TRUE(d.pressKey(f, rt::CtrlKey('V')));
    EXPECT_EQ(rt::CLIP(f.get(DF_LANGUAGE, rt::PROP_ScreenText)), "deu");
    EXPECT_EQ(rt::CLIP(f.get(DF_TEXT, rt::PROP_ScreenText)), "Orphan");
    ASSERT_TRUE(d.press(f, DF_OK));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
    RELATE_DICTFILE->Open();
    // The dictionary holds this one entry, so the first record by the lookup key is the one just
    // saved.
    rt::SET(DICTFILE->LOOKUPKEY);
    ASSERT_EQ(ACCESS_DICTFILE->Next(), abc::Level_Benign);
    EXPECT_EQ(DICTFILE->rec.LANGUAGE.clip(), "deu");
    RELATE_DICTFILE->Close();
  });
}

TEST_F(Dictionary, NewEntryTypedInIsDatedToday) {
  run([&] {
    addCode("fra");
    long t = start("UpdateDictFile", abc::InsertRecord, UpdateDictFile);
    WindowRef f = d.waitWindow("Adding a DictFile Record");
    ASSERT_TRUE(f);
    // The date field of a new record is primed with today's date, compared in the "@d6" picture.
    EXPECT_EQ(rt::CLIP(f.get(DF_ADDED, rt::PROP_ScreenText)), rt::CLIP(rt::FORMAT(rt::TODAY(), "@d6")));
    ASSERT_TRUE(d.click(f, DF_LANGUAGE));
    // Typing "F" completes to "fra", the only code in the file.
    ASSERT_TRUE(d.typeKeys(f, "F"));
    EXPECT_EQ(rt::CLIP(f.get(DF_LANGUAGE, rt::PROP_ScreenText)), "fra");
    ASSERT_TRUE(d.type(f, DF_TEXT, "Yes"));
    ASSERT_TRUE(d.press(f, DF_OK));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
    RELATE_DICTFILE->Open();
    rt::SET(DICTFILE->LOOKUPKEY);
    ASSERT_EQ(ACCESS_DICTFILE->Next(), abc::Level_Benign);
    EXPECT_EQ(DICTFILE->rec.LANGUAGE.clip(), "fra");
    // ADDED is stored as a day number, so it is compared with TODAY() directly.
    EXPECT_EQ(static_cast<long>(DICTFILE->rec.ADDED), rt::TODAY());
    RELATE_DICTFILE->Close();
  });
}

}  // namespace
