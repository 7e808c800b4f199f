#pragma once
// LMEV's start-up, its MDI frame and the restart loop.
//
//   return qtui::runProgram(argc, argv, {lm::translationLibrary(), lmev::lmevLibrary()}, [] {
//     return lmev::ProgramMain();
//   });
//
// ProgramMain sets up the program-wide objects, runs the frame (Main) for as
// long as the set-up window asks for a restart, and ends them. Each start of
// the frame prepares the data folder on the first run, moves the INI file into
// the per-user folder, reads the preferences, binds the translation objects
// (the engine loads the interface file of the preferences, G_LMSMLF, when it
// exists), installs the hooks, primes the control record and shows the
// splash window.
//
// The data folder is <Common Documents>\Vemranox\VXEnv, the per-user folder
// <AppData>\Vemranox\VXEnv (LmEv.ini); CTL and lmev.INI stay in the current
// folder. A first run moves the data files of a fresh installation from the
// current folder into the data folder before it writes the control record,
// and never replaces a file already there.

#include <atomic>
#include <string>

#include "platform/rt/program.h"

namespace lmev {

// The program's thread steps: each thread's data-file managers.
rt::Library lmevLibrary();

int ProgramMain();
void RunMainFrame();
long Main();
void PrimeControlRecord();
std::string GetDataFolder();

// The thread the frame runs on (0 while none): the set-up window asks it to close.
extern std::atomic<long> FrameThread;

// Where the program runs: the folder given, else the one recorded in WIN.INI
// ([VX Lingmark V5] LMEV), else its per-user folder; made current and recorded.
std::string ChooseWorkFolder(const std::string& given);

}  // namespace lmev
