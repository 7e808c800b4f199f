// lmev: the environment-file utility.
//
//   lmev [FOLDER]
//
// It runs in FOLDER, else in the folder it ran in last (WIN.INI), else in its
// per-user folder, where it keeps its control file and lmev.INI. On the
// desktop when there is a display, headless otherwise (LM_BACKEND=headless).

#include <cstdio>
#include <string>

#include "envutil/frame.h"
#include "translation/library.h"
#ifdef LM_LMEV_DESKTOP
#include "platform/qt/desktop.h"
#else
#include "platform/rt/program.h"
#endif

int main(int argc, char** argv) {
  std::string given = argc > 1 ? argv[1] : "";
  if (given == "--help" || given == "-h") {
    std::printf("usage: lmev [FOLDER]\n  the environment-file utility; FOLDER holds its control file\n");
    return 0;
  }
  if (lmev::ChooseWorkFolder(given).empty()) {
    std::fprintf(stderr, "lmev: cannot work in %s\n", given.c_str());
    return 2;
  }
  std::vector<rt::Library> libraries{lm::translationLibrary(), lmev::lmevLibrary()};
#ifdef LM_LMEV_DESKTOP
  return qtui::runProgram(argc, argv, libraries, [] { return lmev::ProgramMain(); });
#else
  return rt::runProgram(argc, argv, libraries, [] { return lmev::ProgramMain(); });
#endif
}
