/*
 * Tests how an environment record's button and error texts are translated from a dictionary. A
 * fixture helper writes dictionary rows into the file G_DICTFILE names, creating it only when
 * absent. Each test then sets the record's language code, calls TranslateButtonTexts,
 * TranslateErrorTexts or TranslateText, and checks the fields and the boxes shown. SetUp starts
 * each test from a cleared Env and a freshly initialised LMTrn.
 */
#include "envutil/dicttext.h"

#include <gtest/gtest.h>

#include "lmev_fixture.h"
#include "platform/abc/equates.h"
#include "platform/rt/path.h"

namespace {

using namespace lmev;

class DictText : public LmevTest {
 protected:
  void SetUp() override {
    LmevTest::SetUp();
    lmev::LMTrn.INIT(std::nullopt, std::nullopt, 0);
    rt::CLEAR(Env);
  }
  // Writes one dictionary row: the language code, the lookup text and its hot key, and the
  // replacement and its hot key. A failing create, open or insert marks the test failed and
  // returns from this helper.
  void entry(const char* language, const char* lookup, const char* luKey, const char* replacement,
             const char* repKey) {
    // The file is created only when missing, so successive entries accumulate in the same
    // dictionary.
    if (!rt::EXISTS(G_DICTFILE.clip())) {
      ASSERT_TRUE(rt::CREATE(*DictFile));
    }
    ASSERT_EQ(Relate_DictFile->Open(), abc::Level_Benign);
    // Clears the buffer so fields from the previous entry do not carry into this row.
    rt::CLEAR(*DictFile);
    DictFile->rec.LANGUAGE = language;
    DictFile->rec.LOOKUP = lookup;
    DictFile->rec.LUHOTKEY = luKey;
    DictFile->rec.REPLACEMENT = replacement;
    DictFile->rec.REPHOTKEY = repKey;
    ASSERT_EQ(Access_DictFile->Insert(), abc::Level_Benign);
    Relate_DictFile->Close();
  }
};

// "deu" supplies the language's own entries and "de_"/"DE_" its neutral ones. The replacement's
// hot key turns "Ja" into "&Ja".
TEST_F(DictText, ButtonsFromTheLanguageThenItsNeutralEntriesKeepingAccelerators) {
  entry("deu", "Yes", "Y", "Ja", "J");
  entry("de_", "No", "N", "Nein", "N");
  entry("DE_", "Yes", "Y", "Jawohl", "J");  // the language's own entry wins
  entry("FRA", "OK", "", "D'accord", "");
  Env.rec.LanguageCode = "DEU";
  Env.rec.ButtonGroup.HelpButton = "&Hilfe!";  // filled: never changed
  TranslateButtonTexts();
  EXPECT_EQ(Env.rec.ButtonGroup.YesButton.clip(), "&Ja");
  EXPECT_EQ(Env.rec.ButtonGroup.NoButton.clip(), "&Nein");
  EXPECT_EQ(Env.rec.ButtonGroup.OkButton.clip(), "");  // no entry in either language
  EXPECT_EQ(Env.rec.ButtonGroup.HelpButton.clip(), "&Hilfe!");
  EXPECT_EQ(TranslateText("OK", "FRA"), "D'accord");
  // None of the translations shown here may open a dialog.
  EXPECT_TRUE(d.dialogs().calls().empty());
}

// A code is the same code in any case: entries typed as "DEU" or "Deu" serve a
// record whose code is "deu", and the other way round, for the language's own
// entries and its neutral ones alike.
TEST_F(DictText, EntriesAreFoundWhateverTheCaseOfTheirCode) {
  // Each case gives the letter case used for the language's own entries, for its neutral entries,
  // and for the record's code.
  struct Case {
    const char *own, *neutral, *record;
  };
  int n = 0;
  for (const Case& c : {Case{"DEU", "DE_", "deu"}, Case{"deu", "de_", "DEU"}, Case{"Deu", "dE_", "deu"},
                        Case{"DEU", "de_", "Deu"}}) {
    SCOPED_TRACE(std::string(c.own) + " " + c.neutral + " for " + c.record);
    // Each case writes a new file (dict1.ldf through dict4.ldf), so rows from an earlier case
    // cannot answer a later one.
    G_DICTFILE = dir + "/dict" + std::to_string(++n) + ".ldf";
    entry(c.own, "Yes", "Y", "Ja", "J");
    entry(c.own, "Cancel", "", "Abbrechen", "");
    entry(c.own, "File not found.", "", "Datei nicht gefunden.", "");
    entry(c.neutral, "No", "N", "Nein", "N");
    // Needed because filled fields are never overwritten: without the clear, the previous case's
    // translations would pass this case's checks.
    rt::CLEAR(Env);
    Env.rec.LanguageCode = c.record;
    TranslateButtonTexts();
    TranslateErrorTexts();
    EXPECT_EQ(Env.rec.ButtonGroup.YesButton.clip(), "&Ja");
    EXPECT_EQ(Env.rec.ButtonGroup.CancelButton.clip(), "Abbrechen");
    EXPECT_EQ(Env.rec.ButtonGroup.NoButton.clip(), "&Nein");
    EXPECT_EQ(Env.rec.ErrorGroup.NoFileErr.clip(), "Datei nicht gefunden.");
    EXPECT_EQ(TranslateText("Cancel", c.record), "Abbrechen");  // the error form's button
  }
  EXPECT_TRUE(d.dialogs().calls().empty());
}

// Translating a whole group with a dictionary it cannot use says why once,
// not once a field, and leaves the fields blank.
TEST_F(DictText, NoDictionaryOrNoCodeSaysSoOnceForAGroup) {
  // An empty dictionary name yields exactly one box for the whole error group, and the fields stay
  // blank.
  G_DICTFILE = "";
  Env.rec.LanguageCode = "DEU";
  Env.rec.ErrorGroup.NoFileErr = "Datei fehlt.";
  TranslateErrorTexts();
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "File Error: No dictionary file has been specified.  Please select Setup from the File menu"}));
  EXPECT_TRUE(Env.rec.ErrorGroup.NoPathErr.blank());
  // The button group adds exactly one more box of its own, for two in all.
  TranslateButtonTexts();
  EXPECT_EQ(boxes().size(), 2u);

  // Now a dictionary exists but there is no code: again one box for the group, this time the
  // language code error.
  G_DICTFILE = dir + "/DictFile.ldf";
  entry("DEU", "Path not found.", "", "Pfad fehlt.", "");
  Env.rec.LanguageCode = "";
  TranslateErrorTexts();
  EXPECT_EQ(boxes().size(), 3u);
  EXPECT_EQ(boxes().back(), "Language Code Error: Language code must be specified.");
  EXPECT_TRUE(Env.rec.ErrorGroup.NoPathErr.blank());
  // With the code restored, no further box appears and NoPathErr takes its translation.
  Env.rec.LanguageCode = "DEU";
  TranslateErrorTexts();
  EXPECT_EQ(boxes().size(), 3u);
  EXPECT_EQ(Env.rec.ErrorGroup.NoPathErr.clip(), "Pfad fehlt.");

  G_DICTFILE = dir + "/DictFile.ldf";
  entry("DEU", "Yes", "Y", "Ja", "J");
  Env.rec.LanguageCode = "";
  // TranslateText alone also refuses an empty code: it returns an empty string and shows the same
  // box.
  EXPECT_EQ(TranslateText("&Yes"), "");
  EXPECT_EQ(boxes().back(), "Language Code Error: Language code must be specified.");
}

