#pragma once
// LMSMP, the string manager's process procedures, as a program loads it
// (after LMSMF and LMSMU):
//
//   rt::runProgram(argc, argv, {lm::translationLibrary(), lm::lmsmfLibrary(), lm::lmsmuLibrary(),
//                               lm::lmsmpLibrary()}, main);
//
// INIT binds the calling thread's managers of CTL, STRINGS, PROJECTS,
// FILELIST, LANGFILE, DICTFILE, SOURCEFILE, CODES and LABELS, then calls
// LMSMF:INIT and LMSMU:INIT. Every thread also gets the field-highlight
// component's thread start and its own component object, given back at its end.

#include "strmgr/procs/processes/vxselectct.h"
#include "strmgr/procs/utilities/dlllibrary.h"

namespace lm {

void LMSMP_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini);
void LMSMP_KILL();

DllLibrary& lmsmp();
rt::Library lmsmpLibrary();

// The calling thread's component object; null outside a runtime thread of a
// program that loaded LMSMP.
VXSELECTCT* threadSelectCt();

}  // namespace lm
