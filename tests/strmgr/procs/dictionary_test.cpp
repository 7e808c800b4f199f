// The dictionary browse and its form, on a real dictionary and codes file.
#include <future>
#include <string>
#include <vector>

#include "forms_program.h"
#include "platform/abc/equates.h"
#include "platform/rt/date.h"
#include "platform/rt/picture.h"
#include "strmgr/procs/browses/dictfile.h"

namespace {

using namespace lm;
using rt::WindowRef;

enum DictForm { DF_LANGUAGE = 4, DF_LOOKUPBTN, DF_TEXT = 7, DF_REPLACEMENT = 11, DF_ADDED = 15, DF_OK, DF_CANCEL };
enum DictBrowse { B_LANGUAGE = 2, B_LOOKUP, B_FILTER, B_LIST, B_INSERT, B_CHANGE, B_DELETE, B_CLOSE };

class Dictionary : public FormsProgram {
 protected:
  void SetUp() override {
    FormsProgram::SetUp();
    G_COD = dir + "/Codes.tps";
    G_DCT = dir + "/DictFile.ldf";
  }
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
  static std::vector<std::string> rows(const WindowRef& w) {
    std::vector<std::string> out;
    for (long row = 1; row < 100 && !rt::CLIP(w.cell(B_LIST, row, 2)).empty(); ++row)
      out.push_back(rt::CLIP(w.cell(B_LIST, row, 1)) + ":" + rt::CLIP(w.cell(B_LIST, row, 2)));
    return out;
  }
  std::future<bool> pressing(const WindowRef& w, long feq) {
    return std::async(std::launch::async, [this, w, feq] { return d.press(w, feq); });
  }
};

TEST_F(Dictionary, LanguageChosenShowsItsEntriesWhateverTheirCaseAndTheFilterNarrows) {
  run([&] {
    addEntries({{"deu", "Yes"}, {"DEU", "No"}, {"fra", "Oui"}, {"eng", "Yes"}});
    long t = start("BrowseDictFile", 0, BROWSEDICTFILE);
    WindowRef w = d.waitWindow("Browse the DictFile File");
    ASSERT_TRUE(w);
    EXPECT_TRUE(rows(w).empty());  // a blank language: no entries
    ASSERT_TRUE(d.type(w, B_LANGUAGE, "deu"));
    EXPECT_EQ(rows(w), (std::vector<std::string>{"DEU:No", "deu:Yes"}));
    auto pressed = pressing(w, B_FILTER);
    WindowRef fw = d.waitWindow("Filter");
    ASSERT_TRUE(fw);
    ASSERT_TRUE(d.type(fw, 2, "no!"));
    ASSERT_TRUE(d.press(fw, 3));
    ASSERT_TRUE(pressed.get());
    EXPECT_EQ(rows(w), (std::vector<std::string>{"DEU:No"}));
    EXPECT_EQ(w.get(B_FILTER, rt::PROP_Text), "&Filter On");
    ASSERT_TRUE(d.press(w, B_FILTER));
    EXPECT_EQ(rows(w).size(), 2u);
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    // The dictionary's languages were added to the codes, in the codes' case.
    RELATE_CODES->Open();
    std::vector<std::string> codes;
    for (rt::SET(CODES->KCODE); ACCESS_CODES->Next() == abc::Level_Benign;) codes.push_back(CODES->rec.COD.clip());
    RELATE_CODES->Close();
    EXPECT_EQ(codes, (std::vector<std::string>{"deu", "eng", "fra"}));
  });
}

TEST_F(Dictionary, FormKeepsTheFieldsOfAnUnknownLanguageButWillNotSaveIt) {
  run([&] {
    addEntries({{"xx", "Orphan"}});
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
    ASSERT_TRUE(d.press(f, DF_OK));
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Language Code: The language code xx is not in the language codes."});
    ASSERT_TRUE(d.press(f, DF_CANCEL));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

TEST_F(Dictionary, NewEntryIsDatedToday) {
  run([&] {
    RELATE_DICTFILE->Open();
    long t = start("UpdateDictFile", abc::InsertRecord, UpdateDictFile);
    WindowRef f = d.waitWindow("Adding a DictFile Record");
    ASSERT_TRUE(f);
    EXPECT_EQ(rt::CLIP(f.get(DF_ADDED, rt::PROP_ScreenText)), rt::CLIP(rt::FORMAT(rt::TODAY(), "@d6")));
    ASSERT_TRUE(d.press(f, DF_CANCEL));
    ASSERT_TRUE(d.waitThreadEnd(t));
    RELATE_DICTFILE->Close();
  });
}

}  // namespace
