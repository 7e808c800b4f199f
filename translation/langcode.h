#pragma once
// The one rule for the dictionary's language codes, kept by everything that
// writes or compares them (the code form, the dictionary's forms and
// consolidations in the string manager, LMTA and LMEV): a code is stored in
// lower case, through the code page, and two codes are the same code whatever
// their case, so a file never holds one code twice in two cases.
//
//   COD.COD = lm::canonicalLanguageCode(typed);                 // "DEU" -> "deu"
//   if (lm::sameLanguageCode(DCT.LANGUAGE, COD.COD)) ...         // "Deu" == "deu"

#include <string>
#include <string_view>

namespace lm {

// The code clipped and lower-cased (Windows-1252 letters included).
std::string canonicalLanguageCode(std::string_view code);
// True when both name the same code: compared clipped, case ignored.
bool sameLanguageCode(std::string_view a, std::string_view b);

}  // namespace lm
