#pragma once
// What a new file written in place of a person's file keeps of the old one:
// its owner and group, its extended attributes with its POSIX ACL among
// them, and its mode with the set-id and sticky bits. Every writer that
// replaces a file (the text writers' NewFile, the record files'
// replacement) gives them through this one function, by descriptor: the
// old file as it was opened from the held folder, the new one as it was
// made, so that no name is looked up again between the check and the change.

#include <sys/types.h>

#include <cerrno>

namespace win {

// The errno-like code of a save refused because the new file could not be
// given the old one's owner or group, where the old mode's bits for them
// would open the file to users it was closed to (fileErrorText says so). No file operation gives this code otherwise.
inline constexpr int kOwnerNotKept = EOWNERDEAD;

// Gives the file open on `toFd` what the file open on `fromFd` has (either
// may be an O_PATH descriptor, of a regular file): owner and group first (a
// change of owner clears the set-id bits), then the extended attributes (an
// ACL sets the mode's group bits from its mask), then the whole mode. 0,
// kOwnerNotKept where the owner or the group could not be given and the
// old mode gives them more than it gives every other user (then nothing
// else is given), or the errno of a mode that could not be given; an
// attribute the process may not give is left as the new file has it.
int keepAttributes(int fromFd, int toFd);

// Gives the file open on `fd` (an O_PATH descriptor too) the mode `mode`.
int setModeOf(int fd, mode_t mode);

// The mode a file made new gets (0666 less this process's umask), read
// without changing the umask, which would change it for every thread.
mode_t newFileMode();

}  // namespace win
