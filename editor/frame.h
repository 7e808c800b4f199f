#pragma once
// The editor's start-up, its MDI frame and the restart loop.
//
//   return qtui::runProgram(argc, argv, {lm::translationLibrary(), lmta::lmtaLibrary()}, [] {
//     return lmta::ProgramMain();
//   });
//
// ProgramMain sets up the program-wide objects and the data layer, runs the
// frame (StartUp) for as long as the set-up window asks for a restart, and
// ends them. Each start of the frame makes the working folder current, reads
// the preferences, binds the translation objects to the chosen locale, loads
// the interface language file of the preferences when it exists, assigns the
// dictionary and offers to load the last language file again.
//
// The working folder: the folder the program was started in when the program
// lies there (its own file, or "LMTA.EXE"); otherwise the folder recorded in
// WIN.INI ([VX Lingmark V5] LMTA5) by such a start; otherwise, after saying
// so, the current folder.

#include <string>

#include "platform/rt/program.h"

namespace lmta {

// The program's thread steps: each thread's data-file managers.
rt::Library lmtaLibrary();

int ProgramMain();
void RunMainFrame();
void StartUp();

// The folder the program's own file is in (blank when unknown); main sets it.
extern std::string ProgramFolder;

}  // namespace lmta
