/*
 * Checks how the locale picture translator rewrites date, time, number and string pictures for a
 * locale and reports errors. A locale comes from an LCID given to INIT, or from an .nls file
 * written by CREATENLS. The loaded values live in the group IG, which GETCURRENTNLSGROUP copies
 * out and SETNLSGROUP replaces, so tests can steer single branches. The fixture sets the user LCID
 * through the environment and routes message boxes to a headless responder, which lets tests count
 * and inspect the reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/date.h"
#include "platform/rt/message.h"
#include "platform/win/lasterror.h"
#include "support/temp_folder.h"
#include "translation/lmpicct.h"

using lm::LMPICCT;
using lm::NLSGT;
using lm::HexToNumber;
using lm::NumberToHex;
namespace picflag = lm::picflag;

namespace {

// An LCID that INIT cannot load, which the tests use to make a load fail.
constexpr std::uint32_t kUnknownLcid = 0xFFFF;

class PictureTest : public TempFolderTest {
 protected:
  // The environment variable is set before any test body runs, so each LMPICCT created later sees
  // the same user locale.
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_USER_LCID", "1033");
    // Every message box the translator raises goes to boxes instead of the screen, where tests
    // read it back through calls().
    rt::setResponder(boxes);
  }
  void TearDown() override {
    // The responder is detached before the temporary folder is torn down, so later tests start
    // without one.
    rt::setResponder(nullptr);
    TempFolderTest::TearDown();
  }
  std::shared_ptr<rt::HeadlessResponder> boxes = std::make_shared<rt::HeadlessResponder>();
};

// One row: the locale to use, the source currency given to SETSOURCECURR, the input picture and
// the picture expected back.
struct PictureCase {
  std::uint32_t lcid;
  const char* sourceCurrency;
  const char* picture;
  const char* expected;
};

TEST_F(PictureTest, PicturesFollowTheLocale) {
  // Dates get the locale's order and separator, so German "@D2" becomes "@D6." and "@D14" becomes
  // lower case. Modifiers are reordered, so "@D6B>50" becomes "@D2>50B". An upper-case kind is
  // forced, as in "@t7" to "@T7". A missing "@" is added in front. With a source currency of "DM",
  // a "~DM~" picture is converted, while "~EUR~" keeps its symbol and only its places change.
  const PictureCase cases[] = {
      // German: day-month-year with ".", decimal comma, "." grouping, euro after the number, 24 hours.
      {1031, "", "@D2", "@D6."},
      {1031, "", "@D1", "@D5."},
      {1031, "", "@D14", "@d14."},
      {1031, "", "@D3", "@D8"},
      {1031, "", "@N10.2", "@N10.`2"},
      {1031, "", "@N-10.2", "@N-10.`2"},
      {1031, "", "@N10.2B", "@N10.`2B"},
      {1031, "", "@N_10.2", "@N_10`2"},
      {1031, "", "@N$10.2", "@N10.`2~ \x80~"},
      {1031, "DM", "@N~DM~10.2", "@N10.`2~ \x80~"},
      {1031, "DM", "@N~EUR~10.2", "@N~EUR~10.`2"},
      {1031, "", "@T3", "@T1"},
      {1031, "", "@T6", "@T4"},
      // English (United States): month-day-year with "/", 12 hours.
      {1033, "", "@D6", "@D2"},
      {1033, "", "@D5", "@D1"},
      {1033, "", "@D3", "@D3"},
      {1033, "", "@D6B", "@D2B"},
      {1033, "", "@D6>50B", "@D2>50B"},
      {1033, "", "@D6B>50", "@D2>50B"},
      {1033, "", "@T4", "@T6"},
      {1033, "", "@N$10.2", "@N$10.2"},
      {1033, "", "@N10.2-", "@N10.2-"},
      {1033, "", "@N(10.2)", "@N(10.2)"},
      {1033, "", "@N-10.2", "@N-10.2"},
      // Unchanged kinds and numbers; a picture without "@".
      {1033, "", "@D17", "@D17"},
      {1033, "", "@D18", "@D18"},
      {1033, "", "@t7", "@T7"},
      {1033, "", "@T8", "@T8"},
      {1033, "", "@S20", "@S20"},
      {1033, "", "D2", "@D2"},
  };
  // Two objects are kept for the whole loop, so a picture also checks that the previous row left
  // no state behind. The source currency is set again on every row.
  LMPICCT german, english;
  german.INIT(1031, 0, 0);
  english.INIT(1033, 0, 0);
  for (const auto& c : cases) {
    LMPICCT& pic = c.lcid == 1031 ? german : english;
    pic.SETSOURCECURR(c.sourceCurrency);
    EXPECT_EQ(pic.TRANSLATEPICTURE(c.picture), c.expected) << c.lcid << " " << c.picture;
    // A successful translation leaves the error code at 0.
    EXPECT_EQ(pic.LASTERRORCODE, 0);
  }
  // No row may raise a message box, not even the ones that come back unchanged.
  EXPECT_TRUE(boxes->calls().empty());
}

// Branches that the installed locales do not reach, on the English group
// with one value changed.
TEST_F(PictureTest, GroupValuesSteerTheBranches) {
  using namespace picflag;
  // change edits one field of a copy of the English group, so each row differs from English in a
  // single value. flags is optional because an omitted flag set and an explicit 0 give different
  // results.
  struct Case {
    const char* what;
    void (*change)(NLSGT&);
    const char* picture;
    std::optional<std::uint32_t> flags;
    const char* expected;
  };
  auto none = [](NLSGT&) {};
  // Two pairs show the flags: with FullDayName or AbbrevDayName, "@D3" and "@D4B" become "@t18".
  // With "@N$10.1", explicit 0 keeps one place and CurrencyPlaces raises it to the currency's two.
  const Case cases[] = {
      {"long date with day names", none, "@D3", FullDayName, "@t18"},
      {"long date with day names, blank when zero", none, "@D4B", AbbrevDayName, "@t18B"},
      {"year-month-day", [](NLSGT& g) { g.IDATE = 2; }, "@D2", std::nullopt, "@D10"},
      {"year-month-day, two digits", [](NLSGT& g) { g.IDATE = 2; }, "@D5", std::nullopt, "@D9"},
      {"year-month-day, month and year", [](NLSGT& g) { g.IDATE = 2; }, "@D14", std::nullopt, "@D16"},
      {"symbol after the number", [](NLSGT& g) { g.ICURRENCY = 1; }, "@N$10.2", std::nullopt, "@N10.2~$~"},
      {"symbol in front between blanks", [](NLSGT& g) { g.ICURRENCY = 2; }, "@N$10.2", std::nullopt,
       "@N~ $ ~10.2"},
      {"fewer places than the currency's", none, "@N$10.1", 0u, "@N$10.1"},
      {"the currency's places", none, "@N$10.1", CurrencyPlaces, "@N$10.2"},
  };
  LMPICCT pic;
  pic.INIT(1033, 0, 0);
  NLSGT english;
  pic.GETCURRENTNLSGROUP(english);
  for (const auto& c : cases) {
    // Each row starts again from the unchanged English values, so one row's change cannot leak
    // into the next.
    NLSGT g = english;
    c.change(g);
    pic.SETNLSGROUP(g);
    EXPECT_EQ(pic.TRANSLATEPICTURE(c.picture, c.flags), c.expected) << c.what;
  }

  // Number pictures asked for directly: the negative-currency code gives the
  // sign, and omitted places are the currency's own.
  struct NumberCase {
    // Each row gives the negative-currency code, the currency's own digit count, the places asked
    // for, the flags and the picture expected back.
    std::uint8_t negCurrency, currDigits;
    std::optional<std::uint8_t> places;
    std::uint32_t flags;
    const char* expected;
  } numbers[] = {
      {4, 2, 2, 0, "@N(10.2)"},
      {1, 2, 2, 0, "@N-10.2"},
      {3, 2, 2, 0, "@N10.2-"},
      {0, 3, std::nullopt, Currency | NoSign, "@N$15.3"},
      {0, 0, std::nullopt, Currency | NoSign, "@N$15"},
      {0, 3, 1, Currency | NoSign, "@N$15.1"},
  };
  for (const auto& n : numbers) {
    NLSGT g = english;
    g.INEGCURRENCY = n.negCurrency;
    g.ICURRDIGITS = n.currDigits;
    pic.SETNLSGROUP(g);
    std::optional<std::uint8_t> size;
    // A width of 10 is passed only for non-currency rows. The currency rows omit it, and all three
    // of them come back with width 15.
    if (!(n.flags & Currency)) size = 10;
    EXPECT_EQ(pic.GETNUMBERPIC(size, n.places, std::nullopt, n.flags), n.expected)
        << int(n.negCurrency) << " " << int(n.currDigits);
  }
}

// SETCURRLCID switches only the currency values. The symbol becomes "$" while the decimal
// separator stays German ",", so the picture keeps the German "`" mark.
TEST_F(PictureTest, CurrencyLocaleCanChangeAlone) {
  LMPICCT pic;
  pic.INIT(1031, 0, 0);
  pic.SETCURRLCID(1033);
  EXPECT_EQ(pic.IG.SCURRENCY, "$");
  EXPECT_EQ(pic.IG.SDECIMAL, ",");
  EXPECT_EQ(pic.TRANSLATEPICTURE("@N$10.2"), "@N$10.`2");
}

// Asking for 35 places makes the translator raise one exclamation box with an OK button and return
// the picture unchanged.
TEST_F(PictureTest, OverlongNumberPictureIsReportedAndKept) {
  LMPICCT pic;
  pic.INIT(1033, 0, 0);
  EXPECT_EQ(pic.TRANSLATEPICTURE("@N35.2"), "@N35.2");
  auto calls = boxes->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "Too many places (35) specified.");
  EXPECT_EQ(calls[0].caption, "Error Message");
  EXPECT_EQ(calls[0].icon, rt::ICON_Exclamation);
  EXPECT_EQ(calls[0].buttons.mask(), rt::BUTTON_OK);
}

// An object never given a locale still adds the missing "@", but changes nothing else and reports
// 22.
TEST_F(PictureTest, WithoutALocalePicturesStayAsTheyAre) {
  LMPICCT pic;
  EXPECT_EQ(pic.TRANSLATEPICTURE("D2"), "@D2");
  EXPECT_EQ(pic.LASTERRORCODE, 22);

  // A failed load leaves the object uninitialised, even one that had a locale.
  pic.INIT(1031, 0, 0);
  // A failed load returns 0 and sets code 19. It also drops the German locale loaded just before,
  // so INITIALIZED goes back to 0 and later translations report 22 again.
  EXPECT_EQ(pic.INIT(kUnknownLcid, 0, 0), 0);
  EXPECT_EQ(pic.LASTERRORCODE, 19);
  EXPECT_EQ(pic.INITIALIZED, 0);
  EXPECT_EQ(pic.TRANSLATEPICTURE("@N10.2"), "@N10.2");
  EXPECT_EQ(pic.TRANSLATEPICTURE("@D2"), "@D2");
  EXPECT_EQ(pic.LASTERRORCODE, 22);

  std::string file = "x";
  std::uint32_t lcid = 1;
  // Without a locale, CURRENTLOCALE returns 22 and clears both outputs: the file becomes empty and
  // the LCID becomes 0.
  EXPECT_EQ(pic.CURRENTLOCALE(file, lcid), 22);
  EXPECT_EQ(file, "");
  EXPECT_EQ(lcid, 0u);
}

// A Windows last-error value left over from earlier calls must not count as a failure. INIT still
// returns 1, and both INIT and GETLONGDATE leave LASTERRORCODE at 0.
TEST_F(PictureTest, StaleSystemErrorDoesNotStopALoad) {
  LMPICCT pic;
  win::SetLastError(win::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(pic.INIT(1033, 0, 0), 1);
  EXPECT_EQ(pic.LASTERRORCODE, 0);
  win::SetLastError(win::ERROR_BADDB);
  // rt::DATE takes month, day, year here, so (4, 7, 1996) is the Sunday in the expected text.
  EXPECT_EQ(pic.GETLONGDATE(rt::DATE(4, 7, 1996)), "Sunday, April 7, 1996");
  EXPECT_EQ(pic.LASTERRORCODE, 0);
}

TEST_F(PictureTest, LocaleGroupByLcid) {
  LMPICCT pic;
  pic.INIT(1033, 0, 0);
  // ILANGUAGE holds the LCID as four hex digits: 1033 = 0x0409.
  EXPECT_EQ(pic.IG.ILANGUAGE, "0409");
  EXPECT_EQ(pic.IG.SABBREVLANGNAME, "ENU");
  EXPECT_EQ(pic.IG.CURRLCID, 1033u);
  EXPECT_EQ(pic.IG.SLANGUAGE, "English (United States)");
  EXPECT_EQ(pic.IG.DAYARRAY(1), "Sunday");
  EXPECT_EQ(pic.CURRENTLCID, 1033u);

  // Without a currency locale the language is named by its abbreviation.
  NLSGT g;
  // GETNLSGROUP returns 0 and fills a separate group. The object's own IG is left as it was.
  EXPECT_EQ(pic.GETNLSGROUP(g, 1033u), 0);
  EXPECT_EQ(g.SLANGUAGE, "ENU");

  // German values, dollar currency.
  pic.INIT(1031, 0, 1033);
  EXPECT_EQ(pic.IG.SDECIMAL, ",");
  EXPECT_EQ(pic.IG.SCURRENCY, "$");
  EXPECT_EQ(pic.IG.SLANGUAGE, "German (Germany)");
  EXPECT_EQ(pic.TRANSLATEPICTURE("@N$10.2"), "@N$10.`2");
}

TEST_F(PictureTest, NamesAndTimes) {
  LMPICCT pic;
  pic.INIT(1031, 0, 0);
  // The date arguments are month, day, year, as in the test above.
  const long sunday = rt::DATE(4, 7, 1996), march = rt::DATE(3, 1, 1996);
  EXPECT_EQ(pic.GETDAYNAME(sunday, picflag::FullDayName), "Sonntag");
  EXPECT_EQ(pic.GETDAYNAME(sunday, 0), "So");
  EXPECT_EQ(pic.GETDAYNAME(sunday, picflag::FullDayName | picflag::UpperNames), "SONNTAG");
  EXPECT_EQ(pic.GETMONTHNAME(march, picflag::UpperNames), "M\xC4RZ");
  EXPECT_EQ(pic.GETMONTHNAME(march, picflag::AbbrevMonthName), "Mrz");

  // Times are counted in hundredths of a second plus one. 14 hours is 14 * 360000 and 30 minutes
  // is 30 * 6000, so t reads 14:30:15,42.
  const long t = 14 * 360000 + 30 * 6000 + 15 * 100 + 42 + 1, morning = 9 * 360000 + 5 * 6000 + 1;
  EXPECT_EQ(pic.GETTIME(t, picflag::Seconds), "14:30:15");
  EXPECT_EQ(pic.GETTIME(t, picflag::Hundredths), "14:30:15,42");
  // German uses 24 hours with a leading zero whatever the flags say. English gives "2:30:15PM",
  // and only HourLeadingZero adds a zero to the hour.
  EXPECT_EQ(pic.GETTIME(morning, 0), "09:05");

  pic.INIT(1033, 0, 0);
  EXPECT_EQ(pic.GETTIME(t, picflag::Seconds), "2:30:15PM");
  EXPECT_EQ(pic.GETTIME(morning, picflag::HourLeadingZero), "09:05AM");
}

TEST_F(PictureTest, LongDatesWithinTheRange) {
  LMPICCT pic;
  // Without a locale and without a format, the result is empty with code 22. An explicit format
  // string still works and leaves the code at 0.
  EXPECT_EQ(pic.GETLONGDATE(rt::DATE(1, 1, 2000)), "");
  EXPECT_EQ(pic.LASTERRORCODE, 22);
  EXPECT_EQ(pic.GETLONGDATE(4, "yyyy-MM-dd"), "1801-01-01");
  EXPECT_EQ(pic.LASTERRORCODE, 0);

  pic.INIT(1033, 0, 0);
  // The accepted day numbers run from 4 (January 1, 1801) to 2994626 (December 31, 9999). One
  // below or above returns "" with code 21.
  EXPECT_EQ(pic.GETLONGDATE(4), "Thursday, January 1, 1801");
  EXPECT_EQ(pic.GETLONGDATE(2994626), "Friday, December 31, 9999");
  for (long outside : {3L, 2994627L}) {
    EXPECT_EQ(pic.GETLONGDATE(outside), "");
    EXPECT_EQ(pic.LASTERRORCODE, 21);
  }
  // Cut to 30 characters.
  EXPECT_EQ(pic.GETLONGDATE(4, "dddd', day 'dd' of 'MMMM', in year 'yyyy"), "Thursday, day 01 of January, i");
  pic.INIT(1031, 0, 0);
  EXPECT_EQ(pic.GETLONGDATE(2994626), "Freitag, 31. Dezember 9999");
}

TEST_F(PictureTest, NlsFileReadsBackTheGroupItWrote) {
  for (std::uint32_t lcid : {1031u, 1036u}) {
    LMPICCT writer;
    // Both groups are written with a currency locale of 1033 and a source currency of "DM", so the
    // reader must bring those back as well.
    writer.INIT(lcid, 0x2A, 1033, "DM");
    // The longest long-date picture a group holds.
    NLSGT g;
    writer.GETCURRENTNLSGROUP(g);
    // The test stores a long-date picture of 40 characters. Its length would show any shortening
    // in the file on the way back.
    g.SLONGDATE = "dddd', day 'dd' of 'MMMM', in year 'yyyy";
    writer.SETNLSGROUP(g);
    writer.CREATENLS("C:\\Locale.nls");

    LMPICCT reader;
    // Reading the file back must give the same group, except SENGLANGUAGE and SOURCECURRENCY,
    // which are copied over from the original before the groups are compared.
    ASSERT_EQ(reader.INIT("C:\\Locale.nls"), 1) << lcid;
    NLSGT back;
    reader.GETCURRENTNLSGROUP(back);
    back.SENGLANGUAGE = g.SENGLANGUAGE;  // written only
    back.SOURCECURRENCY = g.SOURCECURRENCY;
    EXPECT_TRUE(back == g) << lcid;
    EXPECT_EQ(back.SLONGDATE, g.SLONGDATE);

    std::string file;
    std::uint32_t from = 1;
    // A locale loaded from a file is reported by the file name, with LCID 0.
    EXPECT_EQ(reader.CURRENTLOCALE(file, from), 0);
    EXPECT_EQ(file, "C:\\Locale.nls");
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(reader.TRANSLATEPICTURE("@D2", 0), lcid == 1031 ? "@D6." : "@D6");
  }
}

TEST_F(PictureTest, NlsFileRefusals) {
  LMPICCT pic;
  // A file that does not exist fails with 22.
  EXPECT_EQ(pic.INIT("missing.nls"), 0);
  EXPECT_EQ(pic.LASTERRORCODE, 22);

  // A file whose sAbbrevLangName is blank is refused with 16, and the object stays without a
  // locale.
  writeFile("blank.nls", "[Intl]\r\nsAbbrevLangName=\r\nsLanguage=Deutsch\r\niDate=1\r\nsDate=.\r\n");
  EXPECT_EQ(pic.INIT("blank.nls"), 0);
  EXPECT_EQ(pic.LASTERRORCODE, 16);
  EXPECT_EQ(pic.TRANSLATEPICTURE("@D2"), "@D2");

  // CREATENLS on an object without a locale writes nothing and reports 22.
  pic.CREATENLS("never.nls");
  EXPECT_EQ(pic.LASTERRORCODE, 22);
  EXPECT_FALSE(std::filesystem::exists("never.nls"));
}

TEST_F(PictureTest, NlsFileNumbersOutsideTheirFieldsAreHeldToTheFieldsRange) {
  // Each out-of-range value is held to its field. IDIGITS 410 becomes 255. ICOUNTRY 99999 becomes
  // 32767. A negative IMEASURE becomes 0. A 400-digit iDate becomes 255. EntryFlags -1 becomes 0.
  // The oversized DisplayFlags becomes 0xFFFFFFFF. CurrLCID 1036.9 loses its fraction and becomes
  // 1036.
  writeFile("wild.nls", "[Intl]\r\nsAbbrevLangName=XYZ\r\niDigits=410\r\niCountry=99999\r\niMeasure=-3\r\n"
                        "iDate=" + std::string(400, '9') +  // beyond a double
                        "\r\nEntryFlags=-1\r\nDisplayFlags=99999999999\r\nCurrLCID=1036.9\r\n");
  LMPICCT pic;
  ASSERT_EQ(pic.INIT("wild.nls"), 1);
  EXPECT_EQ(pic.IG.IDIGITS, 255);
  EXPECT_EQ(pic.IG.ICOUNTRY, 32767);
  EXPECT_EQ(pic.IG.IMEASURE, 0);
  EXPECT_EQ(pic.IG.IDATE, 255);
  EXPECT_EQ(pic.IG.ENTRYFLAGS, 0u);
  EXPECT_EQ(pic.IG.DISPLAYFLAGS, 0xFFFFFFFFu);
  EXPECT_EQ(pic.IG.CURRLCID, 1036u);
}

TEST_F(PictureTest, NamesAFileLeavesOutAreDerived) {
  writeFile("nonames.nls", "[Intl]\r\nsAbbrevLangName=XYZ\r\niLanguage=0407\r\nMonthStr=None\r\nMonStr=None\r\n"
                           "DayStr=None\r\nAbbrevDayStr=None\r\n");
  LMPICCT pic;
  // The object holds French names. That is what a separate group borrows when it is read from a
  // file that sets its name lists to None.
  pic.INIT(1036, 0, 0);
  // Another group takes the object's names: months in full, days abbreviated.
  NLSGT g;
  EXPECT_EQ(pic.GETNLSGROUP(g, "nonames.nls"), 0);
  EXPECT_EQ(g.MONTHARRAY(2), "f\xE9vrier");
  EXPECT_EQ(g.MONARRAY(2), "f\xE9v");
  EXPECT_EQ(g.DAYARRAY(1), "dim.");
  EXPECT_EQ(g.ABBREVDAYARRAY(1), "di");
  // Reading into g leaves the object's own names untouched.
  EXPECT_EQ(pic.IG.MONTHARRAY(2), "f\xE9vrier");

  // Loaded into the object itself, the names come from the file's locale.
  ASSERT_EQ(pic.INIT("nonames.nls"), 1);
  EXPECT_EQ(pic.IG.MONTHARRAY(3), "M\xE4rz");
  EXPECT_EQ(pic.IG.DAYARRAY(1), "So");
}

TEST_F(PictureTest, HexadecimalText) {
  // The text is read as hex: "040c" = 4 * 256 + 12 = 1036. Case does not matter and trailing
  // blanks are ignored; empty text gives 0.
  EXPECT_EQ(HexToNumber("0409"), 1033u);
  EXPECT_EQ(HexToNumber("040c"), 1036u);
  EXPECT_EQ(HexToNumber("040C  "), 1036u);
  EXPECT_EQ(HexToNumber(""), 0u);
  // The two calls show the formatting: 1036 comes out as four digits, "040C", and 255 padded to
  // three as "0FF".
  EXPECT_EQ(NumberToHex(1036, 0, true), "040C");
  EXPECT_EQ(NumberToHex(255, 3, false), "0FF");
}

// Two threads each translate with their own object while both share one German object. Every
// answer must match what a single thread would get. The shared object alternates between "@N10.2"
// and "@D1", so both threads expect the German "@N10.`2" from it.
TEST_F(PictureTest, ThreadsGetTheirOwnAnswers) {
  LMPICCT shared;
  shared.INIT(1031, 0, 0);
  auto work = [&](std::uint32_t lcid, const char* date, const char* number, int& wrong) {
    LMPICCT own;
    own.INIT(lcid, 0, 0);
    for (int i = 0; i < 2000; ++i) {
      std::string a = own.TRANSLATEPICTURE("@D2"), b = shared.TRANSLATEPICTURE(i % 2 ? "@N10.2" : "@D1");
      // wrong goes up by one for each iteration where either answer differs.
      wrong += a != date || b != (i % 2 ? number : "@D5.");
    }
  };
  int wrongGerman = 0, wrongEnglish = 0;
  std::thread t1(work, 1031, "@D6.", "@N10.`2", std::ref(wrongGerman));
  std::thread t2(work, 1033, "@D2", "@N10.`2", std::ref(wrongEnglish));
  t1.join();
  t2.join();
  EXPECT_EQ(wrongGerman, 0);
  EXPECT_EQ(wrongEnglish, 0);
}

}  // namespace
