// The language codes and labels browses with their forms, the filter window
// and the dictionary's codes, on real data files in the test's folder.
#include <future>
#include <string>
#include <vector>

#include "forms_program.h"
#include "strmgr/data/data_folder.h"
#include "platform/abc/equates.h"
#include "strmgr/procs/browses/codes.h"
#include "strmgr/procs/browses/labels.h"
#include "strmgr/procs/processes/selectcodes.h"
#include "strmgr/procs/utilities/filterwindow.h"
#include "translation/langcode.h"

namespace {

using namespace lm;
using rt::WindowRef;

// Forms fixture whose data files are named inside the test's temporary folder, so every test works
// on fresh files.
class CodesLabels : public FormsProgram {
 protected:
  void SetUp() override {
    FormsProgram::SetUp();
    nameDataFilesIn(dir);
  }
  // Inserts one code through its own open and close of the relation, expecting Level_Benign.
  static void addCode(const char* code, const char* description) {
    RELATE_CODES->Open();
    ACCESS_CODES->PrimeRecord();
    CODES->rec.COD = code;
    CODES->rec.DESCRIPTIONS = description;
    EXPECT_EQ(ACCESS_CODES->Insert(), abc::Level_Benign);
    RELATE_CODES->Close();
  }
  // Reads every stored code in KCODID order as "code=description".
  static std::vector<std::string> storedCodes() {
    std::vector<std::string> out;
    RELATE_CODES->Open();
    rt::SET(CODES->KCODID);
    while (ACCESS_CODES->Next() == abc::Level_Benign)
      out.push_back(CODES->rec.COD.clip() + "=" + CODES->rec.DESCRIPTIONS.clip());
    RELATE_CODES->Close();
    return out;
  }
  std::vector<std::string> shown(const WindowRef& w, long list) {
    std::vector<std::string> out;
    // Reads browse rows from the top until the first empty cell, at most 99.
    for (long row = 1; row < 100 && !rt::CLIP(w.cell(list, row)).empty(); ++row) out.push_back(rt::CLIP(w.cell(list, row)));
    return out;
  }
  // Presses a button whose handling runs a form: from aside, so the form can be driven.
  std::future<bool> pressing(const WindowRef& w, long feq) {
    // press returns only once the button's handling ends, and that handling runs a form the test
    // must drive. So the press runs on another thread, and the future yields its result.
    return std::async(std::launch::async, [this, w, feq] { return d.press(w, feq); });
  }
};

enum CodesBrowse { C_BROWSE = 1, C_SELECT, C_INSERT, C_CHANGE, C_DELETE, C_CLOSE };
enum CodesForm { CF_COD = 4, CF_DESCRIPTIONS = 6, CF_OK, CF_CANCEL };

TEST_F(CodesLabels, CodesAreKeptInLowerCaseAndOnlyOnceWhateverTheCase) {
  run([&] {
    addCode("ENU", "English");
    long t = start("BrowseCODES", 0, BROWSECODES);
    WindowRef w = d.waitWindow("Language Codes");
    ASSERT_TRUE(w);
    // Started with request 0, the browse hides its Select button.
    EXPECT_EQ(w.getLong(C_SELECT, rt::PROP_Hide), 1);  // the host asks for no record
    struct Case {
      const char* typed;
      bool saved;
    } cases[] = {{"DEU", true}, {"Deu", false}, {"enu", false}, {"", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      auto pressed = pressing(w, C_INSERT);
      WindowRef f = d.waitWindow("Adding a Codes Record");
      ASSERT_TRUE(f);
      // Key by key: each keystroke shows in lower case at once.
      ASSERT_TRUE(d.click(f, CF_COD));
      ASSERT_TRUE(d.typeKeys(f, c.typed));
      // Each typed key appears on screen already converted by canonicalLanguageCode.
      EXPECT_EQ(rt::CLIP(f.get(CF_COD, rt::PROP_ScreenText)), lm::canonicalLanguageCode(c.typed));
      ASSERT_TRUE(d.type(f, CF_DESCRIPTIONS, "German"));
      ASSERT_TRUE(d.press(f, CF_OK));
      // A refused save leaves the form open, and Cancel closes it.
      if (!c.saved) {
        EXPECT_TRUE(f.isOpen());  // refused: the form stays open
        ASSERT_TRUE(d.press(f, CF_CANCEL));
      }
      ASSERT_TRUE(pressed.get());
    }
    EXPECT_EQ(shown(w, C_BROWSE), (std::vector<std::string>{"deu", "ENU"}));
    // The same code in another case, and the one already there in another case.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Duplicate Code: The language code deu exists already.",
                                                 "Duplicate Code: The language code enu exists already."}));
    // An existing code opened and saved unedited keeps its case.
    ASSERT_TRUE(d.select(w, C_BROWSE, 2));
    auto pressed = pressing(w, C_CHANGE);
    WindowRef f = d.waitWindow("Changing a Codes Record");
    ASSERT_TRUE(f);
    ASSERT_TRUE(d.type(f, CF_DESCRIPTIONS, "US English"));
    ASSERT_TRUE(d.press(f, CF_OK));
    ASSERT_TRUE(pressed.get());
    ASSERT_TRUE(d.press(w, C_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
    // Changing only the description keeps "ENU" in upper case.
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"ENU=US English", "deu=German"}));
  });
}

