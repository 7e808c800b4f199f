#pragma once
// Starting programs and opening documents (ShellExecuteA).
//
// A program is started with posix_spawn and an argument vector, never
// through a shell; a document or a URL ("https://...", "mailto:...") is handed
// to the desktop's opener, xdg-open. The call does not wait for what it
// started. The program gets this process's environment less the
// dictionary's owner password (LM_DICT_OWNER), which stays with the suite.
//
// A bare name ("make") is looked up in PATH. A Windows program (a name
// ending in ".exe") is started through the launcher that LM_EXE_LAUNCHER
// names ("wine", or "/usr/bin/wine --some-option"), with the program's path
// as its first argument; without a launcher it is not found (SE_ERR_FNF).
//
//   std::vector<std::string> argv = win::splitCommandLine("tool \"a b\" c");   // {tool, a b, c}
//   win::SpawnResult r = win::spawnProgram(argv, nullptr, true);              // waits; r.exitCode
//   win::ShellExecuteA(0, "open", "tool", "\"a b\" c", nullptr, win::SW_SHOWNORMAL);

#include <cstdint>
#include <string>
#include <vector>

namespace win {

using HINSTANCE = std::intptr_t;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr HINSTANCE SE_ERR_FNF = 2;
inline constexpr HINSTANCE SE_ERR_ACCESSDENIED = 5;
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31;

// Greater than 32 when started; SE_ERR_FNF for a missing file, SE_ERR_NOASSOC
// when nothing could open it. operation: nullptr or "open"; parameters are
// split as splitCommandLine splits them.
HINSTANCE ShellExecuteA(std::intptr_t window, const char* operation, const char* file, const char* parameters,
                        const char* directory, int show);

// Splits a command line at blanks outside double quotes; the quotes are
// removed ("" inside a quoted run is one quote) and an empty pair is an
// empty argument.
std::vector<std::string> splitCommandLine(const std::string& line);

// The file that running `name` would start: a name with a "/" as it is, a
// bare name through PATH; empty when there is no such executable file.
std::string findProgram(const std::string& name);

struct SpawnResult {
  int error = 0;      // 0 started; else SE_ERR_FNF or SE_ERR_ACCESSDENIED
  int exitCode = 0;   // when waited for: the exit status (128 + signal when killed)
  long pid = 0;
};
// Starts argv[0] (resolved by findProgram, ".exe" through the launcher) with
// the arguments; waits for it to end when asked, else reaps it in the
// background.
SpawnResult spawnProgram(const std::vector<std::string>& argv, const char* directory, bool wait);

}  // namespace win
