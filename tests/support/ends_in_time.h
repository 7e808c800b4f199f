#pragma once
// Runs a step in a child process and gives its exit status; -1 when it was
// ended by a signal or had not ended within the wait limit (it is then
// killed), so that a test of what could hang (a read of a FIFO) fails
// instead of hanging. Only where no other thread of the test runs: a child
// forked beside one may find a lock it held taken for good.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/wait_until.h"

template <class Step>
int exitStatusInTime(Step step) {
  const pid_t pid = ::fork();
  if (pid == 0) _exit(step());
  if (pid < 0) return -1;
  int status = 0;
  if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
