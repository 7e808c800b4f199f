#pragma once
// RUN and RUNCODE: starting another program.
//
//   rt::RUN("tool \"C:\\My Files\\a.txt\" -x", 1);   // waits; RUNCODE() is its exit status
//   rt::RUN("C60EE");                                  // does not wait
//   if (rt::ERRORCODE()) ...                           // 2: no such program
//
// The command is split into the program and its arguments at blanks outside
// double quotes (win::splitCommandLine); nothing goes through a shell. A
// program named with a folder or a drive is a system path (diskPath), a bare
// name is looked up in PATH, and a Windows program (".exe") starts through
// LM_EXE_LAUNCHER (win/shell.h). A program that cannot be started sets error
// 2 (or 5 when it may not be run).

#include <string_view>

namespace rt {

// waitForEnd 0: start and go on; 1: wait until it ends (RUNCODE gives its code).
void RUN(std::string_view command, long waitForEnd = 0);
// The exit code of the last program RUN waited for on this thread; -4 when it
// could not be started, 0 when RUN did not wait.
long RUNCODE();

}  // namespace rt
