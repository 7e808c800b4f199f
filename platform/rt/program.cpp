#include "platform/rt/program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/rt/command.h"
#include "platform/rt/thread.h"

namespace rt {
namespace {

// Every write to the standard output and error is checked, a program's help
// and version text included: at its end what stdio still holds is written
// out, and an output that failed (a full disk, /dev/full, a pipe whose
// reader left) ends the program with status 1 and a word on the standard
// error, whatever it was going to end with. An output never written to may
// be closed. Registered once, when the runtime is loaded, for every program
// of the suite, whether or not it reaches runProgram.
void checkStandardOutputs() {
  std::string failed;
  errno = 0;
  if (std::fflush(stdout) != 0) failed = std::strerror(errno);
  else if (std::ferror(stdout)) failed = "a write failed";
  const bool errorFailed = std::fflush(stderr) != 0 || std::ferror(stderr);
  if (failed.empty() && !errorFailed) return;
  if (!failed.empty() && !errorFailed)
    std::fprintf(stderr, "%s: cannot write the standard output: %s\n", program_invocation_short_name, failed.c_str());
  std::_Exit(1);
}

[[maybe_unused]] const bool outputsChecked = std::atexit(checkStandardOutputs) == 0;

// Loads the libraries in order; on a HALT unloads those already loaded, in
// reverse, and gives the code.
bool loadAll(const std::vector<Library>& libraries, int& code) {
  std::size_t loaded = 0;
  try {
    for (; loaded < libraries.size(); ++loaded)
      if (libraries[loaded].load) libraries[loaded].load();
    return true;
  } catch (const Halt& h) {
    code = h.code;
  }
  while (loaded-- > 0)
    if (libraries[loaded].unload) libraries[loaded].unload();
  return false;
}

// Thread 1's life: start steps, main, end steps. A HALT ends main with its code.
int runThreadOne(const std::function<int()>& main) {
  int code = 0;
  runThreadStartHooks();
  try {
    code = main();
  } catch (const Halt& h) {
    code = h.code;
  }
  runThreadEndHooks();
  return code;
}

}  // namespace

int runProgram(int argc, char** argv, const std::vector<Library>& libraries, const std::function<int()>& main,
               const ProgramOptions& options) {
  static const char* const kTaken = "runProgram: runtime thread 1 belongs to another thread";
  setCommandLine(argc, argv);
  bool claimed = false;
  if (options.serve ? threadRunning(1) : !becomeThreadOne(claimed)) throw std::logic_error(kTaken);

  int code = 0;
  if (!loadAll(libraries, code)) {
    if (claimed) leaveThreadOne();
    return code;
  }
  std::vector<int> hooks;
  for (const Library& lib : libraries)
    if (lib.threadStart || lib.threadEnd) hooks.push_back(registerThreadHooks(lib.name, lib.threadStart, lib.threadEnd));
  auto finish = [&] {
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) unregisterThreadHooks(*it);
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
      if (it->unload) it->unload();
    if (claimed) leaveThreadOne();
  };

  if (options.serve) {
    long one = startThreadOne([&] {
      code = runThreadOne(main);
      if (options.stopServing) options.stopServing();
    });
    if (one == 0) {
      finish();
      throw std::logic_error(kTaken);
    }
    options.serve();
    while (!joinThread(one)) {
    }
  } else {
    code = runThreadOne(main);
  }
  finish();
  return code;
}

}  // namespace rt
