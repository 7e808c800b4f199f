/*
 * Implements LMCHRCT's operations through the Windows code-page character functions. The
 * conversions work on a copy and return it, and the tests look only at the text without its
 * trailing blanks. PROPER walks the text once, capitalizing each word's first character.
 */
#include "translation/lmchrct.h"

#include <algorithm>

#include "platform/rt/string.h"
#include "platform/win/charset.h"
#include "platform/win/chars.h"

namespace lm {

namespace {

// The text up to its last non-blank character; an all-blank text gives an empty view.
std::string_view clipped(std::string_view text) { return text.substr(0, rt::clipLength(text)); }

// Case-maps one byte through the Windows-1252 tables; the unsigned cast keeps bytes above 127 from
// turning negative.
char upperOne(char c) { return static_cast<char>(win::cp1252Upper(static_cast<unsigned char>(c))); }
char lowerOne(char c) { return static_cast<char>(win::cp1252Lower(static_cast<unsigned char>(c))); }

}  // namespace

std::string LMCHRCT::ANSITOASCII(std::string_view text) { return rt::CLIP(win::CharToOemA(text)); }
std::string LMCHRCT::ASCIITOANSI(std::string_view text) { return rt::CLIP(win::OemToCharA(text)); }
std::string LMCHRCT::UPPER(std::string_view text) { return win::CharUpperA(text); }
std::string LMCHRCT::LOWER(std::string_view text) { return win::CharLowerA(text); }

LMCHRCT::BYTE LMCHRCT::ISALLALPHA(std::string_view text) {
  auto t = clipped(text);
  return std::all_of(t.begin(), t.end(), [](char c) { return win::IsCharAlphaA(c); });
}

LMCHRCT::BYTE LMCHRCT::ISALPHANUMERIC(std::string_view text) {
  auto t = clipped(text);
  return std::all_of(t.begin(), t.end(), [](char c) { return win::IsCharAlphaNumericA(c); });
}

std::string LMCHRCT::PROPER(std::string_view text) {
  std::string s(text);
  const std::size_t len = rt::clipLength(s);
  // An empty text returns as it is; otherwise the first character is capitalized even when it is a
  // blank.
  if (s.empty()) return s;
  s[0] = upperOne(s[0]);
  // Only the clipped length is walked, so trailing blanks stay; for "ab CD" the result is "Ab Cd".
  for (std::size_t i = 1; i < len;) {
    if (s[i] != ' ') {
      s[i] = lowerOne(s[i]);
      i += 1;
    } else {
      // The character after a blank starts a word.
      if (i + 1 < s.size()) s[i + 1] = upperOne(s[i + 1]);
      // Steps past the blank and the word's first character, which was capitalized above and must
      // not be lowered again.
      i += 2;
    }
  }
  return s;
}

LMCHRCT::BYTE LMCHRCT::ISALLLOWER(std::string_view text) {
  auto t = clipped(text);
  return std::none_of(t.begin(), t.end(), [](char c) { return win::IsCharAlphaA(c) && win::IsCharUpperA(c); });
}

LMCHRCT::BYTE LMCHRCT::ISALLUPPER(std::string_view text) {
  auto t = clipped(text);
  return std::none_of(t.begin(), t.end(), [](char c) { return win::IsCharAlphaA(c) && win::IsCharLowerA(c); });
}

}  // namespace lm
