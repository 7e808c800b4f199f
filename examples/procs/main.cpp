// The example process as a program a person can open: it walks the labels
// file with its progress window and writes "labels.txt" in the current folder.

#include "examples/procs/procs.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "translation/library.h"
#ifdef LM_EXAMPLE_DESKTOP
#include "platform/qt/desktop.h"
#endif

int main(int argc, char** argv) {
  const std::vector<rt::Library> libraries = {lm::translationLibrary(), lm::lmsmfLibrary(), lm::lmsmuLibrary(),
                                              lm::lmsmpLibrary()};
  auto program = [] { return examples::PRO_LISTLABELS() == abc::RequestCompleted ? 0 : 1; };
#ifdef LM_EXAMPLE_DESKTOP
  return qtui::runProgram(argc, argv, libraries, program);
#else
  return rt::runProgram(argc, argv, libraries, program);
#endif
}
