// The host's command line, run as a user runs it: in a process of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Lmsm : public TempFolderTest {
 protected:
  // Runs lmsm with the arguments in the test's folder, without a display.
  Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), LM_LMSM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setEnv("DISPLAY", std::nullopt);
    setEnv("WAYLAND_DISPLAY", std::nullopt);
    setEnv("QT_QPA_PLATFORM", std::nullopt);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome o;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int ws = 0;
      waitpid(pid, &ws, 0);
      o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    posix_spawn_file_actions_destroy(&actions);
    o.out = readFile("out.txt");
    o.err = readFile("err.txt");
    return o;
  }
};

TEST_F(Lmsm, HelpListsWhatItRuns) {
  Outcome o = run({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("usage: lmsm"), std::string::npos) << o.out;
  EXPECT_EQ(o.err, "");
}

TEST_F(Lmsm, CommandLinesItCannotReadFailWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"no-such-procedure"}, "unknown command 'no-such-procedure'"},
      {{}, "no display"},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("usage: lmsm"), std::string::npos) << o.err;
  }
}

}  // namespace
