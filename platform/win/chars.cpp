#include "platform/win/chars.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <unicode/coll.h>

#include "platform/win/charset.h"
#include "platform/win/codepage.h"
#include "platform/win/nls.h"

namespace win {
namespace {

template <unsigned char (*Map)(unsigned char)>
void mapBytes(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(Map(static_cast<unsigned char>(text[i])));
}

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

std::string convert(std::string_view text, int from, int to) {
  return encodeCodePage(decodeCodePage(text, from), to, true);
}

bool convertInPlace(const char* source, char* dest, size_t length, int from, int to) {
  if (!source || !dest) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string out = convert(std::string_view(source, length), from, to);
  std::memcpy(dest, out.data(), length);
  return true;
}

// One collator per thread and locale: ICU collators are not shared between threads.
icu::Collator* collator(LCID lcid) {
  thread_local std::map<LCID, std::unique_ptr<icu::Collator>> collators;
  auto& slot = collators[lcid];
  if (!slot) {
    UErrorCode st = U_ZERO_ERROR;
    slot.reset(icu::Collator::createInstance(icu::Locale(icuLocaleName(lcid).c_str()), st));
    if (U_FAILURE(st) || !slot) {
      st = U_ZERO_ERROR;
      slot.reset(icu::Collator::createInstance(icu::Locale::getRoot(), st));
    }
    slot->setStrength(icu::Collator::TERTIARY);
  }
  return slot.get();
}

int sign(UCollationResult r) { return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0; }

// Word sort puts hyphens and apostrophes aside: they decide only between
// texts that are otherwise equal, and then a text without them comes first.
struct WordKey {
  icu::UnicodeString letters;
  std::vector<std::pair<int32_t, UChar>> aside;  // position and character
};

WordKey wordKey(std::string_view text) {
  WordKey k;
  icu::UnicodeString u = ansiToUnicode(text.substr(0, text.find('\0')));
  for (int32_t i = 0; i < u.length(); ++i) {
    UChar c = u.charAt(i);
    if (c == '-' || c == '\'')
      k.aside.emplace_back(i, c);
    else
      k.letters.append(c);
  }
  return k;
}

}  // namespace

char* CharUpperA(char* text) {
  if (text) mapBytes<cp1252Upper>(text, std::strlen(text));
  return text;
}

char* CharLowerA(char* text) {
  if (text) mapBytes<cp1252Lower>(text, std::strlen(text));
  return text;
}

DWORD CharUpperBuffA(char* text, DWORD length) {
  if (!text) return 0;
  mapBytes<cp1252Upper>(text, length);
  return length;
}

DWORD CharLowerBuffA(char* text, DWORD length) {
  if (!text) return 0;
  mapBytes<cp1252Lower>(text, length);
  return length;
}

std::string CharUpperA(std::string_view text) {
  std::string s(text);
  mapBytes<cp1252Upper>(s.data(), s.size());
  return s;
}

std::string CharLowerA(std::string_view text) {
  std::string s(text);
  mapBytes<cp1252Lower>(s.data(), s.size());
  return s;
}

bool IsCharAlphaA(char c) { return cp1252IsAlpha(byte(c)); }
bool IsCharAlphaNumericA(char c) { return cp1252IsAlphaNumeric(byte(c)); }
bool IsCharLowerA(char c) { return cp1252IsLower(byte(c)); }
bool IsCharUpperA(char c) { return cp1252IsUpper(byte(c)); }

bool CharToOemA(const char* source, char* dest) {
  return convertInPlace(source, dest, source ? std::strlen(source) + 1 : 0, CP_ANSI, oemCodePage());
}

bool OemToCharA(const char* source, char* dest) {
  return convertInPlace(source, dest, source ? std::strlen(source) + 1 : 0, oemCodePage(), CP_ANSI);
}

bool CharToOemBuffA(const char* source, char* dest, DWORD length) {
  return convertInPlace(source, dest, length, CP_ANSI, oemCodePage());
}

bool OemToCharBuffA(const char* source, char* dest, DWORD length) {
  return convertInPlace(source, dest, length, oemCodePage(), CP_ANSI);
}

std::string CharToOemA(std::string_view text) { return convert(text, CP_ANSI, oemCodePage()); }
std::string OemToCharA(std::string_view text) { return convert(text, oemCodePage(), CP_ANSI); }

int lstrcmpA(std::string_view a, std::string_view b) {
  icu::Collator* coll = collator(GetUserDefaultLCID());
  WordKey ka = wordKey(a), kb = wordKey(b);
  UErrorCode st = U_ZERO_ERROR;
  if (int r = sign(coll->compare(ka.letters, kb.letters, st))) return r;
  if (ka.aside != kb.aside) return ka.aside < kb.aside ? -1 : 1;
  return 0;
}

namespace {

// The length of the UTF-8 character that starts at text[i] (2 to 4 bytes,
// the shortest form, no surrogate), or 0 where no such character starts.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  const unsigned char second = at(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;
  return n;
}

// A UTF-8 character a terminal acts on or breaks the line at: a C1 control
// (U+0080 to U+009F) or the line or paragraph separator (U+2028, U+2029).
bool utf8Control(std::string_view ch) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(ch[k]); };
  if (ch.size() == 2) return b(0) == 0xC2 && b(1) <= 0x9F;
  return ch.size() == 3 && b(0) == 0xE2 && b(1) == 0x80 && (b(2) == 0xA8 || b(2) == 0xA9);
}

void escapeByte(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string escapeForLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (const std::size_t n = c >= 0x80 ? utf8Length(text, i) : 0) {
      const std::string_view ch = text.substr(i, n);
      if (utf8Control(ch)) {
        for (char b : ch) escapeByte(out, static_cast<unsigned char>(b));
      } else {
        out += ch;
      }
      i += n;
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        // Windows-1252 gives every byte from 0x80 to 0x9F a letter but
        // these five, which no text of that code page holds and which a
        // terminal taking 8-bit controls acts on (0x90 and 0x9D start a
        // device or an operating-system command).
        if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
          escapeByte(out, c);
        else
          out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

}  // namespace win
