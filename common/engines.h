#pragma once
// The engines a program's frame starts before it opens its window, in the
// order both LMEV and the editor need them: the locale object, the window
// translator on the typed engine, the interface file of the user's language,
// the box and dialog hooks, the error class and the runtime's environment
// texts. What a program adds (the editor's language chooser) runs once the
// hooks are in, so that its boxes are translated too.
//
//   lm::ProgramEngines engines{LMTrn, LMPic, LMEnv, Translator, GlobalErrors, Hooks};
//   engines.start({G_LOCALE, 2, 42, "$"}, G_VXTALF.clip(), [] { LMInit.INIT(LMTrn, LMPic); });
//
// Both programs' own library is made here too, with each thread's data layer:
//
//   rt::Library lmtaLibrary() { return lm::ProgramLibrary("LMTA", InitDataLayer, KillDataLayer); }

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/vxmsgs.h"
#include "platform/rt/program.h"
#include "translation/lmenvct.h"
#include "translation/lmpicct.h"
#include "translation/lmtyppicct.h"
#include "translation/vxerror.h"
#include "translation/vxtranslator.h"

namespace lm {

// The program's own library: every runtime thread makes its managers of the
// program's data files when it starts and ends them when it ends.
rt::Library ProgramLibrary(std::string name, void (*initDataLayer)(), void (*killDataLayer)());

struct LocaleSettings {
  rt::ULONG locale = 0;
  rt::ULONG entryFlags = 0;
  rt::ULONG displayFlags = 0;
  std::optional<std::string_view> sourceCurrency;  // none: the locale's own
};

struct ProgramEngines {
  LMTYPPICCT& trn;
  LMPICCT& pic;
  LMENVPICCT& env;
  VXTYPPICTRANSLATORCLASS& translator;
  VXTYPPICERRORCLASS& errors;
  std::unique_ptr<VXHooks>& hooks;

  // interfaceFile: the language file of the program's own texts; blank or
  // missing, the texts stay as written.
  void start(const LocaleSettings& locale, const std::string& interfaceFile,
             const std::function<void()>& afterHooks = {}) const;
};

}  // namespace lm
