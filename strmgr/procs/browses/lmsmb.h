#pragma once
// LMSMB, the string manager's browse procedures: the library a host loads,
// listed after the libraries it pulls in:
//
//   rt::runProgram(argc, argv, {lm::translationLibrary(), lm::lmsmfLibrary(), lm::lmsmuLibrary(),
//                               lm::lmsmpLibrary(), lm::lmsmbLibrary()}, main);
//
// INIT binds the calling thread's managers of CTL, PROJECTS, FILELIST,
// LANGFILE, DICTFILE, CODES, LABELS and the three tag files, then calls
// LMSMF:INIT, LMSMU:INIT and LMSMP:INIT; KILL calls the three KILLs. Unloading
// frees the in-memory tags before anything else.

#include "strmgr/procs/utilities/dlllibrary.h"

namespace lm {

void LMSMB_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini);
void LMSMB_KILL();

DllLibrary& lmsmb();
rt::Library lmsmbLibrary();

}  // namespace lm
