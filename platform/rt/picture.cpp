#include "platform/rt/picture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <vector>

#include "platform/rt/date.h"
#include "platform/rt/locale.h"
#include "platform/rt/string.h"
#include "platform/win/nls.h"

namespace rt {
namespace {

// Picture letters are ASCII whatever the code page; names go through UPPER.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string digitsOf(std::string_view s) {
  std::string d;
  for (char c : s)
    if (isDigit(c)) d += c;
  return d;
}

// Runs of digits, in order.
std::vector<std::string> digitGroups(std::string_view s) {
  std::vector<std::string> groups;
  std::string cur;
  for (char c : s) {
    if (isDigit(c)) {
      cur += c;
    } else if (!cur.empty()) {
      groups.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) groups.push_back(cur);
  return groups;
}

std::string twoDigits(long v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02ld", ((v % 100) + 100) % 100);
  return buf;
}

// A first field without the picture's leading-zero flag shows a blank in place of the zero.
std::string firstField(long v, bool zero) {
  std::string s = twoDigits(v);
  if (!zero && s[0] == '0') s[0] = ' ';
  return s;
}

// The text of a number as DEFORMAT gives it: sign, integer digits without
// leading zeros, decimals without trailing zeros.
std::string canonicalNumber(bool negative, std::string_view intDigits, std::string_view fracDigits) {
  std::size_t i = intDigits.find_first_not_of('0');
  std::string ip = i == std::string_view::npos ? "0" : std::string(intDigits.substr(i));
  std::size_t f = fracDigits.find_last_not_of('0');
  std::string fp = f == std::string_view::npos ? "" : std::string(fracDigits.substr(0, f + 1));
  bool zero = ip == "0" && fp.empty();
  std::string r = negative && !zero ? "-" : "";
  r += ip;
  if (!fp.empty()) r += "." + fp;
  return r;
}

// A separator modifier after a date or time picture's number.
bool separatorChar(char c, char& sep) {
  switch (c) {
    case '.': case '-': case '/': case ':': sep = c; return true;
    case '`': case '\'': case ',': sep = ','; return true;
    case '_': case ' ': sep = ' '; return true;
    default: return false;
  }
}

// ---- the parsed forms ----

struct StringPic {
  std::size_t size = 0;
};

struct NumberPic {
  // The parts before and after the digits, in picture order: currency texts
  // and the sign marks '-', '(' and ')'.
  std::vector<std::string> lead, trail;
  char sign = 0;      // '-' leading, 't' trailing, '(' parentheses, 0 none
  char fill = 0;      // '0', '*', '_' or 0
  char group = 0;     // grouping character, 0 for none
  char decimal = 0;   // '.', ',' or 'v' (implied); 0 without places
  int places = 0;
  std::size_t size = 0;
  bool blank = false;
};

struct SciPic {
  std::size_t size = 0;
  int places = 0;
  bool blank = false;
};

struct DatePic {
  int form = 0;
  bool zero = false;     // leading zero in the first field
  char sep = '/';
  bool sepGiven = false;
  char window = 0;       // '<' or '>' with `range` years
  int range = 0;
};

struct TimePic {
  int form = 0;
  bool zero = false;
  char sep = ':';
  bool sepGiven = false;
};

// One place of a pattern: a slot the value fills, a literal shown as it is,
// or a key-in picture's stop ("|"), which takes no place.
struct PatternToken {
  enum Kind { Slot, Literal, Stop } kind;
  char c;
};

struct PatternPic {
  std::vector<PatternToken> tokens;
  std::size_t width = 0;  // the places the tokens take
  bool keyIn = false;
  bool blank = false;
};

using Picture = std::variant<StringPic, NumberPic, SciPic, DatePic, TimePic, PatternPic>;

// Reads a number of at most `maxDigits` digits at p.
bool readNumber(std::string_view s, std::size_t& p, std::size_t maxDigits, std::size_t& out) {
  std::size_t start = p, v = 0;
  while (p < s.size() && isDigit(s[p]) && p - start < maxDigits) v = v * 10 + static_cast<std::size_t>(s[p++] - '0');
  out = v;
  return p > start;
}

// "~text~" or "$" at p.
bool readCurrency(std::string_view s, std::size_t& p, std::string& out) {
  if (p >= s.size()) return false;
  if (s[p] == '$') {
    out = "$";
    ++p;
    return true;
  }
  if (s[p] != '~') return false;
  std::size_t end = s.find('~', p + 1);
  if (end == std::string_view::npos) return false;
  out = std::string(s.substr(p + 1, end - p - 1));
  p = end + 1;
  return true;
}

bool atBlankSuffix(std::string_view s, std::size_t p) { return p < s.size() && upperAscii(s[p]) == 'B'; }

std::optional<NumberPic> parseNumber(std::string_view s) {
  NumberPic n;
  std::size_t p = 0;
  // Currency and leading sign, in either order.
  for (int i = 0; i < 2; ++i) {
    std::string cur;
    if (readCurrency(s, p, cur)) {
      n.lead.push_back(cur);
    } else if (p < s.size() && (s[p] == '-' || s[p] == '(') && !n.sign) {
      n.sign = s[p];
      n.lead.push_back(std::string(1, s[p++]));
    }
  }
  if (p < s.size() && (s[p] == '*' || s[p] == '_' || (s[p] == '0' && p + 1 < s.size() && isDigit(s[p + 1]))))
    n.fill = s[p++];
  if (!readNumber(s, p, 3, n.size) || n.size == 0) return std::nullopt;

  auto isDecimalMark = [](char c) { return c == '.' || c == '`' || c == '\'' || c == 'v' || c == 'V'; };
  auto startsSuffix = [&](std::size_t q) {
    return q >= s.size() || upperAscii(s[q]) == 'B' || s[q] == '~' || s[q] == '$';
  };
  char explicitGroup = 0;
  bool groupGiven = false;
  // A grouping character, unless it is the decimal mark itself.
  if (p < s.size() && !(isDecimalMark(s[p]) && p + 1 < s.size() && isDigit(s[p + 1]))) {
    char c = s[p];
    bool trailingMinus = c == '-' && !n.sign && startsSuffix(p + 1);
    if ((c == '.' || c == '_' || c == '-') && !trailingMinus) {
      explicitGroup = c == '_' ? ' ' : c;
      groupGiven = true;
      ++p;
    }
  }
  if (p < s.size() && isDecimalMark(s[p]) && s[p] != '.') {
    // "`" (or "'") is a decimal comma, "v" an implied decimal point; either may have no places.
    n.decimal = upperAscii(s[p]) == 'V' ? 'v' : ',';
    ++p;
  } else if (p < s.size() && s[p] == '.' && p + 1 < s.size() && isDigit(s[p + 1])) {
    n.decimal = '.';
    ++p;
  }
  if (n.decimal) {
    std::size_t places = 0;
    readNumber(s, p, 2, places);
    n.places = static_cast<int>(places);
  }
  // Trailing sign and currency, in either order.
  for (int i = 0; i < 2; ++i) {
    std::string cur;
    if (readCurrency(s, p, cur)) {
      n.trail.push_back(cur);
    } else if (p < s.size() && s[p] == '-' && (!n.sign || n.sign == 't')) {
      n.sign = 't';
      n.trail.push_back("-");
      ++p;
    } else if (p < s.size() && s[p] == ')' && n.sign == '(') {
      n.trail.push_back(")");
      ++p;
    }
  }
  if (atBlankSuffix(s, p)) {
    n.blank = true;
    ++p;
  }
  if (p != s.size()) return std::nullopt;

  if (groupGiven) n.group = explicitGroup;
  // Zero and blank fill, and stored digits with an implied decimal point, are not grouped.
  else if (n.fill == '0' || n.fill == '_' || n.decimal == 'v') n.group = 0;
  else n.group = n.decimal == ',' ? '.' : ',';
  if (n.group == '.' && n.decimal == '.') n.group = 0;
  if (n.places == 0) n.decimal = 0;
  return n;
}

std::optional<SciPic> parseScientific(std::string_view s) {
  SciPic e;
  std::size_t p = 0, places = 0;
  if (!readNumber(s, p, 3, e.size) || e.size == 0) return std::nullopt;
  if (p < s.size() && s[p] == '.') {
    ++p;
    readNumber(s, p, 2, places);
  }
  e.places = static_cast<int>(places);
  if (atBlankSuffix(s, p)) {
    e.blank = true;
    ++p;
  }
  if (p != s.size()) return std::nullopt;
  return e;
}

// The body of a date or time picture: [0]n[separator], then the rest for the caller.
bool parseNumberAndSeparator(std::string_view s, std::size_t& p, int maxForm, int& form, bool& zero, char& sep,
                             bool& sepGiven) {
  if (p + 1 < s.size() && s[p] == '0' && isDigit(s[p + 1])) {
    zero = true;
    ++p;
  }
  std::size_t n = 0;
  if (!readNumber(s, p, 2, n) || n < 1 || n > static_cast<std::size_t>(maxForm)) return false;
  form = static_cast<int>(n);
  if (p < s.size() && separatorChar(s[p], sep)) {
    sepGiven = true;
    ++p;
  }
  return true;
}

std::optional<DatePic> parseDate(std::string_view s) {
  DatePic d;
  std::size_t p = 0;
  if (!parseNumberAndSeparator(s, p, 18, d.form, d.zero, d.sep, d.sepGiven)) return std::nullopt;
  if (p < s.size() && (s[p] == '<' || s[p] == '>')) {
    d.window = s[p++];
    std::size_t range = 0;
    if (!readNumber(s, p, 2, range)) return std::nullopt;
    d.range = static_cast<int>(range);
  }
  // A missing date shows as blanks with or without "B".
  if (atBlankSuffix(s, p)) ++p;
  if (p != s.size()) return std::nullopt;
  return d;
}

std::optional<TimePic> parseTime(std::string_view s) {
  TimePic t;
  std::size_t p = 0;
  if (!parseNumberAndSeparator(s, p, 8, t.form, t.zero, t.sep, t.sepGiven)) return std::nullopt;
  if (atBlankSuffix(s, p)) ++p;
  if (p != s.size()) return std::nullopt;
  return t;
}

bool isDigitSlot(char c) { return c == '#' || c == '<'; }
// Key-in slots: '@' a letter, '?' any character, '^' upper case, '_' lower case, besides the digit slots.
bool isKeySlot(char c) { return isDigitSlot(c) || c == '@' || c == '?' || c == '^' || c == '_'; }

std::optional<PatternPic> parsePattern(std::string_view s, char closing) {
  PatternPic pp;
  pp.keyIn = closing == 'K';
  std::string_view body = s;
  if (!body.empty() && upperAscii(body.back()) == 'B' && body.size() >= 2 && upperAscii(body[body.size() - 2]) == closing) {
    pp.blank = true;
    body.remove_suffix(1);
  }
  if (body.empty() || upperAscii(body.back()) != closing) return std::nullopt;
  body.remove_suffix(1);
  if (body.empty()) return std::nullopt;
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // A key-in picture's "\" makes the next character a literal, and its "|" is a stop.
    if (pp.keyIn && c == '\\' && i + 1 < body.size()) pp.tokens.push_back({PatternToken::Literal, body[++i]});
    else if (pp.keyIn && c == '|') pp.tokens.push_back({PatternToken::Stop, c});
    else if (pp.keyIn ? isKeySlot(c) : isDigitSlot(c)) pp.tokens.push_back({PatternToken::Slot, c});
    else pp.tokens.push_back({PatternToken::Literal, c});
    pp.width += pp.tokens.back().kind != PatternToken::Stop;
  }
  return pp;
}

template <class T>
std::optional<Picture> asPicture(const std::optional<T>& p) {
  if (p) return Picture(*p);
  return std::nullopt;
}

std::optional<Picture> parsePicture(std::string_view picture) {
  std::string text = CLIP(LEFT(picture));
  if (text.size() < 2 || text[0] != '@') return std::nullopt;
  std::string_view body = std::string_view(text).substr(2);
  switch (upperAscii(text[1])) {
    case 'S': {
      std::size_t p = 0, size = 0;
      if (!readNumber(body, p, 5, size) || p != body.size()) return std::nullopt;
      return StringPic{size};
    }
    case 'N': return asPicture(parseNumber(body));
    case 'E': return asPicture(parseScientific(body));
    case 'D': return asPicture(parseDate(body));
    case 'T': return asPicture(parseTime(body));
    case 'P': case 'K': return asPicture(parsePattern(body, upperAscii(text[1])));
    default:
      return std::nullopt;
  }
}

std::string overflow(std::size_t size) { return std::string(size, '#'); }

// ---- numbers ----

// |v| rounded half away from zero to `places` decimals, as integer and fraction digits.
void roundedDigits(double v, int places, std::string& intDigits, std::string& fracDigits) {
  long double scaled = std::fabs(static_cast<long double>(v)) * std::pow(10.0L, places);
  // Binary fractions such as 2.675 sit just below the half they were written as.
  scaled = std::floor(scaled + 0.5L + scaled * 1e-15L);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.0Lf", scaled);
  std::string all = buf;
  if (all.size() <= static_cast<std::size_t>(places)) all.insert(0, static_cast<std::size_t>(places) + 1 - all.size(), '0');
  intDigits = all.substr(0, all.size() - static_cast<std::size_t>(places));
  fracDigits = all.substr(all.size() - static_cast<std::size_t>(places));
}

std::string grouped(const std::string& digits, char group) {
  if (!group) return digits;
  std::string r;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) r += group;
    r += digits[i];
  }
  return r;
}

