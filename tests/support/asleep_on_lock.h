#pragma once
// Whether a thread of this process (by its kernel id, gettid()) is asleep in
// the kernel waiting on a lock (a futex), as a thread blocked on a mutex is.
// A test that holds a lock waits for this before it checks that another
// thread has not gone past the lock, instead of sleeping for a while.

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

inline bool asleepOnALock(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;
#ifdef SYS_futex_waitv
  if (number == SYS_futex_waitv) return true;
#endif
  return number == SYS_futex;
}
