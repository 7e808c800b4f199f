#pragma once
// Root keeps its user but loses the privileges that pass over files'
// permissions, also in the program it starts: the permissions then apply to
// it as to the owner of the test's files. Another user would not do: it may
// not be able to reach the program or the test's folder at all, when either
// lies under a folder only root may enter (as `mktemp -d` makes). Called in
// a child process (after fork): the change is the whole process's and for
// good. True when done; an ordinary user has nothing to drop.

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

inline bool dropPrivileges() {
  if (::geteuid() != 0) return true;
  if (::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, none) == 0;
}

// What a function gives in a child process with an ordinary user's rights.
inline int asOrdinaryUser(const std::function<int()>& f) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(dropPrivileges() ? f() : 126);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
