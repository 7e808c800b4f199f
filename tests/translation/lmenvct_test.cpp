/*
 * Tests LMENVCT and LMENVPICCT, which take locale settings (character set, collating sequence,
 * case pairs, month names, AM/PM, buttons, messages) from a translation file's entries, from
 * Windows or from an LMPICCT locale. Each test starts in a fresh folder with the locale reset.
 * Entries are added with ADDTRANSLATION, INIT takes the file and the flags, and only SETENV
 * applies the settings whose flag bits are set; the results are read back through
 * rt::localeSetting.
 */
#include "translation/lmenvct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rt/locale.h"
#include "platform/rt/string.h"
#include "platform/win/chars.h"
#include "support/temp_folder.h"

using lm::LMPICCT;

namespace {

class Env : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_USER_LCID", "1033");
    rt::resetLocale();
    trn.INIT(std::nullopt, std::nullopt, 0);  // tables only, no file
  }
  void TearDown() override {
    trn.KILL();
    rt::resetLocale();
    TempFolderTest::TearDown();
  }
  lm::LMSTRCT trn;
};

const char* const kKeys[] = {"CLACHARSET", "CLACOLSEQ", "CLADIGRAPH", "CLAAMPM", "CLAMONTH",
                             "CLAMON",     "CLACASE",   "CLABUTTON",  "CLAMSG1", "CLAMSG100"};

