/*
 * Defines the process-wide translation objects, the INI manager, the frame's flags and the
 * preferences from lmev.h. Every preference starts blank, except G_LOCALE at 0 and
 * G_EXTRACTHOTKEYS at 1.
 */
#include "envutil/lmev.h"

namespace lmev {

lm::LMTYPPICCT LMTrn;
lm::LMPICCT LMPic;
lm::LMENVPICCT LMEnv;
lm::LMCHRCT LMChr;
lm::VXTYPPICTRANSLATORCLASS Translator;
lm::VXTYPPICERRORCLASS GlobalErrors;
abc::IniClass INIMgr;

std::atomic<rt::BYTE> G_RESTART{0};
std::string StartPath;
std::atomic<rt::BYTE> DictionaryOpen{0};
rt::String<255> InterfaceLangFile;

rt::String<20> G_USERLANGUAGE;
rt::ULONG G_LOCALE = 0;
rt::String<3> G_SLANGUAGE;
rt::BYTE G_EXTRACTHOTKEYS = 1;
rt::String<3> G_LTFEXT;
rt::String<255> G_LMSMLF;

}  // namespace lmev
