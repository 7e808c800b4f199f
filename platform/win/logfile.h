#pragma once
// A log a program adds lines to in place (an error log, a run's log), or
// rewrites a value of in place (a progress line): the one rule for opening
// one, so that no log is written where a person's file would not be. The
// file is checked once, when it is opened; what is written later goes to the
// descriptor, the name not looked at again.

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// Opens the log at `path` (made when missing) to append to: the descriptor,
// or -1 with `err` set, and `why` set when the system's text for err would
// not say what is wrong. The open never waits (a FIFO would hold it until
// some reader came); only a regular file is a log; a read-only one (no write
// bit for anyone, root included: readOnlyFile) is refused with EACCES, and
// a link another user planted in a shared folder with ELOOP (followLink).
int openLogToAppend(const std::string& path, int& err, const char*& why);

// Opens the log at `path`, which is there, to read and to rewrite in place,
// as openLogToAppend checks it and more: a file with another link is refused
// (EMLINK: a change in place would reach it under a name not given), and so
// is one the name no longer reached once judged (ESTALE).
int openLogInPlace(const std::string& path, int& err, const char*& why);

// Rewrites the end of a log opened with openLogInPlace: `value` and then
// `tail` at `at`, the file cut after them when the value is shorter than
// the one it replaces (`size`, updated). 0 or the errno. Nothing here
// allocates or locks, so that a signal handler may call it.
int rewriteLogEnd(int fd, long long at, std::string_view value, std::string_view tail, std::size_t& size) noexcept;

}  // namespace win
