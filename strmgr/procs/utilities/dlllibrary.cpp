/*
 * Builds and tears down one procedure library's translator, fuzzy matcher, error manager and INI
 * manager. It also links its INIT and KILL steps to the lower libraries and hands per-thread error
 * statuses to the program model.
 */
#include "strmgr/procs/utilities/dlllibrary.h"

#include "strmgr/data/lmsmf.h"

namespace lm {

void DllLibrary::load() {
  errorsRef_ = nullptr;
  iniRef_ = nullptr;
  initGuard_ = 0;
  killGuard_ = 0;
  translator_.emplace();
  fuzzy_.emplace();
  errors_.emplace();
  ini_.emplace();
  errors_->abc::ErrorClass::Init(status_);
  ini_->Init(settings_.iniFile, 0, 0);
  iniRef_ = &*ini_;
  abc::ErrorClass* none = nullptr;
  // The library's own manager is stored only if no one has set a reference since it was cleared at
  // the start of load.
  errorsRef_.compare_exchange_strong(none, &*errors_);
  translator_->Init();
  fuzzy_->Init();
  fuzzy_->SetOption(1, 1);
  fuzzy_->SetOption(2, 0);
  translator_->Init(LMTrn, LMPic, 0);
  if (settings_.afterLoad) settings_.afterLoad();
}

void DllLibrary::unload() {
  if (!loaded()) return;
  if (settings_.beforeUnload) settings_.beforeUnload();
  fuzzy_->Kill();
  translator_->Kill();
  ini_->Kill();
  iniRef_ = nullptr;
  errorsRef_ = nullptr;
  ini_.reset();
  errors_.reset();
  translator_.reset();
  fuzzy_.reset();
}

void DllLibrary::INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini) {
  // The atomic exchange lets only the first call proceed, even across threads.
  if (initGuard_.exchange(1)) return;
  if (errors) errorsRef_ = errors;
  if (ini) iniRef_ = ini;
  abc::ErrorClass* e = errorsRef_.load();
  for (AccessRef a : settings_.files)
    if (a) a->SetErrors(e);
  for (LibraryInit lower : settings_.lowerInits) lower(errors, ini);
}

void DllLibrary::KILL() {
  if (killGuard_.exchange(1)) return;
  for (LibraryKill lower : settings_.lowerKills) lower();
}

rt::Library DllLibrary::library() {
  return {settings_.name, [this] { load(); }, [this] { unload(); },
          [this] {
            // Each thread gets a fresh error status before the library's thread hook runs.
            status_.get() = abc::ErrorStatusClass{};
            if (settings_.threadStart) settings_.threadStart();
          },
          [this] {
            status_.release();
            if (settings_.threadEnd) settings_.threadEnd();
          }};
}

}  // namespace lm