bool isSignMark(const std::string& part) { return part == "-" || part == "(" || part == ")"; }

std::string formatNumber(double v, const NumberPic& n) {
  if (!std::isfinite(v)) return overflow(n.size);
  std::string intDigits, fracDigits;
  roundedDigits(v, n.places, intDigits, fracDigits);
  bool zero = intDigits.find_first_not_of('0') == std::string::npos && fracDigits.find_first_not_of('0') == std::string::npos;
  if (zero && n.blank) return std::string(n.size, ' ');
  bool negative = v < 0 && !zero;

  std::string body = grouped(intDigits, n.group);
  if (n.decimal == 'v') body += fracDigits;
  else if (n.decimal) body += (n.decimal == ',' ? "," : ".") + fracDigits;

  // The size is the width of the whole field: digits, marks, signs and currency texts.
  std::size_t used = body.size();
  auto marks = [&](const std::vector<std::string>& parts, bool trailing) {
    std::string r;
    for (const auto& part : parts) {
      std::string shown = isSignMark(part) && !negative ? (trailing ? " " : "") : part;
      used += shown.size();
      r += shown;
    }
    return r;
  };
  // The picture says where a sign goes: without a place for one, a negative
  // number shows its digits alone.
  std::string lead = marks(n.lead, false), trail = marks(n.trail, true);
  if (used > n.size) return overflow(n.size);
  std::size_t pad = n.size - used;
  if (n.fill == '0' || n.fill == '*') return lead + std::string(pad, n.fill) + body + trail;
  return std::string(pad, ' ') + lead + body + trail;
}

