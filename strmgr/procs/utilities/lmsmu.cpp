/*
 * Builds the LMSMU library object on first call and routes the exported INIT and KILL, and the
 * library entry that a program loads, to that one object.
 */
#include "strmgr/procs/utilities/lmsmu.h"

#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/utilities/preferences.h"

namespace lm {

DllLibrary& lmsmu() {
  // A function-local static: it is constructed on first use, and every caller shares it.
  static DllLibrary lib({"lmsmu",
                         "LMSMU.INI",
                         {ACCESS_CTL, ACCESS_STRINGS, ACCESS_PROJECTS, ACCESS_FILELIST, ACCESS_LANGFILE,
                          ACCESS_DICTFILE, ACCESS_SOURCEFILE, ACCESS_CODES, ACCESS_LABELS},
                         {LMSMF_INIT},
                         {LMSMF_KILL},
                         forgetLmsmIniFolder,
                         {},
                         {},
                         rememberLmsmIniFolder});
  return lib;
}

void LMSMU_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini) { lmsmu().INIT(errors, ini); }
void LMSMU_KILL() { lmsmu().KILL(); }
rt::Library lmsmuLibrary() { return lmsmu().library(); }

}  // namespace lm
