#pragma once
// Which process has a file open, as fuser finds it: any descriptor of the
// file, through any name, even one that has not read it yet and so holds no
// lock. A writer that replaces or removes a file asks first, so that a file
// in use (by a reader, a script, `tail -f`, a backup tool) is not pulled
// from under it.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace win {

// Whether process `pid` (digits, or "self") has a descriptor of the file `want`.
bool processHasOpen(const std::string& pid, const struct stat& want);

// A process other than this one that has the file at `path` open; 0 when none
// is seen. `known`, one found before, is looked at first. The kernel is asked
// first (a write lease is refused while any other open of the file exists);
// where it cannot say, every process's descriptors are looked through.
// Another user's processes are then not seen (their descriptors cannot be
// read): where the kernel says an open exists and no other process is seen
// with it, -1, a holder that cannot be seen, whether or not this process has
// the file open too (the kernel's answer counts its descriptors as well).
pid_t processHolding(const std::string& path, pid_t known = 0);

}  // namespace win
