#pragma once
// The shared user preferences: section [Setup] of "LMSM.INI" (no folder: the
// current folder) moved to and from the G: settings of LMSMF.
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

namespace lm {

void UT_GETPREFERENCES();
void UT_SETPREFERENCES();

}  // namespace lm
