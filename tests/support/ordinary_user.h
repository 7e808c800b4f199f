#pragma once
// An ordinary user's rights for a process run as root: root keeps its user
// but loses the privileges that pass over files' permissions, also in any
// program it then starts, so the permissions apply to it as to the owner of
// the test's files. Another user would not do: it may not be able to reach
// the program or the test's folder at all, when either lies under a folder
// only root may enter (as `mktemp -d` makes). Call it in a child process.

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

inline bool dropRootPrivileges() {
  if (::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, none) == 0;
}
