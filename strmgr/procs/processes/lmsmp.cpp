/*
 * Builds the LMSMP library once, on the first call to lmsmp(), and exports its INIT, KILL and
 * library handle as free functions. Each runtime thread keeps its own VXSELECTCT in a thread_local
 * pointer. The thread-start hook calls threadStart before creating the object, and the thread-end
 * hook destroys it before threadEnd. threadSelectCt therefore gives null outside that span.
 */
#include "strmgr/procs/processes/lmsmp.h"

#include <memory>

#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/utilities/lmsmu.h"

namespace lm {

namespace {
thread_local std::unique_ptr<VXSELECTCT> selectCt;
}  // namespace

DllLibrary& lmsmp() {
  static DllLibrary lib({"lmsmp",
                         "LMSMP.INI",
                         {ACCESS_CTL, ACCESS_STRINGS, ACCESS_PROJECTS, ACCESS_FILELIST, ACCESS_LANGFILE,
                          ACCESS_DICTFILE, ACCESS_SOURCEFILE, ACCESS_CODES, ACCESS_LABELS},
                         {LMSMF_INIT, LMSMU_INIT},
                         {LMSMF_KILL, LMSMU_KILL},
                         {},
                         [] {
                           VXSELECTCT::threadStart();
                           selectCt = std::make_unique<VXSELECTCT>();
                         },
                         [] {
                           // Destroyed before threadEnd, the reverse of the start hook's order.
                           selectCt.reset();
                           VXSELECTCT::threadEnd();
                         },
                         {}});
  return lib;
}

void LMSMP_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini) { lmsmp().INIT(errors, ini); }
void LMSMP_KILL() { lmsmp().KILL(); }
rt::Library lmsmpLibrary() { return lmsmp().library(); }
VXSELECTCT* threadSelectCt() { return selectCt.get(); }

}  // namespace lm
