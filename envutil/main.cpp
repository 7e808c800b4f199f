// lmev: the environment-file utility.
//
//   lmev [FOLDER]
//
// It runs in FOLDER, else in the folder it ran in last (WIN.INI), else in its
// per-user folder, where it keeps its control file and lmev.INI. On the
// desktop when there is a display, headless otherwise (LM_BACKEND=headless).

#include <cstdio>
#include <memory>
#include <string>

#include "envutil/frame.h"
#include "platform/rt/message.h"
#include "platform/win/chars.h"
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
    std::fprintf(stderr, "lmev: cannot work in %s\n", win::escapeForLine(given).c_str());
    return 2;
  }
  std::vector<rt::Library> libraries{lm::translationLibrary(), lmev::lmevLibrary()};
  // Without a display a box's text (a halt's above all) goes to the standard
  // error, and the box takes its default button.
  auto boxesToStandardError = [] { rt::setResponder(std::make_shared<rt::StandardErrorResponder>("lmev")); };
#ifdef LM_LMEV_DESKTOP
  if (!qtui::desktopChosen()) boxesToStandardError();
  return qtui::runProgram(argc, argv, libraries, [] { return lmev::ProgramMain(); });
#else
  boxesToStandardError();
  return rt::runProgram(argc, argv, libraries, [] { return lmev::ProgramMain(); });
#endif
}