std::string deformatNumber(std::string_view text, const NumberPic& n) {
  std::string t(text);
  // Currency texts go first, so that their letters or digits are not read as part of the number.
  for (const auto* parts : {&n.lead, &n.trail})
    for (const auto& part : *parts)
      if (!part.empty() && !isSignMark(part)) {
        std::size_t at = t.find(part);
        if (at != std::string::npos) t.erase(at, part.size());
      }
  char decimalMark = n.decimal == ',' ? ',' : '.';
  // A minus between two digits is a grouping mark, anywhere else a sign.
  bool negative = t.find('(') != std::string::npos;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] == '-' && !(i > 0 && i + 1 < t.size() && isDigit(t[i - 1]) && isDigit(t[i + 1]))) negative = true;
  std::string intDigits, fracDigits;
  bool inFraction = false;
  for (char c : t) {
    if (isDigit(c)) (inFraction ? fracDigits : intDigits) += c;
    else if (c == decimalMark && n.decimal != 'v' && c != n.group) inFraction = true;
  }
  if (n.decimal == 'v' && !inFraction) {
    std::size_t places = static_cast<std::size_t>(n.places);
    if (intDigits.size() < places) intDigits.insert(0, places - intDigits.size(), '0');
    fracDigits = intDigits.substr(intDigits.size() - places);
    intDigits.resize(intDigits.size() - places);
  }
  return canonicalNumber(negative, intDigits, fracDigits);
}

