/*
 * Implements the Windows locale queries and date formatting over per-LCID LocaleData, which comes
 * either from a fixed table or from ICU-derived records cached per LCID. Each public call first
 * turns the caller's LCID into a concrete one with resolve, where the defaults follow
 * LM_USER_LCID. It then fetches the data with localeData and either reads one item or fills a date
 * picture. Pictures are split by walkPicture, which the item getters, the date formatter and
 * pictureSeparator all share. Failures return nothing or 0 and set the last error, and the
 * int-returning forms copy text under Windows' buffer-size rules.
 */
#include "platform/win/nls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win/locale_data.h"
#include "platform/win/localtime.h"

namespace win {

namespace nls {

// Splits a Windows picture into runs of one field letter, reported as field(letter, count), and
// literal text, reported by literal with adjacent literal characters merged into one call. Quoted
// text is literal, a doubled quote inside or outside quotes is one quote, and an unclosed quote
// runs to the end. For "dddd', 'MMMM d" the calls are field('d',4), literal(", "), field('M',4),
// literal(" "), field('d',1).
void walkPicture(std::string_view p, const std::function<void(char, int)>& field,
                 const std::function<void(std::string_view)>& literal) {
  // Only these letters form fields; any other character is literal text.
  static constexpr std::string_view kFields = "dMyghHmst";
  std::string text;
  // Literal text is held back so each run reaches literal once, just before the next field or at
  // the end; an empty run is never reported.
  auto flush = [&] {
    if (!text.empty()) literal(text);
    text.clear();
  };
  for (size_t i = 0; i < p.size();) {
    char c = p[i];
    if (c == '\'') {
      if (i + 1 < p.size() && p[i + 1] == '\'') {
        text += '\'';
        i += 2;
        continue;
      }
      for (++i; i < p.size(); ++i) {
        if (p[i] != '\'') {
          text += p[i];
        } else if (i + 1 < p.size() && p[i + 1] == '\'') {
          text += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      continue;
    }
    if (kFields.find(c) == std::string_view::npos) {
      text += c;
      ++i;
      continue;
    }
    // n counts the run, so "yyyy" is one field of 4, not four fields.
    int n = 1;
    while (i + n < p.size() && p[i + n] == c) ++n;
    flush();
    field(c, n);
    i += n;
  }
  flush();
}

// The literal text between the first and second field, e.g. "/" for "dd/MM/yyyy". Text before the
// first field is ignored, and a picture with fewer than two fields gives only what follows its one
// field, or nothing.
std::string pictureSeparator(std::string_view picture) {
  int fields = 0;
  std::string sep;
  walkPicture(
      picture, [&](char, int) { ++fields; },
      [&](std::string_view t) {
        if (fields == 1) sep += t;
      });
  return sep;
}

}  // namespace nls

namespace {

using nls::LocaleData;

// A locale is known when the fixed table has it or ICU maps it to a locale name.
bool validTableOrIcu(LCID lcid) { return nls::tableLocale(lcid) || !nls::icuLocaleFor(lcid).empty(); }

// LM_USER_LCID: "1031", "0x407", or Windows' own hexadecimal form with a
// leading zero ("0407", "00000407").
LCID settingLcid() {
  // Unset or empty means 1033; so does any value that is not a number in its base, is above 0xFFFF
  // or is not a known locale.
  const char* v = std::getenv("LM_USER_LCID");
  if (!v || !*v) return 1033;
  std::string s(v);
  constexpr const char* kHex = "0123456789abcdefABCDEF";
  int base = 10;
  // "0x407" drops its prefix and reads as 1031. Otherwise a leading zero with 4 or 8 characters,
  // or any non-decimal character, makes the text hexadecimal: "0407" is 0x407, while "1031" stays
  // decimal. A bare "0x" is too short for this branch, is taken as hexadecimal and then fails the
  // digit check.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.erase(0, 2);
    base = 16;
  } else if (((s.size() == 4 || s.size() == 8) && s[0] == '0') || s.find_first_not_of("0123456789") != std::string::npos) {
    base = 16;
  }
  if (s.find_first_not_of(base == 16 ? kHex : "0123456789") != std::string::npos) return 1033;
  unsigned long id = std::strtoul(s.c_str(), nullptr, base);
  return id <= 0xFFFF && validTableOrIcu(static_cast<LCID>(id)) ? static_cast<LCID>(id) : 1033;
}

// The locale an LCID stands for: the defaults resolve to the setting, a
// sort order is ignored and a language without a country takes its default
// one. 0 when there is no such locale.
LCID resolve(LCID lcid) {
  // LOCALE_NEUTRAL is 0, so an LCID of 0 also means the setting.
  if (lcid == LOCALE_NEUTRAL || lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) return settingLcid();
  // Bits above the 4-bit sort id refuse the LCID; the mask then drops the sort id, so 0x10407
  // becomes 0x407.
  if (lcid >> 20) return 0;
  lcid &= 0xFFFF;
  // A language-only LCID gets sub-language 1, so 0x07 becomes 0x407 before the lookup.
  if ((lcid >> 10) == 0) lcid |= 0x400;
  return validTableOrIcu(lcid) ? lcid : 0;
}

// With namesOnly the ICU-derived data may lack its formats (see
// icuLocaleData); they are filled the first time they are asked for. Filling
// writes only members a names-only reader never reads.
const LocaleData* localeData(LCID lcid, bool namesOnly = false) {
  // 0 is resolve's "no locale", so callers pass its result straight in.
  if (lcid == 0) return nullptr;
  if (const LocaleData* d = nls::tableLocale(lcid)) return d;
  // The data is owned by its map entry, which nothing removes, so the returned pointer stays valid
  // after the lock is released. formats records whether icuLocaleFormats has run on it.
  struct Cached {
    std::unique_ptr<LocaleData> data;
    bool formats = false;
  };
  static std::mutex mu;
  static std::map<LCID, Cached> cache;
  std::lock_guard lock(mu);
  auto it = cache.find(lcid);
  // A failed ICU lookup (null data) is cached as well, so it is not retried for that LCID.
  if (it == cache.end()) it = cache.emplace(lcid, Cached{nls::icuLocaleData(lcid, !namesOnly), !namesOnly}).first;
  Cached& c = it->second;
  // A names-only entry is completed in place on the first full request, under the same lock, and
  // only once.
  if (c.data && !namesOnly && !c.formats) {
    nls::icuLocaleFormats(*c.data);
    c.formats = true;
  }
  return c.data.get();
}

// The items read from a locale's names and codes alone.
bool isNameItem(LCTYPE item) {
  switch (item) {
    case LOCALE_ILANGUAGE: case LOCALE_ICOUNTRY:
    case LOCALE_SLANGUAGE: case LOCALE_SENGLANGUAGE: case LOCALE_SNATIVELANGNAME: case LOCALE_SABBREVLANGNAME:
    case LOCALE_SCOUNTRY: case LOCALE_SENGCOUNTRY: case LOCALE_SNATIVECTRYNAME: case LOCALE_SABBREVCTRYNAME:
    case LOCALE_SISO639LANGNAME: case LOCALE_SISO3166CTRYNAME:
      return true;
    default:
      return false;
  }
}

// LOCALE_IDATE from whichever of M, d or y comes first: 0 for month, 1 for day, 2 for year.
// "dd.MM.yyyy" gives 1; a picture with none of them gives 0.
int dateOrder(const std::string& shortDate) {
  int order = -1;
  nls::walkPicture(
      shortDate,
      [&](char c, int) {
        if (order < 0 && (c == 'M' || c == 'd' || c == 'y')) order = c == 'M' ? 0 : c == 'd' ? 1 : 2;
      },
      [](std::string_view) {});
  return order < 0 ? 0 : order;
}

// ITIME (24 hours) and ITLZERO (hours with a leading zero) from the time picture.
void timeFlags(const std::string& timeFormat, int& h24, int& leadingZero) {
  h24 = leadingZero = 0;
  bool seen = false;
  nls::walkPicture(
      timeFormat,
      [&](char c, int n) {
        // Only the first hour field counts: "HH:mm" gives h24 1 and leadingZero 1, "h:mm tt" gives
        // 0 and 0.
        if (!seen && (c == 'h' || c == 'H')) {
          seen = true;
          h24 = c == 'H';
          leadingZero = n >= 2;
        }
      },
      [](std::string_view) {});
}

// Any item not listed gives nothing, which localeValue reports as ERROR_INVALID_FLAGS under
// LOCALE_RETURN_NUMBER.
std::optional<long> numericItem(const LocaleData& d, LCTYPE item) {
  int a = 0, b = 0;
  switch (item) {
    case LOCALE_ILANGUAGE: return d.lcid;
    case LOCALE_ICOUNTRY: return d.countryCode;
    case LOCALE_IMEASURE: return d.measure;
    case LOCALE_IDIGITS: return d.digits;
    case LOCALE_ILZERO: return d.leadingZero;
    case LOCALE_INEGNUMBER: return d.negNumber;
    case LOCALE_ICURRDIGITS: return d.currDigits;
    case LOCALE_ICURRENCY: return d.currencyMode;
    case LOCALE_INEGCURR: return d.negCurrency;
    case LOCALE_IDATE: return dateOrder(d.shortDate);
    case LOCALE_ITIME: timeFlags(d.timeFormat, a, b); return a;
    case LOCALE_ITLZERO: timeFlags(d.timeFormat, a, b); return b;
    default: return std::nullopt;
  }
}

// Day items index from Monday, month items from January; genitive only swaps in the genitive month
// arrays. Items without a text field fall through to their number as decimal text.
std::optional<std::string> textItem(const LocaleData& d, LCTYPE item, bool genitive) {
  if (item >= LOCALE_SDAYNAME1 && item <= LOCALE_SDAYNAME7) return d.days[item - LOCALE_SDAYNAME1];
  if (item >= LOCALE_SABBREVDAYNAME1 && item <= LOCALE_SABBREVDAYNAME7)
    return d.abbrevDays[item - LOCALE_SABBREVDAYNAME1];
  if (item >= LOCALE_SMONTHNAME1 && item <= LOCALE_SMONTHNAME12)
    return (genitive ? d.genitiveMonths : d.months)[item - LOCALE_SMONTHNAME1];
  if (item >= LOCALE_SABBREVMONTHNAME1 && item <= LOCALE_SABBREVMONTHNAME12)
    return (genitive ? d.genitiveAbbrevMonths : d.abbrevMonths)[item - LOCALE_SABBREVMONTHNAME1];
  switch (item) {
    case LOCALE_SLANGUAGE: return d.language;
    case LOCALE_SENGLANGUAGE: return d.engLanguage;
    case LOCALE_SNATIVELANGNAME: return d.nativeLanguage;
    case LOCALE_SABBREVLANGNAME: return d.abbrevLanguage;
    case LOCALE_SCOUNTRY: return d.country;
    case LOCALE_SENGCOUNTRY: return d.engCountry;
    case LOCALE_SNATIVECTRYNAME: return d.nativeCountry;
    case LOCALE_SABBREVCTRYNAME: return d.abbrevCountry;
    case LOCALE_SISO639LANGNAME: return d.isoLanguage;
    case LOCALE_SISO3166CTRYNAME: return d.isoCountry;
    case LOCALE_SLIST: return d.list;
    case LOCALE_SDECIMAL: return d.decimal;
    case LOCALE_STHOUSAND: return d.thousand;
    case LOCALE_SCURRENCY: return d.currency;
    case LOCALE_SDATE: return d.dateSep;
    case LOCALE_STIME: return d.timeSep;
    case LOCALE_SSHORTDATE: return d.shortDate;
    case LOCALE_SLONGDATE: return d.longDate;
    case LOCALE_STIMEFORMAT: return d.timeFormat;
    case LOCALE_S1159: return d.am;
    case LOCALE_S2359: return d.pm;
    default: break;
  }
  // LOCALE_ILANGUAGE is not in the switch, so it lands here and is written as 4 lowercase hex
  // digits: 1031 gives "0407", not the "1031" the number fallback would give.
  if (item == LOCALE_ILANGUAGE) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", d.lcid);
    return std::string(buf);
  }
  if (auto n = numericItem(d, item)) return std::to_string(*n);
  return std::nullopt;
}

bool isMonthItem(LCTYPE item) { return item >= LOCALE_SMONTHNAME1 && item <= LOCALE_SABBREVMONTHNAME12; }

// Copies text and its terminator out as Windows does: size 0 asks for the
// size, a short buffer fails.
int putText(const std::string& text, char* out, int size) {
  // The count includes the terminator: "May" needs 4.
  int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, text.c_str(), needed);
  return needed;
}

// The item's text, or its number with LOCALE_RETURN_NUMBER (as 4 raw bytes).
std::optional<std::string> localeValue(LCID locale, LCTYPE type) {
  const LCTYPE flags = type & 0xF0000000;
  const LCTYPE item = type & ~flags;
  // Name items let an ICU locale load without its formats.
  const LocaleData* d = localeData(resolve(locale), isNameItem(item));
  if (!d) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // Genitive names exist only for months; asking for them with any other item fails.
  if ((flags & LOCALE_RETURN_GENITIVE_NAMES) && !isMonthItem(item)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return std::nullopt;
  }
  if (flags & LOCALE_RETURN_NUMBER) {
    auto n = numericItem(*d, item);
    if (!n) {
      SetLastError(ERROR_INVALID_FLAGS);
      return std::nullopt;
    }
    // The number travels as 4 host-order bytes so GetLocaleInfoA can copy it out unchanged.
    std::uint32_t v = static_cast<std::uint32_t>(*n);
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
  }
  auto text = textItem(*d, item, flags & LOCALE_RETURN_GENITIVE_NAMES);
  if (!text) SetLastError(ERROR_INVALID_FLAGS);
  return text;
}

std::string twoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string formatDate(const LocaleData& d, int year, int month, int day, std::string_view picture) {
  // Sakamoto's weekday, 0 = Sunday; Windows names start on Monday.
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // Worked example: 15 March 2024 keeps y at 2024 and gives (2024 + 506 - 20 + 5 + 2 + 15) % 7 =
  // 5, a Friday; named = (5 + 6) % 7 = 4, the fifth name counting from Monday.
  int y = year - (month < 3);
  int weekday = (y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + day) % 7;
  int named = (weekday + 6) % 7;
  // Next to a day number a month takes its genitive form.
  bool dayNumber = false;
  // The whole picture is scanned first, so a "d" or "dd" anywhere, before or after the month,
  // makes every "MMM" and "MMMM" genitive, while "dddd MMMM" alone keeps the nominative form.
  nls::walkPicture(
      picture, [&](char c, int n) { dayNumber |= c == 'd' && n <= 2; }, [](std::string_view) {});
  std::string out;
  nls::walkPicture(
      picture,
      [&](char c, int n) {
        switch (c) {
          case 'd':
            out += n == 1 ? std::to_string(day) : n == 2 ? twoDigits(day) : n == 3 ? d.abbrevDays[named] : d.days[named];
            break;
          case 'M':
            if (n <= 2)
              out += n == 1 ? std::to_string(month) : twoDigits(month);
            else if (n == 3)
              out += (dayNumber ? d.genitiveAbbrevMonths : d.abbrevMonths)[month - 1];
            else
              out += (dayNumber ? d.genitiveMonths : d.months)[month - 1];
            break;
          case 'y':
            // "yyy" and longer give the full year; for 2005 "yy" gives "05" and "y" gives "5".
            out += n >= 3 ? std::to_string(year) : n == 2 ? twoDigits(year % 100) : std::to_string(year % 100);
            break;
          case 'g': out += "A.D."; break;
          default: out.append(n, c); break;  // time letters stay as written
        }
      },
      [&](std::string_view t) { out += t; });
  return out;
}

std::optional<std::string> dateText(LCID locale, DWORD flags, const SYSTEMTIME* date, const char* format) {
  const DWORD dateKind = flags & (DATE_SHORTDATE | DATE_LONGDATE);
  // Flags are checked before the locale: unknown bits, both date kinds together, or an explicit
  // format combined with a date kind or LOCALE_NOUSEROVERRIDE give ERROR_INVALID_FLAGS.
  if ((flags & ~(DATE_SHORTDATE | DATE_LONGDATE | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)) ||
      dateKind == (DATE_SHORTDATE | DATE_LONGDATE) || (format && (dateKind || (flags & LOCALE_NOUSEROVERRIDE)))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return std::nullopt;
  }
  const LocaleData* d = localeData(resolve(locale));
  if (!d) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  int year, month, day;
  if (date) {
    year = date->wYear;
    month = date->wMonth;
    day = date->wDay;
    // The caller's wDayOfWeek is not read; a day past the month's end, such as 29 February 2023,
    // is refused.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > daysInMonth(month, year)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
  } else {
    const CivilDate today = localToday();
    year = static_cast<int>(today.year);
    month = static_cast<int>(today.month);
    day = static_cast<int>(today.day);
  }
  // Without DATE_LONGDATE the short date is used, also when no kind flag is given. The conditional
  // yields a string by value, which the const reference keeps alive.
  const std::string& picture = format ? std::string(format) : dateKind == DATE_LONGDATE ? d->longDate : d->shortDate;
  return formatDate(*d, year, month, day, picture);
}

}  // namespace