TEST_F(CodesLabels, SelectingACodeLeavesItInTheBuffer) {
  run([&] {
    addCode("fra", "French");
    addCode("deu", "German");
    std::string picked;
    long t = d.start("BrowseCODES", [&] {
      // With SelectRecord the browse shows Select, and the chosen record stays in the CODES buffer
      // after it returns.
      GLOBALREQUEST = abc::SelectRecord;
      BROWSECODES();
      response = GLOBALRESPONSE;
      picked = CODES->rec.COD.clip();
    });
    WindowRef w = d.waitWindow("Language Codes");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.getLong(C_SELECT, rt::PROP_Hide), 0);
    // Typing 'F' moves the step locator to "fra", though the code is stored in lower case.
    ASSERT_TRUE(d.key(w, C_BROWSE, 'F'));  // the step locator, case ignored
    ASSERT_TRUE(d.press(w, C_SELECT));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
    EXPECT_EQ(picked, "fra");
  });
}

TEST_F(CodesLabels, ThePickerSelectsOnlyWhenAskedTo) {
  enum { P_BROWSE = 3, P_SELECT, P_CLOSE };
  run([&] {
    struct Case {
      long request;
      bool withCode;
      long closeAnswer;
    } cases[] = {{0, true, abc::RequestCompleted}, {abc::SelectRecord, false, abc::RequestCancelled}};
    for (const auto& c : cases) {
      if (c.withCode) addCode("deu", "German");
      long t = start("PRO:SelectCodes", c.request, PRO_SELECTCODES);
      WindowRef w = d.waitWindow("Browse the Codes File");
      ASSERT_TRUE(w);
      EXPECT_EQ(w.getLong(P_SELECT, rt::PROP_Hide), c.request == abc::SelectRecord ? 0 : 1);
      EXPECT_EQ(shown(w, P_BROWSE).size(), c.withCode ? 1u : 0u);
      ASSERT_TRUE(d.press(w, P_CLOSE));
      ASSERT_TRUE(d.waitThreadEnd(t));
      EXPECT_EQ(response, c.closeAnswer);
      // Points G_COD at another file in the test folder, and the next case's browse shows no rows.
      G_COD = dir + "/Empty.tps";
    }
  });
}

TEST_F(CodesLabels, DictionaryLanguagesMissingFromCodesAreAdded) {
  run([&] {
    addCode("ENU", "English");
    RELATE_DICTFILE->Open();
    // deu appears in two cases and three times, enu matches the stored ENU, and one language is
    // blank. Only deu and fra are added, each once, with "(From Dictionary)" as the description.
    for (auto [lang, text] : std::vector<std::pair<const char*, const char*>>{
             {"deu", "Ja"}, {"deu", "Nein"}, {"DEU", "Ok"}, {"enu", "Yes"}, {"fra", "Oui"}, {"", "Blank"}}) {
      ACCESS_DICTFILE->PrimeRecord();
      DICTFILE->rec.LANGUAGE = lang;
      DICTFILE->rec.LOOKUP = text;
      EXPECT_EQ(ACCESS_DICTFILE->Insert(), abc::Level_Benign);
    }
    RELATE_DICTFILE->Close();
    UT_GETDICTCODES();
    EXPECT_EQ(storedCodes(),
              (std::vector<std::string>{"ENU=English", "deu=(From Dictionary)", "fra=(From Dictionary)"}));
    UT_GETDICTCODES();  // nothing more the second time
    EXPECT_EQ(storedCodes().size(), 3u);
  });
}