std::string formatScientific(double v, const SciPic& e) {
  if (v == 0 && e.blank) return std::string(e.size, ' ');
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.*e", e.places, v);
  std::string s = buf;
  if (s.size() > e.size || !std::isfinite(v)) return overflow(e.size);
  return std::string(e.size - s.size(), ' ') + s;
}

// ---- dates ----

constexpr long kLastDate = 2994626;  // 31 December 9999

// Field order of each date form: M month, N month name, D day, Y year (y: two digits).
constexpr const char* kDateOrder[] = {"",    "MDy", "MDY", "NDY", "NDY", "DMy", "DMY", "DNy", "DNY", "yMD",
                                      "YMD", "yMD", "YMD", "My",  "MY",  "yM",  "YM",  "MDY", "NDY"};
// Widths of the fixed forms, for a blank date; the forms with names take their template's width.
constexpr std::size_t kDateWidth[] = {0, 8, 10, 11, 18, 8, 10, 9, 11, 8, 10, 6, 8, 5, 7, 5, 7, 10, 18};

std::string formatDate(long date, const DatePic& d) {
  if (date < 4 || date > kLastDate) return std::string(kDateWidth[d.form], ' ');
  long day = DAY(date), month = MONTH(date), year = YEAR(date);
  char sep = d.sep;
  auto yyyy = [&] { return std::to_string(year); };
  switch (d.form) {
    case 1: return firstField(month, d.zero) + sep + twoDigits(day) + sep + twoDigits(year);
    case 2: return firstField(month, d.zero) + sep + twoDigits(day) + sep + yyyy();
    case 3: return monthAbbrev(static_cast<int>(month)) + " " + twoDigits(day) + "," + yyyy();
    case 4: return monthName(static_cast<int>(month)) + " " + std::to_string(day) + ", " + yyyy();
    case 5: return firstField(day, d.zero) + sep + twoDigits(month) + sep + twoDigits(year);
    case 6: return firstField(day, d.zero) + sep + twoDigits(month) + sep + yyyy();
    case 7: case 8: {
      char s = d.sepGiven ? sep : ' ';
      return firstField(day, d.zero) + s + monthAbbrev(static_cast<int>(month)) + s +
             (d.form == 7 ? twoDigits(year) : yyyy());
    }
    case 9: return twoDigits(year) + sep + twoDigits(month) + sep + twoDigits(day);
    case 10: return yyyy() + sep + twoDigits(month) + sep + twoDigits(day);
    case 11: return twoDigits(year) + twoDigits(month) + twoDigits(day);
    case 12: return yyyy() + twoDigits(month) + twoDigits(day);
    case 13: return firstField(month, d.zero) + sep + twoDigits(year);
    case 14: return firstField(month, d.zero) + sep + yyyy();
    case 15: return twoDigits(year) + sep + twoDigits(month);
    case 16: return yyyy() + sep + twoDigits(month);
    // The user's short and long dates, as the operating system writes them.
    default: {
      win::SYSTEMTIME st;
      st.wYear = static_cast<std::uint16_t>(year);
      st.wMonth = static_cast<std::uint16_t>(month);
      st.wDay = static_cast<std::uint16_t>(day);
      auto text = win::GetDateFormatA(win::LOCALE_USER_DEFAULT, d.form == 17 ? win::DATE_SHORTDATE : win::DATE_LONGDATE,
                                      &st, nullptr);
      return text.value_or(std::to_string(month) + "/" + std::to_string(day) + "/" + yyyy());
    }
  }
}

