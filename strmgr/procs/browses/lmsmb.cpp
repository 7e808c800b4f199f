/*
 * Builds the LMSMB library once, on its first call, as a function-local static. The init, kill and
 * library entry points all reach that one instance. It holds the file managers to bind, the INIT
 * and KILL calls of the three libraries it depends on, and an unload step. lmsmbLibraries puts
 * those libraries ahead of this one.
 */
#include "strmgr/procs/browses/lmsmb.h"

#include "strmgr/data/lmsmf.h"
#include "strmgr/data/tags.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "translation/library.h"

namespace lm {

DllLibrary& lmsmb() {
  static DllLibrary lib({"lmsmb",
                         "LMSMB.INI",
                         {ACCESS_CTL, ACCESS_PROJECTS, ACCESS_FILELIST, ACCESS_LANGFILE, ACCESS_DICTFILE, ACCESS_CODES,
                          ACCESS_LABELS, ACCESS_TAGSET_, ACCESS_TAGFILE_, ACCESS_TAGFILEPOS_},
                         {LMSMF_INIT, LMSMU_INIT, LMSMP_INIT},
                         {LMSMF_KILL, LMSMU_KILL, LMSMP_KILL},
                         [] {
                           // The unload step frees both in-memory tag stores.
                           SHUTDOWNTAG_PTRM();
                           SHUTDOWNTAG_POSM();
                         },
                         {},
                         {},
                         {}});
  return lib;
}

void LMSMB_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini) { lmsmb().INIT(errors, ini); }
void LMSMB_KILL() { lmsmb().KILL(); }
rt::Library lmsmbLibrary() { return lmsmb().library(); }

std::vector<rt::Library> lmsmbLibraries() {
  return {translationLibrary(), lmsmfLibrary(), lmsmuLibrary(), lmsmpLibrary(), lmsmbLibrary()};
}

}  // namespace lm
