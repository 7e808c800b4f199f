#pragma once
// The string manager's data library as a program loads it: the process-wide
// settings and queues, the shared engines and tracer, each thread's request
// variables, error status and data-file managers, and LMSMF:INIT/KILL.
//
//   rt::runProgram(argc, argv, {lm::translationLibrary(), lm::lmsmfLibrary()}, main);
//
// Loading (once, on the loading thread): every setting blank or 0, the queues
// empty, the memory tags empty; then the loading thread's own set-up; then the
// library's managers, INI file "LMSMF.INI", data-file managers, window
// translator bound to LMTrn and LMPic, LU_InitField 26 and the tracer.
// Every other runtime thread gets its set-up when it starts and gives it back
// when it ends. Unloading: the memory tags, tracer, translator and INI
// manager end, then the loading thread's tear-down, then the queues are emptied.

#include <string>

#include "platform/abc/errors.h"
#include "platform/abc/fuzzy.h"
#include "platform/abc/ini.h"
#include "platform/rt/program.h"
#include "platform/rt/queue.h"
#include "platform/rt/string.h"
#include "platform/rt/threaded.h"
#include "platform/rt/types.h"
#include "strmgr/data/datafiles.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/vxdebuger.h"
#include "strmgr/data/winq.h"
#include "translation/lmchrct.h"
#include "translation/lmenvct.h"
#include "translation/lmpicct.h"
#include "translation/lmtyppicct.h"
#include "translation/vxerror.h"
#include "translation/vxtranslator.h"

namespace lm {

// ---- the shared objects ----
extern LMTYPPICCT LMTrn;
extern LMPICCT LMPic;
extern LMENVPICCT LMEnv;
extern LMCHRCT LMChr;

// ---- process-wide settings (blank or 0 at load) ----
extern rt::String<3> G_LTFEXT;
extern rt::String<255> G_LMSMLF;
extern rt::String<80> G_INSERTMESSAGE;
extern rt::String<80> G_CHANGEMESSAGE;
extern rt::String<80> G_DELETEMESSAGE;
extern rt::String<20> G_USERLANGUAGE;
extern rt::String<3> G_SLANGUAGE;
extern rt::String<3> G_NEWLANGUAGE;
extern rt::String<3> G_LSLANGUAGE;
extern rt::String<40> G_GROUPNAME;
extern rt::String<1> G_TRNTYPE;
extern rt::String<255> G_TARGETPATH;
extern rt::String<3> G_LANGUAGE;
extern rt::BYTE G_CONVERT;
extern rt::BYTE G_LANGFILEISOPEN;
extern rt::BYTE G_TXTISUSED;
extern rt::BYTE G_PROISUSED;
extern rt::BYTE G_ISBATCH;
extern rt::BYTE G_EXTRACTHOTKEYS;
extern rt::CString<256> G_PROGRAMPATH;
extern rt::ULONG G_LOCALE;
// The set-up window's restart request: 0 until it asks the host for a restart.
extern rt::BYTE G_RESTART;
extern rt::ULONG LU_InitField;
extern rt::LONG VXSELECTEDBG, VXREQUIREDBG, VXREQUIREDSELECTEDBG, VXREQUIREDDISABLEDBG, VXBOXCOLOR,
    VXBOXCOLORREQUIRED;
// Exported for programs built on the library; nothing here uses them.
extern rt::String<20> G_FILETYPE;
extern rt::LONG LimitThread;

struct G_LABELSQT {
  rt::String<80> LABEL;
  rt::CString<20> TYPE;
};
extern rt::Queue<G_LABELSQT> G_LABELSQ;

struct VXSELREPLQT {
  rt::CString<255> SOURCE;
  rt::CString<255> REPL;
};
// One per thread, emptied when a thread starts and when it ends.
extern rt::Threaded<rt::Queue<VXSELREPLQT>> VXSELREPLQ;

// ---- per-thread request variables, 0 when a thread starts ----
extern thread_local rt::BYTE GLOBALREQUEST;
extern thread_local rt::BYTE GLOBALRESPONSE;
extern thread_local rt::LONG VCRREQUEST;

// ---- start and stop, given the host's error and INI managers (either may be null) ----
void LMSMF_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini);
void LMSMF_KILL();

// The library's load, unload and thread steps, in the program model's terms.
rt::Library lmsmfLibrary();

// For tests and the host: the library's own error manager, the error manager
// and INI manager in force, and the two flags.
abc::ErrorClass& lmsmfOwnErrors();
abc::IniClass* lmsmfIniRef();
bool lmsmfInitialised();
bool lmsmfStopped();

}  // namespace lm
