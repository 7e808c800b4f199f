#pragma once
// The one rule for the dictionary's language codes, kept by everything that
// writes or compares them (the code form, the dictionary's forms and
// consolidations in the string manager, LMTA and LMEV): a code is stored in
// lower case, through the code page, and two codes are the same code whatever
// their case, so a file never holds one code twice in two cases. Entries kept
// before this rule, or typed into LMEV's dictionary form (which stores a code
// as typed), may hold a code in capitals: every search of a dictionary by
// code matches it whatever its case.
//
//   COD.COD = lm::canonicalLanguageCode(typed);                 // "DEU" -> "deu"
//   if (lm::sameLanguageCode(DCT.LANGUAGE, COD.COD)) ...         // "Deu" == "deu"
//   for (const auto& c : lm::languageCodeSpellings("deu")) ...  // deu DEU Deu dEu ...

#include <string>
#include <string_view>
#include <vector>

namespace lm {

// The code clipped and lower-cased (Windows-1252 letters included).
std::string canonicalLanguageCode(std::string_view code);
// True when both name the same code: compared clipped, case ignored.
bool sameLanguageCode(std::string_view a, std::string_view b);
// Every way the code can be written in capitals and small letters, each once:
// as given, then all small, then all capitals, then the mixed ones. A key
// that compares codes by their bytes finds a code in any case by trying each
// (at most eight for a code of three letters; a longer text gets no mixed ones).
std::vector<std::string> languageCodeSpellings(std::string_view code);

}  // namespace lm
