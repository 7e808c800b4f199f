/*
 * Checks the runtime core: blank-padded fixed strings, string built-ins, locale settings, the
 * error state with its save and restore, day-numbered dates, the clock that the operating-system
 * layer reads, and command-line parsing. Locale, error, clock and command line are process-wide,
 * so tests set them up first and mostly put them back at the end for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>
#include <memory>

#include "platform/rt/clock.h"
#include "platform/rt/command.h"
#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/locale.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/win/localtime.h"
#include "platform/win/nls.h"

namespace {

TEST(FixedString, AssignmentCutsOrPadsAndComparisonIgnoresTrailingBlanks) {
  // String<5> always holds five characters: longer text is cut and shorter text is padded with
  // blanks; equality ignores trailing blanks but not case.
  rt::String<5> s = "abcdefg";
  EXPECT_EQ(s.str(), "abcde");
  s = "ab";
  EXPECT_EQ(s.str(), "ab   ");
  EXPECT_EQ(s.clip(), "ab");
  EXPECT_TRUE(s == "ab");
  EXPECT_TRUE(s == "ab      ");
  EXPECT_FALSE(s == "AB");
  s = std::string_view();  // no data at all
  EXPECT_EQ(s.str(), "     ");
  // CString<4> keeps at most three characters, and an embedded NUL ends the text, so "a\0b" stores
  // "a".
  rt::CString<4> c = "abcdef";
  EXPECT_EQ(c.str(), "abc");
  c = std::string_view("a\0b", 3);
  EXPECT_EQ(c.str(), "a");
  c = std::string_view();
  EXPECT_EQ(c.str(), "");
  // Blank-padded ordering: "AL\0" sorts before "AL".
  EXPECT_LT(rt::compareBlankPadded(std::string_view("AL\0", 3), "AL"), 0);
}

TEST(StringBuiltins, Table) {
  EXPECT_EQ(rt::CLIP("ab  "), "ab");
  EXPECT_EQ(rt::LEFT("  ab"), "ab  ");
  EXPECT_EQ(rt::LEFT("  ab", 6), "ab    ");
  EXPECT_EQ(rt::RIGHT("ab  "), "  ab");
  EXPECT_EQ(rt::RIGHT("ab", 4), "  ab");
  // SUB takes a 1-based start and a length: a negative start counts from the end (-2 gives "EF"),
  // a length past the end is cut, and a start past the end gives "". SLICE takes start and end
  // positions, both included.
  EXPECT_EQ(rt::SUB("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(rt::SUB("ABCDEF", -2, 2), "EF");
  EXPECT_EQ(rt::SUB("ABCDEF", 5, 10), "EF");
  EXPECT_EQ(rt::SUB("ABCDEF", 9, 1), "");
  EXPECT_EQ(rt::SLICE("ABCDEF", 2, 4), "BCD");
  // INSTRING returns the step number of the match, not its position: DEF at position 4 is step 4
  // with step 1, and with the default step of 3 it is step (4-1)/3+1 = 2. Starting at 5 misses it,
  // a negative step searches backwards, and an empty pattern finds nothing.
  EXPECT_EQ(rt::INSTRING("DEF", "ABCDEFGHIJ", 1, 1), 4);
  EXPECT_EQ(rt::INSTRING("DEF", "ABCDEFGHIJ"), 2);  // step defaults to the length of the text
  EXPECT_EQ(rt::INSTRING("DEF", "ABCDEFGHIJ", 1, 5), 0);
  EXPECT_EQ(rt::INSTRING("B", "ABAB", -1, 4), 4);
  EXPECT_EQ(rt::INSTRING("", "ABAB", 1, 1), 0);
  // Case mapping also covers bytes above 127, following the default case table, which Locale
  // changes below.
  EXPECT_EQ(rt::UPPER("abc\xe9\xff"), "ABC\xc9\x9f");
  EXPECT_EQ(rt::LOWER("ABC\xc9\xdf"), "abc\xe9\xdf");
  EXPECT_EQ(rt::CHR(65), "A");
  // VAL reads the byte unsigned, so a byte above 127 does not come back negative.
  EXPECT_EQ(rt::VAL("\xe9"), 0xe9);
  EXPECT_EQ(rt::ALL("ab", 5), "ababa");
  EXPECT_TRUE(rt::NUMERIC(" -12.5 "));
  EXPECT_FALSE(rt::NUMERIC("12a"));
  EXPECT_FALSE(rt::NUMERIC(""));
  EXPECT_TRUE(rt::INRANGE(5, 1, 5));
  EXPECT_DOUBLE_EQ(rt::toNumber(" 12.5xyz"), 12.5);
  // A count read from a file may hold any number of digits.
  EXPECT_EQ(rt::toLong(" 12.9"), 12);
  // toLong cuts toward zero (12.9 gives 12, -7.5 gives -7) and clamps at the 32-bit limits instead
  // of wrapping.
  EXPECT_EQ(rt::toLong("-7.5"), -7);
  EXPECT_EQ(rt::toLong(std::string(40, '8')), 2147483647L);
  EXPECT_EQ(rt::toLong("-" + std::string(40, '8')), -2147483648L);
}

TEST(Locale, CaseTableMonthsButtonsAndErrorTexts) {
  // Locale keys match without regard to case; each setting stays until resetLocale, which is why
  // the test begins and ends with it.
  rt::resetLocale();
  rt::LOCALE("CLACASE", "\xc4\xd6,\xe4\xf6");
  EXPECT_EQ(rt::UPPER("z\xe4\xf6\xe9"), "Z\xc4\xd6\xe9");  // only the pairs given, above 127
  rt::LOCALE("clacase", "WINDOWS");
  EXPECT_EQ(rt::UPPER("z\xe9"), "Z\xc9");
  // Only three months are given, so monthName(4) falls back to the default name.
  rt::LOCALE("CLAMONTH", "\"Januar\",\"Februar\",\"M\xe4rz\"");
  EXPECT_EQ(rt::monthName(3), "M\xe4rz");
  EXPECT_EQ(rt::monthName(4), "April");  // not given: the default
  rt::LOCALE("CLABUTTON", "OK,&Ja,&Nein,&Abbrechen,&Wiederholen,&Ignorieren,Abbrechen,&Hilfe");
  EXPECT_EQ(rt::buttonText(rt::StdButton::Yes), "&Ja");
  rt::LOCALE("CLAMSG2", "Datei nicht gefunden");
  rt::setError(rt::err::NoFile);
  EXPECT_EQ(rt::ERROR(), "Datei nicht gefunden");
  rt::resetLocale();
  rt::setError(rt::err::NoFile);
  EXPECT_EQ(rt::ERROR(), "File Not Found");
  EXPECT_EQ(rt::ERRORCODE(), 2);
  rt::clearError();
  EXPECT_EQ(rt::ERRORCODE(), 0);
  EXPECT_EQ(rt::ERROR(), "");
}

TEST(ErrorState, KeptAcrossAStepAndPutBackExactly) {
  // ErrorKept saves the whole error state when it is made and puts it back when it goes out of
  // scope, so the inner NoFile is lost and the driver's code, message and file return.
  rt::setDriverError("SQLITE_BUSY", "database is locked", "a.tps");
  {
    rt::ErrorKept kept;
    rt::setError(rt::err::NoFile, "b.tps");
  }
  EXPECT_EQ(rt::ERRORCODE(), rt::err::FileSystem);
  EXPECT_EQ(rt::ERROR(), "File System Error");
  EXPECT_EQ(rt::FILEERRORCODE(), "SQLITE_BUSY");
  EXPECT_EQ(rt::FILEERROR(), "database is locked");
  EXPECT_EQ(rt::ERRORFILE(), "a.tps");
  rt::clearError();
  {
    // A cleared state is put back as cleared, even though a driver error was set inside the scope.
    rt::ErrorKept kept;
    rt::setDriverError("1", "x", "c.tps");
  }
  EXPECT_EQ(rt::ERRORCODE(), 0);
  EXPECT_EQ(rt::FILEERRORCODE(), "");
  EXPECT_EQ(rt::ERRORFILE(), "");
}

// A message says what the system said behind a driver's error: a full disk
// is "No space left on device", not "File System Error".
TEST(ErrorState, TheMessageGivesTheDriversOwnWords) {
  struct Case {
    int errnum;
    long code;
    std::string message;
  };
  for (const Case& c : {Case{ENOSPC, rt::err::FileSystem, "No space left on device"},
                        Case{EACCES, rt::err::NoAccess, "Access Denied"}, Case{ENOENT, rt::err::NoFile, "File Not Found"}}) {
    // The errno decides the code: ENOSPC gives FileSystem, EACCES gives NoAccess, ENOENT gives
    // NoFile. errorMessage gives the system's words where ERROR gives only the generic text.
    rt::setFileError(c.errnum, "C:\\a.ini", "a.ini");
    EXPECT_EQ(rt::ERRORCODE(), c.code) << c.message;
    EXPECT_EQ(rt::errorMessage(), c.message);
  }
  EXPECT_EQ(rt::ERROR(), "File Not Found");
  rt::setDriverError("SQLITE_BUSY", "database is locked", "a.tps");
  EXPECT_EQ(rt::ERROR(), "File System Error");
  EXPECT_EQ(rt::errorMessage(), "database is locked");
  rt::clearError();
  EXPECT_EQ(rt::errorMessage(), "");
}

TEST(Dates, DayNumbers) {
  // Day 4 is the first day in range; the day before it gives 0, the same value every out-of-range
  // date below gives.
  EXPECT_EQ(rt::DATE(1, 1, 1801), 4);
  EXPECT_EQ(rt::dayOfWeek(4), 4);  // a Thursday
  long d = rt::DATE(2, 29, 2024);
  EXPECT_EQ(rt::DAY(d), 29);
  EXPECT_EQ(rt::MONTH(d), 2);
  EXPECT_EQ(rt::YEAR(d), 2024);
  // Month 13 of 2023 is January 2024, and day 0 of March is the last day of February, which is 29
  // in 2024.
  EXPECT_EQ(rt::DATE(13, 1, 2023), rt::DATE(1, 1, 2024));  // months carry over
  EXPECT_EQ(rt::DATE(3, 0, 2024), rt::DATE(2, 29, 2024));  // so do days
  EXPECT_EQ(rt::DATE(12, 31, 1800), 0);
  EXPECT_EQ(rt::DATE(12, 31, 9999), 2994626);
  // Parts at the ends of their type are out of range, not overflowed; a far
  // day can still carry back into range.
  constexpr long big = std::numeric_limits<long>::max(), small = std::numeric_limits<long>::min();
  EXPECT_EQ(rt::DATE(1, 1, big), 0);
  EXPECT_EQ(rt::DATE(small, small, small), 0);
  EXPECT_EQ(rt::DATE(big, big, 2024), 0);
  // 146097 days make exactly 400 years, so day 146098 of January 1624 is 1 January 2024.
  EXPECT_EQ(rt::DATE(1, 1 + 146097, 1624), rt::DATE(1, 1, 2024));  // 400 years
  EXPECT_GT(rt::YEAR(big), 9999);  // far past the calendar, without overflow
}

TEST(Dates, TheOperatingSystemLayerFollowsTheRuntimeClock) {
  // A ManualClock fixes the runtime's time; the operating-system layer formats that date for
  // locale 1033 instead of the system's. setClock(nullptr) goes back to the real clock, which
  // localToday and TODAY must then agree on.
  rt::setClock(std::make_shared<rt::ManualClock>(rt::msFromDateTime(rt::DATE(7, 14, 2031), 1)));
  EXPECT_EQ(win::GetDateFormatA(1033, 0, nullptr, nullptr), "7/14/2031");
  rt::setClock(nullptr);
  const win::CivilDate today = win::localToday();
  EXPECT_EQ(rt::DATE(today.month, today.day, today.year), rt::TODAY());
}

TEST(CommandLine, ParametersAndSwitches) {
  // A quoted argument counts as one and loses its quotes; a number past the last argument gives
  // "". A switch matches without regard to case and gives its value after '='; an absent switch
  // gives "".
  rt::setCommandLine("file.ltf /Debuger /lang=deu \"two words\"");
  EXPECT_EQ(rt::COMMAND(), "file.ltf /Debuger /lang=deu \"two words\"");
  EXPECT_EQ(rt::COMMAND("1"), "file.ltf");
  EXPECT_EQ(rt::COMMAND("4"), "two words");
  EXPECT_EQ(rt::COMMAND("5"), "");
  EXPECT_EQ(rt::COMMAND("/debuger"), "debuger");
  EXPECT_EQ(rt::COMMAND("/LANG"), "deu");
  EXPECT_EQ(rt::COMMAND("/vxLuDebug"), "");
}

TEST(CommandLine, EmptyArgumentsKeepTheirPlace) {
  char prog[] = "tool", a[] = "REG", empty[] = "", b[] = "two words", c[] = "6";
  char* argv[] = {prog, a, empty, b, c};
  // argv[0] is not counted, and the empty argument keeps its number 2, so "two words" stays number
  // 3; the reset afterwards leaves later tests with no arguments.
  rt::setCommandLine(5, argv);
  EXPECT_EQ(rt::COMMAND("2"), "");
  EXPECT_EQ(rt::COMMAND("3"), "two words");
  EXPECT_EQ(rt::COMMAND("4"), "6");
  rt::setCommandLine("");
}

}  // namespace
