#pragma once
// The environment texts from the translation dictionary: an environment
// record's blank button and error texts filled with the dictionary's
// replacements of their English texts for the record's language, keeping the
// accelerator, or with the English texts themselves. A text already filled
// is never changed. They work on the shared Env buffer unless given a record.
//
//   lmev::TranslateButtonTexts();         // blank buttons from the dictionary
//   lmev::DefaultErrorTexts();            // blank errors in English

#include <array>
#include <string>
#include <string_view>

#include "envutil/envdata.h"

namespace lmev {

// The English texts, in field order.
extern const std::array<const char*, 8> kButtonDefaults;
extern const std::array<const char*, 36> kErrorDefaults;

// The dictionary's replacement of the text for the language code (the
// record's, when omitted), with the text's accelerator put into it; looked
// up for the code, then for the language's neutral entries (its first two
// letters and "_"). Blank when nothing is found, when no dictionary is named
// or the code is blank (both said in a box).
std::string TranslateText(std::string_view text, std::string_view languageCode);
std::string TranslateText(std::string_view text);

void TranslateButtonTexts(ENV_RECORD& rec = Env.rec);
// Fields 1 to 33 only: the last three have no dictionary entries of their own.
void TranslateErrorTexts(ENV_RECORD& rec = Env.rec);
void DefaultErrorTexts(ENV_RECORD& rec = Env.rec);

}  // namespace lmev
