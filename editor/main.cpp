// lmta: the translation-file editor.
//
//   lmta
//
// It works in the folder it was started in when its own file lies there
// (and records that folder in WIN.INI), else in the folder recorded there,
// where it keeps lmta.INI. On the desktop when there is a display, headless
// otherwise (LM_BACKEND=headless).

#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/frame.h"
#include "translation/library.h"
#ifdef LM_LMTA_DESKTOP
#include "platform/qt/desktop.h"
#else
#include "platform/rt/program.h"
#endif

int main(int argc, char** argv) {
  std::string given = argc > 1 ? argv[1] : "";
  if (given == "--help" || given == "-h") {
    std::printf("usage: lmta\n  the translation-file editor; it keeps lmta.INI in its working folder\n");
    return 0;
  }
  std::error_code ec;
  lmta::ProgramFolder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
  std::vector<rt::Library> libraries{lm::translationLibrary(), lmta::lmtaLibrary()};
#ifdef LM_LMTA_DESKTOP
  return qtui::runProgram(argc, argv, libraries, [] { return lmta::ProgramMain(); });
#else
  return rt::runProgram(argc, argv, libraries, [] { return lmta::ProgramMain(); });
#endif
}