// A two-digit year placed in the picture's window ("<nn": nn years back, ">nn": nn years forward).
long windowYear(long yy, const DatePic& d) {
  if (!d.window) return expandYear(yy);
  long thisYear = YEAR(TODAY());
  long forward = d.window == '>' ? d.range : 100 - d.range;
  long y = thisYear - thisYear % 100 + yy;
  if (y > thisYear + forward) y -= 100;
  else if (y <= thisYear + forward - 100) y += 100;
  return y;
}

// The month whose full or short name appears in the text, 0 if none.
int monthInText(std::string_view text) {
  std::string upper = UPPER(text);
  for (auto* name : {&monthName, &monthAbbrev})
    for (int m = 1; m <= 12; ++m) {
      std::string n = UPPER(CLIP((*name)(m)));
      if (!n.empty() && upper.find(n) != std::string::npos) return m;
    }
  return 0;
}

long deformatDate(std::string_view text, const DatePic& d) {
  std::string order = kDateOrder[d.form];
  std::vector<std::string> groups = digitGroups(text);
  long month = 0;
  if (order.find('N') != std::string::npos) {
    month = monthInText(text);
    if (month == 0) return 0;
    order.erase(order.find('N'), 1);
  }
  if (groups.size() == 1 && order.size() > 1) {
    // Typed without separators: cut by field widths, four-digit year or two.
    std::string all = groups[0];
    groups.clear();
    std::size_t shortWidth = 2 * order.size();
    std::size_t yearWidth = all.size() == shortWidth + 2 ? 4 : 2;
    if (all.size() != shortWidth && all.size() != shortWidth + 2) return 0;
    std::size_t p = 0;
    for (char f : order) {
      std::size_t w = (f == 'Y' || f == 'y') ? yearWidth : 2;
      groups.push_back(all.substr(p, w));
      p += w;
    }
  }
  if (groups.size() != order.size()) return 0;
  long day = 1, year = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    long v = std::strtol(groups[i].c_str(), nullptr, 10);
    switch (order[i]) {
      case 'M': month = v; break;
      case 'D': day = v; break;
      default: year = groups[i].size() <= 2 ? windowYear(v, d) : v;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(month, year)) return 0;
  return DATE(month, day, year);
}

