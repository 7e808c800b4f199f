/*
 * Starts a program from a command line: RUN splits it, maps a program named with a folder or drive
 * through diskPath, spawns it and leaves a per-thread code for RUNCODE.
 */
#include "platform/rt/run.h"

#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/win/shell.h"

namespace rt {
namespace {

thread_local long lastRunCode = 0;

bool namesFolder(const std::string& program) {
  // A slash or backslash anywhere, or a colon as second character ("C:x"), counts as a path.
  return program.find_first_of("\\/") != std::string::npos || (program.size() >= 2 && program[1] == ':');
}

}  // namespace

void RUN(std::string_view command, long waitForEnd) {
  clearError();
  std::vector<std::string> argv = win::splitCommandLine(std::string(command));
  if (argv.empty()) {
    lastRunCode = -4;
    setError(err::NoFile);
    return;
  }
  if (namesFolder(argv[0])) argv[0] = diskPath(argv[0]);
  win::SpawnResult r = win::spawnProgram(argv, nullptr, waitForEnd != 0);
  if (r.error) {
    lastRunCode = -4;
    setError(r.error == win::SE_ERR_ACCESSDENIED ? err::NoAccess : err::NoFile, argv[0]);
    return;
  }
  lastRunCode = waitForEnd ? r.exitCode : 0;
}

long RUNCODE() { return lastRunCode; }

}  // namespace rt
