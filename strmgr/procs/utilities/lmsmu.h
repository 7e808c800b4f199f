#pragma once
// LMSMU, the string manager's utility procedures, as a program loads it:
//
//   rt::runProgram(argc, argv, {lm::translationLibrary(), lm::lmsmfLibrary(), lm::lmsmuLibrary()}, main);
//
// Its library objects are in lmsmu() (see dlllibrary.h); INIT binds the
// calling thread's managers of CTL, STRINGS, PROJECTS, FILELIST, LANGFILE,
// DICTFILE, SOURCEFILE, CODES and LABELS, then calls LMSMF:INIT.

#include "strmgr/procs/utilities/dlllibrary.h"

namespace lm {

void LMSMU_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini);
void LMSMU_KILL();

DllLibrary& lmsmu();
rt::Library lmsmuLibrary();

}  // namespace lm
