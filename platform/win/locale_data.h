#pragma once
// The values behind GetLocaleInfoA for one locale, all text in Windows-1252.
// Shared by the fixed table of Windows' own values and the ICU-derived
// locales; only the national-language functions use it.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include "platform/win/nls.h"

namespace win::nls {

struct LocaleData {
  LCID lcid = 0;
  std::string icuName;  // "de_DE"
  std::string language, engLanguage, nativeLanguage, abbrevLanguage;
  std::string country, engCountry, nativeCountry, abbrevCountry;
  std::string isoLanguage, isoCountry;
  int countryCode = 0;
  std::string list;
  int measure = 0;
  std::string decimal, thousand;
  int digits = 2, leadingZero = 1, negNumber = 1;
  std::string currency;
  int currDigits = 2, currencyMode = 0, negCurrency = 0;
  std::string dateSep, timeSep;
  std::string shortDate, longDate, timeFormat;  // Windows pictures
  std::string am, pm;
  std::array<std::string, 7> days, abbrevDays;  // Monday first, as the LOCALE_SDAYNAMEn items
  std::array<std::string, 12> months, abbrevMonths;
  // The forms a month takes next to a day number ("d MMMM"); the same as the
  // plain names where the language has no such form.
  std::array<std::string, 12> genitiveMonths, genitiveAbbrevMonths;
};

// Windows' own values; null for a locale outside the table.
const LocaleData* tableLocale(LCID lcid);
std::vector<LCID> tableLocales();

// Every LCID ICU maps to a locale with a country, ascending.
const std::vector<LCID>& icuLocales();
// The ICU locale of an LCID; empty when ICU has none with a country.
std::string icuLocaleFor(LCID lcid);
// Values derived from ICU; null when ICU cannot supply the locale. Without
// formats only the names and codes are filled: a list of every locale's
// name then costs no date or number data, which takes ICU far longer.
std::unique_ptr<LocaleData> icuLocaleData(LCID lcid, bool formats = true);
// Fills the number, currency and date values of names-only data.
void icuLocaleFormats(LocaleData& d);

// An ICU date or time pattern as a Windows picture ("EEEE d MMMM y" ->
// "dddd d MMMM yyyy"). With fullYear every year field has four digits.
icu::UnicodeString windowsPicture(const icu::UnicodeString& pattern, bool fullYear);

// Walks a Windows picture: field(letter, count) for each run of one of the
// letters d M y g h H m s t, literal(text) for the text between them with its
// quotes resolved ("'de'" gives "de", "''" a single quote).
void walkPicture(std::string_view picture, const std::function<void(char, int)>& field,
                 const std::function<void(std::string_view)>& literal);
// The literal text between a picture's first two fields ("dd.MM.yyyy" -> ".").
std::string pictureSeparator(std::string_view picture);

}  // namespace win::nls
