#pragma once
// The program's command line as the runtime's COMMAND() gives it.

#include <string>
#include <string_view>

namespace rt {

// The program's arguments (argv[0] is the program and is not part of the line).
void setCommandLine(int argc, char** argv);
// The raw line after the program name, as one text.
void setCommandLine(std::string_view line);

// COMMAND(): the whole line. COMMAND("n") with a number: the n-th parameter
// (0 is the program name). COMMAND("/flag") or COMMAND("flag"): looks for the
// parameter "/flag" (case-insensitive) and gives "flag" when it stands alone,
// or the value after "=" when written "/flag=value"; blank when absent.
std::string COMMAND(std::string_view what = {});

// The folder the running program's file is in (for files kept beside the
// program), without a trailing "/"; the current folder when it cannot be told.
std::string programFolder();

}  // namespace rt
