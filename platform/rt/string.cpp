/*
 * Implements the runtime's string built-ins over plain bytes: trimming, justifying, 1-based
 * substrings, searching, case mapping and number parsing. clipLength underlies CLIP, RIGHT and
 * CENTER, and LEFT with CLIP strips the text NUMERIC checks. toNumber feeds toLong. Positions are
 * 1-based, and SUB and INSTRING pull out-of-range starts back into range rather than failing.
 */
#include "platform/rt/string.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/rt/locale.h"

namespace rt {

std::size_t clipLength(std::string_view s) {
  // Fixed fields are mostly padding: skip it 32 blanks at a time.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  // Example: 10 bytes of text and 35 blanks (n=45): one all-blank 32-byte block goes (n=13), the 8
  // bytes at 5..12 hold text, and the byte loop strips 3 more, giving 10.
  std::size_t n = s.size();
  while (n >= 32) {
    std::uint64_t w[4];
    std::memcpy(w, s.data() + n - 32, 32);
    // A nonzero XOR means at least one of the 32 bytes is not a blank.
    if ((w[0] ^ kBlanks) | (w[1] ^ kBlanks) | (w[2] ^ kBlanks) | (w[3] ^ kBlanks)) break;
    n -= 32;
  }
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + n - 8, 8);
    if (w != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

std::string CLIP(std::string_view s) { return std::string(s.substr(0, clipLength(s))); }

namespace {
std::string fit(std::string s, std::optional<long> len) {
  if (!len) return s;
  // A zero or negative len gives an empty string; otherwise the text is cut or blank-padded to
  // exactly len.
  std::size_t n = *len > 0 ? static_cast<std::size_t>(*len) : 0;
  s.resize(n, ' ');
  return s;
}
}  // namespace

std::string LEFT(std::string_view s, std::optional<long> len) {
  // Leading blanks move to the end, so the length is kept: "  ab" becomes "ab  ", and an all-blank
  // input comes back as the same number of blanks.
  std::size_t lead = s.find_first_not_of(' ');
  std::string r;
  if (lead == std::string_view::npos) {
    r.assign(s.size(), ' ');
  } else {
    r.assign(s.substr(lead));
    r.append(lead, ' ');
  }
  return fit(std::move(r), len);
}

std::string RIGHT(std::string_view s, std::optional<long> len) {
  std::size_t n = clipLength(s);
  // Without len the width is the input's length. Trailing blanks go first, then the body keeps its
  // rightmost width bytes or is padded on the left: "ab  " with len 3 gives " ab".
  std::size_t width = len ? static_cast<std::size_t>(std::max(0L, *len)) : s.size();
  std::string body(s.substr(0, n));
  if (body.size() >= width) return body.substr(body.size() - width);
  return std::string(width - body.size(), ' ') + body;
}

std::string CENTER(std::string_view s, std::optional<long> len) {
  std::size_t lead = s.find_first_not_of(' ');
  std::string body = lead == std::string_view::npos ? std::string() : CLIP(s.substr(lead));
  std::size_t width = len ? static_cast<std::size_t>(std::max(0L, *len)) : s.size();
  if (body.size() >= width) return body.substr(0, width);
  // Odd padding puts the extra blank on the right: "ab" in width 5 has 1 blank before and 2 after.
  // A body that is too long keeps its leftmost bytes.
  std::size_t left = (width - body.size()) / 2;
  return std::string(left, ' ') + body + std::string(width - body.size() - left, ' ');
}

std::string SUB(std::string_view s, long start, long length) {
  long size = static_cast<long>(s.size());
  // A negative start counts from the end, and a start below 1 shortens length by the overshoot:
  // SUB("abcde", -7, 4) has start -1, then start 1 with length 2, giving "ab".
  if (start < 0) start = size + start + 1;
  if (start < 1) {
    length += start - 1;
    start = 1;
  }
  if (length <= 0 || start > size) return {};
  long n = std::min(length, size - start + 1);
  return std::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

// A to before from gives a length of 0 or less, and so an empty string.
std::string SLICE(std::string_view s, long from, long to) { return SUB(s, from, to - from + 1); }

long INSTRING(std::string_view sub, std::string_view s, std::optional<long> stepArg, long start) {
  if (sub.empty()) return 0;
  long n = static_cast<long>(sub.size());
  long step = stepArg.value_or(n);
  // An omitted or zero step becomes sub's length.
  if (step == 0) step = n;
  long size = static_cast<long>(s.size());
  if (start < 1) start = 1;
  auto at = [&](long pos) {
    return s.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(n)) == sub;
  };
  if (step > 0) {
    // Forward search gives the step number: "cd" in "abcdef" with step 2 fails at 1 and matches at
    // 3, giving (3-1)/2+1 = 2.
    for (long pos = start; pos + n - 1 <= size; pos += step)
      if (at(pos)) return (pos - 1) / step + 1;
  } else {
    // Backward search starts no later than the last position where sub fits and gives the position
    // itself.
    for (long pos = std::min(start, size - n + 1); pos >= 1; pos += step)
      if (at(pos)) return pos;
  }
  return 0;
}

std::string UPPER(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(upperChar(static_cast<unsigned char>(c)));
  return r;
}

std::string LOWER(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(lowerChar(static_cast<unsigned char>(c)));
  return r;
}

long LEN(std::string_view s) { return static_cast<long>(s.size()); }

// Only the low 8 bits count: 321 gives the byte 65.
std::string CHR(long code) { return std::string(1, static_cast<char>(static_cast<unsigned char>(code & 0xFF))); }

long VAL(std::string_view c) { return c.empty() ? 0 : static_cast<unsigned char>(c[0]); }

// Surrounding blanks are ignored; one leading sign, digits and at most one point pass, and at
// least one digit is required, so "." and "-" are false.
bool NUMERIC(std::string_view s) {
  std::string t = CLIP(LEFT(s));
  if (t.empty()) return false;
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  bool digits = false, dot = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digits = true;
    else if (t[i] == '.' && !dot) dot = true;
    else return false;
  }
  return digits;
}

std::string ALL(std::string_view s, long len) {
  // An empty s or a len of 0 or less gives len blanks (none when negative). Otherwise s repeats
  // and the last copy is cut: ALL("ab", 5) is "ababa".
  if (s.empty() || len <= 0) return std::string(static_cast<std::size_t>(std::max(0L, len)), ' ');
  std::string r;
  r.reserve(static_cast<std::size_t>(len));
  while (static_cast<long>(r.size()) < len) r += s;
  r.resize(static_cast<std::size_t>(len));
  return r;
}

bool INRANGE(double v, double lo, double hi) { return v >= lo && v <= hi; }

long toLong(std::string_view s) {
  const double v = toNumber(s);
  // v == v is false only for NaN.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647L;
  if (v <= -2147483648.0) return -2147483648L;
  return static_cast<long>(v);
}

double toNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  // A scale of 0 means no point has been seen yet. After the point each digit adds d/scale and the
  // scale grows tenfold, so "1.25" sums 1 + 0.2 + 0.05. A second point or any other byte ends the
  // number.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  double v = 0, scale = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) v = v * 10 + (c - '0');
      else {
        v += (c - '0') / scale;
        scale *= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 10;
    } else {
      break;
    }
  }
  return neg ? -v : v;
}

std::string numberText(double v) {
  // Whole numbers below 1e15 print with no decimals. Others use 15 significant digits, which %g
  // prints without trailing zeros: 2.5 gives "2.5".
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace rt