// A filled field, here the French NoFileErr, keeps its text; only the blank error fields receive
// the English defaults.
TEST_F(DictText, EnglishDefaultsFillOnlyTheBlankErrors) {
  Env.rec.ErrorGroup.NoFileErr = "Fichier absent.";
  DefaultErrorTexts();
  EXPECT_EQ(Env.rec.ErrorGroup.NoFileErr.clip(), "Fichier absent.");
  EXPECT_EQ(Env.rec.ErrorGroup.NoPathErr.clip(), "Path not found.");
  EXPECT_EQ(Env.rec.ErrorGroup.RecordChanged.clip(), "Record Changed by Another Station.");
  EXPECT_EQ(Env.rec.ErrorGroup.InvKeyError.clip(), "Invalid Key File");
  EXPECT_EQ(Env.rec.ErrorGroup.FileSystemErr.clip(), "File System Error");
  EXPECT_EQ(Env.rec.ErrorGroup.NoLogoutErr.clip(), "No Logout Active");
}

TEST_F(DictText, AMissingDictionaryIsNotCreated) {
  Env.rec.LanguageCode = "DEU";
  // A lookup against an absent dictionary returns empty and leaves no file behind. A later group
  // translation then shows exactly one box.
  EXPECT_EQ(TranslateText("&Yes"), "");
  EXPECT_FALSE(rt::EXISTS(G_DICTFILE.clip()));
  // The whole group: the file's error once.
  const std::size_t before = boxes().size();
  TranslateErrorTexts();
  EXPECT_EQ(boxes().size(), before + 1);
  EXPECT_FALSE(rt::EXISTS(G_DICTFILE.clip()));
}

}  // namespace
