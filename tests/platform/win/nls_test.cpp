/*
 * Tests the Windows-style locale layer: GetLocaleInfoA's table values and buffer conventions, the
 * default LCID read from LM_USER_LCID, ICU data turned into Windows pictures and Windows-1252
 * text, GetDateFormatA, locale enumeration and per-thread last errors. UserLcid scopes the
 * environment variable to one case so the default-locale cases do not leak into one another. The
 * helpers info and day turn the optional-returning lookups into comparable strings and build
 * dates. The tests share no state apart from the environment variable and the local-time source,
 * and each puts back what it changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/locale_data.h"
#include "platform/win/localtime.h"
#include "platform/win/nls.h"

namespace {

using namespace win;

// Sets LM_USER_LCID for one test and puts the old value back.
class UserLcid {
 public:
  // The old value is saved before anything changes; a null value unsets the variable, so the unset
  // default can be tested too.
  explicit UserLcid(const char* value) {
    if (const char* old = std::getenv("LM_USER_LCID")) old_ = old;
    if (value)
      setenv("LM_USER_LCID", value, 1);
    else
      unsetenv("LM_USER_LCID");
  }
  // Puts back the saved value, or unsets the variable when there was none, so later tests see the
  // environment as it was.
  ~UserLcid() {
    if (old_)
      setenv("LM_USER_LCID", old_->c_str(), 1);
    else
      unsetenv("LM_USER_LCID");
  }

 private:
  // Empty when LM_USER_LCID was unset at construction.
  std::optional<std::string> old_;
};

// A failed lookup reads as "<error>", so a failing EXPECT_EQ shows that the lookup failed rather
// than an empty string.
std::string info(LCID lcid, LCTYPE type) { return GetLocaleInfoA(lcid, type).value_or("<error>"); }

// Only year, month and day are set, each narrowed to its 16-bit field.
SYSTEMTIME day(int y, int m, int d) {
  SYSTEMTIME st;
  st.wYear = static_cast<std::uint16_t>(y);
  st.wMonth = static_cast<std::uint16_t>(m);
  st.wDay = static_cast<std::uint16_t>(d);
  return st;
}

TEST(LocaleTable, WindowsValuesThePicturesRelyOn) {
  struct Case {
    LCID lcid;
    LCTYPE type;
    const char* expected;
  } cases[] = {
      {1031, LOCALE_SSHORTDATE, "dd.MM.yyyy"},
      {1031, LOCALE_SLONGDATE, "dddd, d. MMMM yyyy"},
      {1031, LOCALE_SDATE, "."},
      {1031, LOCALE_STIME, ":"},
      {1031, LOCALE_IDATE, "1"},
      {1031, LOCALE_ITIME, "1"},
      {1031, LOCALE_ITLZERO, "1"},
      {1031, LOCALE_SDECIMAL, ","},
      {1031, LOCALE_STHOUSAND, "."},
      {1031, LOCALE_SCURRENCY, "\x80"},
      {1031, LOCALE_ICURRENCY, "3"},
      {1031, LOCALE_INEGCURR, "8"},
      {1031, LOCALE_ICURRDIGITS, "2"},
      {1031, LOCALE_S1159, ""},
      {1031, LOCALE_SMONTHNAME3, "M\xE4rz"},
      {1031, LOCALE_SDAYNAME7, "Sonntag"},
      {1031, LOCALE_SABBREVLANGNAME, "DEU"},
      {1031, LOCALE_SLANGUAGE, "German (Germany)"},
      {1031, LOCALE_SNATIVECTRYNAME, "Deutschland"},
      {1031, LOCALE_ILANGUAGE, "0407"},
      {1031, LOCALE_ICOUNTRY, "49"},
      {1033, LOCALE_SSHORTDATE, "M/d/yyyy"},
      {1033, LOCALE_SLONGDATE, "dddd, MMMM d, yyyy"},
      {1033, LOCALE_SDATE, "/"},
      {1033, LOCALE_IDATE, "0"},
      {1033, LOCALE_ITIME, "0"},
      {1033, LOCALE_ITLZERO, "0"},
      {1033, LOCALE_SDECIMAL, "."},
      {1033, LOCALE_STHOUSAND, ","},
      {1033, LOCALE_SCURRENCY, "$"},
      {1033, LOCALE_ICURRENCY, "0"},
      {1033, LOCALE_INEGCURR, "0"},
      {1033, LOCALE_S1159, "AM"},
      {1033, LOCALE_S2359, "PM"},
      {1033, LOCALE_SMONTHNAME12, "December"},
      {1033, LOCALE_SABBREVMONTHNAME9, "Sep"},
      {1033, LOCALE_SABBREVDAYNAME7, "Sun"},
      {1033, LOCALE_SABBREVLANGNAME, "ENU"},
      {1033, LOCALE_SENGLANGUAGE, "English"},
      {1033, LOCALE_SENGCOUNTRY, "United States"},
      {2057, LOCALE_SABBREVLANGNAME, "ENG"},
      {2057, LOCALE_SSHORTDATE, "dd/MM/yyyy"},
      {2057, LOCALE_SCURRENCY, "\xA3"},
      {1036, LOCALE_SABBREVLANGNAME, "FRA"},
      {1036, LOCALE_STHOUSAND, "\xA0"},
      {1036, LOCALE_SMONTHNAME2, "f\xE9vrier"},
      {1036, LOCALE_SNATIVELANGNAME, "fran\xE7" "ais"},
  };
  // The item is printed in hex in the failure message.
  for (const Case& c : cases)
    EXPECT_EQ(info(c.lcid, c.type), c.expected) << "locale " << c.lcid << " item " << std::hex << c.type;
}

TEST(LocaleInfo, LengthAndErrorConventions) {
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(1033, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);  // "ENU" and its terminator
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(GetLocaleInfoA(1033, LOCALE_SABBREVLANGNAME, buf, 4), 4);
  EXPECT_STREQ(buf, "ENU");
  // A successful call leaves the last error at the 0 set above.
  EXPECT_EQ(GetLastError(), 0u);

  // One byte short of the 4 needed gives 0, not a truncated string.
  EXPECT_EQ(GetLocaleInfoA(1033, LOCALE_SABBREVLANGNAME, buf, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoA(0x0FFF, LOCALE_SABBREVLANGNAME, buf, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // An unknown item is a flags error, and so is asking for a number from a string item such as the
  // currency symbol.
  EXPECT_EQ(GetLocaleInfoA(1033, 0x7777, buf, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(GetLocaleInfoA(1033, LOCALE_SCURRENCY | LOCALE_RETURN_NUMBER, buf, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

  // With LOCALE_RETURN_NUMBER the buffer receives a 32-bit number and the call returns 4, the size
  // of that number in bytes.
  std::uint32_t n = 0;
  EXPECT_EQ(GetLocaleInfoA(1031, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER | LOCALE_NOUSEROVERRIDE,
                           reinterpret_cast<char*>(&n), 4),
            4);
  EXPECT_EQ(n, 49u);
}

TEST(LocaleInfo, DefaultLocaleComesFromTheSetting) {
  struct Case {
    const char* setting;
    LCID expected;
  } cases[] = {{nullptr, 1033}, {"1031", 1031}, {"0x40c", 1036}, {"0809", 2057}, {"00000407", 1031},
               {"bogus", 1033}, {"65535", 1033}};
  for (const Case& c : cases) {
    UserLcid env(c.setting);
    EXPECT_EQ(GetUserDefaultLCID(), c.expected) << (c.setting ? c.setting : "unset");
    EXPECT_EQ(GetSystemDefaultLCID(), c.expected);
    // Locale 0, LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT must all resolve to the same default
    // locale as the setting.
    std::string expectedAbbrev = info(c.expected, LOCALE_SABBREVLANGNAME);
    EXPECT_EQ(info(0, LOCALE_SABBREVLANGNAME), expectedAbbrev);
    EXPECT_EQ(info(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME), expectedAbbrev);
    EXPECT_EQ(info(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME), expectedAbbrev);
  }
  // A language without a country takes its default one.
  EXPECT_EQ(info(0x07, LOCALE_SABBREVLANGNAME), "DEU");
}

TEST(LocaleInfo, IcuLocaleGivesWindowsPictures) {
  // Locale 1043 is not in the Windows table checked above, so these answers come from ICU's nl_NL
  // data, turned into Windows pictures.
  EXPECT_EQ(icuLocaleName(1043), "nl_NL");
  EXPECT_EQ(info(1043, LOCALE_SABBREVLANGNAME), "NLD");
  EXPECT_EQ(info(1043, LOCALE_SENGLANGUAGE), "Dutch");
  EXPECT_EQ(info(1043, LOCALE_SNATIVECTRYNAME), "Nederland");
  EXPECT_EQ(info(1043, LOCALE_SLONGDATE), "dddd d MMMM yyyy");
  EXPECT_EQ(info(1043, LOCALE_SSHORTDATE), "dd-MM-yyyy");
  EXPECT_EQ(info(1043, LOCALE_SDATE), "-");
  EXPECT_EQ(info(1043, LOCALE_IDATE), "1");
  EXPECT_EQ(info(1043, LOCALE_STIMEFORMAT), "HH:mm:ss");
  EXPECT_EQ(info(1043, LOCALE_ITIME), "1");
  EXPECT_EQ(info(1043, LOCALE_SDECIMAL), ",");
  EXPECT_EQ(info(1043, LOCALE_SCURRENCY), "\x80");
  EXPECT_EQ(info(1043, LOCALE_ICURRENCY), "2");   // "€ 1,10"
  EXPECT_EQ(info(1043, LOCALE_INEGCURR), "12");   // "€ -1,10"
  EXPECT_EQ(info(1043, LOCALE_SMONTHNAME1), "januari");
  EXPECT_EQ(info(1043, LOCALE_SDAYNAME1), "maandag");
  // Text outside Windows-1252 comes out with a close letter, or "?".
  EXPECT_EQ(info(1045, LOCALE_SDAYNAME1), "poniedzialek");
  EXPECT_EQ(info(1049, LOCALE_SMONTHNAME1), "??????");
}

// windowsPicture maps ICU letters to Windows ones. E and c become d, L becomes M, G becomes gg and
// a becomes tt. A quoted literal takes its surrounding spaces into the quotes: "HH 'h' mm" becomes
// "HH' h 'mm". A zone field is dropped together with the space before it. y becomes yyyy only when
// fullYear is set.
TEST(LocaleInfo, IcuPatternsBecomeWindowsPictures) {
  struct Case {
    const char16_t* icu;
    bool fullYear;
    const char16_t* windows;
  } cases[] = {
      {u"EEEE, d 'de' MMMM 'de' y", true, u"dddd, d' de 'MMMM' de 'yyyy"},
      {u"M/d/yy", true, u"M/d/yyyy"},
      {u"M/d/yy", false, u"M/d/yy"},
      {u"h:mm:ss\u202Fa", true, u"h:mm:ss\u202Ftt"},
      {u"HH 'h' mm", true, u"HH' h 'mm"},
      {u"y\u5E74M\u6708d\u65E5EEEE", true, u"yyyy'\u5E74'M'\u6708'd'\u65E5'dddd"},
      {u"cccc d. MMMM y", true, u"dddd d. MMMM yyyy"},
      {u"EEE, d LLL y G", true, u"ddd, d MMM yyyy gg"},
      {u"HH:mm:ss zzzz", true, u"HH:mm:ss"},
      {u"h 'o''clock' a", true, u"h' o''clock 'tt"},
  };
  for (const Case& c : cases) {
    std::string got, want;
    // Both sides are compared as UTF-8 so that a failure prints readable text.
    nls::windowsPicture(icu::UnicodeString(c.icu), c.fullYear).toUTF8String(got);
    icu::UnicodeString(c.windows).toUTF8String(want);
    EXPECT_EQ(got, want);
  }
}

TEST(DateFormat, PicturesNamesAndQuotes) {
  SYSTEMTIME d = day(2024, 3, 5);  // a Tuesday
  struct Case {
    LCID lcid;
    DWORD flags;
    const char* format;
    const char* expected;
  } cases[] = {
      {1031, DATE_LONGDATE, nullptr, "Dienstag, 5. M\xE4rz 2024"},
      {1033, DATE_LONGDATE, nullptr, "Tuesday, March 5, 2024"},
      {1033, 0, nullptr, "3/5/2024"},
      {1031, DATE_SHORTDATE, nullptr, "05.03.2024"},
      {1033, 0, "ddd dd MMM yy y yyyy", "Tue 05 Mar 24 24 2024"},
      {1033, 0, "'Day' d 'o''clock' ''x''", "Day 5 o'clock 'x'"},
      {1033, 0, "'unterminated", "unterminated"},
      {1033, 0, "d hh:mm tt", "5 hh:mm tt"},
      // Next to a day number a month takes its genitive form.
      {1035, 0, "d. MMMM", "5. maaliskuuta"},
      {1035, 0, "MMMM yyyy", "maaliskuu 2024"},
  };
  // A failed call shows as "<error>" rather than failing to compare.
  for (const Case& c : cases) EXPECT_EQ(GetDateFormatA(c.lcid, c.flags, &d, c.format).value_or("<error>"), c.expected);

  // The range the system uses: 1 January 1801 was a Thursday, 31 December 9999 a Friday.
  SYSTEMTIME first = day(1801, 1, 1), last = day(9999, 12, 31);
  // These two dates check both ends of the supported range and that weekdays are counted correctly
  // at each end.
  EXPECT_EQ(GetDateFormatA(1033, DATE_LONGDATE, &first, nullptr), "Thursday, January 1, 1801");
  EXPECT_EQ(GetDateFormatA(1031, DATE_LONGDATE, &last, nullptr), "Freitag, 31. Dezember 9999");
}

TEST(DateFormat, LengthsErrorsAndToday) {
  SYSTEMTIME d = day(2024, 3, 5);
  char buf[64];
  EXPECT_EQ(GetDateFormatA(1033, 0, &d, nullptr, nullptr, 0), 9);  // "3/5/2024"
  EXPECT_EQ(GetDateFormatA(1033, 0, &d, nullptr, buf, 9), 9);
  EXPECT_STREQ(buf, "3/5/2024");
  EXPECT_EQ(GetDateFormatA(1033, 0, &d, nullptr, buf, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  // 2023 is not a leap year, so 29 February is an invalid date and is refused as a parameter
  // error.
  SYSTEMTIME bad = day(2023, 2, 29);
  EXPECT_EQ(GetDateFormatA(1033, 0, &bad, nullptr, buf, 64), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetDateFormatA(0x0FFF, 0, &d, nullptr, buf, 64), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A picture given together with DATE_LONGDATE is refused, and so are two date flags at once.
  EXPECT_EQ(GetDateFormatA(1033, DATE_LONGDATE, &d, "d", buf, 64), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(GetDateFormatA(1033, DATE_LONGDATE | DATE_SHORTDATE, &d, nullptr, buf, 64), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

  // Without a date, today from the installed local-time source.
  setLocalTimeSource([] { return static_cast<std::int64_t>(daysFromCivil(2031, 7, 14)) * 86400000 + 3600000; });
  EXPECT_EQ(GetDateFormatA(1033, 0, nullptr, nullptr), "7/14/2031");
  // Clears the fixed source so the made-up day does not reach later tests.
  setLocalTimeSource(nullptr);
}

// Each id is eight hex digits with uppercase letters, sorted as text. Each is parsed back to an
// LCID and must be valid and have a three-letter name and a country.
TEST(LocaleList, EnumeratesEveryKnownLocaleInOrder) {
  std::vector<std::string> ids;
  EXPECT_TRUE(EnumSystemLocalesA(
      [&](const char* s) {
        ids.emplace_back(s);
        return true;
      },
      LCID_SUPPORTED));
  ASSERT_GT(ids.size(), 100u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  for (const char* want : {"00000407", "00000409", "0000040C", "00000413", "00000809", "00000C0A"})
    EXPECT_NE(std::find(ids.begin(), ids.end(), want), ids.end()) << want;
  for (const std::string& id : ids) {
    ASSERT_EQ(id.size(), 8u);
    LCID lcid = static_cast<LCID>(std::stoul(id, nullptr, 16));
    EXPECT_TRUE(IsValidLocale(lcid, LCID_INSTALLED)) << id;
    EXPECT_EQ(info(lcid, LOCALE_SABBREVLANGNAME).size(), 3u) << id;
    EXPECT_FALSE(info(lcid, LOCALE_SENGCOUNTRY).empty()) << id;
  }

  int calls = 0;
  // A callback returning false stops the walk after its second call, yet the enumeration still
  // reports success.
  EXPECT_TRUE(EnumSystemLocalesA([&](const char*) { return ++calls < 2; }, LCID_INSTALLED));
  EXPECT_EQ(calls, 2);
  // Flags of 0 name neither list and are refused as a flags error.
  EXPECT_FALSE(EnumSystemLocalesA([](const char*) { return true; }, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

  EXPECT_TRUE(IsValidLocale(1040, LCID_SUPPORTED));
  EXPECT_FALSE(IsValidLocale(0x0FFF, LCID_SUPPORTED));
  EXPECT_FALSE(IsValidLocale(0x07, LCID_SUPPORTED));  // a language without a country
}

// The single-threaded answers computed first are the reference. Each thread repeats its own
// locale's lookups 50 times while the others run. Each thread then sets a distinct last error and
// must read back its own value after yielding, so the last error is kept per thread.
TEST(LocaleInfo, ThreadsGetTheirOwnAnswersAndLastErrors) {
  const std::vector<LCID> lcids = {1040, 1053, 1030, 1044, 2070, 1046, 3079, 4105};
  std::vector<std::string> alone;
  for (LCID l : lcids) alone.push_back(info(l, LOCALE_SLONGDATE) + info(l, LOCALE_SMONTHNAME5));

  std::vector<std::string> seen(lcids.size());
  std::vector<DWORD> errors(lcids.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < lcids.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 50; ++k) seen[i] = info(lcids[i], LOCALE_SLONGDATE) + info(lcids[i], LOCALE_SMONTHNAME5);
      SetLastError(static_cast<DWORD>(1000 + i));
      std::this_thread::yield();
      errors[i] = GetLastError();
    });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < lcids.size(); ++i) {
    EXPECT_EQ(seen[i], alone[i]);
    EXPECT_EQ(errors[i], 1000 + i);
  }
}

}  // namespace
