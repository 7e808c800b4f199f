#pragma once
// The Windows national-language functions: locale information, date
// formatting with Windows' format pictures, and the lists of locales.
//
// Locales 1033 (en-US), 2057 (en-GB), 1036 (fr-FR) and 1031 (de-DE) carry
// Windows' own values; every other locale ICU maps to an LCID is derived from
// ICU's data, with its patterns rewritten as Windows pictures and its text in
// Windows-1252. The user's (and system's) default locale is LM_USER_LCID,
// decimal ("1031") or hexadecimal ("0x407", "0407"), 1033 when unset.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/win/lasterror.h"

namespace win {

using LCID = std::uint32_t;
using LCTYPE = std::uint32_t;

inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

inline constexpr DWORD LCID_INSTALLED = 1;
inline constexpr DWORD LCID_SUPPORTED = 2;

// Flags combined with an item.
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
inline constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
inline constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;
inline constexpr LCTYPE LOCALE_RETURN_GENITIVE_NAMES = 0x10000000;

inline constexpr LCTYPE LOCALE_ILANGUAGE = 0x01;
inline constexpr LCTYPE LOCALE_SLANGUAGE = 0x02;
inline constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x03;
inline constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x04;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x05;
inline constexpr LCTYPE LOCALE_SCOUNTRY = 0x06;
inline constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x07;
inline constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x08;
inline constexpr LCTYPE LOCALE_SLIST = 0x0C;
inline constexpr LCTYPE LOCALE_IMEASURE = 0x0D;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;
inline constexpr LCTYPE LOCALE_IDIGITS = 0x11;
inline constexpr LCTYPE LOCALE_ILZERO = 0x12;
inline constexpr LCTYPE LOCALE_SCURRENCY = 0x14;
inline constexpr LCTYPE LOCALE_ICURRDIGITS = 0x19;
inline constexpr LCTYPE LOCALE_ICURRENCY = 0x1B;
inline constexpr LCTYPE LOCALE_INEGCURR = 0x1C;
inline constexpr LCTYPE LOCALE_SDATE = 0x1D;
inline constexpr LCTYPE LOCALE_STIME = 0x1E;
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x1F;
inline constexpr LCTYPE LOCALE_SLONGDATE = 0x20;
inline constexpr LCTYPE LOCALE_IDATE = 0x21;
inline constexpr LCTYPE LOCALE_ITIME = 0x23;
inline constexpr LCTYPE LOCALE_ITLZERO = 0x25;
inline constexpr LCTYPE LOCALE_S1159 = 0x28;
inline constexpr LCTYPE LOCALE_S2359 = 0x29;
// Day names from Monday (1) to Sunday (7); month names January to December.
inline constexpr LCTYPE LOCALE_SDAYNAME1 = 0x2A;
inline constexpr LCTYPE LOCALE_SDAYNAME2 = 0x2B;
inline constexpr LCTYPE LOCALE_SDAYNAME3 = 0x2C;
inline constexpr LCTYPE LOCALE_SDAYNAME4 = 0x2D;
inline constexpr LCTYPE LOCALE_SDAYNAME5 = 0x2E;
inline constexpr LCTYPE LOCALE_SDAYNAME6 = 0x2F;
inline constexpr LCTYPE LOCALE_SDAYNAME7 = 0x30;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x31;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME2 = 0x32;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME3 = 0x33;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME4 = 0x34;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME5 = 0x35;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME6 = 0x36;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME7 = 0x37;
inline constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x38;
inline constexpr LCTYPE LOCALE_SMONTHNAME2 = 0x39;
inline constexpr LCTYPE LOCALE_SMONTHNAME3 = 0x3A;
inline constexpr LCTYPE LOCALE_SMONTHNAME4 = 0x3B;
inline constexpr LCTYPE LOCALE_SMONTHNAME5 = 0x3C;
inline constexpr LCTYPE LOCALE_SMONTHNAME6 = 0x3D;
inline constexpr LCTYPE LOCALE_SMONTHNAME7 = 0x3E;
inline constexpr LCTYPE LOCALE_SMONTHNAME8 = 0x3F;
inline constexpr LCTYPE LOCALE_SMONTHNAME9 = 0x40;
inline constexpr LCTYPE LOCALE_SMONTHNAME10 = 0x41;
inline constexpr LCTYPE LOCALE_SMONTHNAME11 = 0x42;
inline constexpr LCTYPE LOCALE_SMONTHNAME12 = 0x43;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x44;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME2 = 0x45;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME3 = 0x46;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME4 = 0x47;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME5 = 0x48;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME6 = 0x49;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME7 = 0x4A;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME8 = 0x4B;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME9 = 0x4C;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME10 = 0x4D;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME11 = 0x4E;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME12 = 0x4F;
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x59;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x5A;
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
inline constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;

// GetDateFormatA flags.
inline constexpr DWORD DATE_SHORTDATE = 0x01;
inline constexpr DWORD DATE_LONGDATE = 0x02;

struct SYSTEMTIME {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();

// The item's text (terminator included in the count) in data. With size 0 the
// result is the size needed. 0 on failure: ERROR_INVALID_PARAMETER for an
// unknown locale, ERROR_INVALID_FLAGS for an unknown item or flag,
// ERROR_INSUFFICIENT_BUFFER when the text does not fit. With
// LOCALE_RETURN_NUMBER a numeric item is stored as a 4-byte number and the
// result is 4.
int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size);
// The same as text; nothing (and the last error set) on failure.
std::optional<std::string> GetLocaleInfoA(LCID locale, LCTYPE type);

// Formats a date (null: today) with a Windows picture (null: the locale's
// short date, or its long date with DATE_LONGDATE). The weekday is computed
// from the date. Results and errors as GetLocaleInfoA; an impossible date is
// ERROR_INVALID_PARAMETER.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, const char* format, char* out, int size);
std::optional<std::string> GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, const char* format);

// LCID_INSTALLED or LCID_SUPPORTED: every locale this layer knows is both.
bool IsValidLocale(LCID locale, DWORD flags);
// Calls the procedure with each locale as 8 hexadecimal digits ("00000409"),
// in ascending order, until it returns false.
using LOCALE_ENUMPROCA = std::function<bool(const char* localeString)>;
bool EnumSystemLocalesA(const LOCALE_ENUMPROCA& proc, DWORD flags);

// The ICU locale behind an LCID ("nl_NL"); empty for an unknown locale. The
// defaults (0, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT) resolve first.
std::string icuLocaleName(LCID locale);

}  // namespace win