// ---- times ----

constexpr std::size_t kTimeWidth[] = {0, 5, 4, 7, 8, 6, 10, 7, 10};
constexpr long kDayHundredths = 8640000;

std::string formatTime(long time, const TimePic& t) {
  if (time <= 0) return std::string(kTimeWidth[t.form], ' ');
  long h = (time - 1) % kDayHundredths / 360000;
  long m = (time - 1) % 360000 / 6000;
  long s = (time - 1) % 6000 / 100;
  bool twelve = t.form == 3 || t.form == 6 || t.form == 7 || t.form == 8;
  std::string xm;
  if (twelve) {
    xm = h < 12 ? amText() : pmText();
    h = h % 12 == 0 ? 12 : h % 12;
  }
  char sep = t.sep;
  switch (t.form) {
    case 1: return firstField(h, t.zero) + sep + twoDigits(m);
    case 2: return twoDigits(h) + twoDigits(m);
    case 3: return firstField(h, t.zero) + sep + twoDigits(m) + xm;
    case 4: return firstField(h, t.zero) + sep + twoDigits(m) + sep + twoDigits(s);
    case 5: return twoDigits(h) + twoDigits(m) + twoDigits(s);
    case 6: return firstField(h, t.zero) + sep + twoDigits(m) + sep + twoDigits(s) + xm;
    // The system's short and long times.
    case 7: return std::to_string(h) + sep + twoDigits(m) + " " + xm;
    default: return std::to_string(h) + sep + twoDigits(m) + sep + twoDigits(s) + " " + xm;
  }
}

