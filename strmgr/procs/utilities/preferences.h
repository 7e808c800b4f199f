#pragma once
// The shared user preferences: section [Setup] of LMSM.INI moved to and from
// the G: settings of LMSMF.
//
//   entry          setting             default
//   UserLanguage   G:USERLANGUAGE      "enu"
//   Locale         G:LOCALE            0
//   sLanguage      G:SLANGUAGE         "enu" (read, never written)
//   LmsmLF         G:LMSMLF            G:PROGRAMPATH & "\en_LMSM.ltf"
//   Hot Keys       G:EXTRACTHOTKEYS    1
//   LtfExt         G:LTFEXT            "ltf"
//   DictFile       G:DCT               the short current folder & "\DictFile.ldf"
//
// UT:SETPREFERENCES also derives the interface translation file and the
// locale from the user language ("enu", "eng", "fra", "deu", compared exactly);
// any other language keeps both as they are.

#include <string>

namespace lm {

// LMSM.INI by its full path, for every reader and writer of the file. The
// procedures' file dialogs make other folders current while they run, so the
// folder is the one current when LMSMU was loaded (the host's data folder);
// while LMSMU is not loaded, "LMSM.INI" in the current folder.
std::string lmsmIni();
// LMSMU's load and unload fix and forget that folder.
void rememberLmsmIniFolder();
void forgetLmsmIniFolder();

void UT_GETPREFERENCES();
void UT_SETPREFERENCES();

}  // namespace lm
