#pragma once
// Finding a dictionary entry by language code and lookup text. The key
// compares the code by its bytes, but a code is the same code in any case
// (translation/langcode.h): the entry is fetched under each spelling of the
// code in turn, as given first, so that one typed as "DEU" is found for "deu".
//
//   bool found = lm::FetchDictEntry(dict.rec, "deu", text,
//                                   [&] { return Access_DictFile->TryFetch(dict.LookupKey) == abc::Level_Benign; });

#include <string>
#include <string_view>

#include "strmgr/data/sharedlayouts.h"
#include "translation/langcode.h"

namespace lm {

// Sets the record's language and lookup and calls fetch (a read by the
// language-and-lookup key into the record) for each spelling of the code
// until one finds the entry; true when one did.
template <class Fetch>
bool FetchDictEntry(DCT_RECORD& rec, std::string_view language, std::string_view lookup, Fetch fetch) {
  const std::string text(lookup);  // a failed fetch may clear the buffer the text came from
  for (const std::string& spelling : languageCodeSpellings(language)) {
    rec.LANGUAGE = spelling;
    rec.LOOKUP = text;
    if (fetch()) return true;
  }
  return false;
}

}  // namespace lm
