// The host's command line, run as a user runs it: in a process of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

TEST_F(Lmsm, RebuildKeysRunsOnTheDataFilesOfTheControlRecordsFolder) {
  Outcome o = run({"rebuild-keys"});
  EXPECT_EQ(o.status, 0) << o.err;
  // The start made the control record here, naming this folder; the rebuild
  // opened the data files there.
  EXPECT_TRUE(std::filesystem::exists(dir + "/CTL.tps"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/Codes.tps"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/Projects.tps"));
}

TEST_F(Lmsm, CommandLinesItCannotReadFailWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"no-such-procedure"}, "unknown command 'no-such-procedure'"},
      {{}, "no display"},
      {{"import-source", "--langfile", "app.ltf"}, "no source file named"},
      {{"import-source", "app.clw"}, "name one language file"},
      {{"import-source", "app.clw", "--langfile", "a.ltf", "--strings", "b.str"}, "name one language file"},
      {{"import-source", "app.clw", "--langfile", std::string(300, 'x')}, "longer than 255"},
      {{"data-folder"}, "is a form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("usage: lmsm"), std::string::npos) << o.err;
  }
}

TEST_F(Lmsm, ImportSourceFillsANewLanguageFileAndFailsOnAMissingSource) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  Outcome o = run({"import-source", "app.clw", "--langfile", "app.ltf"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_GT(std::filesystem::file_size("app.ltf"), 0u);
  EXPECT_NE(readFile("LMSM_Log.txt").find("Source File=app.clw"), std::string::npos);

  o = run({"import-source", "missing.clw", "--langfile", "app.ltf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot open missing.clw"), std::string::npos) << o.err;
}

TEST_F(Lmsm, ConversionsRunFromTheCommandLine) {
  writeFile("g.trn", "G GROUP\r\nItems USHORT(1)\r\n  PSTRING('It''s')\r\n  PSTRING('Ja')\r\n END\r\n");
  EXPECT_EQ(run({"trn-to-str", "g.trn", "out.str"}).status, 0);
  EXPECT_EQ(run({"str-to-trn", "out.str", "back.trn", "Texts"}).status, 0);
  EXPECT_NE(readFile("back.trn").find("PSTRING('It''s')"), std::string::npos) << readFile("back.trn");
  Outcome self = run({"merge-str", "out.str", "out.str"});
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.err.find("The target file is the source file"), std::string::npos) << self.err;
  EXPECT_EQ(run({"typ-to-trn", "only.ltf"}).status, 2);
}

}  // namespace
