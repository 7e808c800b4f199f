#pragma once
// What each of the procedure libraries LMSMU, LMSMP and LMSMB holds at library
// level, and its load, unload, thread and INIT/KILL steps. The three libraries
// differ only in the values of DllLibrarySettings; each keeps one DllLibrary.
//
// Load: the objects are built in the order DllTranslator, DllFuzzy, DllErrors,
// DllIni; DllErrors reports into the loading thread's error status; DllIni is
// on the library's INI file in the current folder; the two references point at
// them; binding DllTranslator to LMTrn and LMPic resets LMTrn, so the host
// loads its interface language file after the last library has loaded; the
// library's extra step last.
// Unload: the library's extra step first, then DllFuzzy, DllTranslator and
// DllIni end, the references become null and the objects are destroyed.
// INIT acts once: the managers passed (when not null) replace the library's
// own, the calling thread's file managers of the library's list report to the
// error manager in force, and the lower INITs get the arguments as received.
// KILL acts once and only calls the lower KILLs.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/abc/errors.h"
#include "platform/abc/fuzzy.h"
#include "platform/abc/ini.h"
#include "platform/rt/program.h"
#include "platform/rt/threaded.h"
#include "strmgr/data/datamanagers.h"
#include "translation/vxerror.h"
#include "translation/vxtranslator.h"

namespace lm {

using LibraryInit = void (*)(VXTYPPICERRORCLASS*, abc::IniClass*);
using LibraryKill = void (*)();

struct DllLibrarySettings {
  std::string name;              // the library, in lower case ("lmsmu")
  std::string iniFile;           // DllIni's file, no folder
  std::vector<AccessRef> files;  // the file managers INIT binds, in order
  std::vector<LibraryInit> lowerInits;
  std::vector<LibraryKill> lowerKills;
  std::function<void()> beforeUnload;  // runs before anything else at unload
  std::function<void()> threadStart;   // after the thread's error status is made
  std::function<void()> threadEnd;     // after the thread's error status is gone
  std::function<void()> afterLoad;     // runs after everything else at load
};

class DllLibrary {
 public:
  explicit DllLibrary(DllLibrarySettings settings) : settings_(std::move(settings)) {}
  DllLibrary(const DllLibrary&) = delete;
  DllLibrary& operator=(const DllLibrary&) = delete;

  // The library's objects; valid between load and unload.
  VXTYPPICTRANSLATORCLASS& DllTranslator() { return *translator_; }
  abc::FuzzyClass& DllFuzzy() { return *fuzzy_; }
  VXTYPPICERRORCLASS& DllErrors() { return *errors_; }
  abc::IniClass& DllIni() { return *ini_; }
  // The managers the library's procedures use; null before load and after unload.
  abc::ErrorClass* DllErrorsRef() const { return errorsRef_; }
  abc::IniClass* DllIniRef() const { return iniRef_; }
  // The calling thread's error status.
  abc::ErrorStatusClass& ErrorStatus() { return *status_; }

  void INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini);
  void KILL();
  bool initialised() const { return initGuard_ != 0; }
  bool stopped() const { return killGuard_ != 0; }
  bool loaded() const { return translator_.has_value(); }

  // The load, unload and thread steps in the program model's terms.
  rt::Library library();

 private:
  void load();
  void unload();

  DllLibrarySettings settings_;
  std::optional<VXTYPPICTRANSLATORCLASS> translator_;
  std::optional<abc::FuzzyClass> fuzzy_;
  std::optional<VXTYPPICERRORCLASS> errors_;
  std::optional<abc::IniClass> ini_;
  std::atomic<abc::ErrorClass*> errorsRef_{nullptr};
  std::atomic<abc::IniClass*> iniRef_{nullptr};
  std::atomic<unsigned char> initGuard_{0}, killGuard_{0};
  rt::Threaded<abc::ErrorStatusClass> status_;
};

}  // namespace lm
