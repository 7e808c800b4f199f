// LMPICCT's locale data: loading IG from the Windows locale tables or from an
// ".nls" file, writing it back, and exchanging it with callers.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/rt/date.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/win/nls.h"
#include "translation/lmpicct.h"

namespace lm {

namespace {

// Every key that GETNLSGROUP reads from a file and CREATENLS writes lives in this one INI section,
// so a written file reads back under the same section.
constexpr const char* kSection = "Intl";

// A numeric locale item: its text, at most 6 characters, as a number.
long numberItem(std::uint32_t lcid, std::uint32_t item) {
  // Only the first 6 characters are converted. A failed query gives an empty text, and that empty
  // text is what gets converted.
  return rt::toLong(GetLocaleText(lcid, item).substr(0, 6));
}

// The names of a locale, Sunday first for the days.
void loadNames(NLSGT& g, std::uint32_t lcid) {
  // The arrays are indexed from 1. The Windows day items start with Monday, so SDAYNAME1 to
  // SDAYNAME6 go to slots 2 to 7 (i=1, Monday, lands in DAYARRAY(2)) and SDAYNAME7 goes to slot 1.
  // This relies on each item group being numbered consecutively.
  for (int i = 1; i <= 12; ++i) {
    g.MONTHARRAY(i) = GetLocaleText(lcid, win::LOCALE_SMONTHNAME1 - 1 + i);
    g.MONARRAY(i) = GetLocaleText(lcid, win::LOCALE_SABBREVMONTHNAME1 - 1 + i);
    if (i <= 6) {
      g.DAYARRAY(i + 1) = GetLocaleText(lcid, win::LOCALE_SDAYNAME1 - 1 + i);
      g.ABBREVDAYARRAY(i + 1) = GetLocaleText(lcid, win::LOCALE_SABBREVDAYNAME1 - 1 + i);
    } else if (i == 7) {
      g.DAYARRAY(1) = GetLocaleText(lcid, win::LOCALE_SDAYNAME7);
      g.ABBREVDAYARRAY(1) = GetLocaleText(lcid, win::LOCALE_SABBREVDAYNAME7);
    }
  }
}

// Returns -1 for any character that is not a hex digit.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::uint32_t HexToNumber(std::string_view text) {
  std::uint32_t value = 0;
  // A non-hex character counts as a 0 digit instead of ending the number, so "04G7" gives 0x0407.
  // More than 8 digits wrap modulo 2^32.
  for (char c : rt::CLIP(text)) value = value * 16 + static_cast<std::uint32_t>(std::max(hexDigit(c), 0));
  return value;
}

std::string NumberToHex(std::uint32_t value, int digits, bool four) {
  static const char kDigits[] = "0123456789ABCDEF";
  // With four set, the width is always 4 whatever digits says; otherwise digits is held to 1..8.
  int n = four ? 4 : std::clamp(digits, 1, 8);
  std::string out(n, '0');
  // The digits fill from the right and higher ones are dropped: 0x407 gives "0407", and 0x12345
  // with four gives "2345".
  for (int i = n - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
  return out;
}

// Only the two listed Windows errors map to codes; any other last error counts as Ok. With check
// and a nonzero lcid, the validity test overrides that mapping, and not supported is tested before
// not installed.
std::int32_t NlsError(std::uint32_t lcid, bool check) {
  std::int32_t code = nlserr::Ok;
  switch (win::GetLastError()) {
    case win::ERROR_INVALID_PARAMETER: code = nlserr::InvalidParameter; break;
    case win::ERROR_BADDB: code = nlserr::RegistryCorrupt; break;
    default: break;
  }
  if (check && lcid != 0) {
    if (!win::IsValidLocale(lcid, win::LCID_SUPPORTED))
      code = nlserr::NotSupported;
    else if (!win::IsValidLocale(lcid, win::LCID_INSTALLED))
      code = nlserr::NotInstalled;
  }
  return code;
}

std::string GetLocaleText(std::uint32_t lcid, std::uint32_t item) {
  // A stale error from an earlier call must not pass for this query's.
  win::SetLastError(win::ERROR_SUCCESS);
  // The first call asks only for the size, which includes the terminating null.
  int size = win::GetLocaleInfoA(lcid, item, nullptr, 0);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  int got = win::GetLocaleInfoA(lcid, item, text.data(), size);
  // Dropping the last character removes the null. A second call that fails leaves an empty text.
  text.resize(got > 0 ? static_cast<std::size_t>(got - 1) : 0);
  return text;
}

LMPICCT::BYTE LMPICCT::INIT(ULONG lcid, ULONG flags, ULONG currlcid, std::optional<std::string_view> sourcecurrency) {
  // KILL runs only when already initialised, so a re-initialisation starts from an empty IG.
  // SOURCECURRENCY is therefore set only when a value is passed.
  if (INITIALIZED) KILL();
  IG.ENTRYFLAGS = IG.DISPLAYFLAGS = flags;
  // A currency locale of 0 means the locale itself.
  IG.CURRLCID = currlcid ? currlcid : lcid;
  if (sourcecurrency) IG.SOURCECURRENCY = *sourcecurrency;
  SETLOCALE(lcid, IG.CURRLCID);
  // LASTERRORCODE is the one GETNLSGROUP left.
  INITIALIZED = LASTERRORCODE == nlserr::Ok;
  return INITIALIZED;
}

// Unlike the lcid form, this form does not KILL first. When the file is missing, IG stays as it
// was and the object is left uninitialised.
LMPICCT::BYTE LMPICCT::INIT(std::string_view nlsfile) {
  INITIALIZED = 0;
  if (rt::EXISTS(nlsfile)) {
    SETLOCALE(nlsfile);
    INITIALIZED = LASTERRORCODE == nlserr::Ok;
  } else {
    LASTERRORCODE = nlserr::NoLocale;
  }
  return INITIALIZED;
}

// IG goes back to a default-constructed group.
void LMPICCT::KILL() {
  IG = NLSGT();
  INITIALIZED = 0;
}

void LMPICCT::SETLOCALE(ULONG lcid, ULONG currlcid) {
  IG.CURRLCID = currlcid;
  loadIG(lcid);
  // CURRENTLCID is recorded even when the load fails.
  CURRENTLCID = lcid;
}

// A missing file changes nothing, not even LASTERRORCODE.
void LMPICCT::SETLOCALE(std::string_view nlsfile) {
  if (rt::EXISTS(nlsfile)) loadIG(nlsfile);
}

// The whole group is reloaded from CURRENTLCID, so the currency values follow the new currency
// locale.
void LMPICCT::SETCURRLCID(ULONG currlcid) {
  IG.CURRLCID = currlcid;
  loadIG(CURRENTLCID);
}

void LMPICCT::loadIG(ULONG lcid) {
  // A failed load only clears INITIALIZED; setting it is left to INIT.
  if (GETNLSGROUP(IG, lcid) != nlserr::Ok) INITIALIZED = 0;
}

void LMPICCT::loadIG(std::string_view nlsfile) {
  if (GETNLSGROUP(IG, nlsfile) != nlserr::Ok) INITIALIZED = 0;
}

void LMPICCT::SETSOURCECURR(std::string_view symbol) { IG.SOURCECURRENCY = symbol; }
void LMPICCT::SETENTRYFLAGS(ULONG flags) { IG.ENTRYFLAGS = flags; }
void LMPICCT::SETDISPLAYFLAGS(ULONG flags) { IG.DISPLAYFLAGS = flags; }

LMPICCT::LONG LMPICCT::GETNLSGROUP(NLSGT& g, ULONG lcid) {
  using namespace win;
  LASTERRORCODE = nlserr::Ok;
  // A locale loaded by number has no file, so CURRENTLOCALE then reports an empty name.
  CURRENTNLSFILE.clear();
  // For example, 0x407 is stored as "0407"; the file form reads it back through HexToNumber.
  g.ILANGUAGE = NumberToHex(lcid, 4, true);
  g.SABBREVLANGNAME = GetLocaleText(lcid, LOCALE_SABBREVLANGNAME);
  // Only the first query is checked, without the validity test. Failures of the later items are
  // not reported.
  if (LONG code = NlsError(lcid, false)) {
    LASTERRORCODE = code;
    return code;
  }
  g.SNATIVELANGNAME = GetLocaleText(lcid, LOCALE_SNATIVELANGNAME);
  g.SLANGUAGE = GetLocaleText(lcid, LOCALE_SLANGUAGE);
  g.SENGLANGUAGE = GetLocaleText(lcid, LOCALE_SENGLANGUAGE);
  g.SCOUNTRY = GetLocaleText(lcid, LOCALE_SCOUNTRY);
  g.SNATIVECTRYNAME = GetLocaleText(lcid, LOCALE_SNATIVECTRYNAME);
  g.SENGCOUNTRY = GetLocaleText(lcid, LOCALE_SENGCOUNTRY);
  g.ICOUNTRY = static_cast<std::int16_t>(numberItem(lcid, LOCALE_ICOUNTRY));
  g.SLIST = GetLocaleText(lcid, LOCALE_SLIST);
  g.IMEASURE = static_cast<BYTE>(numberItem(lcid, LOCALE_IMEASURE));
  g.SDECIMAL = GetLocaleText(lcid, LOCALE_SDECIMAL);
  g.STHOUSAND = GetLocaleText(lcid, LOCALE_STHOUSAND);
  g.IDIGITS = static_cast<BYTE>(numberItem(lcid, LOCALE_IDIGITS));
  g.ILZERO = static_cast<BYTE>(numberItem(lcid, LOCALE_ILZERO));
  g.INEGNUMBER = static_cast<BYTE>(numberItem(lcid, LOCALE_INEGNUMBER));
  g.SDATE = GetLocaleText(lcid, LOCALE_SDATE);
  g.STIME = GetLocaleText(lcid, LOCALE_STIME);
  g.SSHORTDATE = GetLocaleText(lcid, LOCALE_SSHORTDATE);
  g.SLONGDATE = GetLocaleText(lcid, LOCALE_SLONGDATE);
  g.IDATE = static_cast<BYTE>(numberItem(lcid, LOCALE_IDATE));
  g.ITIME = static_cast<BYTE>(numberItem(lcid, LOCALE_ITIME));
  g.ITLZERO = static_cast<BYTE>(numberItem(lcid, LOCALE_ITLZERO));
  g.S1159 = GetLocaleText(lcid, LOCALE_S1159);
  g.S2359 = GetLocaleText(lcid, LOCALE_S2359);
  loadNames(g, lcid);

  // Currency values come from the currency locale when Windows has it;
  // otherwise from the locale itself, which then names its language by
  // the three-letter abbreviation.
  ULONG from = lcid;
  // NlsError also reads the error left by the last month-name query. So the currency locale is
  // used only when it is nonzero, supported, installed and that error is clear.
  if (g.CURRLCID != 0 && NlsError(g.CURRLCID, true) == nlserr::Ok) {
    from = g.CURRLCID;
    g.SCURRENCY = GetLocaleText(from, LOCALE_SCURRENCY);
  } else {
    g.SCURRENCY = GetLocaleText(from, LOCALE_SCURRENCY);
    g.SLANGUAGE = GetLocaleText(lcid, LOCALE_SABBREVLANGNAME);
  }
  // These three numbers come from the same locale as the symbol.
  g.ICURRDIGITS = static_cast<BYTE>(numberItem(from, LOCALE_ICURRDIGITS));
  g.ICURRENCY = static_cast<BYTE>(numberItem(from, LOCALE_ICURRENCY));
  g.INEGCURRENCY = static_cast<BYTE>(numberItem(from, LOCALE_INEGCURR));
  return LASTERRORCODE;
}

LMPICCT::LONG LMPICCT::GETNLSGROUP(NLSGT& g, std::string_view nlsfile) {
  // The names IG held before the load, should the file fill IG itself.
  const NLSGT before = IG;
  LASTERRORCODE = nlserr::Ok;
  // A group loaded from a file has no locale number, so CURRENTLCID is 0 from here on, even if the
  // load fails.
  CURRENTLCID = 0;
  CURRENTNLSFILE = nlsfile;
  // Each value is taken up to its field's width, so that a group written by
  // CREATENLS reads back whole.
  auto text = [&](const char* key, std::string_view deflt = {}) { return rt::GETINI(kSection, key, deflt, nlsfile); };
  // A number goes into its field as that field's type can hold it: the whole
  // part, held to the type's range, since a damaged or hand-edited file may
  // say anything ("iDigits=410", "EntryFlags=-1").
  auto number = [&](auto& field, const char* key) {
    using T = std::remove_reference_t<decltype(field)>;
    // The whole part is kept, so "3.9" gives 3 and "-2.5" gives -2. A text that is not a number
    // (NaN) gives 0, and an unsigned field receiving -1 gets 0.
    double v = std::trunc(rt::toNumber(text(key)));
    constexpr double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    field = std::isnan(v) ? T{0} : static_cast<T>(std::clamp(v, lo, hi));
  };

  g.SABBREVLANGNAME = text("sAbbrevLangName");
  if (g.SABBREVLANGNAME.blank()) {
    // The load stops with only this field written; every other field of g keeps its earlier value.
    LASTERRORCODE = nlserr::NoAbbrevLangName;
    return LASTERRORCODE;
  }
  g.SNATIVECTRYNAME = text("sNativeCtryName");
  g.SENGCOUNTRY = text("sEngCountry");
  g.SLANGUAGE = text("sLanguage");
  g.SNATIVELANGNAME = text("sNativeLangName");
  g.SCOUNTRY = text("sCountry");
  number(g.ICOUNTRY, "iCountry");
  g.SLIST = text("sList");
  number(g.IMEASURE, "iMeasure");
  g.SDECIMAL = text("sDecimal");
  g.STHOUSAND = text("sThousand");
  number(g.IDIGITS, "iDigits");
  number(g.ILZERO, "ilZero");
  number(g.INEGNUMBER, "iNegNumber");
  g.SCURRENCY = text("sCurrency");
  number(g.ICURRDIGITS, "iCurrDigits");
  number(g.ICURRENCY, "iCurrency");
  number(g.INEGCURRENCY, "iNegCurrency");
  g.SDATE = text("sDate");
  g.STIME = text("sTime");
  g.SSHORTDATE = text("sShortDate");
  g.SLONGDATE = text("sLongDate");
  number(g.IDATE, "iDate");
  number(g.ITIME, "iTime");
  number(g.ITLZERO, "iTLZero");
  g.S1159 = text("s1159");
  g.S2359 = text("s2359");
  number(g.ENTRYFLAGS, "EntryFlags");
  number(g.DISPLAYFLAGS, "DisplayFlags");
  // The default "None" marks a name list as absent, which sends it to the derivation below.
  g.MONSTR = text("MonStr", "None");
  g.MONTHSTR = text("MonthStr", "None");
  g.DAYSTR = text("DayStr", "None");
  g.ABBREVDAYSTR = text("AbbrevDayStr", "None");
  // The currency locale is only read here; the currency values are not reloaded from it.
  number(g.CURRLCID, "CurrLCID");
  g.ILANGUAGE = text("iLanguage");

  // Names the file leaves out come from the object's current names. When the
  // file fills IG itself those would be the file's own gaps, so they come
  // from the file's locale when Windows knows it, else from IG as it was.
  const bool namesMissing = g.MONTHSTR == "None" || g.MONSTR == "None" || g.DAYSTR == "None" || g.ABBREVDAYSTR == "None";
  NLSGT fromLocale;
  const NLSGT* source = &IG;
  // The fallback to the file's locale applies only when g is IG itself. A separate group takes its
  // missing names from IG as it stands.
  if (&g == &IG && namesMissing) {
    // For example, "0407" gives 0x407.
    ULONG lcid = HexToNumber(g.ILANGUAGE);
    if (lcid != 0 && win::IsValidLocale(lcid, win::LCID_SUPPORTED)) {
      loadNames(fromLocale, lcid);
      source = &fromLocale;
    } else {
      source = &before;
    }
  }
  // Flags 0 pick the full month names and the abbreviated day names.
  if (g.MONTHSTR == "None")
    for (int m = 1; m <= 12; ++m) g.MONTHARRAY(m) = monthName(*source, rt::DATE(m, 1, 1996), 0);
  // This runs after the full names are filled, so if both lists are absent the abbreviations come
  // from the derived names: "September" gives "Sep".
  if (g.MONSTR == "None")
    for (int m = 1; m <= 12; ++m) g.MONARRAY(m) = g.MONTHARRAY(m).view().substr(0, 3);
  if (g.DAYSTR == "None")  // the week from Sunday 7 April 1996
    for (int d = 1; d <= 7; ++d) g.DAYARRAY(d) = dayName(*source, rt::DATE(4, 6 + d, 1996), 0);
  // The abbreviated days are the first two characters of the full names already in g, so "Sunday"
  // gives "Su".
  if (g.ABBREVDAYSTR == "None")
    for (int d = 1; d <= 7; ++d) g.ABBREVDAYARRAY(d) = g.DAYARRAY(d).view().substr(0, 2);
  return LASTERRORCODE;
}

// When the object is uninitialised, group is left untouched and only the error is set.
void LMPICCT::GETCURRENTNLSGROUP(NLSGT& group) {
  if (!INITIALIZED) {
    LASTERRORCODE = nlserr::NoLocale;
    return;
  }
  LASTERRORCODE = nlserr::Ok;
  group = IG;
}

// The group is taken as given. CURRENTLCID and CURRENTNLSFILE are left as they were, and the
// object counts as initialised from then on.
LMPICCT::BYTE LMPICCT::SETNLSGROUP(const NLSGT& group) {
  IG = group;
  INITIALIZED = 1;
  return INITIALIZED;
}

// It writes the same keys GETNLSGROUP reads. Numbers are written in decimal, which the file
// loader's number conversion reads back.
void LMPICCT::CREATENLS(std::string_view nlsfile) {
  if (!INITIALIZED) {
    LASTERRORCODE = nlserr::NoLocale;
    return;
  }
  LASTERRORCODE = nlserr::Ok;
  auto put = [&](const char* key, std::string_view value) { rt::PUTINI(kSection, key, value, nlsfile); };
  auto num = [&](const char* key, long value) { put(key, std::to_string(value)); };
  put("iLanguage", IG.ILANGUAGE);
  put("sAbbrevLangName", IG.SABBREVLANGNAME);
  put("sEngLanguage", IG.SENGLANGUAGE);
  put("sLanguage", IG.SLANGUAGE);
  put("sNativeLangName", IG.SNATIVELANGNAME);
  num("iCountry", IG.ICOUNTRY);
  put("sEngCountry", IG.SENGCOUNTRY);
  put("sCountry", IG.SCOUNTRY);
  put("sNativeCtryName", IG.SNATIVECTRYNAME);
  put("sList", IG.SLIST);
  num("iMeasure", IG.IMEASURE);
  put("sDecimal", IG.SDECIMAL);
  put("sThousand", IG.STHOUSAND);
  num("iDigits", IG.IDIGITS);
  num("ilZero", IG.ILZERO);
  num("iNegNumber", IG.INEGNUMBER);
  put("sCurrency", IG.SCURRENCY);
  num("iCurrDigits", IG.ICURRDIGITS);
  num("iCurrency", IG.ICURRENCY);
  num("iNegCurrency", IG.INEGCURRENCY);
  put("sDate", IG.SDATE);
  put("sTime", IG.STIME);
  put("sShortDate", IG.SSHORTDATE);
  put("sLongDate", IG.SLONGDATE);
  num("iDate", IG.IDATE);
  num("iTime", IG.ITIME);
  num("iTLZero", IG.ITLZERO);
  put("s1159", IG.S1159);
  put("s2359", IG.S2359);
  put("MonthStr", IG.MONTHSTR);
  put("MonStr", IG.MONSTR);
  put("DayStr", IG.DAYSTR);
  put("AbbrevDayStr", IG.ABBREVDAYSTR);
  num("EntryFlags", IG.ENTRYFLAGS);
  num("DisplayFlags", IG.DISPLAYFLAGS);
  num("CurrLCID", IG.CURRLCID);
}

// After a file load, lcid is 0 and nlsfile names the file. After a load by number, nlsfile is
// empty and lcid is that locale.
LMPICCT::LONG LMPICCT::CURRENTLOCALE(std::string& nlsfile, ULONG& lcid) {
  if (!INITIALIZED) {
    nlsfile.clear();
    lcid = 0;
    LASTERRORCODE = nlserr::NoLocale;
    return LASTERRORCODE;
  }
  // Trailing blanks of the stored name are cut.
  nlsfile = CURRENTNLSFILE.clip();
  lcid = CURRENTLCID;
  LASTERRORCODE = nlserr::Ok;
  return LASTERRORCODE;
}

}  // namespace lm
