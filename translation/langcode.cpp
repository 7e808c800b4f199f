#include "translation/langcode.h"

#include <algorithm>

#include "platform/rt/string.h"
#include "platform/win/chars.h"

namespace lm {

std::string canonicalLanguageCode(std::string_view code) { return win::CharLowerA(rt::CLIP(code)); }

bool sameLanguageCode(std::string_view a, std::string_view b) {
  return canonicalLanguageCode(a) == canonicalLanguageCode(b);
}

std::vector<std::string> languageCodeSpellings(std::string_view code) {
  const std::string lower = canonicalLanguageCode(code), upper = win::CharUpperA(lower);
  std::vector<std::string> out{rt::CLIP(code), lower, upper};
  // Each letter small or capital: bit i of the mask picks the capital of letter i.
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (lower[i] != upper[i]) letters.push_back(i);
  if (letters.size() > 3) letters.clear();  // longer than any code: no mixed spellings
  for (unsigned long mask = 1; mask + 1 < (1ul << letters.size()); ++mask) {
    std::string s = lower;
    for (std::size_t b = 0; b < letters.size(); ++b)
      if (mask & (1ul << b)) s[letters[b]] = upper[letters[b]];
    out.push_back(s);
  }
  std::vector<std::string> unique;
  for (auto& s : out)
    if (std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(std::move(s));
  return unique;
}

}  // namespace lm
