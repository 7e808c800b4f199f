#pragma once
// Language files written and read back for the tests of the language-file
// browse and of picture translation, and the picture dialog played by the user.

#include <string>
#include <vector>

#include "forms_program.h"
#include "platform/abc/equates.h"
#include "platform/rt/ini.h"
#include "strmgr/data/data_folder.h"

// The picture dialog's controls.
enum PictureDialog { D_FILE = 3, D_FILEBTN, D_LOCALE = 6, D_CURRENCY = 8, D_SYMBOL = 10, D_FLAG1 = 12, D_OK = 24, D_EXIT };

class LangFileProgram : public FormsProgram {
 protected:
  struct Entry {
    const char* lookup;
    const char* type;
    const char* replacement;
    const char* hotKey = "";  // both accelerators
  };

  void SetUp() override {
    FormsProgram::SetUp();
    nameDataFilesIn(dir);
  }
  // A language file with these entries; G_LANGFILE names it afterwards.
  static void makeLangFile(const std::string& path, const std::vector<Entry>& entries) {
    lm::G_LANGFILE = path;
    lm::RELATE_LANGFILE->Open();
    for (const Entry& e : entries) {
      lm::ACCESS_LANGFILE->PrimeRecord();
      lm::LTF_RECORD& r = lm::LANGFILE->rec;
      r.LOOKUP = e.lookup;
      r.ENTRYTYPE = e.type;
      r.REPLACEMENT = e.replacement;
      r.LUHOTKEY = e.hotKey;
      r.REPHOTKEY = e.hotKey;
      EXPECT_EQ(lm::ACCESS_LANGFILE->Insert(), abc::Level_Benign);
    }
    lm::RELATE_LANGFILE->Close();
  }
  // "lookup/type=replacement" of every entry in key order, with
  // "[accelerators]" after it when asked.
  static std::vector<std::string> entries(const std::string& path, bool hotKeys = false) {
    lm::G_LANGFILE = path;
    std::vector<std::string> out;
    lm::RELATE_LANGFILE->Open();
    for (rt::SET(lm::LANGFILE->LOOKUPKEY); lm::ACCESS_LANGFILE->Next() == abc::Level_Benign;) {
      const lm::LTF_RECORD& r = lm::LANGFILE->rec;
      out.push_back(r.LOOKUP.clip() + "/" + r.ENTRYTYPE.clip() + "=" + r.REPLACEMENT.clip() +
                    (hotKeys ? "[" + r.LUHOTKEY.clip() + r.REPHOTKEY.clip() + "]" : std::string()));
    }
    lm::RELATE_LANGFILE->Close();
    return out;
  }
  // In the open picture dialog: German for both locales, then OK, confirmed;
  // the boxes that follow get these answers.
  void chooseGermanAndConfirm(const rt::WindowRef& w, const std::vector<long>& then = {}) {
    long german = 0;
    for (long row = 1; row < 2000 && !german && !rt::CLIP(w.cell(D_LOCALE, row, 1)).empty(); ++row)
      if (rt::CLIP(w.cell(D_LOCALE, row, 1)) == "German (Germany)") german = row;
    ASSERT_GT(german, 0);
    ASSERT_TRUE(d.select(w, D_LOCALE, german));
    ASSERT_TRUE(d.select(w, D_CURRENCY, german));
    d.dialogs().script(rt::BUTTON_OK, rt::DialogKind::Message);
    for (long answer : then) d.dialogs().script(answer, rt::DialogKind::Message);
    ASSERT_TRUE(d.press(w, D_OK));
  }
  static std::string lmsmIni(const char* entry) {
    return rt::GETINI("LMSM", entry, std::string_view(), "LMSM.ini");
  }
};
