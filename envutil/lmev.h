#pragma once
// The environment utility's process-wide objects and settings.
//
// The program owns one of each translation object (bound by the frame, see
// frame.h): the typed engine LMTrn, the locale object LMPic, the runtime's
// environment texts LMEnv, the character class LMChr, the window translator
// and the error manager; and the INI manager that holds the preferences and
// window positions. The preferences (G_...) are read by GetSetupPreferences
// (setup.h) and written only there and by the set-up window.

#include <atomic>
#include <string>

#include "platform/abc/ini.h"
#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "translation/lmchrct.h"
#include "translation/lmenvct.h"
#include "translation/lmpicct.h"
#include "translation/lmtyppicct.h"
#include "translation/vxerror.h"
#include "translation/vxtranslator.h"

namespace lmev {

extern lm::LMTYPPICCT LMTrn;
extern lm::LMPICCT LMPic;
extern lm::LMENVPICCT LMEnv;
extern lm::LMCHRCT LMChr;
extern lm::VXTYPPICTRANSLATORCLASS Translator;
extern lm::VXTYPPICERRORCLASS GlobalErrors;
extern abc::IniClass INIMgr;

// The frame's state.
extern std::atomic<rt::BYTE> G_RESTART;        // the set-up window asks for the frame again
extern std::string StartPath;                  // the current folder when the frame started
extern std::atomic<rt::BYTE> DictionaryOpen;   // 1 while a dictionary file is open
extern rt::String<255> InterfaceLangFile;      // the interface file chosen with "..." in the set-up window

// The preferences ([Setup] of the per-user INI file).
extern rt::String<20> G_USERLANGUAGE;
extern rt::ULONG G_LOCALE;
extern rt::String<3> G_SLANGUAGE;
extern rt::BYTE G_EXTRACTHOTKEYS;
extern rt::String<3> G_LTFEXT;
extern rt::String<255> G_LMSMLF;

// The help file every window's help names.
inline constexpr const char* kHelpFile = "LMEV.HLP";

}  // namespace lmev
