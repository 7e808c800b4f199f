#pragma once
// The editor's settings and its small windows.
//
// The preferences live in [Setup] of lmta.INI (INIMgr):
//
//   entry                   setting          default
//   UserLanguage            G_USERLANGUAGE   "enu"
//   Locale                  G_LOCALE         0
//   sLanguage               G_SLANGUAGE      "enu" (held in lower case)
//   LastFile, LastType      LastFile, ...    unchanged
//   LFExt                   G_LFEXT          "tps"
//   VXLMTALF                G_VXTALF         <WorkDir>\en_LMTA.ltf
//   Dict File               DictFileName     (read by the frame)
//   Load Last Translation   LoadLastOption   "ASK" (ALWAYS, ASK or NEVER, any case)
//
// and the replacement font in [Font] (RepFont.Flag, .typeface, .size, .color,
// .style, .charset), written only while the font is switched on. Saving maps
// the user languages enu, eng, fra and deu to the locales 1033, 2057, 1036
// and 1031 and to the interface files <WorkDir>\en|fr|de_LMTA.LTF; "OTH"
// keeps both.

#include <string>
#include <string_view>
#include <vector>

namespace lmta {

void ReadPreferences();
void WritePreferences();
// "ALWAYS", "ASK" or "NEVER" for a stored value, whatever its case; anything
// else is "ASK".
std::string LoadLastValue(std::string_view stored);

// The set-up window, on a thread of its own; it refuses to open while another
// window of the program runs on a thread of its own. OK with "&Apply Language
// Change" ticked and another user language closes the frame, which then runs
// again; every other ending leaves no restart behind.
void UT_Setup();

// The dictionary's language code, edited in place; stored in lower case.
void SetLanguageCode();
void About();

// The loaded entries printed in their current order; the pages go into
// `pages` when it is given.
void LanguageFilePrint(std::vector<std::string>* pages = nullptr);

// The names of a font's style and character set, as the set-up window shows them.
std::string FontStyleName(unsigned long style);
std::string CharSetName(long charset);

}  // namespace lmta
