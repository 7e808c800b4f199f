#pragma once
// The editor's process-wide objects, flags and preferences.
//
// The program owns one of each translation object (bound by the frame, see
// frame.h): the typed engine LMTrn, the locale object LMPic, the runtime's
// environment texts LMEnv, the language chooser LMInit, the character class
// LMChr, the window translator and the error manager; and the INI manager on
// "lmta.INI" that holds the preferences and the window positions.
//
// The flags are shared by the frame, the language-file browse and the forms;
// the frame's visibility rules keep two of them from acting on the entries at
// once, so they are plain atomics and nothing more.

#include <atomic>
#include <string>

#include "platform/abc/ini.h"
#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "translation/lmchrct.h"
#include "translation/lmenvct.h"
#include "translation/lminitct.h"
#include "translation/lmpicct.h"
#include "translation/lmtyppicct.h"
#include "translation/vxerror.h"
#include "translation/vxtranslator.h"

namespace lmta {

extern lm::LMTYPPICCT LMTrn;
extern lm::LMPICCT LMPic;
extern lm::LMENVPICCT LMEnv;
extern lm::LMINITPICCT LMInit;
extern lm::LMCHRCT LMChr;
extern lm::VXTYPPICTRANSLATORCLASS Translator;
extern lm::VXTYPPICERRORCLASS GlobalErrors;
extern abc::IniClass INIMgr;

// ---- the frame's state ----
extern std::atomic<rt::BYTE> G_RESTART;           // run the frame again when it closes
extern rt::CString<256> WorkDir;                  // the working folder (WIN.INI [VX Lingmark V5] LMTA5)
extern std::atomic<rt::BYTE> DictionaryAssigned;  // a dictionary is named and opened once
extern std::atomic<rt::BYTE> DictEditOpen;        // the dictionary browse is open
extern std::atomic<rt::BYTE> LangFileLoaded;      // a language file is in LangFileQueue
extern std::atomic<rt::BYTE> LangEditOpen;        // the language-file browse is open
extern std::atomic<rt::BYTE> LangFileChanged;     // LangFileQueue differs from the file
extern rt::CString<255> LastFile;                 // the last file opened, and its layout
extern rt::BYTE LastType;                         //   (1 String, 2 Type)
extern rt::CString<10> LoadLastOption;            // "ASK", "ALWAYS" or "NEVER"

// The thread the frame runs on (0 while none), and its "&Edit Language File"
// item: EVENT:Accepted posted to it there opens the language-file browse.
extern std::atomic<long> FrameThread;
inline constexpr long kEditLangFileItem = 100;

// ---- the preferences ([Setup] and [Font] of lmta.INI; setup.h) ----
extern rt::String<3> G_USERLANGUAGE;
extern rt::ULONG G_LOCALE;
extern rt::String<3> G_SLANGUAGE;  // the dictionary's language code, lower case
extern rt::String<3> G_LFEXT;
extern rt::String<255> G_VXTALF;

// The replacement font of the entry forms ([Font]).
struct REPFONT {
  rt::BYTE Flag = 0;  // 1: the forms show replacements in this font
  rt::String<120> typeface;
  rt::BYTE size = 0;
  long color = 0;
  rt::ULONG style = 0;
  long charset = 0;
};
extern REPFONT RepFont;

// The help file every window's help names.
inline constexpr const char* kHelpFile = "LMTA.Hlp";

// The texts every window sets at run time, through the window translator.
std::string tr(std::string_view text);

}  // namespace lmta
