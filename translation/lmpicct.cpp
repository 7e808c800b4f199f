// LMPICCT's picture operations: source pictures rewritten for the locale in
// IG, and the locale's names, time text and long date.

#include "translation/lmpicct.h"

#include <algorithm>
#include <cstdio>

#include "platform/rt/date.h"
#include "platform/rt/message.h"
#include "platform/rt/picture.h"
#include "platform/rt/string.h"
#include "platform/win/chars.h"
#include "platform/win/nls.h"

namespace lm {

using namespace picflag;

namespace {

// Upper bound on every picture and text returned here; GETSHORTDATEPIC passes 20 and GETLONGDATE
// 30 instead.
constexpr std::size_t kResultMax = 64;
constexpr long kFirstDate = 4;        // 1 January 1801
constexpr long kLastDate = 2994626;   // 31 December 9999
// The sign styles numberRules can set; when none is left, NoSign is added so GETNUMBERPIC writes
// no sign at all.
constexpr std::uint32_t kSignBits = SignParentheses | LeadingMinus | TrailingMinus;

// Clips the text with rt::CLIP first, then truncates, so a 70-character picture comes back as its
// first 64.
std::string result(std::string_view text, std::size_t max = kResultMax) {
  std::string s = rt::CLIP(text);
  if (s.size() > max) s.resize(max);
  return s;
}

// Casts through unsigned char so bytes above 127 reach the runtime's table as non-negative values.
char upper(char c) { return static_cast<char>(rt::upperChar(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Matches the blank-when-zero marker in either case; an empty string never has one.
bool endsInB(std::string_view s) { return !s.empty() && upper(s.back()) == 'B'; }

// The picture modifier for a locale's date, time or thousands separator;
// empty for the picture's own default and for separators pictures lack.
std::string separatorModifier(char c) {
  switch (c) {
    case ',': return "`";
    case ' ': return "_";
    case '.': return ".";
    case '-': return "-";
    default: return "";
  }
}

// The picture number after the kind letter; a "B" among its characters sets
// blank-when-zero. Separators are skipped.
long pictureNumber(std::string_view p, std::uint32_t& flags) {
  // Index 0 is the kind letter, so the loop starts at 1. Digits anywhere after it are run together
  // and capped at 1000 so long runs can't overflow; "d1B" gives 1 and sets BlankWhenZero.
  long n = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    if (isDigit(p[i]))
      n = std::min(n * 10 + (p[i] - '0'), 1000L);
    else if (upper(p[i]) == 'B')
      flags |= BlankWhenZero;
  }
  return n;
}

}  // namespace

// Without a loaded locale the picture only gains a leading "@" if it lacks one, and LASTERRORCODE
// reports NoLocale.
std::string LMPICCT::TRANSLATEPICTURE(std::string_view picture, std::optional<ULONG> flags) {
  std::string p = rt::CLIP(picture);
  if (!INITIALIZED) {
    LASTERRORCODE = nlserr::NoLocale;
    return result(p.starts_with('@') ? p : "@" + p);
  }
  LASTERRORCODE = nlserr::Ok;
  // Explicit flags replace ENTRYFLAGS wholesale; numberRules is told which case applies so it can
  // drop sign bits the caller passed.
  ULONG f = flags.value_or(IG.ENTRYFLAGS);
  if (p.starts_with('@')) p.erase(0, 1);
  // A source "B" becomes a flag so that the rebuilt picture regains it at the end.
  if (endsInB(p)) f |= BlankWhenZero;
  std::string r;
  // An empty picture switches on 0 and, like every kind other than N, D or T, returns as "@" plus
  // the picture, with its case unchanged.
  switch (p.empty() ? 0 : upper(p[0])) {
    case 'N': r = numberRules(p, f, flags.has_value()); break;
    case 'D': r = dateRules(p, f); break;
    case 'T': r = timeRules(p, f); break;
    default: return result("@" + p);
  }
  // Helpers fall back to the stripped picture, which has no "@".
  if (!r.starts_with('@')) r.insert(0, "@");
  if ((f & BlankWhenZero) && !endsInB(r)) r += "B";
  return result(r);
}

std::string LMPICCT::dateRules(std::string_view p, ULONG& f) {
  // A century window ("<nn" or ">nn") ends the picture proper and is kept.
  std::size_t window = p.find_first_of("<>", 1);
  // Only the text before the window is numbered, so "D6<60" gives 6 rather than 660, and "<60"
  // becomes the suffix ("<60B" when blank-when-zero is set).
  long n = pictureNumber(p.substr(0, window), f);
  std::string suffix;
  if (window != std::string_view::npos) {
    suffix = p.substr(window, 7);
    if ((f & BlankWhenZero) && !endsInB(suffix)) suffix += "B";
    // The suffix now carries the blank-when-zero "B"; the picture must not repeat it.
    f &= ~BlankWhenZero;
  }
  // Sets the year bit unless the opposite one is already set, so a caller's year choice beats the
  // picture's own.
  auto year = [&](ULONG bit, ULONG unless) {
    if (!(f & unless)) f |= bit;
  };
  std::string r;
  // Picture numbers not listed, such as 11 or 12, return the stripped picture unchanged.
  switch (n) {
    case 1: case 5: case 9: year(TwoDigitYear, FourDigitYear); r = GETSHORTDATEPIC(f); break;
    case 13: case 15: year(TwoDigitYear, FourDigitYear); f |= MonthYearOnly; r = GETSHORTDATEPIC(f); break;
    case 2: case 6: case 10: year(FourDigitYear, TwoDigitYear); r = GETSHORTDATEPIC(f); break;
    case 14: case 16: year(FourDigitYear, TwoDigitYear); f |= MonthYearOnly; r = GETSHORTDATEPIC(f); break;
    case 3: f |= AbbrevMonthName | FourDigitYear; r = longDatePicture(f); break;
    case 4: f |= FullMonthName | FourDigitYear; r = longDatePicture(f); break;
    case 7: f |= AbbrevMonthName | TwoDigitYear; r = longDatePicture(f); break;
    case 8: f |= AbbrevMonthName | FourDigitYear; r = longDatePicture(f); break;
    default: return std::string(p);
  }
  // The window is added back only when the rebuilt picture carries none of its own.
  if (!suffix.empty() && r.find_first_of("<>") == std::string::npos) r += suffix;
  return r;
}

std::string LMPICCT::longDatePicture(ULONG f) {
  // Any day-name flag yields the fixed "@t18" picture instead of the locale's long date.
  if (f & (FullDayName | AbbrevDayName)) return (f & BlankWhenZero) ? "@t18B" : "@t18";
  return GETLONGDATEPIC(f);
}

std::string LMPICCT::timeRules(std::string_view p, ULONG& f) {
  long n = pictureNumber(p, f);
  // Pictures 2, 5, 7 and 8 are kept as written, only upper-cased; 4 and 6 ask GETTIMEPIC for
  // seconds.
  if (n == 2 || n == 5 || n == 7 || n == 8) return "@" + rt::UPPER(p);
  if (n == 4 || n == 6) f |= Seconds;
  return GETTIMEPIC(f);
}

std::string LMPICCT::numberRules(std::string_view p, ULONG f, bool explicitFlags) {
  const std::size_t len = p.size();
  std::size_t i = 1;
  const std::string source = IG.SOURCECURRENCY.clip();
  // Without a SOURCECURRENCY, any picture lacking "%" counts as source currency; otherwise the
  // picture must contain that text.
  const bool sourceCurrency =
      source.empty() ? p.find('%') == std::string_view::npos : p.find(source) != std::string_view::npos;
  // A "$" or "~text~" at i: the source currency becomes the locale's; any
  // other currency text stays as literal text.
  auto currency = [&]() -> std::string {
    // "$" spans one character; "~text~" runs to the closing tilde, or to the end when the closing
    // tilde is missing.
    std::size_t end = i + 1;
    if (p[i] == '~') {
      std::size_t close = p.find('~', i + 1);
      end = close == std::string_view::npos ? len : close + 1;
    }
    std::string text(p.substr(i, end - i));
    i = end;
    if (sourceCurrency) {
      f |= Currency;
      return {};
    }
    return text.substr(0, 20);
  };
  auto atCurrency = [&] { return i < len && (p[i] == '$' || p[i] == '~'); };

  std::string leading, trailing;
  if (atCurrency()) leading = currency();
  bool leadingSign = true;
  if (i < len && p[i] == '-') {
    f |= LeadingMinus;
    ++i;
  } else if (i < len && p[i] == '(') {
    f |= SignParentheses;
    ++i;
  } else {
    leadingSign = false;
    // Explicit flags lose their sign bits when the picture has no leading sign, so the picture
    // decides; ENTRYFLAGS defaults keep theirs.
    if (explicitFlags) f &= ~kSignBits;
  }
  std::string fill;
  if (i < len && (p[i] == '0' || p[i] == '_' || p[i] == '*')) fill = p[i++];
  std::optional<BYTE> size;
  // Trace "N$12.2": "$" becomes currency text, there is no sign or fill, size is 12, "." is
  // skipped and places is 2.
  if (i < len && isDigit(p[i])) {
    int s = p[i++] - '0';
    if (i < len && isDigit(p[i])) s = s * 10 + (p[i++] - '0');
    size = static_cast<BYTE>(s);
  }
  // Skips grouping and decimal marks up to the place digits, stopping at "~" so that a trailing
  // currency survives.
  while (i < len && !isDigit(p[i]) && p[i] != '~') {
    // A minus at the end (or before "B") is the trailing sign.
    if (p[i] == '-' && !leadingSign && (i + 1 == len || upper(p[i + 1]) == 'B')) break;
    ++i;
  }
  int places = 0;
  // Capped at 99 against overflow; GETNUMBERPIC writes at most 9.
  for (; i < len && isDigit(p[i]); ++i) places = std::min(places * 10 + (p[i] - '0'), 99);
  // A ")" is simply consumed, since "(" already set parentheses; with no trailing sign,
  // TrailingMinus is cleared even when the flags carried it.
  if (i < len && p[i] == '-') {
    f |= TrailingMinus;
    ++i;
  } else if (i < len && p[i] == ')') {
    ++i;
  } else {
    f &= ~TrailingMinus;
  }
  if (atCurrency()) trailing = currency();
  if (i < len && upper(p[i]) == 'B') f |= BlankWhenZero;
  if (!(f & kSignBits)) f |= NoSign;
  // With CurrencyPlaces set and source currency found, the locale's ICURRDIGITS replace the
  // picture's places.
  if ((f & CurrencyPlaces) && (f & Currency)) places = IG.ICURRDIGITS;

  std::string r = GETNUMBERPIC(size, static_cast<BYTE>(places), fill, f);
  // Empty only when GETNUMBERPIC refused a size above 32; the source picture is then kept.
  if (r.empty()) return std::string(p);
  // Position 2 is just after "@N".
  if (!leading.empty()) r.insert(2, leading);
  // Trailing currency text goes before a final "B".
  if (!trailing.empty()) r.insert(endsInB(r) ? r.size() - 1 : r.size(), trailing);
  return r;
}

std::string LMPICCT::GETSHORTDATEPIC(std::optional<ULONG> flags) {
  const ULONG f = flags.value_or(IG.ENTRYFLAGS);
  // Four digits come from "YYYY" in SSHORTDATE (any case) or from the flag, but TwoDigitYear
  // always wins.
  const bool four = (rt::UPPER(IG.SSHORTDATE).find("YYYY") != std::string::npos || (f & FourDigitYear)) &&
                    !(f & TwoDigitYear);
  const bool monthYear = f & MonthYearOnly;
  // By IDATE (month-day-year, day-month-year, year-month-day, other), then
  // four digits, four digits month-year, two digits, two digits month-year.
  static const char* const kPictures[4][4] = {{"@D2", "@d14", "@D1", "@D13"},
                                              {"@D6", "@d14", "@D5", "@D13"},
                                              {"@D10", "@D16", "@D9", "@D15"},
                                              {"@D2", "@d14", "@D2", "@d14"}};
  // IDATE 3 and above share the last row. Example: IDATE 1 with two digits and full date gives row
  // 1, column 2, "@D5", followed by the separator modifier.
  const int row = IG.IDATE <= 2 ? IG.IDATE : 3;
  const int col = (four ? 0 : 2) + (monthYear ? 1 : 0);
  std::string r = kPictures[row][col];
  // Only "@D13" in row 0 gets no separator modifier.
  if (!(row == 0 && col == 3)) r += separatorModifier(IG.SDATE[1]);
  if (f & BlankWhenZero) r += "B";
  return result(r, 20);
}

std::string LMPICCT::GETLONGDATEPIC(std::optional<ULONG> flags) {
  const ULONG f = flags.value_or(IG.DISPLAYFLAGS);
  const std::string format = IG.SLONGDATE.clip();
  // The "yyy" and "MMMM" searches are case-sensitive; explicit TwoDigitYear or AbbrevMonthName
  // flags override them.
  const bool four = (format.find("yyy") != std::string::npos || (f & FourDigitYear)) && !(f & TwoDigitYear);
  const bool fullMonth = (format.find("MMMM") != std::string::npos || (f & FullMonthName)) && !(f & AbbrevMonthName);
  std::string r;
  // IDATE 0 chooses by month-name length and 1 by year digits; other values always give "@D4".
  switch (IG.IDATE) {
    case 0: r = fullMonth ? "@D4" : "@D3"; break;
    case 1: r = four ? "@D8" : "@D7"; break;
    default: r = "@D4"; break;
  }
  if (f & BlankWhenZero) r += "B";
  return r;
}

std::string LMPICCT::GETNUMBERPIC(std::optional<BYTE> size, std::optional<BYTE> places,
                                  std::optional<std::string_view> fill, std::optional<ULONG> flags) {
  const ULONG f = flags.value_or(IG.ENTRYFLAGS);
  // An empty fill becomes "_" under BlankFill; any fill other than "0", "_" or "*" is dropped.
  std::string fillChar = fill ? rt::CLIP(*fill) : std::string();
  if (fillChar.empty())
    fillChar = (f & BlankFill) ? "_" : "";
  else if (fillChar != "0" && fillChar != "_" && fillChar != "*")
    fillChar.clear();
  if (size && *size > 32) {
    rt::MESSAGE("Too many places (" + std::to_string(*size) + ") specified.", "Error Message", rt::ICON_Exclamation,
                rt::BUTTON_OK);
    return {};
  }
  std::string signBefore, signAfter;
  if (!(f & NoSign)) {
    // Explicit sign bits take precedence in order parentheses, leading, trailing; otherwise
    // INEGCURRENCY picks, and codes outside the listed ones give no sign.
    int code = (f & SignParentheses) ? 0 : (f & LeadingMinus) ? 1 : (f & TrailingMinus) ? 3 : IG.INEGCURRENCY;
    switch (code) {
      case 0: case 4: signBefore = "("; signAfter = ")"; break;
      case 1: case 2: case 5: case 8: case 9: signBefore = "-"; break;
      case 3: case 6: case 7: case 10: signAfter = "-"; break;
      default: break;
    }
  }
  // The picture groups with commas by default; a locale comma needs nothing.
  std::string thousands;
  if (!(f & BlankFill) && fillChar.empty()) {
    char t = IG.STHOUSAND[1];
    // A non-breaking space or a quote maps to "_", a comma to nothing, and any other character
    // goes through separatorModifier.
    thousands = (t == '\xA0' || t == '"') ? "_" : t == ',' ? "" : separatorModifier(t);
  }
  const bool currency = f & Currency;
  // With currency, places can only lower ICURRDIGITS, and a missing size becomes 15.
  int decimals = places ? *places : IG.IDIGITS;
  if (currency) {
    // The currency's own places, or fewer when the caller asks for fewer.
    decimals = places ? std::min<int>(IG.ICURRDIGITS, *places) : IG.ICURRDIGITS;
    if (!size) size = 15;
  }
  // Trace: sign "-", no fill, size 12, two places, "." decimal gives "-12.2"; a comma decimal
  // writes "`2".
  std::string number = signBefore + fillChar + (size ? std::to_string(*size) : "") + thousands;
  if (decimals > 0) number += (IG.SDECIMAL[1] == ',' ? "`" : ".") + std::to_string(std::min(decimals, 9));
  number += signAfter;

  std::string r = "@N";
  const std::string symbol = (f & NoCurrencySymbol) ? "" : IG.SCURRENCY.clip();
  if (!currency || symbol.empty()) {
    r += number;
  } else {
    // ICURRENCY 0 and 2 put the symbol first (a bare "$" needs no tildes); 1 and all other values
    // put it after the number.
    switch (IG.ICURRENCY) {
      case 0: r += (symbol == "$" ? "$" : "~" + symbol + "~") + number; break;
      case 2: r += "~ " + symbol + " ~" + number; break;
      case 1: r += number + "~" + symbol + "~"; break;
      default: r += number + "~ " + symbol + "~"; break;
    }
  }
  if (f & BlankWhenZero) r += "B";
  return result(r);
}

std::string LMPICCT::dayName(const NLSGT& g, LONG date, ULONG f) {
  // Normalised so negative dates stay in range: date 4 and date -3 both give day 5.
  const int d = static_cast<int>((date % 7 + 7) % 7) + 1;
  // Abbreviated unless FullDayName is set without AbbrevDayName; months default the other way.
  std::string name = rt::CLIP((f & FullDayName) && !(f & AbbrevDayName) ? g.DAYARRAY(d) : g.ABBREVDAYARRAY(d));
  return (f & UpperNames) ? win::CharUpperA(name) : name;
}

std::string LMPICCT::monthName(const NLSGT& g, LONG date, ULONG f) {
  const long m = rt::MONTH(date);
  // A month outside 1 to 12 returns empty instead of indexing the name arrays.
  if (m < 1 || m > 12) return {};
  const int n = static_cast<int>(m);
  std::string name = rt::CLIP((f & AbbrevMonthName) && !(f & FullMonthName) ? g.MONARRAY(n) : g.MONTHARRAY(n));
  return (f & UpperNames) ? win::CharUpperA(name) : name;
}

// Both read the loaded group IG.
std::string LMPICCT::GETDAYNAME(LONG date, ULONG flags) { return dayName(IG, date, flags); }
std::string LMPICCT::GETMONTHNAME(LONG date, ULONG flags) { return monthName(IG, date, flags); }

std::string LMPICCT::GETTIMEPIC(ULONG flags) {
  const ULONG f = flags ? flags : IG.ENTRYFLAGS;
  const char sep = IG.STIME[1];
  const bool colon = sep == ':';
  const std::string s = colon ? "" : separatorModifier(sep);
  // Hundredths implies seconds.
  const bool seconds = f & (Seconds | Hundredths);
  std::string r;
  // ITIME values other than 1 take the else branch. A colon needs no modifier; a separator without
  // a modifier switches to T5 or T2.
  if (IG.ITIME == 1)
    r = colon ? (seconds ? "@T4" : "@T1") : s.empty() ? (seconds ? "@T5" : "@T2") : (seconds ? "@T4" : "@T1") + s;
  else
    r = (seconds ? "@T6" : "@T3") + s;
  return r;
}

std::string LMPICCT::GETTIME(LONG time, ULONG flags) {
  const ULONG f = flags ? flags : IG.ENTRYFLAGS;
  const std::string pic = GETTIMEPIC(f);
  // Only the form digit is used; a separator modifier is dropped, and forms 1 to 3 lack seconds.
  const char form = pic.size() > 2 ? pic[2] : '1';
  const bool seconds = form != '1' && form != '2' && form != '3';
  std::string text = rt::CLIP(rt::LEFT(rt::FORMAT(static_cast<long>(time), std::string("@T") + form)));
  const char sep = IG.STIME[1];
  // At most the first two colons become the locale separator.
  for (std::size_t k = 0, at = 0; k < 2; ++k) {
    at = text.find(':', at);
    if (at == std::string::npos) break;
    text[at] = sep;
  }
  // Pads a one-digit hour, as when "9:30" becomes "09:30", but never when the separator is a
  // space.
  if (sep != ' ' && text.size() > 1 && text[1] == sep && (IG.ITLZERO == 1 || (f & HourLeadingZero))) text.insert(0, "0");
  auto hundredths = [&]() -> std::string {
    if (!(f & Hundredths) || time <= 0) return {};
    char digits[4];
    // Uses (time-1) mod 100, so time 12346 gives "45".
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>((time - 1) % 100));
    return IG.SDECIMAL.str() + digits;
  };
  std::size_t at = text.find("AM");
  std::string marker = IG.S1159.clip();
  if (at == std::string::npos) {
    at = text.find("PM");
    marker = IG.S2359.clip();
  }
  // Text after an AM or PM marker is cut off, and the hundredths go before the locale's marker.
  if (at != std::string::npos)
    text = text.substr(0, at) + hundredths() + marker;
  else if (seconds)
    text += hundredths();
  return result(text);
}

std::string LMPICCT::GETLONGDATE(LONG date, std::optional<std::string_view> format) {
  if (date < kFirstDate || date > kLastDate) {
    LASTERRORCODE = nlserr::DateOutOfRange;
    return {};
  }
  // NoLocale applies only when no format is given.
  std::string picture = format ? rt::CLIP(*format) : std::string();
  if (picture.empty()) {
    if (!INITIALIZED) {
      LASTERRORCODE = nlserr::NoLocale;
      return {};
    }
    picture = IG.SLONGDATE.clip();
  }
  LASTERRORCODE = nlserr::Ok;
  // An LCID of 0 skips the locale check.
  const ULONG lcid = HexToNumber(IG.ILANGUAGE);
  if (lcid != 0) {
    win::SetLastError(win::ERROR_SUCCESS);  // no query precedes this check
    if (LONG code = NlsError(lcid, true)) {
      LASTERRORCODE = code;
      return {};
    }
  }
  win::SYSTEMTIME st;
  st.wYear = static_cast<std::uint16_t>(rt::YEAR(date));
  st.wMonth = static_cast<std::uint16_t>(rt::MONTH(date));
  st.wDay = static_cast<std::uint16_t>(rt::DAY(date));
  // An empty picture is passed as null; a failed call yields empty text.
  auto text = win::GetDateFormatA(lcid, 0, &st, picture.empty() ? nullptr : picture.c_str());
  return result(text.value_or(""), 30);
}

void LMPICCT::DROPFLAGS(ULONG& flags, ULONG bits) { flags &= ~bits; }
void LMPICCT::ADDFLAGS(ULONG& flags, ULONG bits) { flags |= bits; }

}  // namespace lm
