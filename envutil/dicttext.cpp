/*
 * Fills environment texts from the translation dictionary. TranslateText opens the dictionary,
 * looks a text up under the language code and then under the language's neutral code, puts the
 * text's accelerator back into the replacement and closes the file. The group fillers check once
 * that the dictionary can be used, then call TranslateText for each blank field. DefaultErrorTexts
 * copies the English defaults without the dictionary.
 */
#include "envutil/dicttext.h"

#include "common/dictlookup.h"
#include "envutil/lmev.h"
#include "platform/abc/equates.h"
#include "platform/rt/message.h"
#include "platform/rt/window.h"

namespace lmev {

// In the order of kButtonFields, so index i pairs a field with its English text.
const std::array<const char*, 8> kButtonDefaults = {"OK",     "&Yes",    "&No",    "&Abort",
                                                    "&Retry", "&Ignore", "Cancel", "&Help"};

const std::array<const char*, 36> kErrorDefaults = {
    "File not found.",
    "Path not found.",
    "Too many files open.",
    "Access denied.",
    "Memory corrupted.",
    "Insufficient memory.",
    "Invalid drive.",
    "Entry not found.",
    "File is already locked.",
    "Record not available.",
    "Record not found.",
    "Bad file error.",
    "File not open.",
    "Creates duplicate key.",
    "Record is already held.",
    "Invalid filename.",
    "Key files must be rebuilt.",
    "Invalid file declaration.",
    "Unable to log transaction.",
    "File already open.",
    "No create attribute.",
    "File must be shared.",
    "invalid memo file.",
    "Exclusive access required.",
    "Sharing violation.",
    "Unable to rollback transaction.",
    "Memo file is missing.",
    "Invalid field type description.",
    "Invalid index string.",
    "Unable to access index.",
    "Invalid number of parameters.",
    "Function not supported.",
    "Record Changed by Another Station.",
    "Invalid Key File",
    "File System Error",
    "No Logout Active",
};

namespace {
// Only the first 33 of kErrorDefaults are looked up.
constexpr std::size_t kLookedUpErrors = 33;

void redisplay() {
  // Redraws the target window only when it is open; with no window shown the call does nothing
  // more.
  if (rt::Window* w = rt::TARGET(); w && w->isOpen()) w->DISPLAY();
}

void noDictionary() {
  rt::MESSAGE("No dictionary file has been specified.  Please select Setup from the File menu", "File Error",
              rt::ICON_None, rt::BUTTON_OK);
}
void noLanguageCode() {
  rt::MESSAGE("Language code must be specified.", "Language Code Error", rt::ICON_None, rt::BUTTON_OK);
}

// Fills the blank fields of a group from the dictionary. It is opened once,
// before the first blank field, so that a dictionary that cannot be used
// (none named, no language code, a file that does not open) is said in one
// box, not once a field; the fields then stay blank.
template <class Group, class Field, std::size_t N>
void translateBlanks(Group& group, const std::array<Field, N>& fields, const char* const* defaults, std::size_t count,
                     std::string_view languageCode) {
  // Clipped once, so a code made only of blanks counts as empty.
  const std::string code = rt::CLIP(languageCode);
  bool tried = false, open = false;
  for (std::size_t i = 0; i < count; ++i) {
    auto& field = group.*fields[i];
    if (!field.blank()) continue;
    // The first blank field decides whether the dictionary can be used; fields already filled
    // never trigger the check or a box.
    if (!tried) {
      tried = true;
      if (G_DICTFILE.blank()) {
        noDictionary();
      } else if (Relate_DictFile->Open() == abc::Level_Benign) {
        // An Open that fails leaves open false with no box here, so the remaining fields stay
        // blank.
        open = !code.empty();
        if (!open) {
          noLanguageCode();
          Relate_DictFile->Close();
        }
      }
    }
    // For example, field 7 blank with code "deu" takes the replacement of "Cancel".
    if (open) field = TranslateText(defaults[i], code);
  }
  // Closes the open made for the first blank field; each lookup also opens and closes the file on
  // its own.
  if (open) Relate_DictFile->Close();
}
}  // namespace

std::string TranslateText(std::string_view text, std::string_view languageCode) {
  if (G_DICTFILE.blank()) {
    noDictionary();
    return {};
  }
  // No box is shown when the file fails to open here; the result is blank.
  if (Relate_DictFile->Open() != abc::Level_Benign) return {};
  DICTFILE_FILE& dict = *DictFile;
  rt::String<1> hotkey;
  // Cleared so that a code error or a miss returns a blank replacement.
  rt::CLEAR(dict);
  std::string code = rt::CLIP(languageCode);
  if (code.empty()) {
    noLanguageCode();
  } else {
    rt::String<255> lookup(text);
    // Splits the accelerator off the lookup text into hotkey, so the dictionary is searched
    // without it.
    LMTrn.GETHOTKEY(lookup, hotkey);
    // The language's own entries, then its neutral ones ("de_" for deu),
    // each code in whatever case the dictionary holds it.
    auto fetch = [&] { return Access_DictFile->TryFetch(dict.LookupKey) == abc::Level_Benign; };
    bool found = false;
    // With code "deu" the second try is "de_"; the first hit stops the loop.
    for (const std::string& language : {code, code.substr(0, 2) + "_"})
      if ((found = lm::FetchDictEntry(dict.rec, language, lookup.view(), fetch))) break;
    if (!found) rt::CLEAR(dict);
    // The accelerator is put back only when the source text had one and the entry names its
    // replacement hotkey.
    if (found && !dict.rec.REPHOTKEY.blank() && !hotkey.blank()) LMTrn.ADDHOTKEY(dict.rec.REPLACEMENT, dict.rec.REPHOTKEY);
  }
  // Taken before Close, while the record buffer still holds the entry.
  std::string replacement = dict.rec.REPLACEMENT.clip();
  Relate_DictFile->Close();
  return replacement;
}

// Uses the language code held in the shared Env record.
std::string TranslateText(std::string_view text) { return TranslateText(text, Env.rec.LanguageCode.clip()); }

void TranslateButtonTexts(ENV_RECORD& rec) {
  translateBlanks(rec.ButtonGroup, kButtonFields, kButtonDefaults.data(), kButtonFields.size(),
                  rec.LanguageCode.clip());
}

void TranslateErrorTexts(ENV_RECORD& rec) {
  // Limited to kLookedUpErrors, not all 36 fields, so the last three are never filled here.
  translateBlanks(rec.ErrorGroup, kErrorFields, kErrorDefaults.data(), kLookedUpErrors, rec.LanguageCode.clip());
  redisplay();
}

void DefaultErrorTexts(ENV_RECORD& rec) {
  // All 36 fields get their English text when blank, including the three the dictionary skips.
  for (std::size_t i = 0; i < kErrorFields.size(); ++i) {
    auto& field = rec.ErrorGroup.*kErrorFields[i];
    if (field.blank()) field = kErrorDefaults[i];
  }
  redisplay();
}

}  // namespace lmev
