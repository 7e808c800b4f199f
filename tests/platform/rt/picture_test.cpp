/*
 * Checks the runtime's pictures in both directions: FORMAT turns a number, date, time or text into
 * the text a picture describes, and DEFORMAT reads such text back into a value written as a
 * string. Each kind of picture (number, date, time, pattern, key-in, string) is checked against a
 * table of expected texts, blanks included. It is then run through FORMAT and DEFORMAT in turn to
 * show the value comes back. The date tests fix the runtime clock before each case, because
 * two-digit years are read relative to today, and they undo the clock and locale changes
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/rt/clock.h"
#include "platform/rt/date.h"
#include "platform/rt/locale.h"
#include "platform/rt/picture.h"
#include "platform/rt/string.h"

namespace {

// One row of the number table: the exact text expected, with every leading and trailing blank
// counted.
struct NumberCase {
  const char* picture;
  double value;
  const char* shown;
};

// Worked example: "@N9.2" with 4550.75 gives "4,550.75", which is eight characters, so one blank
// on the left fills the width of nine.
TEST(PictureNumber, FormatTable) {
  const NumberCase cases[] = {
      {"@N9", 4550000, "4,550,000"},
      {"@N_9B", 4550000, "  4550000"},
      {"@N_9B", 0, "         "},
      {"@n3B", 0.001, "   "},
      {"@N09", 4550000, "004550000"},
      {"@N*9", 4550, "****4,550"},
      {"@N9_", 4550000, "4 550 000"},
      {"@N9.", 4550000, "4.550.000"},
      {"@N9.2", 4550.75, " 4,550.75"},
      {"@N9.2", 0.5, "     0.50"},
      {"@N_9'2", 4550.75, "  4550,75"},
      {"@N9.`2", 4550.75, " 4.550,75"},
      {"@N9v2", 4550.75, "   455075"},
      {"@n_3", 7, "  7"},
      // Signs; a picture without one shows a negative number's digits alone.
      {"@N-9.2", -2347.25, "-2,347.25"},
      {"@N9.2-", -2347.25, "2,347.25-"},
      {"@N9.2-", 2347.25, "2,347.25 "},
      {"@N(10.2)", -2347.25, "(2,347.25)"},
      {"@N(10.2)", 2347.25, " 2,347.25 "},
      {"@N-15.2", -1234567.891, "  -1,234,567.89"},
      {"@N-9-", -4550, "   -4-550"},
      {"@N9", -4550, "    4,550"},
      {"@N_9.2B", -0.5, "     0.50"},
      {"@N-9.2", -0.001, "     0.00"},
      // Currency texts count inside the size, before or after the number.
      {"@N$9.2B", 2347.25, "$2,347.25"},
      {"@N$10.2", 2347.25, " $2,347.25"},
      {"@N$9.2", 0.5, "    $0.50"},
      {"@N$9.2B", 0, "         "},
      {"@N$(11.2)", -2347.25, "$(2,347.25)"},
      {"@N~DM~14`2", 1430050.5, "DM1.430.050,50"},
      {"@N14_'2~ F~", 1430050.5, "1 430 050,50 F"},
      {"@N12_'2~ F~", 1430050.5, "############"},
      {"@N~EUR~*10.2", 5.5, "EUR***5.50"},
      // Rounding half away from zero, also where the binary value lies just below the half.
      {"@N9.2", 2.675, "     2.68"},
      {"@N-6", -2.5, "    -3"},
      // Too big for the field.
      {"@N3", 1234, "###"},
      {"@N$6.2", 123.45, "######"},
      {"@E12.2", 4550000, "    4.55e+06"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::FORMAT(c.value, c.picture), c.shown) << c.picture << " " << c.value;
  // A numeric string is formatted as the number it holds.
  EXPECT_EQ(rt::FORMAT("1234.5", "@N10.2"), "  1,234.50");
}

// DEFORMAT returns the value as plain decimal text, with grouping and currency dropped and the
// sign taken from "-" or parentheses.
TEST(PictureNumber, DeformatTable) {
  const struct {
    const char* text;
    const char* picture;
    const char* value;
  } cases[] = {
      {"4,550,000", "@N9", "4550000"},
      {" 4.550,75", "@N9.`2", "4550.75"},
      {"(2,347.25)", "@N(10.2)", "-2347.25"},
      {"2,347.25-", "@N9.2-", "-2347.25"},
      {"DM1.430.050,50", "@N~DM~14`2", "1430050.5"},
      {"   455075", "@N9v2", "4550.75"},
      {"   -4-550", "@N-9-", "-4550"},
      {"         ", "@N_9B", "0"},
      {"$0.00", "@N$5.2", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::DEFORMAT(c.text, c.picture), c.value) << c.picture << " " << c.text;
}

// Formats each value with each picture and reads it back, so every picture's FORMAT and DEFORMAT
// must agree on digits, sign and places.
TEST(PictureNumber, RoundTrip) {
  const struct {
    const char* picture;
    int places;
  } pictures[] = {{"@N15", 0},     {"@N-15.2", 2},  {"@N15.2-", 2},     {"@N(15.2)", 2},
                  {"@N$-15.2", 2}, {"@N_15.`3", 3}, {"@N15.`2~ F~", 2}, {"@N015.2", 2},
                  {"@N*15.2", 2},  {"@N15_.2", 2},  {"@N-15v2", 2},     {"@N~EUR ~-17.2B", 2}};
  const double values[] = {0, 1, -1, 0.5, 12.125, -999.99, 1234567.89, -7654321.5};
  for (const auto& p : pictures) {
    // For two places this is 100, so values are compared after rounding to hundredths.
    double scale = std::pow(10, p.places);
    // Only a picture with "-" or "(" can show a negative, so for the others the expected value is
    // the magnitude.
    bool sign = std::string_view(p.picture).find_first_of("-(") != std::string_view::npos;
    for (double v : values) {
      std::string shown = rt::FORMAT(v, p.picture);
      // std::round rounds half away from zero: 12.125 with two places is 1212.5, which rounds to
      // 1213 and gives 12.13. With "@N15", -999.99 becomes 1000.
      double expected = std::round((sign ? v : std::fabs(v)) * scale) / scale;
      // toNumber turns DEFORMAT's text into a double. EXPECT_DOUBLE_EQ allows the few units of
      // last-place difference that the divide by scale can leave.
      EXPECT_DOUBLE_EQ(rt::toNumber(rt::DEFORMAT(shown, p.picture)), expected) << p.picture << " '" << shown << "'";
    }
  }
}

class PictureDate : public testing::Test {
 protected:
  void SetUp() override {
    // DATE takes month, day, year, so the clock stands on June 1, 2024, and the two-digit year
    // window below is worked from 2024.
    rt::setClock(std::make_shared<rt::ManualClock>(rt::msFromDateTime(rt::DATE(6, 1, 2024), 1)));
  }
  // Both changes would otherwise carry into later tests.
  void TearDown() override {
    rt::setClock(nullptr);
    rt::resetLocale();
  }
  const long jan5 = rt::DATE(1, 5, 2024);
};

// Form numbers pick the layout. A leading 0 pads the month with a zero instead of a blank. A
// trailing "-", ".", "_" or "`" picks the separator, with "_" giving a blank and "`" a comma.
TEST_F(PictureDate, FormatTable) {
  const struct {
    const char* picture;
    const char* shown;
  } cases[] = {
      {"@D1", " 1/05/24"},   {"@D01", "01/05/24"},          {"@D2", " 1/05/2024"},     {"@D2-", " 1-05-2024"},
      {"@D2_", " 1 05 2024"}, {"@D2`", " 1,05,2024"},       {"@D3", "Jan 05,2024"},    {"@D4", "January 5, 2024"},
      {"@D5", " 5/01/24"},   {"@d6.", " 5.01.2024"},        {"@D06>50B", "05/01/2024"}, {"@D7", " 5 Jan 24"},
      {"@D8-", " 5-Jan-2024"}, {"@D9", "24/01/05"},         {"@D10", "2024/01/05"},    {"@D11", "240105"},
      {"@D12", "20240105"},  {"@D13", " 1/24"},             {"@D14", " 1/2024"},       {"@D15", "24/01"},
      {"@D16", "2024/01"},   {"@D17", "1/5/2024"},          {"@D18", "Friday, January 5, 2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::FORMAT(jan5, c.picture), c.shown) << c.picture;
  // No date, and a day number outside the calendar, show as blanks.
  EXPECT_EQ(rt::FORMAT(0, "@D6B"), "          ");
  // CLIP drops trailing blanks, so this checks for all blanks whatever the width.
  EXPECT_EQ(rt::CLIP(rt::FORMAT(-5, "@D2")), "");
  // A string of digits is taken as a day number.
  EXPECT_EQ(rt::FORMAT(std::to_string(jan5), "@D10"), "2024/01/05");
}

// With the clock in 2024, the default window covers 2024 - 80 to 2024 + 20. So "44" is 2044, "45"
// is 1945 and "59" is 1959. ">50" stretches the window to 2074, which makes "59" 2059.
TEST_F(PictureDate, DeformatTable) {
  const long oct31 = rt::DATE(10, 31, 1959);
  const struct {
    const char* text;
    const char* picture;
    long date;
  } cases[] = {
      {" 1/05/24", "@D1", jan5},
      {"1/5/24", "@D1", jan5},
      {"010524", "@D1", jan5},
      {"01052024", "@D2", jan5},
      {"05.01.2024", "@D6.", jan5},
      {"Jan 05,2024", "@D3", jan5},
      {"january 5, 2024", "@D4", jan5},
      {"5 JAN 24", "@D7", jan5},
      {"20240105", "@D12", jan5},
      {" 1/2024", "@D14", rt::DATE(1, 1, 2024)},
      // Two-digit years: the default window reaches 20 years ahead, ">50" reaches 50.
      {"31/10/59", "@D5", oct31},
      {"31/10/59", "@D5>50", rt::DATE(10, 31, 2059)},
      {"31/10/44", "@D5", rt::DATE(10, 31, 2044)},
      {"31/10/45", "@D5", rt::DATE(10, 31, 1945)},
      // Not a date.
      {"13/45/2024", "@D2", 0},
      {"2/30/2024", "@D2", 0},
      {"May 5", "@D4", 0},
      {"", "@D2", 0},
      {"1/1/99999999999999999", "@D2", 0},
      {"99999999999999999999/1/2024", "@D2", 0},
  };
  // A text that is not a date, including one whose numbers overflow, reads back as "0".
  for (const auto& c : cases)
    EXPECT_EQ(rt::DEFORMAT(c.text, c.picture), std::to_string(c.date)) << c.picture << " " << c.text;
}

// Every form from 1 to 18 with every separator suffix, on dates that include a leap day and a
// century change.
TEST_F(PictureDate, EveryFormRoundTrips) {
  const long dates[] = {rt::DATE(1, 1, 2000), rt::DATE(12, 31, 1999), rt::DATE(2, 29, 2024), rt::DATE(10, 7, 2010)};
  for (int form = 1; form <= 18; ++form) {
    for (const char* suffix : {"", "-", ".", "_", "`"}) {
      std::string picture = "@D" + std::to_string(form) + suffix;
      for (long d : dates) {
        // The month-and-year forms come back as the first of the month.
        long expected = form >= 13 && form <= 16 ? rt::DATE(rt::MONTH(d), 1, rt::YEAR(d)) : d;
        EXPECT_EQ(rt::DEFORMAT(rt::FORMAT(d, picture), picture), std::to_string(expected))
            << picture << " " << rt::FORMAT(d, picture);
      }
    }
  }
}

TEST_F(PictureDate, MonthNamesComeFromTheLocale) {
  // The two LOCALE keys each take twelve comma-separated names, which replace the long and short
  // month names. The fixture's TearDown restores them.
  rt::LOCALE("CLAMONTH", "Januar,Februar,M\xe4rz,April,Mai,Juni,Juli,August,September,Oktober,November,Dezember");
  rt::LOCALE("CLAMON", "Jan,Feb,M\xe4r,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez");
  long mar5 = rt::DATE(3, 5, 2024);
  EXPECT_EQ(rt::FORMAT(mar5, "@D4"), "M\xe4rz 5, 2024");
  EXPECT_EQ(rt::FORMAT(mar5, "@D8"), " 5 M\xe4r 2024");
  // The month name is matched without regard to case.
  EXPECT_EQ(rt::DEFORMAT(" 5 M\xc4R 2024", "@D8"), std::to_string(mar5));
  EXPECT_EQ(rt::DEFORMAT("Oktober 1, 2024", "@D4"), std::to_string(rt::DATE(10, 1, 2024)));
}

// Builds a runtime time: hundredths of a second since midnight plus one, so that 0 can mean no
// time. For example, 17:30:45 is 6120000 + 180000 + 4500 + 1 = 6304501.
long timeOf(long h, long m, long s = 0) { return h * 360000 + m * 6000 + s * 100 + 1; }

// Forms 3 and 6 to 8 use a twelve-hour clock: 0:15 shows as 12:15AM and 12:00 as 12:00PM. The "+
// 99" row shows that hundredths are dropped, not rounded up.
TEST(PictureTime, FormatTable) {
  const struct {
    const char* picture;
    long time;
    const char* shown;
  } cases[] = {
      {"@T1", timeOf(17, 30, 45), "17:30"},       {"@T2", timeOf(17, 30, 45), "1730"},
      {"@T3", timeOf(17, 30, 45), " 5:30PM"},     {"@T4", timeOf(17, 30, 45), "17:30:45"},
      {"@T5", timeOf(17, 30, 45), "173045"},      {"@T6", timeOf(17, 30, 45), " 5:30:45PM"},
      {"@T7", timeOf(17, 30, 45), "5:30 PM"},     {"@T8", timeOf(17, 30, 45), "5:30:45 PM"},
      {"@T1.", timeOf(17, 30), "17.30"},          {"@T4-", timeOf(9, 5, 7), " 9-05-07"},
      {"@T01", timeOf(8, 5), "08:05"},            {"@T1", timeOf(8, 5), " 8:05"},
      {"@T3", timeOf(0, 15), "12:15AM"},          {"@T3", timeOf(12, 0), "12:00PM"},
      {"@T1B", 0, "     "},                       {"@t4", timeOf(23, 59, 59) + 99, "23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::FORMAT(c.time, c.picture), c.shown) << c.picture;
}

TEST(PictureTime, DeformatAndRoundTrip) {
  EXPECT_EQ(rt::DEFORMAT(" 5:30PM", "@T3"), std::to_string(timeOf(17, 30)));
  EXPECT_EQ(rt::DEFORMAT("12:15am", "@T3"), std::to_string(timeOf(0, 15)));
  EXPECT_EQ(rt::DEFORMAT("930", "@T2"), std::to_string(timeOf(9, 30)));
  // An hour outside 0 to 23, or an empty text, reads back as "0".
  EXPECT_EQ(rt::DEFORMAT("25:00", "@T1"), "0");
  EXPECT_EQ(rt::DEFORMAT("", "@T1"), "0");
  for (int form = 1; form <= 8; ++form)
    for (const char* suffix : {"", ".", "_"})
      for (long t : {timeOf(0, 0), timeOf(0, 1, 2), timeOf(11, 59, 59), timeOf(12, 0, 1), timeOf(23, 45, 6)}) {
        std::string picture = "@T" + std::to_string(form) + suffix;
        // Only these forms show seconds.
        bool seconds = form == 4 || form == 5 || form == 6 || form == 8;
        // The other forms lose the seconds. Here t - 1 is hundredths since midnight, and its
        // remainder by 6000 is what lies past the minute. For example, timeOf(0, 1, 2) = 6201
        // loses 200 and comes back as 6001, which is timeOf(0, 1).
        long expected = seconds ? t : t - (t - 1) % 6000;
        EXPECT_EQ(rt::DEFORMAT(rt::FORMAT(t, picture), picture), std::to_string(expected)) << picture;
      }
}

TEST(PictureTime, AmPmTextsComeFromTheLocale) {
  // Sets the AM and PM texts, comma-separated.
  rt::LOCALE("CLAAMPM", "vorm.,nachm.");
  EXPECT_EQ(rt::FORMAT(timeOf(17, 30), "@T3"), " 5:30nachm.");
  EXPECT_EQ(rt::DEFORMAT(" 5:30NACHM.", "@T3"), std::to_string(timeOf(17, 30)));
  EXPECT_EQ(rt::DEFORMAT("12:30vorm.", "@T3"), std::to_string(timeOf(0, 30)));
  // This suite has no fixture, so the locale is reset here. The EXPECTs above do not return early,
  // so this line is always reached.
  rt::resetLocale();
}

TEST(PicturePattern, FormatAndDeformat) {
  // "#" takes a digit, filled from the right with zeros when the value is short. That is how
  // "12345" becomes "000-01-2345" on the next line.
  EXPECT_EQ(rt::FORMAT(123456789, "@P###-##-####P"), "123-45-6789");
  EXPECT_EQ(rt::FORMAT("12345", "@P###-##-####P"), "000-01-2345");
  EXPECT_EQ(rt::FORMAT("555 123 4567", "@p(###)###-####p"), "(555)123-4567");
  // "<" shows a leading zero as a blank, so 930 becomes " 9:30".
  EXPECT_EQ(rt::FORMAT(930, "@P<#:##P"), " 9:30");
  EXPECT_EQ(rt::FORMAT(0, "@P<#:##PB"), "     ");
  // More digits than the pattern has places fill the field with "#".
  EXPECT_EQ(rt::FORMAT(12345, "@P###P"), "###");
  EXPECT_EQ(rt::FORMAT(5551234567.0, "@K(###)###-####K"), "(555)123-4567");
  // In a key-in picture, "^" takes a letter and upper-cases it.
  EXPECT_EQ(rt::FORMAT("ab123", "@K^^-###K"), "AB-123");
  // DEFORMAT keeps only the characters that fill the pattern's places and drops the literals.
  EXPECT_EQ(rt::DEFORMAT("(555)123-4567", "@P(###)###-####P"), "5551234567");
  EXPECT_EQ(rt::DEFORMAT(" 9:30", "@P<#:##P"), "930");
  EXPECT_EQ(rt::DEFORMAT("AB-123", "@K^^-###K"), "AB123");
}

// A key-in picture's "|" takes no place; what follows it shows only when the text goes on.
TEST(PicturePattern, KeyInStop) {
  // Each row gives the value, the text it formats to, and the value DEFORMAT must return from that
  // text.
  const struct {
    const char* picture;
    const char* value;
    const char* shown;
    const char* back;
  } cases[] = {
      {"@K@@|-@@K", "abcd", "ab-cd", "abcd"},
      {"@K@@|-@@K", "ab", "ab   ", "ab"},
      {"@K|@@K", "", "  ", ""},
      {"@K@@\\|@@K", "abcd", "ab|cd", "abcd"},  // an escaped bar is a literal
      {"@K###|-##K", "12345", "123-45", "12345"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::FORMAT(c.value, c.picture), c.shown) << c.picture << " " << c.value;
    EXPECT_EQ(rt::DEFORMAT(c.shown, c.picture), c.back) << c.picture << " " << c.shown;
  }
  // In a "@P" picture the bar is an ordinary literal.
  EXPECT_EQ(rt::FORMAT(123, "@P#|##P"), "1|23");  // a plain pattern has no stop
}

TEST(PictureOther, StringsAndPlainDeformat) {
  EXPECT_EQ(rt::FORMAT("abcdefg", "@S5"), "abcde");
  EXPECT_EQ(rt::FORMAT("ab", "@s5"), "ab   ");
  // A number with a string picture is written as its text and then padded to the width.
  EXPECT_EQ(rt::FORMAT(12.5, "@S6"), "12.5  ");
  // Without a picture, DEFORMAT keeps the digits, the point and the minus, and drops "$", commas
  // and blanks.
  EXPECT_EQ(rt::DEFORMAT(" $1,234.50-"), "1234.50-");
  EXPECT_EQ(rt::DEFORMAT("abc", "@S3"), "abc");
}

// Every unreadable picture falls back to the same behaviour: FORMAT returns the value's text
// unchanged, and DEFORMAT keeps only the digits.
TEST(PictureOther, MalformedPicturesShowTheValueAsText) {
  for (const char* picture : {"", "hello", "@", "@N", "@Nx", "@N9.2Q", "@D", "@D0", "@D19", "@D2>", "@T9", "@Q5",
                              "@P###", "@S", "@E", "@N~abc9"}) {
    EXPECT_EQ(rt::FORMAT(75000, picture), "75000") << picture;
    EXPECT_EQ(rt::FORMAT("a,b", picture), "a,b") << picture;
    EXPECT_EQ(rt::DEFORMAT("$1,2x", picture), "12") << picture;
  }
  // Surrounding blanks and letter case are ignored, and the kind comes back as its upper-case
  // letter. An unknown kind gives 0.
  EXPECT_EQ(rt::pictureKind(" @d6 "), 'D');
  EXPECT_EQ(rt::pictureKind("@x"), 0);
}

}  // namespace