long deformatTime(std::string_view text) {
  std::vector<std::string> groups = digitGroups(text);
  if (groups.size() == 1 && groups[0].size() > 2) {
    // "1730" or "173000": hours, minutes and seconds by pairs from the left, a short hour first.
    std::string all = groups[0];
    if (all.size() > 6) return 0;
    std::size_t hourWidth = all.size() % 2 ? 1 : 2;
    groups = {all.substr(0, hourWidth)};
    for (std::size_t p = hourWidth; p < all.size(); p += 2) groups.push_back(all.substr(p, 2));
  }
  if (groups.empty() || groups.size() > 3) return 0;
  long part[3] = {0, 0, 0};
  for (std::size_t i = 0; i < groups.size(); ++i) part[i] = std::strtol(groups[i].c_str(), nullptr, 10);
  std::string upper = UPPER(text);
  std::string pm = UPPER(CLIP(pmText())), am = UPPER(CLIP(amText()));
  if (!pm.empty() && upper.find(pm) != std::string::npos) {
    if (part[0] < 12) part[0] += 12;
  } else if (!am.empty() && upper.find(am) != std::string::npos && part[0] == 12) {
    part[0] = 0;
  }
  if (part[0] > 23 || part[1] > 59 || part[2] > 59) return 0;
  return part[0] * 360000 + part[1] * 6000 + part[2] * 100 + 1;
}

// ---- patterns ----

bool onlyDigitSlots(const PatternPic& pp) {
  for (const auto& t : pp.tokens)
    if (t.kind == PatternToken::Slot && !isDigitSlot(t.c)) return false;
  return true;
}

// Digits fill the digit slots from the right; a '<' slot shows a leading zero as a blank.
std::string formatDigitPattern(std::string digits, const PatternPic& pp) {
  std::size_t slots = 0;
  for (const auto& t : pp.tokens) slots += t.kind == PatternToken::Slot;
  std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "" : digits.substr(first);
  if (digits.size() > slots) return overflow(pp.width);
  digits.insert(0, slots - digits.size(), '0');
  std::string r;
  std::size_t k = 0;
  bool leading = true;
  for (const auto& t : pp.tokens) {
    if (t.kind == PatternToken::Slot) {
      char digit = digits[k++];
      if (digit != '0') leading = false;
      r += t.c == '<' && leading && digit == '0' ? ' ' : digit;
    } else if (t.kind == PatternToken::Literal) {
      r += t.c;
    }
  }
  return r;
}

// Key-in text fills the slots from the left; at a stop with no more text the
// rest of the pattern stays blank.
std::string formatKeyPattern(std::string_view value, const PatternPic& pp) {
  std::string r;
  std::size_t k = 0;
  for (const auto& t : pp.tokens) {
    if (t.kind == PatternToken::Stop) {
      if (clipLength(value.substr(std::min(k, value.size()))) == 0) break;
    } else if (t.kind == PatternToken::Slot) {
      auto ch = static_cast<unsigned char>(k < value.size() ? value[k++] : ' ');
      r += static_cast<char>(t.c == '^' ? upperChar(ch) : t.c == '_' ? lowerChar(ch) : ch);
    } else {
      r += t.c;
    }
  }
  r.resize(pp.width, ' ');
  return r;
}