// Each setting comes from the file's entry of its name; one without an entry keeps its value.
TEST_F(Env, EntriesOfTheFileSetTheirSettings) {
  // Every key starts as "old", so a setting that SETENV leaves alone can be told apart from one it
  // sets. CLAMSG101 starts as "old" too.
  for (const char* key : kKeys) rt::LOCALE(key, "old");
  rt::LOCALE("CLAMSG101", "old");
  const std::string months = "Janvier,F\xE9vrier,Mars,Avril,Mai,Juin,Juillet,Ao\xFBt,Septembre,Octobre,Novembre,"
                             "D\xE9" "cembre";
  trn.ADDTRANSLATION("CLACHARSET", "ANSI");
  trn.ADDTRANSLATION("CLADIGRAPH", "\xC6" "AE,\xE6" "ae");
  trn.ADDTRANSLATION("CLAMONTH", months);
  // Ninety characters, of which CLAMON keeps only the first 85.
  trn.ADDTRANSLATION("CLAMON", std::string(90, 'x'));
  trn.ADDTRANSLATION("CLACASE", "\xC0,\xE0");
  trn.ADDTRANSLATION("CLAMSG1", "Fichier introuvable");
  trn.ADDTRANSLATION("CLAMSG100", "Cent");
  trn.ADDTRANSLATION("CLAMSG101", "Beyond");
  lm::LMENVCT env;
  env.INIT(trn, 0x1FF);
  for (const char* key : kKeys) EXPECT_EQ(rt::localeSetting(key), "old") << "INIT applies nothing: " << key;
  env.SETENV();
  // CLACOLSEQ and CLAAMPM have no entry and keep "old". CLABUTTON has none either, yet it gets the
  // default list. CLAMSG101 keeps "old" even though it has an entry.
  const std::pair<const char*, std::string> expected[] = {
      {"CLACHARSET", "ANSI"},
      {"CLACOLSEQ", "old"},
      {"CLADIGRAPH", "\xC6" "AE,\xE6" "ae"},
      {"CLAAMPM", "old"},
      {"CLAMONTH", months},
      {"CLAMON", std::string(85, 'x')},
      {"CLACASE", "\xC0,\xE0"},
      {"CLABUTTON", "OK,&Yes,&No,&Abort,&Retry,&Ignore,Cancel,&Help"},
      {"CLAMSG1", "Fichier introuvable"},
      {"CLAMSG100", "Cent"},
      {"CLAMSG101", "old"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(rt::localeSetting(key), value) << key;
  // monthName(2) is the second name of the list. upperChar follows the CLACASE pairs, with the
  // uppers before the comma and the lowers after it.
  EXPECT_EQ(rt::monthName(2), "F\xE9vrier");
  EXPECT_EQ(rt::upperChar(0xE0), 0xC0);

  // Only the settings whose bits are set.
  rt::resetLocale();
  // SETFLAGS replaces INIT's flags. After resetLocale, the settings that SETENV skips read empty,
  // not "old".
  env.SETFLAGS(0x4 | 0x100);
  env.SETENV();
  EXPECT_EQ(rt::localeSetting("CLADIGRAPH"), "\xC6" "AE,\xE6" "ae");
  EXPECT_EQ(rt::localeSetting("CLAMSG1"), "Fichier introuvable");
  EXPECT_EQ(rt::localeSetting("CLACHARSET"), "");
  EXPECT_EQ(rt::localeSetting("CLABUTTON"), "");
}

TEST_F(Env, FlagsTakeValuesFromWindows) {
  trn.ADDTRANSLATION("CLACHARSET", "ANSI");
  trn.ADDTRANSLATION("CLACOLSEQ", "file");
  trn.ADDTRANSLATION("CLACASE", "file");
  struct Case {
    lm::ULONG flags;
    const char* charset;
    std::string colseq;
    std::string casePairs;
  };
  lm::LMENVCT env;
  env.INIT(trn, 0);
  const std::string windowsOrder = env.GETCOLSEQ(), windowsCase = env.GETCASE();
  // Every case keeps 0x43. Adding 0x200 gives OEM. Adding 0x400 stores Windows' own sequence, and
  // 0x400 with 0x800 stores the word WINDOWS. Adding 0x1000 stores WINDOWS for the case pairs,
  // 0x2000 stores Windows' pairs, and both together store WINDOWS.
  const Case cases[] = {
      {0x43, "ANSI", "file", "file"},
      {0x243, "OEM", "file", "file"},
      {0x443, "WINDOWS", windowsOrder, "file"},
      {0xC43, "WINDOWS", "WINDOWS", "file"},
      {0x1043, "ANSI", "file", "WINDOWS"},
      {0x2043, "ANSI", "file", windowsCase},
      {0x3043, "ANSI", "file", "WINDOWS"},
  };
  for (const auto& c : cases) {
    // Reset for each case, so a value left by the case before cannot pass.
    rt::resetLocale();
    env.SETFLAGS(c.flags);
    env.SETENV();
    EXPECT_EQ(rt::localeSetting("CLACHARSET"), c.charset) << std::hex << c.flags;
    EXPECT_EQ(rt::localeSetting("CLACOLSEQ"), c.colseq) << std::hex << c.flags;
    EXPECT_EQ(rt::localeSetting("CLACASE"), c.casePairs) << std::hex << c.flags;
  }
}

TEST_F(Env, CollatingSequenceAndCasePairsFromTheCodePage) {
  lm::LMENVCT env;
  std::string seq = env.GETCOLSEQ();
  // One character for each byte from 32 to 255: sorted by value they run 32, 33, … 255, with none
  // missing and none twice.
  ASSERT_EQ(seq.size(), 224u);
  std::string sorted = seq;
  std::sort(sorted.begin(), sorted.end(), [](char a, char b) { return (unsigned char)a < (unsigned char)b; });
  for (int c = 32; c <= 255; ++c) EXPECT_EQ((unsigned char)sorted[c - 32], c);
  for (std::size_t i = 0; i + 1 < seq.size(); ++i)
    EXPECT_LE(win::lstrcmpA(seq.substr(i, 1), seq.substr(i + 1, 1)), 0) << "at " << i;
  EXPECT_LT(seq.find('a'), seq.find('b'));
  EXPECT_LT(seq.find('a'), seq.find('A')) << "lower case before upper case";

  // The case pairs are the uppers, a comma, then the lowers of the same length, at most 65 pairs
  // with the ASCII letters first. Each lower upper-cases to the upper at the same place.
  std::string pairs = env.GETCASE();
  std::size_t comma = pairs.find(',');
  ASSERT_NE(comma, std::string::npos);
  std::string uppers = pairs.substr(0, comma), lowers = pairs.substr(comma + 1);
  ASSERT_EQ(uppers.size(), lowers.size());
  EXPECT_LE(lowers.size(), 65u);
  EXPECT_EQ(lowers.substr(0, 26), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(uppers.substr(0, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_NE(lowers.find('\xE9'), std::string::npos);
  for (std::size_t i = 0; i < lowers.size(); ++i) EXPECT_EQ(win::CharUpperA(lowers.substr(i, 1)), uppers.substr(i, 1));
}

TEST_F(Env, OneButtonAtATime) {
  const std::string deflt = "OK,&Yes,&No,&Abort,&Retry,&Ignore,Cancel,&Help";
  // A button value picks one item of the list by its single bit: 1 the first item, 8 the fourth,
  // 64 the seventh, 128 the eighth. A comma in the text, a value with two bits or a list without
  // that item leaves the list unchanged and unapplied. The text is clipped, so "OK  " changes
  // nothing but is still applied. A trailing comma gives an empty eighth item that can be filled.
  struct Case {
    const char* before;
    short button;
    const char* text;
    std::string after;
    bool applied;
  } cases[] = {
      {nullptr, 128, "&Hilfe", "OK,&Yes,&No,&Abort,&Retry,&Ignore,Cancel,&Hilfe", true},
      {nullptr, 8, "A&bbrechen", "OK,&Yes,&No,A&bbrechen,&Retry,&Ignore,Cancel,&Help", true},
      {nullptr, 1, "OK  ", deflt, true},
      {nullptr, 64, "Abbruch", "OK,&Yes,&No,&Abort,&Retry,&Ignore,Abbruch,&Help", true},
      {nullptr, 2, "J,a", deflt, false},     // a comma in the text
      {nullptr, 3, "Drei", deflt, false},    // not a button value
      {"OK,Yes", 4, "&Nein", "OK,Yes", false},  // too few commas
      {"OK,Yes", 2, "&Ja", "OK,Yes", true},     // the last item: kept, applied
      {"OK,Yes,No,Abort,Retry,Ignore,Cancel,", 128, "Hilfe", "OK,Yes,No,Abort,Retry,Ignore,Cancel,Hilfe", true},
      {"OK,Yes,No,Abort,Retry,Ignore,Cancel", 128, "Hilfe", "OK,Yes,No,Abort,Retry,Ignore,Cancel", false},
  };
  for (const auto& c : cases) {
    rt::resetLocale();
    lm::LMENVCT env;
    env.INIT(trn, 0);
    if (c.before) env.BUTTONS = c.before;
    env.SETBUTTON(c.button, c.text);
    EXPECT_EQ(env.BUTTONS.clip(), c.after) << c.button << " " << c.text;
    // Applied means CLABUTTON holds the new list; otherwise it stays empty after the reset.
    EXPECT_EQ(rt::localeSetting("CLABUTTON"), c.applied ? c.after : "") << c.button << " " << c.text;
  }
}

TEST_F(Env, ButtonListsFromTheFile) {
  lm::LMENVCT env;
  // Without a list of its own the file may translate the default list.
  trn.ADDTRANSLATION("OK,&Yes,&No,&Abort,&Retry,&Ignore,Cancel,&Help", "OK,&Ja,&Nein,&Abbrechen,&Wiederholen,"
                                                                       "&Ignorieren,Abbrechen,&Hilfe");
  // With 0x80, INIT looks up the default list as an entry's key and puts its translation into
  // BUTTONS.
  env.INIT(trn, 0x80);
  EXPECT_EQ(env.BUTTONS, "OK,&Ja,&Nein,&Abbrechen,&Wiederholen,&Ignorieren,Abbrechen,&Hilfe");
  trn.ADDTRANSLATION("CLABUTTON", "OK,&Oui,&Non,&Abandonner,&R\xE9\x65ssayer,&Ignorer,Annuler,&Aide");
  // The CLABUTTON entry added after INIT still counts: SETENV applies it and also puts it into
  // BUTTONS.
  env.SETENV();
  EXPECT_EQ(rt::localeSetting("CLABUTTON"), "OK,&Oui,&Non,&Abandonner,&R\xE9\x65ssayer,&Ignorer,Annuler,&Aide");
  EXPECT_EQ(rt::buttonText(rt::StdButton::Cancel), "Annuler");
  // SETBUTTONS sets the locale's list only; BUTTONS keeps the file's list.
  env.SETBUTTONS("A,B,C");
  EXPECT_EQ(rt::localeSetting("CLABUTTON"), "A,B,C");
  EXPECT_EQ(env.BUTTONS, "OK,&Oui,&Non,&Abandonner,&R\xE9\x65ssayer,&Ignorer,Annuler,&Aide");
}

TEST_F(Env, LocaleSuppliesTimesAndMonths) {
  LMPICCT german;
  german.INIT(1031, 0, 0);
  lm::LMENVPICCT env;
  // The locale loaded for 1031 supplies the month names, short names and AM/PM text in place of
  // the file, and CLACASE reads WINDOWS.
  env.INIT(trn, 4607, german);
  env.SETENV();
  EXPECT_EQ(rt::localeSetting("CLAMONTH"),
            "Januar,Februar,M\xE4rz,April,Mai,Juni,Juli,August,September,Oktober,November,Dezember");
  EXPECT_EQ(rt::localeSetting("CLAMON").substr(0, 12), "Jan,Feb,Mrz,");
  EXPECT_EQ(rt::localeSetting("CLACASE"), "WINDOWS");
  // AM/PM is the locale's S1159 and S2359 joined by a comma.
  EXPECT_EQ(rt::localeSetting("CLAAMPM"),
            std::string(german.IG.S1159.view()) + "," + std::string(german.IG.S2359.view()));

  LMPICCT english;
  english.INIT(1033, 0, 0);
  env.INIT(trn, 0x8, english);
  env.SETENV();
  EXPECT_EQ(rt::localeSetting("CLAAMPM"), "AM,PM");
}

// Long names: the short-month list is cut to 85 characters; the month list
// (at most 167) is whole.
TEST_F(Env, LocaleShortMonthListIsCutTo85Characters) {
  LMPICCT longNames;
  std::string months;
  for (int m = 1; m <= 12; ++m) {
    // Month m is 'A'+m followed by twelve of 'a'+m, thirteen characters in all (m = 1 gives B and
    // twelve b). Twelve names and eleven commas make 167 characters.
    std::string name = std::string(1, static_cast<char>('A' + m)) + std::string(12, static_cast<char>('a' + m));
    longNames.IG.MONTHARRAY(m) = name;
    longNames.IG.MONARRAY(m) = name;
    months += (m > 1 ? "," : "") + name;
  }
  lm::LMENVPICCT env;
  env.INIT(trn, 0x30, longNames);
  env.SETENV();
  EXPECT_EQ(rt::localeSetting("CLAMONTH"), months);
  // Six names with their commas take 84 characters, so the 85-character cut ends on the first
  // letter of the seventh name.
  EXPECT_EQ(rt::localeSetting("CLAMON"), months.substr(0, 85));
}

// Without a locale, or with one that has no names, the file's entries count.
TEST_F(Env, WithoutALocaleTheFileIsUsed) {
  trn.ADDTRANSLATION("CLAAMPM", "vorm.,nachm.");
  trn.ADDTRANSLATION("CLAMONTH", "I,II,III,IV,V,VI,VII,VIII,IX,X,XI,XII");
  trn.ADDTRANSLATION("CLAMON", "i,ii,iii,iv,v,vi,vii,viii,ix,x,xi,xii");
  lm::LMENVPICCT unbound;
  // With no locale bound, the file's AM/PM, month and short-month entries are applied.
  unbound.INIT(trn, 0x38);
  unbound.SETENV();
  EXPECT_EQ(rt::localeSetting("CLAAMPM"), "vorm.,nachm.");
  EXPECT_EQ(rt::localeSetting("CLAMONTH"), "I,II,III,IV,V,VI,VII,VIII,IX,X,XI,XII");
  EXPECT_EQ(rt::localeSetting("CLAMON"), "i,ii,iii,iv,v,vi,vii,viii,ix,x,xi,xii");

  rt::resetLocale();
  LMPICCT nameless;  // never loaded: every name blank
  lm::LMENVPICCT env;
  // A bound locale whose names are blank falls back to the file's entries as well.
  env.INIT(trn, 0x30, nameless);
  env.SETENV();
  EXPECT_EQ(rt::localeSetting("CLAMONTH"), "I,II,III,IV,V,VI,VII,VIII,IX,X,XI,XII");
  EXPECT_EQ(rt::localeSetting("CLAMON"), "i,ii,iii,iv,v,vi,vii,viii,ix,x,xi,xii");
}

}  // namespace
