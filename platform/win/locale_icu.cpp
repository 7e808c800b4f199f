// Locales outside the fixed table, derived from ICU's data: names, number and
// currency conventions, and date and time patterns rewritten as Windows
// pictures.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/unum.h>

#include "platform/win/codepage.h"
#include "platform/win/locale_data.h"

namespace win::nls {

namespace {

// Windows' three-letter language abbreviations, which follow no ISO list;
// other locales take the ISO 639-2 code in upper case.
const std::map<LCID, const char*> kAbbrevLanguage = {
    {0x0401, "ARA"}, {0x0402, "BGR"}, {0x0403, "CAT"}, {0x0404, "CHT"}, {0x0405, "CSY"}, {0x0406, "DAN"},
    {0x0407, "DEU"}, {0x0408, "ELL"}, {0x0409, "ENU"}, {0x040A, "ESP"}, {0x040B, "FIN"}, {0x040C, "FRA"},
    {0x040D, "HEB"}, {0x040E, "HUN"}, {0x040F, "ISL"}, {0x0410, "ITA"}, {0x0411, "JPN"}, {0x0412, "KOR"},
    {0x0413, "NLD"}, {0x0414, "NOR"}, {0x0415, "PLK"}, {0x0416, "PTB"}, {0x0418, "ROM"}, {0x0419, "RUS"},
    {0x041A, "HRV"}, {0x041B, "SKY"}, {0x041C, "SQI"}, {0x041D, "SVE"}, {0x041E, "THA"}, {0x041F, "TRK"},
    {0x0421, "IND"}, {0x0422, "UKR"}, {0x0423, "BEL"}, {0x0424, "SLV"}, {0x0425, "ETI"}, {0x0426, "LVI"},
    {0x0427, "LTH"}, {0x0429, "FAR"}, {0x042A, "VIT"}, {0x042D, "EUQ"}, {0x0436, "AFK"}, {0x0438, "FOS"},
    {0x0439, "HIN"}, {0x043E, "MSL"}, {0x0456, "GLC"}, {0x0804, "CHS"}, {0x0807, "DES"}, {0x0809, "ENG"},
    {0x080A, "ESM"}, {0x080C, "FRB"}, {0x0810, "ITS"}, {0x0813, "NLB"}, {0x0814, "NON"}, {0x0816, "PTG"},
    {0x081D, "SVF"}, {0x0C04, "ZHH"}, {0x0C07, "DEA"}, {0x0C09, "ENA"}, {0x0C0A, "ESN"}, {0x0C0C, "FRC"},
    {0x1004, "ZHI"}, {0x1007, "DEL"}, {0x1009, "ENC"}, {0x100C, "FRS"}, {0x1407, "DEC"}, {0x1409, "ENZ"},
    {0x140C, "FRL"}, {0x1809, "ENI"}, {0x1C09, "ENS"},
};

// International dialling codes, which ICU does not carry (LOCALE_ICOUNTRY).
const std::map<std::string_view, int> kCountryCode = {
    {"US", 1},   {"CA", 1},   {"PR", 1},   {"DO", 1},   {"MX", 52},  {"GB", 44},  {"IE", 353}, {"FR", 33},
    {"BE", 32},  {"LU", 352}, {"MC", 377}, {"CH", 41},  {"LI", 423}, {"DE", 49},  {"AT", 43},  {"NL", 31},
    {"IT", 39},  {"SM", 378}, {"ES", 34},  {"PT", 351}, {"BR", 55},  {"AR", 54},  {"CL", 56},  {"CO", 57},
    {"PE", 51},  {"VE", 58},  {"EC", 593}, {"UY", 598}, {"PY", 595}, {"BO", 591}, {"CR", 506}, {"PA", 507},
    {"GT", 502}, {"SV", 503}, {"HN", 504}, {"NI", 505}, {"SE", 46},  {"FI", 358}, {"DK", 45},  {"NO", 47},
    {"IS", 354}, {"FO", 298}, {"PL", 48},  {"CZ", 420}, {"SK", 421}, {"HU", 36},  {"SI", 386}, {"HR", 385},
    {"RS", 381}, {"BA", 387}, {"ME", 382}, {"MK", 389}, {"AL", 355}, {"BG", 359}, {"RO", 40},  {"MD", 373},
    {"GR", 30},  {"CY", 357}, {"MT", 356}, {"TR", 90},  {"RU", 7},   {"KZ", 7},   {"UA", 380}, {"BY", 375},
    {"EE", 372}, {"LV", 371}, {"LT", 370}, {"GE", 995}, {"AM", 374}, {"AZ", 994}, {"IL", 972}, {"SA", 966},
    {"AE", 971}, {"EG", 20},  {"MA", 212}, {"DZ", 213}, {"TN", 216}, {"LY", 218}, {"ZA", 27},  {"NG", 234},
    {"KE", 254}, {"IN", 91},  {"PK", 92},  {"BD", 880}, {"LK", 94},  {"IR", 98},  {"IQ", 964}, {"JO", 962},
    {"LB", 961}, {"SY", 963}, {"KW", 965}, {"QA", 974}, {"BH", 973}, {"OM", 968}, {"YE", 967}, {"CN", 86},
    {"TW", 886}, {"HK", 852}, {"MO", 853}, {"SG", 65},  {"MY", 60},  {"ID", 62},  {"PH", 63},  {"TH", 66},
    {"VN", 84},  {"JP", 81},  {"KR", 82},  {"AU", 61},  {"NZ", 64},
};

// ICU's locale for an LCID when it names a country.
std::string mappedLocale(LCID lcid) {
  char name[ULOC_FULLNAME_CAPACITY];
  UErrorCode st = U_ZERO_ERROR;
  int32_t n = uloc_getLocaleForLCID(lcid, name, sizeof name, &st);
  // A name that fills the whole buffer would have no terminator, so that case is refused like a
  // failure.
  if (U_FAILURE(st) || n <= 0 || n >= static_cast<int32_t>(sizeof name)) return {};
  // Only the country's length matters here: a name with no country part gives 0, and the LCID then
  // counts as unmapped.
  char country[ULOC_COUNTRY_CAPACITY];
  st = U_ZERO_ERROR;
  if (uloc_getCountry(name, country, sizeof country, &st) <= 0 || U_FAILURE(st)) return {};
  return name;
}

// ASCII-only upper-casing for ISO codes; bytes outside a to z are left as they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Every ICU string bound for LocaleData passes through here, so its text ends in the ANSI code
// page, as the table's does.
std::string ansi(const icu::UnicodeString& s) { return encodeCodePage(s, CP_ANSI); }

// A currency pattern part as a shape: S symbol, N number, "-" and
// parentheses, and a blank where one stands between symbol and number.
std::string currencyShape(const icu::UnicodeString& part) {
  std::string shape;
  for (int32_t i = 0; i < part.length(); ++i) {
    UChar c = part.charAt(i);
    // k stays 0 for any other character, such as a letter or quote, which then adds nothing to the
    // shape.
    char k = 0;
    if (c == 0x00A4)
      k = 'S';
    else if (c == '#' || c == '0' || c == ',' || c == '.' || c == '@' || (c >= '1' && c <= '9'))
      k = 'N';
    else if (c == '-' || c == '(' || c == ')')
      k = static_cast<char>(c);
    else if (c == ' ' || c == 0x00A0 || c == 0x202F)
      k = ' ';
    // Repeats collapse, so "#,##0.00" is a single N, but each '-' is kept; "#,##0.00 ¤" gives "N
    // S".
    if (k && (shape.empty() || shape.back() != k || k == '-')) shape.push_back(k);
  }
  while (!shape.empty() && shape.front() == ' ') shape.erase(0, 1);
  while (!shape.empty() && shape.back() == ' ') shape.pop_back();
  // With blanks trimmed at both ends, a blank survives only between other shape letters, as in "S
  // N".
  return shape;
}

// Each shape's index in kPositive or kNegative is the Windows mode number written out.
void currencyModes(const icu::UnicodeString& pattern, int& positive, int& negative) {
  static const char* kPositive[] = {"SN", "NS", "S N", "N S"};
  static const char* kNegative[] = {"(SN)", "-SN",  "S-N",  "SN-",   "(NS)",  "-NS",   "N-S",   "NS-",
                                    "-N S", "-S N", "N S-", "S N-", "S -N", "N- S", "(S N)", "(N S)"};
  int32_t semi = pattern.indexOf(u';');
  icu::UnicodeString pos = semi < 0 ? pattern : icu::UnicodeString(pattern, 0, semi);
  // Without a ';' the negative form is the positive one with a leading minus, so "¤#,##0.00" gives
  // the negative shape "-SN".
  icu::UnicodeString neg = semi < 0 ? icu::UnicodeString(u"-") + pattern : icu::UnicodeString(pattern, semi + 1);
  std::string p = currencyShape(pos), n = currencyShape(neg);
  // A positive shape not in the list leaves mode 0.
  positive = 0;
  for (int i = 0; i < 4; ++i)
    if (p == kPositive[i]) positive = i;
  // The fallback negative mode is the minus-prefixed form of the positive shape: SN gives 1, NS 5,
  // S N 9, N S 8; a listed negative shape then overrides it. French "#,##0.00 ¤" gives 3 and 8.
  static const int kFromPositive[] = {1, 5, 9, 8};
  negative = kFromPositive[positive];
  for (int i = 0; i < 16; ++i)
    if (n == kNegative[i]) negative = i;
}

// Takes ownership of f and deletes it; only a SimpleDateFormat yields a pattern, so a null or
// other format gives an empty string.
icu::UnicodeString datePattern(icu::DateFormat* f) {
  icu::UnicodeString p;
  if (auto* s = dynamic_cast<icu::SimpleDateFormat*>(f)) s->toPattern(p);
  delete f;
  return p;
}

}  // namespace

const std::vector<LCID>& icuLocales() {
  static const std::vector<LCID> ids = [] {
    std::vector<LCID> v;
    auto consider = [&v](LCID id) {
      // A locale proper has a sublanguage; 7Fh is ICU's invariant "en_US_POSIX".
      if ((id >> 10) != 0 && !mappedLocale(id).empty()) v.push_back(id);
    };
    for (int32_t i = 0, n = uloc_countAvailable(); i < n; ++i) consider(uloc_getLCID(uloc_getAvailable(i)));
    // Each LCID of kAbbrevLanguage is tried whether or not ICU's available list names it.
    for (const auto& [id, abbrev] : kAbbrevLanguage) consider(id);
    // Sorted and deduplicated, as both sources can give the same LCID; the binary search in
    // icuLocaleFor depends on this order.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }();
  return ids;
}

std::string icuLocaleFor(LCID lcid) {
  const auto& ids = icuLocales();
  // An LCID outside the list gives an empty name even where mappedLocale alone would map it, such
  // as one with no sublanguage.
  if (!std::binary_search(ids.begin(), ids.end(), lcid)) return {};
  return mappedLocale(lcid);
}

// Quoted and non-letter text gathers in literal, and each run of one letter becomes a Windows
// field; letters with no Windows counterpart are dropped, while the text around them stays.
icu::UnicodeString windowsPicture(const icu::UnicodeString& pattern, bool fullYear) {
  icu::UnicodeString out, literal;
  auto flush = [&] {
    if (literal.isEmpty()) return;
    // Literal text is quoted only when it holds a letter or quote Windows would read as a field:
    // "d 'de' MMMM" gathers " de " and writes "d' de 'MMMM".
    bool quote = false;
    for (int32_t i = 0; i < literal.length(); ++i)
      if (u_isalpha(literal.charAt(i)) || literal.charAt(i) == '\'') quote = true;
    if (quote) {
      icu::UnicodeString q(literal);
      q.findAndReplace(u"'", u"''");
      out.append(u'\'').append(q).append(u'\'');
    } else {
      out.append(literal);
    }
    literal.remove();
  };
  auto field = [&](const char16_t* text) {
    flush();
    out.append(text);
  };
  for (int32_t i = 0; i < pattern.length();) {
    UChar c = pattern.charAt(i);
    // A doubled quote outside a quoted run is one quote; a quoted run ends at the next lone quote,
    // with a doubled one inside it also one quote, and an unclosed run takes the rest of the
    // pattern.
    if (c == '\'') {
      if (i + 1 < pattern.length() && pattern.charAt(i + 1) == '\'') {
        literal.append(u'\'');
        i += 2;
        continue;
      }
      for (++i; i < pattern.length(); ++i) {
        if (pattern.charAt(i) == '\'') {
          if (i + 1 < pattern.length() && pattern.charAt(i + 1) == '\'') {
            literal.append(u'\'');
            ++i;
            continue;
          }
          ++i;
          break;
        }
        literal.append(pattern.charAt(i));
      }
      continue;
    }
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      literal.append(c);
      ++i;
      continue;
    }
    // n is the run length, 4 for "EEEE", which picks the Windows field's width below.
    int32_t n = 1;
    while (i + n < pattern.length() && pattern.charAt(i + n) == c) ++n;
    i += n;
    switch (c) {
      case 'G': field(u"gg"); break;
      case 'y': case 'Y': case 'u': case 'U': case 'r':
        // Any year run but two letters becomes yyyy, and with fullYear two letters do too.
        field(n == 2 && !fullYear ? u"yy" : u"yyyy");
        break;
      case 'M': case 'L':
        // Month runs of 3 and of 5 or more both become MMM.
        field(n == 1 ? u"M" : n == 2 ? u"MM" : n == 4 ? u"MMMM" : u"MMM");
        break;
      case 'd': field(n == 1 ? u"d" : u"dd"); break;
      case 'E': field(n == 4 ? u"dddd" : u"ddd"); break;
      case 'c': case 'e':
        // Runs of one or two c or e letters are numeric weekdays, which have no Windows form, and
        // are dropped.
        if (n >= 3) field(n == 4 ? u"dddd" : u"ddd");
        break;
      case 'h': case 'K': field(n == 1 ? u"h" : u"hh"); break;
      case 'H': case 'k': field(n == 1 ? u"H" : u"HH"); break;
      case 'm': field(n == 1 ? u"m" : u"mm"); break;
      case 's': field(n == 1 ? u"s" : u"ss"); break;
      case 'a': case 'b': case 'B': field(u"tt"); break;
      default: break;  // zones, fractions, quarters, weeks: no Windows picture
    }
  }
  flush();
  // trim removes blanks left at either end by a dropped field: "HH:mm:ss z" becomes "HH:mm:ss".
  return out.trim();
}

std::unique_ptr<LocaleData> icuLocaleData(LCID lcid, bool formats) {
  std::string name = icuLocaleFor(lcid);
  // Null for any LCID outside icuLocales.
  if (name.empty()) return nullptr;
  icu::Locale loc(name.c_str());
  const icu::Locale& en = icu::Locale::getEnglish();
  auto d = std::make_unique<LocaleData>();
  // s is scratch space: each display-name call writes into it, and ansi converts the result before
  // the next call.
  icu::UnicodeString s;
  d->lcid = lcid;
  d->icuName = name;
  d->language = ansi(icu::Locale(loc.getBaseName()).getDisplayName(en, s));
  d->engLanguage = ansi(loc.getDisplayLanguage(en, s));
  d->nativeLanguage = ansi(loc.getDisplayLanguage(loc, s));
  // country and engCountry both take the English country name, as the table's entries do.
  d->country = d->engCountry = ansi(loc.getDisplayCountry(en, s));
  d->nativeCountry = ansi(loc.getDisplayCountry(loc, s));
  d->isoLanguage = loc.getLanguage();
  d->isoCountry = loc.getCountry();
  d->abbrevCountry = upper(loc.getISO3Country());
  auto abbrev = kAbbrevLanguage.find(lcid);
  d->abbrevLanguage = abbrev != kAbbrevLanguage.end() ? abbrev->second : upper(loc.getISO3Language());
  auto code = kCountryCode.find(d->isoCountry);
  // 0 for a country outside kCountryCode.
  d->countryCode = code != kCountryCode.end() ? code->second : 0;
  // Without formats the number, currency and date fields keep LocaleData's defaults until
  // icuLocaleFormats is called on the same data.
  if (formats) icuLocaleFormats(*d);
  return d;
}

void icuLocaleFormats(LocaleData& data) {
  // Only icuName is read from data, so it must already be set, as icuLocaleData does; the other
  // fields are filled in place.
  const std::string& name = data.icuName;
  icu::Locale loc(name.c_str());
  LocaleData* d = &data;
  UErrorCode st = U_ZERO_ERROR;
  // 1 only for the US measurement system; every other system gives 0.
  d->measure = ulocdata_getMeasurementSystem(name.c_str(), &st) == UMS_US ? 1 : 0;

  st = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(loc, st);
  d->decimal = ansi(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  // Windows keeps the no-break space where newer data has the narrow one.
  icu::UnicodeString group = symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
  d->thousand = ansi(group.findAndReplace(u"\u202F", u"\u00A0"));
  // The list separator keeps clear of the decimal sign: ";" where the decimal is "," and ","
  // otherwise.
  d->list = d->decimal == "," ? ";" : ",";

  st = U_ZERO_ERROR;
  // A failed open leaves currency, both modes and currDigits as they were.
  if (UNumberFormat* nf = unum_open(UNUM_CURRENCY, nullptr, 0, name.c_str(), nullptr, &st); U_SUCCESS(st)) {
    UChar buf[128];
    UErrorCode s2 = U_ZERO_ERROR;
    // A symbol or pattern longer than 128 units sets an error in s2 and is skipped.
    int32_t n = unum_getSymbol(nf, UNUM_CURRENCY_SYMBOL, buf, 128, &s2);
    if (U_SUCCESS(s2)) d->currency = ansi(icu::UnicodeString(buf, n));
    s2 = U_ZERO_ERROR;
    // The pattern is read unlocalized, so it holds the plain symbols currencyShape looks for.
    n = unum_toPattern(nf, false, buf, 128, &s2);
    if (U_SUCCESS(s2)) currencyModes(icu::UnicodeString(buf, n), d->currencyMode, d->negCurrency);
    d->currDigits = unum_getAttribute(nf, UNUM_MAX_FRACTION_DIGITS);
    unum_close(nf);
  }

  // fullYear makes every date picture carry four-digit years, so a short "dd/MM/yy" becomes
  // "dd/MM/yyyy".
  d->shortDate = ansi(windowsPicture(datePattern(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc)), true));
  d->longDate = ansi(windowsPicture(datePattern(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, loc)), true));
  // The locale's own hour cycle with minutes and seconds: plainer than its
  // medium time pattern, which some locales spell out ("HH 'h' mm 'min'").
  st = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(loc, st));
  // The skeleton letter j asks for the locale's preferred hour letter; the medium time pattern is
  // used when the generator fails or gives nothing.
  icu::UnicodeString time = U_SUCCESS(st) ? gen->getBestPattern(u"jmmss", st) : icu::UnicodeString();
  if (U_FAILURE(st) || time.isEmpty())
    time = datePattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, loc));
  d->timeFormat = ansi(windowsPicture(time, true));
  // Separators come from the finished pictures, so "dd.MM.yyyy" gives ".".
  d->dateSep = pictureSeparator(d->shortDate);
  d->timeSep = pictureSeparator(d->timeFormat);

  st = U_ZERO_ERROR;
  icu::DateFormatSymbols names(loc, st);
  if (U_SUCCESS(st)) {
    using S = icu::DateFormatSymbols;
    int32_t n = 0;
    const icu::UnicodeString* ampm = names.getAmPmStrings(n);
    // With fewer than two strings, am and pm keep their defaults.
    if (n >= 2) {
      d->am = ansi(ampm[0]);
      d->pm = ansi(ampm[1]);
    }
    auto fill = [&](auto& target, S::DtContextType ctx, S::DtWidthType width, bool weekdays) {
      int32_t count = 0;
      const icu::UnicodeString* v =
          weekdays ? names.getWeekdays(count, ctx, width) : names.getMonths(count, ctx, width);
      if (weekdays) {
        // ICU counts from Sunday at index 1; Windows from Monday.
        for (int i = 0; i < 7 && count >= 8; ++i) target[i] = ansi(v[(i + 1) % 7 + 1]);
      } else {
        // A shorter month array leaves the remaining months unchanged.
        for (int i = 0; i < 12 && i < count; ++i) target[i] = ansi(v[i]);
      }
    };
    fill(d->days, S::STANDALONE, S::WIDE, true);
    fill(d->abbrevDays, S::STANDALONE, S::ABBREVIATED, true);
    fill(d->months, S::STANDALONE, S::WIDE, false);
    fill(d->abbrevMonths, S::STANDALONE, S::ABBREVIATED, false);
    fill(d->genitiveMonths, S::FORMAT, S::WIDE, false);
    fill(d->genitiveAbbrevMonths, S::FORMAT, S::ABBREVIATED, false);
  }
}

}  // namespace win::nls