TEST_F(CodesLabels, FilterWindowStartsEmptyAndOnlyOkCopies) {
  run([&] {
    // The window opens empty even though the variable holds "old".
    rt::String<20> filter("old");
    struct Case {
      const char* typed;
      long button;  // OK 3, Cancel 4
      const char* after;
    } cases[] = {{"new text", 3, "new text"}, {"other", 4, "new text"}, {"", 3, ""}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      long t = d.start("UT:FilterWindow", [&] { UT_FILTERWINDOW(filter); });
      WindowRef w = d.waitWindow("Filter");
      ASSERT_TRUE(w);
      EXPECT_EQ(rt::CLIP(w.get(2, rt::PROP_ScreenText)), "");
      if (*c.typed) {
        ASSERT_TRUE(d.type(w, 2, c.typed));
      }
      ASSERT_TRUE(d.press(w, c.button));
      ASSERT_TRUE(d.waitThreadEnd(t));
      EXPECT_EQ(filter.clip(), c.after);
    }
  });
}

enum LabelsBrowse { L_BROWSE = 1, L_INSERT, L_CHANGE, L_DELETE, L_CLOSE };
enum LabelsForm { LF_LABEL = 2, LF_TYPE_PROMPT, LF_TYPE, LF_EXCLUDE, LF_SAVE, LF_CANCEL };

TEST_F(CodesLabels, LabelsTakeATypeOrAreExcluded) {
  run([&] {
    long t = start("BrowseLabels", 0, BROWSELABELS);
    WindowRef w = d.waitWindow("Browse the Labels File");
    ASSERT_TRUE(w);
    // A label saved closes the form; one refused leaves it open, with a box
    // shown, and is cancelled.
    auto add = [&](const char* label, bool exclude, bool refused = false) {
      auto pressed = pressing(w, L_INSERT);
      WindowRef f = d.waitWindow("Adding a Record");
      ASSERT_TRUE(f);
      // Item 9 of the type list, "String", is preselected for a new label.
      EXPECT_EQ(f.getLong(LF_TYPE, rt::PROP_Selected), 9);  // "String", a new label's type
      ASSERT_TRUE(d.type(f, LF_LABEL, label));
      if (exclude) {
        ASSERT_TRUE(d.press(f, LF_EXCLUDE));
        // Exclude hides both the type list and its prompt.
        EXPECT_EQ(f.getLong(LF_TYPE, rt::PROP_Hide), 1);
        EXPECT_EQ(f.getLong(LF_TYPE_PROMPT, rt::PROP_Hide), 1);
      }
      const auto shownBefore = boxes().size();
      ASSERT_TRUE(d.press(f, LF_SAVE));
      if (refused) {
        EXPECT_EQ(boxes().size(), shownBefore + 1);
        ASSERT_TRUE(d.press(f, LF_CANCEL));
      }
      ASSERT_TRUE(d.waitClosed(f));
      ASSERT_TRUE(pressed.get());
    };
    add("PROMPT", false);
    add("MESSAGE", true);
    add("prompt", false, true);  // the key ignores case: refused
    // Only the two saved labels appear, MESSAGE first.
    EXPECT_EQ(shown(w, L_BROWSE), (std::vector<std::string>{"MESSAGE", "PROMPT"}));
    // The refused "prompt" raised the only box.
    ASSERT_EQ(boxes().size(), 1u);
    // Opened again, the excluded label hides its type.
    ASSERT_TRUE(d.select(w, L_BROWSE, 1));
    auto pressed = pressing(w, L_CHANGE);
    WindowRef f = d.waitWindow("Changing a Record");
    ASSERT_TRUE(f);
    EXPECT_EQ(f.getLong(LF_TYPE, rt::PROP_Hide), 1);
    ASSERT_TRUE(d.press(f, LF_EXCLUDE));  // cleared: the type shows again
    EXPECT_EQ(f.getLong(LF_TYPE, rt::PROP_Hide), 0);
    ASSERT_TRUE(d.press(f, LF_CANCEL));
    ASSERT_TRUE(pressed.get());
    ASSERT_TRUE(d.press(w, L_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    RELATE_LABELS->Open();
    LABELS->rec.LABEL = "MESSAGE";
    ASSERT_TRUE(rt::GET(*LABELS, LABELS->KLABEL));
    // The excluded label is stored with FLAGS 1.
    EXPECT_EQ(static_cast<unsigned long>(LABELS->rec.FLAGS), 1u);
    LABELS->rec.LABEL = "PROMPT";
    ASSERT_TRUE(rt::GET(*LABELS, LABELS->KLABEL));
    // The other label keeps the default "String" type.
    EXPECT_EQ(LABELS->rec.TYPE, "String");
    RELATE_LABELS->Close();
  });
}

}  // namespace