// What the slots of a formatted pattern hold: the digits for a digit pattern, the slot characters for key-in text.
std::string deformatPattern(std::string_view text, const PatternPic& pp) {
  bool digitsOnly = onlyDigitSlots(pp);
  if (text.size() != pp.width) return digitsOnly ? digitsOf(text) : CLIP(text);
  std::string r;
  std::size_t k = 0;
  for (const auto& t : pp.tokens) {
    if (t.kind == PatternToken::Stop) continue;
    if (t.kind == PatternToken::Slot && (!digitsOnly || isDigit(text[k]))) r += text[k];
    ++k;
  }
  return digitsOnly ? r : CLIP(r);
}

std::string formatPattern(double v, std::string_view asText, const PatternPic& pp) {
  if (v == 0 && pp.blank) return std::string(pp.width, ' ');
  if (onlyDigitSlots(pp)) return formatDigitPattern(digitsOf(asText), pp);
  return formatKeyPattern(asText, pp);
}

// ---- dispatch ----

long wholeNumber(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 2e9) return 0;
  return static_cast<long>(v);
}

std::string padOrCut(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(n, s.size())));
  r.resize(n, ' ');
  return r;
}

// One FORMAT for both kinds of value: `text` is the value as text, `number` as a number.
std::string formatValue(double number, std::string_view text, const Picture& pic) {
  if (auto* s = std::get_if<StringPic>(&pic)) return padOrCut(text, s->size);
  if (auto* n = std::get_if<NumberPic>(&pic)) return formatNumber(number, *n);
  if (auto* e = std::get_if<SciPic>(&pic)) return formatScientific(number, *e);
  if (auto* d = std::get_if<DatePic>(&pic)) return formatDate(wholeNumber(number), *d);
  if (auto* t = std::get_if<TimePic>(&pic)) return formatTime(wholeNumber(number), *t);
  return formatPattern(number, text, std::get<PatternPic>(pic));
}

// Without a picture: the text's digits, signs and decimal points, in order.
std::string plainDeformat(std::string_view text) {
  std::string r;
  for (char c : text)
    if (isDigit(c) || c == '-' || c == '.') r += c;
  return r;
}

}  // namespace

std::string FORMAT(double value, std::string_view picture) {
  auto pic = parsePicture(picture);
  std::string text = numberText(value);
  if (!pic) return text;
  if (auto* pp = std::get_if<PatternPic>(&*pic)) {
    // A number fills a pattern with the digits of its whole part.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(value) ? std::trunc(std::fabs(value)) : 0.0);
    return formatPattern(value, buf, *pp);
  }
  return formatValue(value, text, *pic);
}

std::string FORMAT(std::string_view value, std::string_view picture) {
  auto pic = parsePicture(picture);
  if (!pic) return std::string(value);
  return formatValue(toNumber(value), value, *pic);
}

std::string DEFORMAT(std::string_view text, std::optional<std::string_view> picture) {
  auto pic = picture ? parsePicture(*picture) : std::nullopt;
  if (!pic) return plainDeformat(text);
  if (std::get_if<StringPic>(&*pic)) return std::string(text);
  if (auto* n = std::get_if<NumberPic>(&*pic)) return deformatNumber(text, *n);
  if (std::get_if<SciPic>(&*pic)) return CLIP(text).empty() ? "0" : numberText(std::strtod(CLIP(LEFT(text)).c_str(), nullptr));
  if (auto* d = std::get_if<DatePic>(&*pic)) return std::to_string(deformatDate(text, *d));
  if (std::get_if<TimePic>(&*pic)) return std::to_string(deformatTime(text));
  return deformatPattern(text, std::get<PatternPic>(*pic));
}

char pictureKind(std::string_view picture) {
  std::string p = UPPER(CLIP(LEFT(picture)));
  if (p.size() < 2 || p[0] != '@') return 0;
  switch (p[1]) {
    case 'S': case 'N': case 'E': case 'D': case 'T': case 'P': case 'K': return p[1];
    default: return 0;
  }
}

}  // namespace rt