LCID GetUserDefaultLCID() { return settingLcid(); }
LCID GetSystemDefaultLCID() { return settingLcid(); }

int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size) {
  // The buffer is checked before any lookup, so a bad buffer fails even for an unknown locale.
  if (size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto value = localeValue(locale, type);
  if (!value) return 0;
  if (type & LOCALE_RETURN_NUMBER) {
    if (size == 0) return 4;
    if (size < 4) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(data, value->data(), 4);
    return 4;
  }
  return putText(*value, data, size);
}

std::optional<std::string> GetLocaleInfoA(LCID locale, LCTYPE type) {
  // Refused here because the value would be raw bytes rather than text.
  if (type & LOCALE_RETURN_NUMBER) {
    SetLastError(ERROR_INVALID_FLAGS);
    return std::nullopt;
  }
  return localeValue(locale, type);
}

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, const char* format, char* out, int size) {
  if (size < 0 || (size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto text = dateText(locale, flags, date, format);
  return text ? putText(*text, out, size) : 0;
}

std::optional<std::string> GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, const char* format) {
  return dateText(locale, flags, date, format);
}

bool IsValidLocale(LCID locale, DWORD flags) {
  if (flags != LCID_INSTALLED && flags != LCID_SUPPORTED) return false;
  // Unlike resolve, this refuses sort ids, values above 0xFFFF and language-only LCIDs, and it
  // sets no last error.
  if (locale == LOCALE_NEUTRAL || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) return true;
  if (locale > 0xFFFF || (locale >> 10) == 0) return false;
  return validTableOrIcu(locale);
}

bool EnumSystemLocalesA(const LOCALE_ENUMPROCA& proc, DWORD flags) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (flags != LCID_INSTALLED && flags != LCID_SUPPORTED) {
    SetLastError(ERROR_INVALID_FLAGS);
    return false;
  }
  // The two sources can list the same LCID, so the merged list is sorted and deduplicated; "%08X"
  // turns 1031 into "00000407".
  std::vector<LCID> ids = nls::icuLocales();
  for (LCID id : nls::tableLocales()) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (LCID id : ids) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", id);
    // Stopping early is not a failure; the result stays true.
    if (!proc(text)) break;
  }
  return true;
}

std::string icuLocaleName(LCID locale) {
  const LocaleData* d = localeData(resolve(locale), true);
  return d ? d->icuName : std::string();
}

}  // namespace win
