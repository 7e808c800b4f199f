#pragma once
// LMEV's windows over its tables.
//
//   BrowseDictionary   the translation dictionary (own thread): every entry, or
//                      the preferences' language on the second tab; a text filter
//   UpdateDictFile     one dictionary entry
//   BrowseErrors       an environment's extra error texts (the form's thread)
//   UpdateErrors       one extra error text; a new one belongs to the environment
//   EnvF               one environment record (envf.cpp)
//   EnvB               the environment records (own thread, envb.cpp)
//   CreateNlsFile      a locale file for any installed locale (frame's thread)
//
// The update procedures answer RequestCompleted when the record was saved.

#include <string>

namespace lmev {

struct ENV_RECORD;

void BrowseDictionary();
long UpdateDictFile(long request);
// The rows of environment envID; languageCode is the environment's, for the dictionary.
void BrowseErrors(long envID, const std::string& languageCode);
long UpdateErrors(long request, long envID, const std::string& languageCode);
// The form works on a copy of `record` (insert: a new one); a saved record
// is given back in it. Without it: a copy of the record in Env's buffer.
long EnvF(long request, ENV_RECORD& record);
long EnvF(long request);
void EnvB();
void CreateNlsFile();

}  // namespace lmev
