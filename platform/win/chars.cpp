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

std::string escapeForLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace win
