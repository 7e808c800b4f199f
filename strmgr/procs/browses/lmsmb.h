#pragma once
// LMSMB, the string manager's browse procedures: the library a host loads,
// after the libraries it pulls in (lmsmbLibraries() lists them in that order):
//
//   rt::runProgram(argc, argv, lm::lmsmbLibraries(), main);
//
// INIT binds the calling thread's managers of CTL, PROJECTS, FILELIST,
// LANGFILE, DICTFILE, CODES, LABELS and the three tag files, then calls
// LMSMF:INIT, LMSMU:INIT and LMSMP:INIT; KILL calls the three KILLs. Unloading
// frees the in-memory tags before anything else.

#include <vector>

#include "strmgr/procs/utilities/dlllibrary.h"

namespace lm {

void LMSMB_INIT(VXTYPPICERRORCLASS* errors, abc::IniClass* ini);
void LMSMB_KILL();

DllLibrary& lmsmb();
rt::Library lmsmbLibrary();
// The translation library, LMSMF, LMSMU, LMSMP and LMSMB, in load order.
std::vector<rt::Library> lmsmbLibraries();

}  // namespace lm
