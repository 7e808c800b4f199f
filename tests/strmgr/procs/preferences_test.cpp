// LMSM.INI [Setup]: the defaults when nothing is stored, and what a save
// derives from the user language.
#include "strmgr/procs/utilities/preferences.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "strmgr/data/lmsmf.h"
#include "support/temp_folder.h"

namespace {

using namespace lm;

class Preferences : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    G_PROGRAMPATH = "C:\\LMSM";
  }
  static std::string setup(const char* entry) { return rt::GETINI("Setup", entry, std::nullopt, "LMSM.INI"); }
};

// With no LMSM.INI in the temporary folder, every global comes from the built-in defaults, and the
// last assertion checks that reading alone creates no file.
TEST_F(Preferences, MissingFileGivesTheDefaultsAndReadingWritesNothing) {
  // The flag starts at 0, so the expected 1 can only have come from the default that
  // UT_GETPREFERENCES applies.
  G_EXTRACTHOTKEYS = 0;
  UT_GETPREFERENCES();
  EXPECT_EQ(G_USERLANGUAGE.clip(), "enu");
  EXPECT_EQ(G_LOCALE, 0u);
  EXPECT_EQ(G_SLANGUAGE.clip(), "enu");
  EXPECT_EQ(G_LMSMLF.clip(), "C:\\LMSM\\en_LMSM.ltf");
  EXPECT_EQ(G_EXTRACTHOTKEYS, 1);
  EXPECT_EQ(G_LTFEXT.clip(), "ltf");
  // The dictionary default is built from rt::SHORTPATH() with a "/" separator, whatever
  // G_PROGRAMPATH holds.
  EXPECT_EQ(G_DCT.clip(), rt::SHORTPATH() + "/DictFile.ldf");
  EXPECT_FALSE(std::filesystem::exists("LMSM.INI"));
}

// The program's folder as this disk names it: the default file reads with its "/".
TEST_F(Preferences, TheDefaultInterfaceFileTakesTheProgramFoldersSeparator) {
  // G_PROGRAMPATH here is a real folder whose separator is "/", unlike the "C:\\LMSM" that SetUp
  // sets.
  G_PROGRAMPATH = dir;
  UT_GETPREFERENCES();
  EXPECT_EQ(G_LMSMLF.clip(), dir + "/en_LMSM.ltf");
  // Saving with "fra" swaps both the prefix and the extension case: the read default ends in
  // "en_LMSM.ltf", while the saved file ends in "fr_LMSM.LTF".
  G_USERLANGUAGE = "fra";
  UT_SETPREFERENCES();
  EXPECT_EQ(G_LMSMLF.clip(), dir + "/fr_LMSM.LTF");
}

TEST_F(Preferences, StoredValuesAreReadAndTextThatIsNoNumberGivesZero) {
  // "Hot Keys=x" is text that is no number, so G_EXTRACTHOTKEYS reads as 0 rather than keeping its
  // default of 1.
  writeFile("LMSM.INI",
            "[Setup]\r\nUserLanguage=fra\r\nLocale=1036\r\nsLanguage=fra\r\nLmsmLF=D:\\fr.ltf\r\nHot Keys=x\r\n"
            "LtfExt=trn\r\nDictFile=D:\\d.ldf\r\n");
  UT_GETPREFERENCES();
  EXPECT_EQ(G_USERLANGUAGE.clip(), "fra");
  EXPECT_EQ(G_LOCALE, 1036u);
  EXPECT_EQ(G_SLANGUAGE.clip(), "fra");
  EXPECT_EQ(G_LMSMLF.clip(), "D:\\fr.ltf");
  EXPECT_EQ(G_EXTRACTHOTKEYS, 0);
  EXPECT_EQ(G_LTFEXT.clip(), "trn");
  EXPECT_EQ(G_DCT.clip(), "D:\\d.ldf");
}

TEST_F(Preferences, SaveDerivesTheInterfaceFileAndLocaleFromTheLanguage) {
  struct Case {
    const char* language;
    const char* lmsmlf;
    unsigned long locale;
  } cases[] = {
      {"enu", "C:\\LMSM\\en_LMSM.LTF", 1033},
      {"eng", "C:\\LMSM\\en_LMSM.LTF", 2057},
      {"fra", "C:\\LMSM\\fr_LMSM.LTF", 1036},
      {"deu", "C:\\LMSM\\de_LMSM.LTF", 1031},
      {"OTH", "D:\\mine.ltf", 77},
      {"ENU", "D:\\mine.ltf", 77},  // exact comparison
  };
  // Every global is set again in each case, so the values a case checks can only come from that
  // case's own save.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    G_USERLANGUAGE = c.language;
    G_LMSMLF = "D:\\mine.ltf";
    G_LOCALE = 77;
    G_EXTRACTHOTKEYS = 0;
    G_LTFEXT = "trn";
    G_DCT = "D:\\d.ldf";
    UT_SETPREFERENCES();
    EXPECT_EQ(G_LMSMLF.clip(), c.lmsmlf);
    EXPECT_EQ(G_LOCALE, c.locale);
    EXPECT_EQ(setup("UserLanguage"), c.language);
    EXPECT_EQ(setup("LmsmLF"), c.lmsmlf);
    EXPECT_EQ(setup("Locale"), std::to_string(c.locale));
    EXPECT_EQ(setup("Hot Keys"), "0");
    EXPECT_EQ(setup("LtfExt"), "trn");
    EXPECT_EQ(setup("DictFile"), "D:\\d.ldf");
    // UT_SETPREFERENCES never writes sLanguage, so the lookup finds nothing and gives "".
    EXPECT_EQ(setup("sLanguage"), "") << "never written";
    // The file is lowercased so that a second interface-file key differing only in case would
    // still be found; first equals last only when there is a single occurrence.
    std::string ini = readFile("LMSM.INI");
    std::string lower;
    for (char ch : ini) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::size_t first = lower.find("lmsmlf="), last = lower.rfind("lmsmlf=");
    EXPECT_EQ(first, last) << "one interface-file entry:\n" << ini;
  }
  // Read back, the saved values are the preferences.
  G_USERLANGUAGE = "";
  // The last case saved "ENU", which matches no language and so kept "D:\\mine.ltf"; reading back
  // must return exactly those values.
  UT_GETPREFERENCES();
  EXPECT_EQ(G_USERLANGUAGE.clip(), "ENU");
  EXPECT_EQ(G_LMSMLF.clip(), "D:\\mine.ltf");
}

}  // namespace
