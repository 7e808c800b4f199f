/*
 * Starts, in a fixed order, the engines a program's frame needs: the locale object, the
 * translator, the interface texts, the hooks, the error class and the environment texts, which all
 * share the one typed engine trn.
 */
#include "common/engines.h"

#include <utility>

#include "platform/rt/path.h"

namespace lm {

rt::Library ProgramLibrary(std::string name, void (*initDataLayer)(), void (*killDataLayer)()) {
  rt::Library l;
  l.name = std::move(name);
  l.threadStart = initDataLayer;
  l.threadEnd = killDataLayer;
  return l;
}

void ProgramEngines::start(const LocaleSettings& locale, const std::string& interfaceFile,
                           const std::function<void()>& afterHooks) const {
  pic.INIT(locale.locale, 0, 0);
  pic.SETENTRYFLAGS(locale.entryFlags);
  pic.SETDISPLAYFLAGS(locale.displayFlags);
  if (locale.sourceCurrency) pic.SETSOURCECURR(*locale.sourceCurrency);
  translator.Init(trn, pic, 7);
  // A blank name or a file not on disk skips the load, so the engine keeps the texts as written.
  if (!interfaceFile.empty() && rt::EXISTS(interfaceFile)) {
    trn.SETFILE(interfaceFile);
    trn.FREE();
    trn.LOAD();
    trn.SETEXPORTFILE(interfaceFile);
  }
  hooks = std::make_unique<VXHooks>(trn);
  hooks->install();
  if (afterHooks) afterHooks();
  // Kill before Init, so the error class is bound afresh to trn after the hooks are in.
  errors.Kill();
  errors.Init(trn, 1);
  env.INIT(trn, 4607, pic);
  env.SETENV();
}

}  // namespace lm
