// The host's command line, run as a user runs it: in a process of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/drop_privileges.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

class Lmsm : public TempFolderTest {
 protected:
  void TearDown() override {
    disk_.reset();
    TempFolderTest::TearDown();
  }

  // Runs lmsm with the arguments in the test's folder, without a display.
  // `fileLimit` (bytes) makes every write past that size of a file fail, as
  // a full disk does, where no small disk could be mounted.
  Outcome run(std::vector<std::string> args, long fileLimit = 0) { return finish(start(std::move(args), fileLimit)); }

  // Starts lmsm; `ordinary` runs it with an ordinary user's rights (see
  // dropPrivileges). Its standard output and error go to out-PID.txt and
  // err-PID.txt.
  pid_t start(std::vector<std::string> args, long fileLimit = 0, bool ordinary = false) {
    args.insert(args.begin(), LM_LMSM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setEnv("DISPLAY", std::nullopt);
    setEnv("WAYLAND_DISPLAY", std::nullopt);
    setEnv("QT_QPA_PLATFORM", std::nullopt);
    pid_t pid = ::fork();
    if (pid == 0) {
      std::string me = std::to_string(::getpid());
      int out = ::open(("out-" + me + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      int err = ::open(("err-" + me + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      ::dup2(out, 1);
      ::dup2(err, 2);
      // Signals as an interactive shell starts a command, whatever the
      // suite inherited (a background job ignores SIGINT).
      ::signal(SIGINT, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (fileLimit > 0) {
        struct rlimit limit {static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
      }
      if (ordinary && ::geteuid() == 0 && !dropPrivileges()) {
        static const char kSay[] = "test: root's privileges could not be dropped\n";
        [[maybe_unused]] ssize_t said = ::write(2, kSay, sizeof kSay - 1);
        ::_exit(126);
      }
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    return pid;
  }
  Outcome finish(pid_t pid) {
    Outcome o;
    if (pid > 0) {
      int ws = 0;
      waitpid(pid, &ws, 0);
      o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    std::string me = std::to_string(pid);
    o.out = readFile("out-" + me + ".txt");
    o.err = readFile("err-" + me + ".txt");
    std::filesystem::remove("out-" + me + ".txt");
    std::filesystem::remove("err-" + me + ".txt");
    return o;
  }

  // A folder on a small disk of its own, "full/", when one can be mounted
  // here; else false and the tests fall back on the file-size limit.
  bool smallDisk() {
    disk_ = std::make_unique<SmallDisk>(dir + "/full", "256k");
    return disk_->mounted();
  }
  // Fills the small disk but for room to open files, not to write much.
  void fillDisk() { disk_->fill(64 * 1024); }

  // A pairs TRN group of `count` entries ("Text n" / "Texte n").
  static std::string pairsTrn(int count) {
    std::string trn = "G GROUP\r\nItems USHORT(" + std::to_string(count) + ")\r\n";
    for (int i = 0; i < count; ++i)
      trn += "  PSTRING('Text " + std::to_string(i) + "')\r\n  PSTRING('Texte " + std::to_string(i) + "')\r\n";
    return trn + " END\r\n";
  }
  // The entries of a language file as a TRN group's text.
  std::string entries(const std::string& ltf) {
    Outcome o = run({"typ-to-trn", ltf, "entries.trn", "E"});
    EXPECT_EQ(o.status, 0) << o.err;
    return readFile("entries.trn");
  }

 private:
  std::unique_ptr<SmallDisk> disk_;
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
  // The start made the control record in the data folder (LM_HOME), naming
  // that folder; the rebuild opened the data files there, none here.
  EXPECT_TRUE(std::filesystem::exists(dir + "/home/CTL.tps"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/home/Codes.tps"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/home/Projects.tps"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/CTL.tps"));
  o = run({"--data-folder=elsewhere", "rebuild-keys"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/elsewhere/CTL.tps"));
  // A data folder whose path is longer than the control record holds.
  const std::string deep = dir + "/home/CORPDOMAIN/first.lastname/.local/share/lingmark";
  ASSERT_GT(deep.size(), 52u);
  o = run({"--data-folder", deep, "rebuild-keys"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.find("Path Too Long"), std::string::npos) << o.err;
  EXPECT_TRUE(std::filesystem::exists(deep + "/Codes.tps"));
  EXPECT_TRUE(std::filesystem::exists(deep + "/Projects.tps"));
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
  EXPECT_EQ(o.err, "app.clw: 21 entries, 21 new, 0 already present; 0 lines cut\n");
  EXPECT_GT(std::filesystem::file_size("app.ltf"), 0u);
  EXPECT_NE(readFile("home/LMSM_Log.txt").find("Source File=app.clw"), std::string::npos);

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

TEST_F(Lmsm, MergeAsksNothingAndDeletesFromTheSourceOnlyWhenTold) {
  writeFile("a.trn", pairsTrn(3));
  writeFile("b.trn", "G GROUP\r\nItems USHORT(1)\r\n  PSTRING('Text 1')\r\n  PSTRING('')\r\n END\r\n");
  ASSERT_EQ(run({"trn-to-typ", "a.trn", "a.ltf"}).status, 0);
  ASSERT_EQ(run({"trn-to-typ", "b.trn", "b.ltf"}).status, 0);
  const std::string before = entries("a.ltf");
  Outcome o = run({"-q", "merge-typ", "a.ltf", "b.ltf"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(entries("a.ltf"), before) << "the source keeps its entries and translations";
  EXPECT_NE(entries("b.ltf").find("Texte 2"), std::string::npos);

  ASSERT_EQ(run({"trn-to-typ", "b.trn", "c.ltf"}).status, 0);
  o = run({"merge-typ", "a.ltf", "c.ltf", "--remove-duplicates"});
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string left = entries("a.ltf");
  EXPECT_EQ(left.find("'Text 1'"), std::string::npos) << "asked for: the duplicates go";
  EXPECT_NE(left.find("'Texte 2'"), std::string::npos) << left;
}

TEST_F(Lmsm, AFullDiskFailsTheCommandAndLeavesTheTargetAsItWas) {
  const bool disk = smallDisk();
  const std::string at = disk ? "full/" : "";
  const long limit = disk ? 0 : 96 * 1024;
  writeFile("many.trn", pairsTrn(3000));
  writeFile("one.trn", pairsTrn(1));
  ASSERT_EQ(run({"trn-to-typ", "one.trn", at + "t.ltf"}).status, 0);
  writeFile(at + "old.trn", "old\r\n");
  ASSERT_EQ(run({"trn-to-typ", "many.trn", "many.ltf"}).status, 0);
  const std::string before = entries(at + "t.ltf");
  if (disk) fillDisk();

  struct Case {
    std::vector<std::string> args;
    std::string target;
  } cases[] = {
      {{"trn-to-typ", "many.trn", at + "t.ltf"}, at + "t.ltf"},
      {{"typ-to-trn", "many.ltf", at + "old.trn", "G"}, at + "old.trn"},
      {{"str-to-trn", "many.str", at + "old.trn", "G"}, at + "old.trn"},
  };
  ASSERT_EQ(run({"typ-to-str", "many.ltf", "many.str"}).status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const std::string old = readFile(c.target);
    Outcome o = run(c.args, limit);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find(c.target + ": "), std::string::npos) << o.err;
    if (c.target.find(".trn") != std::string::npos) {
      EXPECT_EQ(readFile(c.target), old);
    }
  }
  EXPECT_EQ(entries(at + "t.ltf"), before);
  for (const auto& e : std::filesystem::directory_iterator(disk ? dir + "/full" : dir))
    EXPECT_EQ(e.path().filename().string().rfind(".old.trn", 0), std::string::npos) << "no half-written file is left";
}

TEST_F(Lmsm, ATrnTargetIsReplacedOnlyWhenTheConversionCompleted) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  writeFile("keep.trn", "mine\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } failures[] = {
      {{"typ-to-trn", "typo.ltf", "keep.trn", "G"}, "typo.ltf"},
      {{"typ-to-trn", "g.trn", "keep.trn", "G"}, "g.trn"},  // not a language file
      {{"trn-to-trn", "g.trn", "keep.trn", "fra", "missing.ldf"}, "missing.ldf"},
      {{"trn-to-trn", "missing.trn", "keep.trn", "fra", "g.ltf"}, "missing.trn"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.says);
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(readFile("keep.trn"), "mine\r\n");
  }
  EXPECT_FALSE(std::filesystem::exists("missing.ldf")) << "a missing input is not created";

  // A link is followed and its file replaced; a FIFO is refused.
  std::filesystem::create_symlink("keep.trn", "link.trn");
  EXPECT_EQ(run({"typ-to-trn", "g.ltf", "link.trn", "G"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("link.trn"));
  EXPECT_NE(readFile("keep.trn").find("PSTRING('Texte 1')"), std::string::npos);
  ASSERT_EQ(::mkfifo("fifo.trn", 0644), 0);
  Outcome o = run({"typ-to-trn", "g.ltf", "fifo.trn", "G"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("not a regular file"), std::string::npos) << o.err;
}

TEST_F(Lmsm, TwoImportsCreatingOneNewLanguageFileBothSucceed) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove("new.ltf");
    pid_t a = start({"import-source", "app.clw", "--langfile", "new.ltf"});
    pid_t b = start({"import-source", "app.clw", "--langfile", "new.ltf"});
    Outcome oa = finish(a), ob = finish(b);
    EXPECT_EQ(oa.status, 0) << oa.err;
    EXPECT_EQ(ob.status, 0) << ob.err;
    EXPECT_NE(entries("new.ltf").find("PSTRING('Customer Details')"), std::string::npos);
  }
  // Nothing is left beside the user's file: no file half made, no lock file.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
    EXPECT_EQ(e.path().filename().string().find("-lock"), std::string::npos) << e.path();
  }
}

TEST_F(Lmsm, ReadOnlyInputsAreReadAndAReadOnlyTargetIsRefused) {
  // The inputs lie in a folder the command may not write to, as files it may
  // not write; root runs the commands with an ordinary user's rights.
  writeFile("ro/app.clw", readFile(LM_EXAMPLE_SOURCE));
  writeFile("ro/g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "ro/g.trn", "ro/g.ltf"}).status, 0);
  for (const auto& e : std::filesystem::directory_iterator(dir + "/ro")) ::chmod(e.path().c_str(), 0444);
  ::chmod((dir + "/ro").c_str(), 0555);
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"import-source", "ro/app.clw", "--langfile", "app.ltf"}, 0},
      {{"typ-to-trn", "ro/g.ltf", "g.trn", "G"}, 0},
      {{"trn-to-typ", "ro/g.trn", "back.ltf"}, 0},
      {{"typ-to-str", "ro/g.ltf", "ro/g.str"}, 1},
      {{"trn-to-typ", "ro/g.trn", "ro/g.ltf"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    Outcome o = finish(start(c.args, 0, true));
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.status) {
      EXPECT_NE(o.err.find(c.args[2]), std::string::npos) << o.err;
      EXPECT_NE(o.err.find("Access Denied"), std::string::npos) << o.err;
    }
  }
  ::chmod((dir + "/ro").c_str(), 0755);
  EXPECT_NE(readFile("g.trn").find("PSTRING('Texte 1')"), std::string::npos);
}

TEST_F(Lmsm, ADamagedLanguageFileStopsTheConversion) {
  writeFile("many.trn", pairsTrn(3000));
  ASSERT_EQ(run({"trn-to-typ", "many.trn", "many.ltf"}).status, 0);
  std::string bytes = readFile("many.ltf");
  for (std::size_t at = bytes.size() / 4; at < bytes.size() * 3 / 4; ++at) bytes[at] = static_cast<char>(at * 7);
  writeFile("many.ltf", bytes);
  Outcome o = run({"typ-to-trn", "many.ltf", "out.trn", "G"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("many.ltf"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists("out.trn"));
}

TEST_F(Lmsm, AFailedCommandSaysSoAndLeavesTheUsersFilesAsTheyWere) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-str", "g.trn", "g.str"}).status, 0);
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  ASSERT_EQ(::mkdir("locked", 0555), 0);
  struct Case {
    std::vector<std::string> args;
    std::string target, says;
  } cases[] = {
      {{"import-source", "g.trn", "--langfile", "g.str"}, "g.str", "Invalid Record Declaration"},
      {{"merge-str", "g.str", "g.ltf"}, "g.ltf", "Invalid Record Declaration"},
      // The host's own files cannot be kept: nothing of the user's is written.
      {{"--data-folder", "locked", "typ-to-str", "g.ltf", "new.str"}, "new.str", "cannot use the data folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const bool there = std::filesystem::exists(c.target);
    const std::string before = there ? readFile(c.target) : "";
    // Root may write anywhere: the locked folder is tried with an ordinary user's rights.
    Outcome o = finish(start(c.args, 0, c.args[0] == "--data-folder"));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("converted"), std::string::npos) << o.err;
    EXPECT_EQ(std::filesystem::exists(c.target), there);
    if (there) {
      EXPECT_EQ(readFile(c.target), before);
    }
  }
}

TEST_F(Lmsm, CommandLineConventions) {
  Outcome o = run({"--version"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.rfind("lmsm ", 0), 0u) << o.out;
  for (auto args : {std::vector<std::string>{"help", "trn-to-typ"}, std::vector<std::string>{"trn-to-typ", "--help"}}) {
    o = run(args);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("the TRN type"), std::string::npos) << o.out;
  }
  EXPECT_EQ(run({"trn-to-typ", "g.trn", "g.ltf", "3"}).status, 2);

  // Several sources into one file, "--opt=value", a cut line warned about.
  writeFile("a.clw", "  BUTTON('One')\r\n  PROMPT('" + std::string(300, 'x') + "')\r\n");
  writeFile("b.clw", "  BUTTON('One'),TIP('Two')\r\n");
  o = run({"import-source", "a.clw", "b.clw", "--langfile=ab.ltf"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("a.clw:2: warning"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("b.clw: 2 entries, 1 new, 1 already present; 0 lines cut"), std::string::npos) << o.err;
  o = run({"-q", "import-source", "a.clw", "--langfile", "ab.ltf"});
  EXPECT_EQ(o.err, "");

  // "-": a TRN written to the standard output and read from the standard input.
  o = run({"typ-to-trn", "ab.ltf", "-", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("PSTRING('Two')"), std::string::npos) << o.out;
  writeFile("in.trn", o.out);
  int in = ::open("in.trn", O_RDONLY);
  int saved = ::dup(0);
  ::dup2(in, 0);
  o = run({"trn-to-str", "-", "back.str"});
  ::dup2(saved, 0);
  ::close(in);
  ::close(saved);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists("back.str"));
  // The host's own files went to its data folder, none of them here.
  for (const char* own : {"CTL.tps", "LMSMHOST.INI", "LMSM_Log.txt"}) EXPECT_FALSE(std::filesystem::exists(own)) << own;
}

// Ctrl-C while the conversion is held at either end of its write: just after
// the new file beside the target is made, and once it is complete but not yet
// moved over the target. The hold is the tests' library, preloaded.
TEST_F(Lmsm, CtrlCLeavesTheTargetAsItWas) {
  writeFile("many.trn", pairsTrn(200));
  ASSERT_EQ(run({"trn-to-typ", "many.trn", "many.ltf"}).status, 0);
  writeFile("keep.trn", "mine\r\n");
  auto beside = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      n += e.path().filename().string().rfind(".keep.trn.", 0) == 0;
    return n;
  };
  const char* preloaded = std::getenv("LD_PRELOAD");
  setEnv("LD_PRELOAD", std::string(LM_HOLD_FOR_TEST) + (preloaded ? std::string(":") + preloaded : ""));
  for (const char* point : {"made", "complete"}) {
    SCOPED_TRACE(point);
    int hold[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, hold), 0);
    ::fcntl(hold[0], F_SETFD, FD_CLOEXEC);
    setEnv("LM_TEST_HOLD", std::string(point) + ":" + std::to_string(hold[1]));
    pid_t pid = start({"typ-to-trn", "many.ltf", "keep.trn", "G"});
    ::close(hold[1]);
    char byte = 0;
    bool held = ::read(hold[0], &byte, 1) == 1;
    EXPECT_TRUE(held) << "the conversion ended before it reached the point";
    if (held) {
      EXPECT_EQ(beside(), 1);
    }
    ::kill(pid, SIGINT);
    Outcome o = finish(pid);
    ::close(hold[0]);
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
    EXPECT_EQ(readFile("keep.trn"), "mine\r\n");
    EXPECT_EQ(beside(), 0);
  }
}

// The program as built holds nowhere for a test, whatever its environment
// says: it neither writes to the descriptor named nor waits on it.
TEST_F(Lmsm, TheHoldForTestsIsNotInTheProgram) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  int hold[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, hold), 0);
  ::fcntl(hold[0], F_SETFD, FD_CLOEXEC);
  // A program that waited for a byte back would find the end instead.
  ASSERT_EQ(::shutdown(hold[0], SHUT_WR), 0);
  for (const char* point : {"made", "complete"}) {
    SCOPED_TRACE(point);
    setEnv("LM_TEST_HOLD", std::string(point) + ":" + std::to_string(hold[1]));
    Outcome o = run({"typ-to-trn", "g.ltf", "g2.trn", "G"});
    EXPECT_EQ(o.status, 0) << o.err;
    char byte = 0;
    EXPECT_EQ(::recv(hold[0], &byte, 1, MSG_DONTWAIT), -1) << "the program wrote to the descriptor";
  }
  ::close(hold[0]);
  ::close(hold[1]);
}

}  // namespace
