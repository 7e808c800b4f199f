#pragma once
// What a new file written in place of a person's file keeps of the old one:
// its owner and group (where the process may give them), its extended
// attributes with its POSIX ACL among them, and its mode with the set-id and
// sticky bits. Every writer that replaces a file (the text writers' NewFile,
// the record files' replacement) gives them through this one function.

#include <sys/types.h>

#include <string>

namespace win {

// Gives the file open on `toFd` (toFd < 0: the file at `to`, no link
// followed) what the file at `from` has: owner and group first (a change of
// owner clears the set-id bits), then the extended attributes (an ACL sets
// the mode's group bits from its mask), then the whole mode. 0, or the errno
// of a mode that could not be given; an owner, group or attribute the process
// may not give is left as the new file has it.
int keepAttributes(const std::string& from, int toFd, const std::string& to = {});

// The mode a file made new gets (0666 less this process's umask), read
// without changing the umask, which would change it for every thread.
mode_t newFileMode();

}  // namespace win
