#pragma once
// Runs the calling process (and the programs it starts) with an ordinary
// user's rights, for the cases where permissions decide: root passes over them.
//
// Root keeps its user but loses the privileges that pass over files'
// permissions, also in the program it starts: the permissions then apply to
// it as to the owner of the test's files. Another user would not do: it may
// not be able to reach the program or the test's folder at all, when either
// lies under a folder only root may enter (as `mktemp -d` makes).

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// True when the process now has no privileges (an ordinary user has none to drop).
inline bool dropPrivileges() {
  if (::geteuid() != 0) return true;
  if (::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, none) == 0;
}
