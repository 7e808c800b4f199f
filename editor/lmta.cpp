/*
 * Defines the process-wide objects and flags declared in lmta.h. G_RESTART alone starts at 1, and
 * every other flag starts at 0. tr passes a text to the window translator and returns its
 * translation.
 */
#include "editor/lmta.h"

namespace lmta {

lm::LMTYPPICCT LMTrn;
lm::LMPICCT LMPic;
lm::LMENVPICCT LMEnv;
lm::LMINITPICCT LMInit;
lm::LMCHRCT LMChr;
lm::VXTYPPICTRANSLATORCLASS Translator;
lm::VXTYPPICERRORCLASS GlobalErrors;
abc::IniClass INIMgr;

std::atomic<rt::BYTE> G_RESTART{1};
rt::CString<256> WorkDir;
std::atomic<rt::BYTE> DictionaryAssigned{0};
std::atomic<rt::BYTE> DictEditOpen{0};
std::atomic<rt::BYTE> LangFileLoaded{0};
std::atomic<rt::BYTE> LangEditOpen{0};
std::atomic<rt::BYTE> LangFileChanged{0};
rt::CString<255> LastFile;
rt::BYTE LastType = 0;
rt::CString<10> LoadLastOption;
std::atomic<long> FrameThread{0};

rt::String<3> G_USERLANGUAGE;
rt::ULONG G_LOCALE = 0;
rt::String<3> G_SLANGUAGE;
rt::String<3> G_LFEXT;
rt::String<255> G_VXTALF;
REPFONT RepFont;

std::string tr(std::string_view text) { return Translator.TranslateString(text); }

}  // namespace lmta
