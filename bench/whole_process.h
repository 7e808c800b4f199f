#pragma once
// A program timed whole, start-up included, as a user runs it: the seconds
// from its start to its end, after the kernel has written out the dirty pages
// before it (so that another side's write-back is not billed to it). A
// program that cannot start or ends with another status than 0 ends the
// benchmark.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench.h"

extern char** environ;

namespace bench {

inline double runWhole(std::vector<std::string> args, const char* what) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::sync();
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "%s cannot be started\n", what);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double took = since(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", what, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::exit(1);
  }
  return took;
}

}  // namespace bench
