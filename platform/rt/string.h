#pragma once
// Fixed-length strings and the runtime's string built-ins.
//
// Text is bytes in the ANSI code page; nothing here transcodes. A STRING(N) is
// exactly N bytes, blank-padded; a CSTRING(N) holds at most N-1 bytes before its
// terminating zero. Both compare without trailing blanks, as the runtime does.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Length without trailing blanks.
std::size_t clipLength(std::string_view s);

// Compares as the runtime compares strings: the shorter is padded with blanks.
// Inline: every key comparison of a record file's index and of the
// translation tables' searches runs it.
inline int compareBlankPadded(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  if (int c = common ? std::memcmp(a.data(), b.data(), common) : 0) return c < 0 ? -1 : 1;
  // The longer text goes on against blanks.
  bool aLonger = a.size() > common;
  std::string_view rest = aLonger ? a.substr(common) : b.substr(common);
  for (char ch : rest) {
    auto c = static_cast<unsigned char>(ch);
    if (c != ' ') return (c < ' ') == aLonger ? -1 : 1;
  }
  return 0;
}

template <std::size_t N>
class String {
 public:
  static constexpr std::size_t size = N;
  String() { std::memset(buf_, ' ', N); }
  String(std::string_view s) { assign(s); }  // NOLINT: a fixed string takes any text, cut or padded
  String(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }
  String(const std::string& s) { assign(s); }

  String& operator=(std::string_view s) { assign(s); return *this; }
  String& operator=(const char* s) { assign(s ? std::string_view(s) : std::string_view()); return *this; }
  String& operator=(const std::string& s) { assign(s); return *this; }
  template <std::size_t M>
  String& operator=(const String<M>& o) { assign(o.view()); return *this; }

  void assign(std::string_view s) {
    std::size_t n = std::min(N, s.size());
    if (n) std::memmove(buf_, s.data(), n);  // an empty view may have no data at all
    std::memset(buf_ + n, ' ', N - n);
  }
  void clear() { std::memset(buf_, ' ', N); }

  // The whole padded value.
  std::string_view view() const { return std::string_view(buf_, N); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(buf_, N); }
  // Without trailing blanks.
  std::string clip() const { return std::string(buf_, clipLength(view())); }
  bool blank() const { return view().find_first_not_of(' ') == std::string_view::npos; }

  char* data() { return buf_; }
  const char* data() const { return buf_; }
  // 1-based character access, as the runtime's s[i].
  char& operator[](std::size_t i) { return buf_[i - 1]; }
  char operator[](std::size_t i) const { return buf_[i - 1]; }

  friend bool operator==(const String& a, std::string_view b) { return compareBlankPadded(a.view(), b) == 0; }
  friend bool operator==(const String& a, const char* b) { return compareBlankPadded(a.view(), b) == 0; }
  template <std::size_t M>
  friend bool operator==(const String& a, const String<M>& b) { return compareBlankPadded(a.view(), b.view()) == 0; }
  friend std::strong_ordering operator<=>(const String& a, std::string_view b) {
    return compareBlankPadded(a.view(), b) <=> 0;
  }

 private:
  char buf_[N];
};

template <std::size_t N>
class CString {
 public:
  static_assert(N >= 1, "a CSTRING needs room for its terminator");
  static constexpr std::size_t size = N;
  CString() { buf_[0] = 0; }
  CString(std::string_view s) { assign(s); }  // NOLINT
  CString(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }
  CString(const std::string& s) { assign(s); }
  CString& operator=(std::string_view s) { assign(s); return *this; }
  CString& operator=(const char* s) { assign(s ? std::string_view(s) : std::string_view()); return *this; }
  CString& operator=(const std::string& s) { assign(s); return *this; }

  void assign(std::string_view s) {
    // A zero byte inside the text ends it, as it would in the runtime's buffer.
    std::size_t n = std::min(N - 1, s.size());
    std::size_t z = s.substr(0, n).find('\0');
    if (z != std::string_view::npos) n = z;
    if (n) std::memmove(buf_, s.data(), n);
    std::memset(buf_ + n, 0, N - n);
  }
  void clear() { std::memset(buf_, 0, N); }
  std::string_view view() const { return std::string_view(buf_, std::strlen(buf_)); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  std::string clip() const { auto v = view(); return std::string(v.substr(0, clipLength(v))); }
  bool blank() const { return view().find_first_not_of(' ') == std::string_view::npos; }
  char* data() { return buf_; }
  const char* data() const { return buf_; }
  const char* c_str() const { return buf_; }

  friend bool operator==(const CString& a, std::string_view b) { return compareBlankPadded(a.view(), b) == 0; }
  friend bool operator==(const CString& a, const char* b) { return compareBlankPadded(a.view(), b) == 0; }

 private:
  char buf_[N];
};

// ---- built-ins ----
std::string CLIP(std::string_view s);
// LEFT(s[, len]): left-justified (leading blanks moved to the end), optionally cut or padded to len.
std::string LEFT(std::string_view s, std::optional<long> len = std::nullopt);
// RIGHT(s[, len]): right-justified.
std::string RIGHT(std::string_view s, std::optional<long> len = std::nullopt);
// CENTER(s[, len]).
std::string CENTER(std::string_view s, std::optional<long> len = std::nullopt);
// SUB(s, start, length): 1-based; a negative start counts from the end.
std::string SUB(std::string_view s, long start, long length);
// The slice s[from : to], 1-based and inclusive.
std::string SLICE(std::string_view s, long from, long to);
// INSTRING(sub, s, step, start): sub is looked for at start, start+step, ...;
// gives the step number of the match ((position-1)/step + 1, so the position
// itself for step 1), 0 when not found. An omitted step is the length of sub.
// A negative step searches backwards from start and gives the position.
long INSTRING(std::string_view sub, std::string_view s, std::optional<long> step = std::nullopt, long start = 1);
std::string UPPER(std::string_view s);
std::string LOWER(std::string_view s);
long LEN(std::string_view s);
std::string CHR(long code);
long VAL(std::string_view c);
bool NUMERIC(std::string_view s);
// ALL(s, len): s repeated to len characters (len 255 when omitted).
std::string ALL(std::string_view s, long len = 255);
bool INRANGE(double v, double lo, double hi);
// Numeric value of text as the runtime's implicit conversion gives it (leading
// blanks, sign, digits, one decimal point; anything else ends the number).
double toNumber(std::string_view s);
// The same as a LONG: the fraction cut, and a number past a LONG's range
// held at its end (a count read from a person's file may have any number of
// digits, and a conversion past the range is undefined).
long toLong(std::string_view s);
// Text of a number as the runtime converts it for display (no trailing zeros).
std::string numberText(double v);

// Case conversion of one character through the runtime's case table.
unsigned char upperChar(unsigned char c);
unsigned char lowerChar(unsigned char c);

}  // namespace rt
