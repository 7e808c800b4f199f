#pragma once
// A log a program adds lines to in place (an error log, a run's log): the
// one rule for opening one, so that no log is written where a person's file
// would not be.

#include <string>

namespace win {

// Opens the log at `path` (made when missing) to append to: the descriptor,
// or -1 with `err` set, and `why` set when the system's text for err would
// not say what is wrong. The open never waits (a FIFO would hold it until
// some reader came); only a regular file is a log; a read-only one (no write
// bit for anyone, root included: readOnlyFile) is refused with EACCES, and
// a link another user planted in a shared folder with ELOOP (followLink).
int openLogToAppend(const std::string& path, int& err, const char*& why);

}  // namespace win
