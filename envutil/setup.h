#pragma once
// LMEV's settings and the small windows around them.
//
// The preferences live in [Setup] of the per-user INI file (INIMgr):
//
//   entry          setting            default
//   UserLanguage   G_USERLANGUAGE     "enu"
//   Locale         G_LOCALE           0 (the frame then uses 1033)
//   sLanguage      G_SLANGUAGE        "enu" (read, never written)
//   Hot Keys       G_EXTRACTHOTKEYS   1
//   LtfExt         G_LTFEXT           "Typ"
//   LmsmLF         G_LMSMLF           <start folder>\en_LMSM.ltf
//   DictFile       G_DICTFILE         <start folder>\DictFile.ldf
//
// GetSetupPreferences also names the data files after the stored control
// record's data folder (Env.tps, Codes.tps, TextFile.tlf, Errors.tps) and
// tells whether the dictionary opens (DictionaryOpen). Saving maps the user
// languages enu, eng, fra and deu to the locales 1033, 2057, 1036, 1031 and
// to the interface files <start folder>\en|fr|de_LMSM.LTF; "OTH" keeps both.

#include <optional>
#include <string>

#include "platform/rt/string.h"
#include "platform/rt/types.h"

namespace lmev {

void GetSetupPreferences();
void SaveSetupPreferences();
// The data folder of the stored control record (blank when there is none).
std::string StoredDataPath();

// The set-up window, on a thread of its own. It refuses to open while other
// threads of the program run. OK with "&Apply Language Change" ticked and
// another user language closes the frame for a restart (G_RESTART stays 1);
// any other OK or Cancel clears G_RESTART.
void UT_Setup();

// The data-path form on the control record; gives the response.
long CtlF(long request);

// Lets the user choose the dictionary and opens it (DictionaryOpen).
void OpenDictionaryFile();
// Opens (create 0) or creates (create 1) a dictionary chosen in a dialog that
// starts at fileName; fileName gets the chosen name. 1 when the file is open.
rt::BYTE OpenOrCreateDictFile(rt::BYTE fileKind, rt::String<255>& fileName, rt::BYTE create,
                              rt::BYTE* opened = nullptr);

// The splash window: closes after eight seconds or when it loses the focus.
void Splash();

}  // namespace lmev
