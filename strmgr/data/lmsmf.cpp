#include "strmgr/data/lmsmf.h"

#include <atomic>

#include "platform/rt/thread.h"
#include "strmgr/data/tags.h"

namespace lm {

LMTYPPICCT LMTrn;
LMPICCT LMPic;
LMENVPICCT LMEnv;
LMCHRCT LMChr;

rt::String<3> G_LTFEXT;
rt::String<255> G_LMSMLF;
rt::String<80> G_INSERTMESSAGE;
rt::String<80> G_CHANGEMESSAGE;
rt::String<80> G_DELETEMESSAGE;
rt::String<20> G_USERLANGUAGE;
rt::String<3> G_SLANGUAGE;
rt::String<3> G_NEWLANGUAGE;
rt::String<3> G_LSLANGUAGE;
rt::String<40> G_GROUPNAME;
rt::String<1> G_TRNTYPE;
rt::String<255> G_TARGETPATH;
rt::String<3> G_LANGUAGE;
rt::BYTE G_CONVERT = 0;
rt::BYTE G_LANGFILEISOPEN = 0;
rt::BYTE G_TXTISUSED = 0;
rt::BYTE G_PROISUSED = 0;
rt::BYTE G_ISBATCH = 0;
rt::BYTE G_EXTRACTHOTKEYS = 0;
rt::CString<256> G_PROGRAMPATH;
rt::ULONG G_LOCALE = 0;
rt::BYTE G_RESTART = 0;
rt::ULONG LU_InitField = 0;
rt::LONG VXSELECTEDBG = 0, VXREQUIREDBG = 0, VXREQUIREDSELECTEDBG = 0, VXREQUIREDDISABLEDBG = 0, VXBOXCOLOR = 0,
         VXBOXCOLORREQUIRED = 0;
rt::String<20> G_FILETYPE;
rt::LONG LimitThread = 0;

rt::Queue<G_LABELSQT> G_LABELSQ;
rt::Threaded<rt::Queue<VXSELREPLQT>> VXSELREPLQ;

thread_local rt::BYTE GLOBALREQUEST = 0;
thread_local rt::BYTE GLOBALRESPONSE = 0;
thread_local rt::LONG VCRREQUEST = 0;

namespace {

VXTYPPICTRANSLATORCLASS DllTranslator;
VXTYPPICERRORCLASS DllErrors;
abc::IniClass DllIni;
abc::FuzzyClass DllFuzzy;
rt::Threaded<abc::ErrorStatusClass> DllErrorStatus;
std::atomic<abc::IniClass*> DllIniRef{nullptr};
std::atomic<rt::BYTE> initialised{0}, stopped{0};

// Set on the thread whose set-up ran, so that a step that runs again does nothing.
thread_local bool threadReady = false;
// The thread that loaded the library: its managers come from the global set-up
// and its tear-down runs at unload.
thread_local bool loadingThread = false;

// Set while what the global set-up started has not ended.
std::atomic<bool> globalLive{false};

void clearSettings() {
  for (auto* s : {&G_STRINGS, &G_PROJECTS, &G_FILELIST, &G_LANGFILE, &G_DCT, &G_SOU, &G_COD, &G_LABELS,
                  &G_LMSMLF, &G_TARGETPATH})
    *s = "";
  G_LTFEXT = "", G_SLANGUAGE = "", G_NEWLANGUAGE = "", G_LSLANGUAGE = "", G_LANGUAGE = "";
  G_INSERTMESSAGE = "", G_CHANGEMESSAGE = "", G_DELETEMESSAGE = "";
  G_USERLANGUAGE = "", G_GROUPNAME = "", G_TRNTYPE = "", G_FILETYPE = "";
  G_CONVERT = G_LANGFILEISOPEN = G_TXTISUSED = G_PROISUSED = G_ISBATCH = G_EXTRACTHOTKEYS = 0;
  G_PROGRAMPATH = "";
  G_LOCALE = 0;
  G_RESTART = 0;
  LU_InitField = 0;
  VXSELECTEDBG = VXREQUIREDBG = VXREQUIREDSELECTEDBG = VXREQUIREDDISABLEDBG = VXBOXCOLOR = VXBOXCOLORREQUIRED = 0;
  LimitThread = 0;
}

void threadSetUp() {
  if (threadReady) return;
  threadReady = true;
  VXSELREPLQ->FREE();
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  VCRREQUEST = 0;
  DllErrorStatus.get() = abc::ErrorStatusClass{};
  if (!loadingThread) InitDataFiles();
}

void threadTearDown() {
  if (!threadReady) return;
  threadReady = false;
  KillDataFiles();
  VXSELREPLQ->FREE();
}

void load() {
  clearSettings();
  G_LABELSQ.FREE();
  VXWINQ.FREE();
  SHUTDOWNTAG_PTRM();
  SHUTDOWNTAG_POSM();
  initialised = 0;
  stopped = 0;

  loadingThread = true;
  threadSetUp();

  DllErrors.abc::ErrorClass::Init(DllErrorStatus);
  DllIni.Init("LMSMF.INI", 0, 0);
  DllIniRef = &DllIni;
  abc::ErrorClass* none = nullptr;
  DllErrorsRef.compare_exchange_strong(none, &DllErrors);
  InitDataFiles();
  DllTranslator.Init();
  DllFuzzy.Init();
  DllFuzzy.SetOption(1, 1);
  DllFuzzy.SetOption(2, 0);
  DllTranslator.Init(LMTrn, LMPic, 0);
  LU_InitField = 26;
  DB.INIT("lmsmf", rt::Byte(0), short(50));
  globalLive = true;
}

// Ends what the global set-up started; once.
void globalKill() {
  if (!globalLive.exchange(false)) return;
  SHUTDOWNTAG_PTRM();
  SHUTDOWNTAG_POSM();
  DB.KILL();
  DllFuzzy.Kill();
  DllTranslator.Kill();
  DllIni.Kill();
  DllIniRef = nullptr;
  DllErrorsRef = nullptr;
}

void unload() {
  globalKill();
  threadTearDown();
  loadingThread = false;

  DllErrors.Kill();
  VXWINQ.FREE();
  G_LABELSQ.FREE();
}

}  // namespace

void LMSMF_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini) {
  if (initialised.exchange(1)) return;
  if (errors) DllErrorsRef = errors;
  if (ini) DllIniRef = ini;
  abc::ErrorClass* e = DllErrorsRef.load();
  for (AccessRef a : {ACCESS_CTL, ACCESS_STRINGS, ACCESS_PROJECTS, ACCESS_FILELIST, ACCESS_LANGFILE, ACCESS_DICTFILE,
                      ACCESS_SOURCEFILE, ACCESS_CODES, ACCESS_LABELS, ACCESS_TAGSET_, ACCESS_TAGFILE_,
                      ACCESS_TAGFILEPOS_})
    if (a) a->SetErrors(e);
}

void LMSMF_KILL() { stopped = 1; }

rt::Library lmsmfLibrary() {
  // The loading thread's set-up runs inside load, so the start step finds it
  // done. Its end step runs while the thread's files still exist, so the
  // global ending and that thread's tear-down happen there, in the order of
  // unloading; unload does what is left.
  return {"lmsmf", load, unload, threadSetUp, [] {
            if (loadingThread) globalKill();
            threadTearDown();
          }};
}

abc::ErrorClass& lmsmfOwnErrors() { return DllErrors; }
abc::IniClass* lmsmfIniRef() { return DllIniRef; }
bool lmsmfInitialised() { return initialised != 0; }
bool lmsmfStopped() { return stopped != 0; }

}  // namespace lm
