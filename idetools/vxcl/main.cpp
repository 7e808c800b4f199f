// vxcl: the IDE command utility.
//
//   vxcl [COMMAND [PARAMETERS...]]      (vxcl CMD lists the commands)
//
// Exit status: 0 done, 1 failed or cancelled, 2 a command line it cannot use.
// Without a display its boxes are answered with their default buttons and
// their texts go to the standard error.

#include <cstdio>
#include <memory>
#include <string>

#include "idetools/vxcl/vxcl.h"
#include "platform/rt/message.h"
#include "translation/library.h"
#ifdef LM_VXCL_DESKTOP
#include "platform/qt/desktop.h"
#else
#include "platform/rt/program.h"
#endif

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("%s", vxcl::parameterText().c_str());
    return 0;
  }
  std::vector<rt::Library> libraries{lm::translationLibrary()};
#ifdef LM_VXCL_DESKTOP
  if (qtui::desktopChosen()) return qtui::runProgram(argc, argv, libraries, [] { return vxcl::runCommand(); });
#endif
  vxcl::batchMode() = true;
  rt::setResponder(std::make_shared<rt::StandardErrorResponder>("vxcl"));
  return rt::runProgram(argc, argv, libraries, [] { return vxcl::runCommand(); });
}
