#pragma once
// A child process stopped at a known point: it runs `work` (which may hold
// files), says so through a pipe and waits there until it is killed, as a
// program killed at that point would leave its files.
//
//   HeldChild writer([&] { ... make the temporary ... });
//   ASSERT_TRUE(writer.reached());
//   writer.kill();   // SIGKILL, and waited for

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class HeldChild {
 public:
  explicit HeldChild(const std::function<void()>& work) {
    int said[2];
    if (::pipe(said) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(said[0]);
      work();
      char byte = 1;
      if (::write(said[1], &byte, 1) == 1)
        for (;;) ::pause();
      ::_exit(1);
    }
    ::close(said[1]);
    char byte = 0;
    reached_ = pid_ > 0 && ::read(said[0], &byte, 1) == 1;
    ::close(said[0]);
  }
  ~HeldChild() { kill(); }
  bool reached() const { return reached_; }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool reached_ = false;
};
