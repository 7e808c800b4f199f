// Windows' own locale values for the locales the system and its users name
// most. Written here in UTF-8 and kept in Windows-1252 ("€" is 80h).

#include <map>

#include "platform/win/codepage.h"
#include "platform/win/locale_data.h"

namespace win::nls {
namespace {

// One locale's values as written in the source, text in UTF-8; fields LocaleData has but Entry
// lacks, such as digits, leadingZero, negNumber and currDigits, keep LocaleData's defaults.
struct Entry {
  LCID lcid;
  const char* icuName;
  const char* language;
  const char* engLanguage;
  const char* nativeLanguage;
  const char* abbrevLanguage;
  const char* country;
  const char* nativeCountry;
  const char* abbrevCountry;
  const char* isoLanguage;
  const char* isoCountry;
  int countryCode;
  const char* list;
  int measure;
  const char* decimal;
  const char* thousand;
  const char* currency;
  // Numbered as icuLocaleFormats derives them for ICU locales: French 3 and 8 are the shapes "N S"
  // and "-N S".
  int currencyMode;
  int negCurrency;
  const char* dateSep;
  const char* shortDate;
  const char* longDate;
  const char* timeFormat;
  const char* am;
  const char* pm;
  std::array<const char*, 7> days;  // Monday first
  std::array<const char*, 7> abbrevDays;
  std::array<const char*, 12> months;
  std::array<const char*, 12> abbrevMonths;
};

// An LCID listed twice would keep only its first entry, since table() fills its map with emplace.
const Entry kEntries[] = {
    {1033, "en_US", "English (United States)", "English", "English", "ENU", "United States", "United States", "USA",
     "en", "US", 1, ",", 1, ".", ",", "$", 0, 0, "/", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm:ss tt", "AM", "PM",
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
      "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
    {2057, "en_GB", "English (United Kingdom)", "English", "English", "ENG", "United Kingdom", "United Kingdom", "GBR",
     "en", "GB", 44, ",", 0, ".", ",", "£", 0, 1, "/", "dd/MM/yyyy", "dd MMMM yyyy", "HH:mm:ss", "AM", "PM",
     {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
     {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
      "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
    // The French thousands separator is a no-break space (A0h).
    {1036, "fr_FR", "French (France)", "French", "français", "FRA", "France", "France", "FRA", "fr", "FR", 33, ";", 0,
     ",", "\u00A0", "€", 3, 8, "/", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm:ss", "", "",
     {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
     {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."},
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
      "décembre"},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."}},
    {1031, "de_DE", "German (Germany)", "German", "Deutsch", "DEU", "Germany", "Deutschland", "DEU", "de", "DE", 49, ";",
     0, ",", ".", "€", 3, 8, ".", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm:ss", "", "",
     {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
     {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
      "Dezember"},
     {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}},
};

LocaleData build(const Entry& e) {
  // Only fields that can hold non-ASCII text pass through utf8ToAnsi; codes, separators, pictures
  // and the am and pm strings are copied as written.
  auto a = [](const char* utf8) { return utf8ToAnsi(utf8); };
  LocaleData d;
  d.lcid = e.lcid;
  d.icuName = e.icuName;
  d.language = a(e.language);
  d.engLanguage = a(e.engLanguage);
  d.nativeLanguage = a(e.nativeLanguage);
  d.abbrevLanguage = e.abbrevLanguage;
  d.country = d.engCountry = a(e.country);
  d.nativeCountry = a(e.nativeCountry);
  d.abbrevCountry = e.abbrevCountry;
  d.isoLanguage = e.isoLanguage;
  d.isoCountry = e.isoCountry;
  d.countryCode = e.countryCode;
  d.list = e.list;
  d.measure = e.measure;
  d.decimal = e.decimal;
  // Converted because the French entry's separator is the no-break space, which takes one byte in
  // the code page.
  d.thousand = a(e.thousand);
  d.currency = a(e.currency);
  d.currencyMode = e.currencyMode;
  d.negCurrency = e.negCurrency;
  d.dateSep = e.dateSep;
  // Every entry's time picture separates its fields with ':', so the time separator is set here
  // rather than stored per entry.
  d.timeSep = ":";
  d.shortDate = e.shortDate;
  d.longDate = e.longDate;
  d.timeFormat = e.timeFormat;
  d.am = e.am;
  d.pm = e.pm;
  for (int i = 0; i < 7; ++i) {
    d.days[i] = a(e.days[i]);
    d.abbrevDays[i] = a(e.abbrevDays[i]);
  }
  for (int i = 0; i < 12; ++i) {
    // The table carries no genitive month forms, so the genitive arrays repeat the plain names.
    d.months[i] = d.genitiveMonths[i] = a(e.months[i]);
    d.abbrevMonths[i] = d.genitiveAbbrevMonths[i] = a(e.abbrevMonths[i]);
  }
  return d;
}

const std::map<LCID, LocaleData>& table() {
  // Built once, on the first call, and never changed after; the pointers tableLocale hands out
  // into it stay valid for the rest of the program.
  static const std::map<LCID, LocaleData> t = [] {
    std::map<LCID, LocaleData> m;
    for (const Entry& e : kEntries) m.emplace(e.lcid, build(e));
    return m;
  }();
  return t;
}

}  // namespace

const LocaleData* tableLocale(LCID lcid) {
  auto it = table().find(lcid);
  // Null for any LCID outside the four entries.
  return it == table().end() ? nullptr : &it->second;
}

std::vector<LCID> tableLocales() {
  std::vector<LCID> ids;
  // Ascending, as the map orders its keys.
  for (const auto& [id, d] : table()) ids.push_back(id);
  return ids;
}

}  // namespace win::nls
