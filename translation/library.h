#pragma once
// The translation library as a program lists it (see rt::runProgram): its
// thread steps make each runtime thread's String and Type record files (THREAD
// declarations of lmstr.h and lmtyp.h) ready when the thread starts and close
// them when it ends, before the libraries listed before this one end theirs.
//
//   return rt::runProgram(argc, argv, {lm::translationLibrary()}, [] { ... });

#include "platform/rt/program.h"

namespace lm {

rt::Library translationLibrary();

}  // namespace lm
