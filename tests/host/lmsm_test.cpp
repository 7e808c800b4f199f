// The host's command line, run as a user runs it: in a process of its own.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ordinary_user.h"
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
  // The same with its standard input read from the file `input`.
  Outcome runWithInput(std::vector<std::string> args, const std::string& input, long fileLimit = 0) {
    int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    pid_t pid = start(std::move(args), fileLimit, false, in);
    ::close(in);
    return finish(pid);
  }

  // Starts lmsm; `ordinary` runs it with an ordinary user's rights (see
  // dropPrivileges), `input` (a descriptor) is its standard input, else the
  // test's. Its standard output and error go to out-PID.txt and err-PID.txt.
  pid_t start(std::vector<std::string> args, long fileLimit = 0, bool ordinary = false, int input = -1) {
    args.insert(args.begin(), program_);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setEnv("DISPLAY", std::nullopt);
    setEnv("WAYLAND_DISPLAY", std::nullopt);
    setEnv("QT_QPA_PLATFORM", std::nullopt);
    pid_t pid = ::fork();
    if (pid == 0) {
      std::string me = std::to_string(::getpid());
      int out = ::open((stdoutTo_ ? *stdoutTo_ : "out-" + me + ".txt").c_str(),
                       O_WRONLY | O_CREAT | (stdoutAppends_ ? O_APPEND : O_TRUNC), 0666);
      int err = ::open(("err-" + me + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (stdoutTo_ && stdoutTo_->empty()) ::close(1);
      if (input >= 0) ::dup2(input, 0);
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
      if (ordinary && !dropPrivileges()) {
        static const char kSay[] = "test: root's privileges could not be dropped\n";
        [[maybe_unused]] ssize_t said = ::write(2, kSay, sizeof kSay - 1);
        ::_exit(126);
      }
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    return pid;
  }
  // lmsm started and held at `point` of its write by the tests' library,
  // preloaded (see hold_for_test.cpp); reached is false when it ended first.
  struct Held {
    pid_t pid = -1;
    int hold = -1;
    bool reached = false;
  };
  Held startHeld(std::vector<std::string> args, const std::string& point) {
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (!preloaded || std::string(preloaded).find(LM_HOLD_FOR_TEST) == std::string::npos)
      setEnv("LD_PRELOAD", std::string(LM_HOLD_FOR_TEST) + (preloaded ? std::string(":") + preloaded : ""));
    Held h;
    int hold[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, hold) != 0) return h;
    ::fcntl(hold[0], F_SETFD, FD_CLOEXEC);
    setEnv("LM_TEST_HOLD", point + ":" + std::to_string(hold[1]));
    h.pid = start(std::move(args));
    setEnv("LM_TEST_HOLD", std::nullopt);
    ::close(hold[1]);
    h.hold = hold[0];
    char byte = 0;
    h.reached = ::read(h.hold, &byte, 1) == 1;
    return h;
  }
  // Ends a held lmsm with the signal.
  Outcome endHeld(Held& h, int signal) {
    ::kill(h.pid, signal);
    Outcome o = finish(h.pid);
    ::close(h.hold);
    return o;
  }
  Outcome finish(pid_t pid) {
    Outcome o;
    if (pid > 0) {
      int ws = 0;
      // A run that hangs (on a FIFO, an endless file) fails its test instead
      // of holding up the suite.
      if (!waitUntil([&] { return waitpid(pid, &ws, WNOHANG) == pid; })) {
        ADD_FAILURE() << "lmsm did not end";
        ::kill(pid, SIGKILL);
        waitpid(pid, &ws, 0);
      }
      o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    std::string me = std::to_string(pid);
    o.out = readFile("out-" + me + ".txt");
    o.err = readFile("err-" + me + ".txt");
    std::filesystem::remove("out-" + me + ".txt");
    std::filesystem::remove("err-" + me + ".txt");
    return o;
  }

  // The program the runs start.
  std::string program_ = LM_LMSM;
  // Where the next runs' standard output goes instead of out-PID.txt: a
  // file or device, or "" for a closed one; opened to append to (">>").
  std::optional<std::string> stdoutTo_;
  bool stdoutAppends_ = false;

  // A folder on a small disk of its own, "full/", when one can be mounted
  // here; else false and the tests fall back on the file-size limit.
  bool smallDisk() {
    disk_ = std::make_unique<SmallDisk>(dir + "/full", "256k");
    return disk_->mounted();
  }
  // Fills the small disk but for room to open files, not to write much.
  void fillDisk(long room = 64 * 1024) { disk_->fill(room); }
  void emptyDisk() { disk_->empty(); }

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
  std::filesystem::create_directories(dir + "/home/CORPDOMAIN/first.lastname/.local/share");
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
  EXPECT_EQ(o.err, "app.clw -> app.ltf: 21 entries, 21 new, 0 already present; 0 lines cut\n");
  EXPECT_GT(std::filesystem::file_size("app.ltf"), 0u);
  EXPECT_NE(readFile("home/LMSM_Log.txt").find("Source File=app.clw"), std::string::npos);

  o = run({"import-source", "missing.clw", "--langfile", "app.ltf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot open missing.clw"), std::string::npos) << o.err;
}

// The import's log of the line reached is a file of the person's too: a
// read-only one is left as it is (root included) and the run says so, the
// import itself done.
TEST_F(Lmsm, AReadOnlyImportLogIsLeftAndSaid) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  const std::string log = "[Import Strings]\r\nLine=7\r\n";
  writeFile("home/LMSM_Log.txt", log);
  ASSERT_EQ(::chmod("home/LMSM_Log.txt", 0444), 0);
  Outcome o = run({"import-source", "app.clw", "--langfile", "app.ltf"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("warning: " + dir + "/home/LMSM_Log.txt: the line reached is not logged: it is read-only"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(readFile("home/LMSM_Log.txt"), log);
}

// A line end in a name the command was given is written escaped: each
// message stays one line, and none of the caller's choosing starts.
TEST_F(Lmsm, ALineEndInANameStaysInItsMessage) {
  Outcome o = run({"import-source", "a\r\nlmsm: forged.clw", "--langfile", "app.ltf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("a\\r\\nlmsm: forged.clw"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("\nlmsm: forged"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\r'), std::string::npos) << o.err;
  // Nor does a name drive the terminal: erase the line the message is on,
  // set the window's title.
  o = run({"import-source", "\x1b[2K\x1b[1G\x1b]0;owned\x07.clw", "--langfile", "app.ltf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("\\x1b[2K\\x1b[1G\\x1b]0;owned\\x07.clw"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << o.err;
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
}

// --remove-duplicates deletes a source entry only when the target holds its
// translation (or the source has none): a translation the target never took
// stays in the source, and the target's entry is not changed.
TEST_F(Lmsm, MergeRemovesOnlyDuplicatesWhoseTranslationTheTargetHolds) {
  writeFile("old.trn",
            "G GROUP\r\nItems USHORT(5)\r\n"
            "  PSTRING('Hello')\r\n  PSTRING('Bonjour')\r\n"
            "  PSTRING('Same')\r\n  PSTRING('Pareil')\r\n"
            "  PSTRING('Blank')\r\n  PSTRING('')\r\n"
            "  PSTRING('Other')\r\n  PSTRING('Autre')\r\n"
            "  PSTRING('Only old')\r\n  PSTRING('Seul')\r\n END\r\n");
  writeFile("new.trn",
            "G GROUP\r\nItems USHORT(4)\r\n"
            "  PSTRING('Hello')\r\n  PSTRING('')\r\n"
            "  PSTRING('Same')\r\n  PSTRING('Pareil')\r\n"
            "  PSTRING('Blank')\r\n  PSTRING('Vide')\r\n"
            "  PSTRING('Other')\r\n  PSTRING('Divers')\r\n END\r\n");
  ASSERT_EQ(run({"trn-to-typ", "old.trn", "old.ltf"}).status, 0);
  ASSERT_EQ(run({"trn-to-typ", "new.trn", "new.ltf"}).status, 0);
  Outcome o = run({"merge-typ", "old.ltf", "new.ltf", "--remove-duplicates"});
  EXPECT_EQ(o.status, 0) << o.err;
  // The kept entries' words say what the target holds instead: "Hello" has
  // no replacement there, "Other" another one.
  EXPECT_EQ(o.err,
            "old.ltf -> new.ltf: converted; 5 read, 1 added, 4 already present, 0 dropped (a key read before), "
            "2 deleted from old.ltf, 2 kept in old.ltf (new.ltf holds another replacement for 1 and no "
            "replacement for 1)\n");
  const std::string left = entries("old.ltf");
  EXPECT_NE(left.find("PSTRING('Bonjour')"), std::string::npos) << "the translation the target never took stays";
  EXPECT_NE(left.find("PSTRING('Only old')"), std::string::npos) << left;
  EXPECT_EQ(left.find("PSTRING('Same')"), std::string::npos) << "the target holds the same translation";
  EXPECT_EQ(left.find("PSTRING('Blank')"), std::string::npos) << "the source had no translation";
  const std::string target = entries("new.ltf");
  EXPECT_NE(target.find("PSTRING('Hello')\r\n                      PSTRING('')"), std::string::npos)
      << "the target's entry is not changed: " << target;
  EXPECT_NE(target.find("PSTRING('Vide')"), std::string::npos) << target;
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
    EXPECT_EQ(o.err.find(".old.trn."), std::string::npos) << "the person's file is named, not the new one";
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

// A converted file replaces the whole target: another hard link of the old
// one keeps naming it, with the earlier contents. The save stands and says
// so; once the names are apart, a save says nothing of links.
TEST_F(Lmsm, ASaveOfAFileWithOtherHardLinksSaysTheyKeepTheEarlierContents) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  writeFile("t.trn", "mine\r\n");
  ASSERT_EQ(::link("t.trn", "other.trn"), 0);
  const std::string says = "lmsm typ-to-trn: warning: " + std::filesystem::canonical("t.trn").string() +
                           " had other hard links: they keep the earlier contents\n";
  Outcome o = run({"typ-to-trn", "g.ltf", "t.trn", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
  EXPECT_EQ(readFile("other.trn"), "mine\r\n") << "the other name keeps the old file";
  EXPECT_NE(readFile("t.trn").find("PSTRING('Texte 1')"), std::string::npos) << "the save stands";
  // Now the file's only name.
  o = run({"typ-to-trn", "g.ltf", "t.trn", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err.find("hard links"), std::string::npos) << o.err;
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

// A read-only language file is never written, whoever runs the import: it
// says so and fails, the file as it was. Read-only by its mode (as root too)
// and, with an ordinary user's rights, by its owner's bits.
TEST_F(Lmsm, ImportIntoAReadOnlyLanguageFileIsRefusedAndLeavesIt) {
  writeFile("one.clw", "  BUTTON('One')\r\n");
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  ASSERT_EQ(run({"import-source", "one.clw", "--langfile", "ro.ltf"}).status, 0);
  const std::string bytes = readFile("ro.ltf");
  struct Case {
    mode_t mode;
    bool ordinary;
  } cases[] = {{0444, false}, {0444, true}, {0464, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.ordinary ? " ordinary" : ""));
    ASSERT_EQ(::chmod("ro.ltf", c.mode), 0);
    Outcome o = finish(start({"import-source", "app.clw", "--langfile", "ro.ltf"}, 0, c.ordinary));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write ro.ltf: it is read-only"), std::string::npos) << o.err;
    EXPECT_EQ(readFile("ro.ltf"), bytes);
    struct stat st {};
    ASSERT_EQ(::stat("ro.ltf", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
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

// A language file someone else made is data: one holding a trigger or a
// view is refused with a word, whichever command meets it, and stays as it is.
TEST_F(Lmsm, ALanguageFileHoldingSQLOfItsOwnIsRefusedAndLeftAsItIs) {
  writeFile("one.clw", "  BUTTON('One')\r\n");
  writeFile("two.clw", "  BUTTON('Two')\r\n");
  struct Case {
    const char* sql;
    const char* word;
  } cases[] = {
      {"CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END", "it holds a trigger"},
      {"CREATE VIEW v AS SELECT 1", "it holds a view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::filesystem::remove("evil.ltf");
    ASSERT_EQ(run({"import-source", "one.clw", "--langfile", "evil.ltf"}).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("evil.ltf", &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string bytes = readFile("evil.ltf");
    Outcome o = run({"import-source", "two.clw", "--langfile", "evil.ltf"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(std::string("not a file of this program's: ") + c.word), std::string::npos) << o.err;
    o = run({"typ-to-trn", "evil.ltf", "out.trn", "G"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(c.word), std::string::npos) << o.err;
    EXPECT_EQ(readFile("evil.ltf"), bytes);
    EXPECT_FALSE(std::filesystem::exists("out.trn"));
  }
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
  EXPECT_NE(o.err.find("b.clw -> ab.ltf: 2 entries, 1 new, 1 already present; 0 lines cut"), std::string::npos) << o.err;
  o = run({"-q", "import-source", "a.clw", "--langfile", "ab.ltf"});
  EXPECT_EQ(o.err, "");

  // "-": a TRN written to the standard output and read from the standard input.
  o = run({"typ-to-trn", "ab.ltf", "-", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("PSTRING('Two')"), std::string::npos) << o.out;
  writeFile("in.trn", o.out);
  o = runWithInput({"trn-to-str", "-", "back.str"}, "in.trn");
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
  for (const char* point : {"made", "complete"}) {
    SCOPED_TRACE(point);
    Held h = startHeld({"typ-to-trn", "many.ltf", "keep.trn", "G"}, point);
    EXPECT_TRUE(h.reached) << "the conversion ended before it reached the point";
    if (h.reached) {
      EXPECT_EQ(beside(), 2);  // the new file and its maker's mark
    }
    Outcome o = endHeld(h, SIGINT);
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
    EXPECT_EQ(readFile("keep.trn"), "mine\r\n");
    EXPECT_EQ(beside(), 0);
  }
  // Killed outright, it leaves its new file; the next run removes it by its mark.
  Held h = startHeld({"typ-to-trn", "many.ltf", "keep.trn", "G"}, "complete");
  ASSERT_TRUE(h.reached);
  endHeld(h, SIGKILL);
  EXPECT_EQ(beside(), 2);
  EXPECT_EQ(run({"typ-to-trn", "many.ltf", "keep.trn", "G"}).status, 0);
  EXPECT_EQ(beside(), 0);
  EXPECT_NE(readFile("keep.trn").find("PSTRING('Texte 1')"), std::string::npos);
}

// The copies of standard input and output are private files of names
// nobody can foresee; a killed run's are removed by the next run, by their
// maker's mark, and files of the person's in the data folder stay.
TEST_F(Lmsm, CopiesOfStandardInputAndOutputArePrivateAndAKilledRunsAreSweptByTheirMark) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  const std::vector<std::string> persons = {"home/lmsm-stdin-1-1.trn", "home/.lmsm-stdin.trn.2024-12.tmp",
                                            "home/lmsm-stdout-1-1.trn"};
  for (const auto& p : persons) writeFile(p, "mine");
  auto copies = [&](const char* stem) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/home")) {
      const std::string name = e.path().filename().string();
      if (name.rfind(std::string(".") + stem, 0) == 0 && name != ".lmsm-stdin.trn.2024-12.tmp") out.push_back(name);
    }
    return out;
  };
  // A run reading its standard input from a pipe, killed while it copies it.
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  pid_t reader = start({"trn-to-str", "-", "back.str"}, 0, false, pipeFds[0]);
  ::close(pipeFds[0]);
  const std::string part = "G GROUP\r\n";
  ASSERT_EQ(::write(pipeFds[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
  std::string copy;
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& name : copies("lmsm-stdin.trn."))
      if (name.find("-lock") == std::string::npos && std::filesystem::file_size(dir + "/home/" + name) == part.size())
        copy = dir + "/home/" + name;
    return !copy.empty();
  }));
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "nobody else reads the standard input";
  ::kill(reader, SIGKILL);
  finish(reader);
  ::close(pipeFds[1]);
  EXPECT_EQ(copies("lmsm-stdin.trn.").size(), 2u);  // the copy and its maker's mark

  // A run writing to its standard output, killed with its new TRN made.
  Held h = startHeld({"typ-to-trn", "g.ltf", "-", "G"}, "made");
  ASSERT_TRUE(h.reached);
  EXPECT_EQ(copies("lmsm-stdout.trn.").size(), 2u);
  endHeld(h, SIGKILL);
  EXPECT_FALSE(copies("lmsm-stdout.trn.").empty());
  EXPECT_FALSE(copies(".lmsm-stdout.trn.").empty()) << "the TRN written in its place";

  // The next runs of each kind remove them.
  Outcome o = run({"typ-to-trn", "g.ltf", "-", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("PSTRING('Texte 1')"), std::string::npos) << o.out;
  writeFile("in.trn", o.out);
  o = runWithInput({"trn-to-str", "-", "back.str"}, "in.trn");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(copies("lmsm-stdin.trn."), std::vector<std::string>{});
  EXPECT_EQ(copies("lmsm-stdout.trn."), std::vector<std::string>{});
  EXPECT_EQ(copies(".lmsm-stdout.trn."), std::vector<std::string>{});
  for (const auto& p : persons) EXPECT_EQ(readFile(p), "mine") << p;
}

// A TRN target keeps its group and mode; a link to a file not made yet
// stays a link and the file it names is made; a read-only target is refused
// for root as for anyone, naming the person's file and not the new one.
TEST_F(Lmsm, ATrnTargetKeepsItsGroupAndDanglingLinkAndAReadOnlyOneIsRefused) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  std::filesystem::create_symlink("sub/made.trn", "dangling.trn");
  std::filesystem::create_directory("sub");
  Outcome o = run({"typ-to-trn", "g.ltf", "dangling.trn", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::is_symlink("dangling.trn"));
  EXPECT_NE(readFile("sub/made.trn").find("PSTRING('Texte 1')"), std::string::npos);

  const struct group* daemon = ::getgrnam("daemon");
  if (::geteuid() == 0 && daemon) {
    writeFile("grp.trn", "old\r\n");
    ASSERT_EQ(::chown("grp.trn", 0, daemon->gr_gid), 0);
    ASSERT_EQ(::chmod("grp.trn", 0640), 0);
    ASSERT_EQ(run({"typ-to-str", "g.ltf", "g.str"}).status, 0);
    for (const char* command : {"typ-to-trn", "str-to-trn"}) {
      SCOPED_TRACE(command);
      o = run({command, std::string(command) == "str-to-trn" ? "g.str" : "g.ltf", "grp.trn", "G"});
      EXPECT_EQ(o.status, 0) << o.err;
      struct stat st {};
      ASSERT_EQ(::stat("grp.trn", &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(st.st_gid, daemon->gr_gid);
    }
  }

  writeFile("ro.trn", "mine\r\n");
  ::chmod("ro.trn", 0444);
  for (bool ordinary : {false, true}) {
    SCOPED_TRACE(ordinary ? "an ordinary user" : "as the test runs");
    o = finish(start({"typ-to-trn", "g.ltf", "ro.trn", "G"}, 0, ordinary));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("ro.trn: Access Denied"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(".ro.trn."), std::string::npos) << o.err;
    EXPECT_EQ(readFile("ro.trn"), "mine\r\n");
  }
}

// The copy of standard input on a full data folder: the command says the
// disk is full and imports nothing.
TEST_F(Lmsm, StandardInputOnAFullDataFolderImportsNothing) {
  const bool disk = smallDisk();
  const std::string data = disk ? "--data-folder=full" : "--data-folder=home";
  const long limit = disk ? 0 : 96 * 1024;
  writeFile("one.trn", pairsTrn(1));
  writeFile("big.trn", pairsTrn(3000));
  ASSERT_EQ(run({data, "trn-to-typ", "one.trn", "t.ltf"}).status, 0);
  const std::string before = entries("t.ltf");
  if (disk) fillDisk();
  Outcome o = runWithInput({data, "trn-to-typ", "-", "t.ltf"}, "big.trn", limit);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("standard input"), std::string::npos) << o.err;
  if (disk) {
    EXPECT_NE(o.err.find("the disk is full"), std::string::npos) << o.err;
  }
  EXPECT_EQ(o.err.find("lmsm-stdin"), std::string::npos) << o.err;
  EXPECT_EQ(entries("t.ltf"), before);
}

// Sources that are not regular files, or cannot be read, are refused by
// name before the target is made, also when a good source comes first.
TEST_F(Lmsm, ImportSourceRefusesWhatItCannotReadBeforeAnythingIsWritten) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  writeFile("secret.clw", readFile(LM_EXAMPLE_SOURCE));
  ::chmod("secret.clw", 0);
  writeFile("closed/app.clw", readFile(LM_EXAMPLE_SOURCE));
  ::chmod("closed", 0);
  ASSERT_EQ(::mkfifo("fifo.clw", 0644), 0);
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);  // as <(cat app.clw) hands it over, inherited
  const std::string piped = "/dev/fd/" + std::to_string(pipe[0]);
  struct Case {
    std::vector<std::string> sources;
    std::string says;
  } cases[] = {
      {{"fifo.clw"}, "cannot open fifo.clw: not a regular file"},
      {{"/dev/zero"}, "cannot open /dev/zero: not a regular file"},
      {{piped}, "cannot open " + piped + ": not a regular file (a pipe is read from the standard input"},
      {{"app.clw", "folder"}, "cannot open folder: is a folder"},
      {{"app.clw", "secret.clw"}, "cannot open secret.clw: Access Denied"},
      {{"closed/app.clw"}, "cannot open closed/app.clw: Access Denied"},
      {{"missing.clw"}, "cannot open missing.clw: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args{"import-source"};
    args.insert(args.end(), c.sources.begin(), c.sources.end());
    args.insert(args.end(), {"--langfile", "new.ltf"});
    Outcome o = finish(start(args, 0, true));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().rfind("new.ltf", 0), std::string::npos) << e.path();
  }
  ::close(pipe[0]);
  ::close(pipe[1]);
  ::chmod("closed", 0755);
}

// The conversions' sources too: a record file is looked for under the name
// the runtime opens, a name without an extension with ".tps", and none is
// made where it is missing.
TEST_F(Lmsm, ConversionsRefuseSourcesTheyCannotReadBeforeAnythingIsWritten) {
  writeFile("g.trn", pairsTrn(2));
  writeFile("plain", "not a record file\r\n");
  ASSERT_EQ(::mkfifo("fifo.ltf", 0644), 0);
  ASSERT_EQ(::mkdir("folder.str", 0755), 0);
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"typ-to-str", "fifo.ltf", "new.str"}, "cannot open fifo.ltf: not a regular file"},
      {{"str-to-trn", "folder.str", "new.trn", "G"}, "cannot open folder.str: is a folder"},
      {{"typ-to-trn", "plain", "new.trn", "G"}, "cannot open plain.tps: no such file"},
      {{"merge-typ", "plain", "new.ltf"}, "cannot open plain.tps: no such file"},
      {{"trn-to-trn", "g.trn", "new.trn", "fra", "folder.str"}, "cannot open folder.str: is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name.rfind("new.", 0) == std::string::npos && name.find(".tps") == std::string::npos) << name;
    }
  }
}

// A TRN group cut short fails the command, and the language or string file
// it was read into is left byte for byte as it was.
TEST_F(Lmsm, ACutTrnFileChangesNothing) {
  writeFile("one.trn", pairsTrn(1));
  const std::string whole = pairsTrn(3000);
  writeFile("cut.trn", whole.substr(0, whole.size() / 3));
  for (const char* command : {"trn-to-typ", "trn-to-str"}) {
    SCOPED_TRACE(command);
    const std::string target = std::string(command) == "trn-to-typ" ? "t.ltf" : "t.str";
    ASSERT_EQ(run({command, "one.trn", target}).status, 0);
    const std::string before = readFile(target);
    Outcome o = run({command, "cut.trn", target});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("the group declares 3000 items but holds"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("converted"), std::string::npos) << o.err;
    EXPECT_TRUE(readFile(target) == before) << "the target changed";
  }
  // A target the failed command made goes again, with what lay beside it.
  ASSERT_EQ(::mkfifo("fifo.trn", 0644), 0);
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } made[] = {
      {{"trn-to-str", "cut.trn", "new.str"}, "declares 3000 items"},
      {{"trn-to-typ", "cut.trn", "new.ltf", "2"}, "declares 3000 items"},
      {{"trn-to-typ", "cut.trn", "new"}, "declares 3000 items"},  // made as new.tps
      {{"trn-to-typ", "fifo.trn", "new.ltf"}, "cannot open fifo.trn: not a regular file"},
  };
  for (const Case& c : made) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().rfind("new.", 0), std::string::npos) << e.path();
  }
}

// A data folder whose path is too long for the data files is refused with
// the reason before anything is written, the data folder not even made.
TEST_F(Lmsm, ADataFolderTooLongForTheDataFilesIsRefusedFirst) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  std::string deep = dir + "/deep";
  while (deep.size() < 520) deep += "/" + std::string(50, 'd');
  Outcome o = run({"--data-folder", deep, "import-source", "app.clw", "--langfile", "app.ltf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot use the data folder"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("characters long"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists("app.ltf"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/deep"));
}

// Ctrl-C in the middle of an import: a language file the import made goes
// with its log and lock files; one that was there keeps its records.
TEST_F(Lmsm, CtrlCDuringAnImportLeavesNoNewFile) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  writeFile("one.trn", pairsTrn(1));
  ASSERT_EQ(run({"trn-to-typ", "one.trn", "old.ltf"}).status, 0);
  const std::string old = entries("old.ltf");
  for (const char* target : {"new.ltf", "old.ltf"}) {
    SCOPED_TRACE(target);
    Held h = startHeld({"import-source", "app.clw", "--langfile", target}, "imported");
    EXPECT_TRUE(h.reached) << "the import ended before it reached the point";
    if (h.reached) {
      EXPECT_TRUE(std::filesystem::exists(target));
    }
    Outcome o = endHeld(h, SIGINT);
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
    EXPECT_NE(o.err.find("lmsm import-source: interrupted; nothing was written (the files it writes are as they were)\n"),
              std::string::npos)
        << o.err;
  }
  for (const char* beside : {"", "-lock", "-wal", "-shm", "-journal"})
    EXPECT_FALSE(std::filesystem::exists(std::string("new.ltf") + beside)) << beside;
  EXPECT_EQ(entries("old.ltf"), old);
}

// An import whose records are written, on a disk that fills before its log
// is folded back into the file, has done its work: it warns that the disk
// filled and where the records are, and they are all read from there once
// the disk has room.
TEST_F(Lmsm, AnImportWhoseLogTheFullDiskCannotFoldBackWarns) {
  if (!smallDisk()) GTEST_SKIP() << "no small disk can be mounted here (it needs root)";
  // Entries enough that folding them in grows the file.
  std::string source = "  PROGRAM\r\n  MAP\r\n  END\r\nW WINDOW('Many'),AT(,,240,150)\r\n";
  for (int i = 0; i < 400; ++i)
    source += "  PROMPT('The prompt of field " + std::to_string(i) + "'),AT(8,8),USE(?P" + std::to_string(i) + ")\r\n";
  writeFile("app.clw", source + " END\r\n  CODE\r\n");
  ASSERT_EQ(run({"import-source", "app.clw", "--langfile", "whole.ltf"}).status, 0);
  Held h = startHeld({"import-source", "app.clw", "--langfile", "full/app.ltf"}, "written");
  ASSERT_TRUE(h.reached) << "the import ended before it reached the point";
  fillDisk(0);
  char byte = 0;
  EXPECT_EQ(::write(h.hold, &byte, 1), 1);
  Outcome o = finish(h.pid);
  ::close(h.hold);
  emptyDisk();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("warning: "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("full/app.ltf-wal"), std::string::npos) << o.err;
  EXPECT_EQ(entries("full/app.ltf"), entries("whole.ltf"));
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

// A TRN written to the standard output that could not be written there
// fails the command with the system's words, and says nothing converted.
TEST_F(Lmsm, AStandardOutputThatCannotBeWrittenFailsTheCommand) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  struct Case {
    std::string to, says;
  } cases[] = {{"/dev/full", "No space left on device"}, {"", "Bad file descriptor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    stdoutTo_ = c.to;
    Outcome o = run({"typ-to-trn", "g.ltf", "-", "G"});
    stdoutTo_.reset();
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write the standard output: " ), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("converted"), std::string::npos) << o.err;
  }
  // Nothing of the TRN went into a file the command opened in its place.
  for (const auto& e : std::filesystem::directory_iterator(dir + "/home"))
    EXPECT_EQ(readFile(e.path().string()).find("PSTRING('Texte 1')"), std::string::npos) << e.path();
}

// Each group of a TRN file is checked against its own count, a pair being
// one entry; a count is a whole number in digits, as the conversions write
// it, and nothing else passes as one.
TEST_F(Lmsm, EachTrnGroupIsCheckedAgainstItsOwnCount) {
  auto group = [](const std::string& name, const std::string& count, int pairs) {
    std::string g = name + " GROUP\r\nItems USHORT(" + count + ")\r\n";
    for (int i = 0; i < pairs; ++i)
      g += "  PSTRING('" + name + " " + std::to_string(i) + "')\r\n  PSTRING('" + name + " fr')\r\n";
    return g + " END\r\n";
  };
  writeFile("two.trn", group("A", "1", 1) + group("B", "1", 1));
  Outcome o = run({"trn-to-typ", "two.trn", "two.ltf"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("two.trn -> two.ltf: converted; 2 read, 2 added"), std::string::npos) << o.err;
  const std::string both = entries("two.ltf");
  EXPECT_NE(both.find("PSTRING('A 0')"), std::string::npos) << both;
  EXPECT_NE(both.find("PSTRING('B 0')"), std::string::npos) << both;

  struct Case {
    std::string trn, says;
  } refused[] = {
      {group("A", "1", 1) + group("B", "2", 1), "Line 7: the group declares 2 items but holds 1"},
      {group("A", "5", 1), "Line 2: the group declares 5 items but holds 1"},
      {group("A", "-1", 1), "Line 2: the group's count is not a whole number of entries"},
      {group("A", "nan", 1), "Line 2: the group's count is not a whole number of entries"},
      {group("A", "70000", 1), "Line 2: the group declares 70000 items but holds 1"},
      {group("A", "+1", 1), "Line 2: the group's count is not a whole number of entries"},
      {group("A", "", 1), "Line 2: the group's count is not a whole number of entries"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.says);
    writeFile("bad.trn", c.trn);
    o = run({"trn-to-typ", "bad.trn", "bad.ltf"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists("bad.ltf"));
  }
  // A pairs file whose last source has no replacement: nothing was stored.
  writeFile("odd.trn", "G GROUP\r\nItems USHORT(1)\r\n  PSTRING('Alone')\r\n END\r\n");
  o = run({"trn-to-str", "odd.trn", "odd.str"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("Line 3: the source text has no replacement after it"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Nothing was written."), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("stored without one"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists("odd.str"));
}

// A plain name is found under the name the runtime opens, as it is made.
TEST_F(Lmsm, ALanguageFileNamedWithoutAnExtensionIsReadBack) {
  writeFile("s.clw", readFile(LM_EXAMPLE_SOURCE));
  Outcome o = run({"import-source", "s.clw", "--langfile", "myapp"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists("myapp.tps"));
  o = run({"typ-to-trn", "myapp", "-", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("PSTRING('Customer Details')"), std::string::npos) << o.out;
  o = run({"typ-to-str", "myapp", "out.str"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists("out.str"));
  o = run({"merge-typ", "myapp", "copy"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(entries("copy"), entries("myapp"));
}

// A conversion's closing line names its target and counts what it did; a
// string file keeps one text of several entries with the same lookup.
TEST_F(Lmsm, SummariesCountWhatWasReadAddedSkippedAndDropped) {
  writeFile("a.clw", "W WINDOW('Save')\r\n  BUTTON('Save')\r\n  BUTTON('Name')\r\n");
  ASSERT_EQ(run({"import-source", "a.clw", "--langfile", "a.ltf"}).status, 0);
  writeFile("b.trn", "G GROUP\r\nItems USHORT(1)\r\n  PSTRING('Name')\r\n  PSTRING('Nom')\r\n END\r\n");
  ASSERT_EQ(run({"trn-to-str", "b.trn", "b.str"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"typ-to-str", "a.ltf", "b.str"},
       "a.ltf -> b.str: converted; 3 read, 1 added, 1 already present, 1 dropped (a key read before)\n"},
      {{"typ-to-trn", "a.ltf", "a.trn", "G"}, "a.ltf -> a.trn: converted; 3 read, 3 written\n"},
      {{"typ-to-trn", "a.ltf", "-", "G"}, "a.ltf -> (standard output): converted; 3 read, 3 written\n"},
      {{"str-to-typ", "b.str", "a.ltf"},
       "b.str -> a.ltf: converted; 2 read, 2 added, 0 already present, 0 dropped (a key read before)\n"},
      {{"str-to-typ", "b.str", "a.ltf"},
       "b.str -> a.ltf: converted; 2 read, 0 added, 2 already present, 0 dropped (a key read before)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, c.says);
  }
}

// A statement joined from continued lines and cut at 5,000 characters (a
// list's format of 300 columns) is warned about with its file and line, as a
// line cut at 275 is.
TEST_F(Lmsm, AStatementCutAtItsLengthIsWarnedAbout) {
  std::string clw = "  LIST,FORMAT('";
  for (int i = 0; i < 300; ++i)
    clw += "40L(2)|M~Header " + std::to_string(i) + "~@s20@' & |\r\n    '";
  clw += "'),FROM(Q)\r\n  BUTTON('After')\r\n";
  writeFile("wide.clw", clw);
  Outcome o = run({"import-source", "wide.clw", "--langfile", "wide.ltf"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("wide.clw:1: warning: the statement continued from this line is longer than 5000 characters"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find("1 statements cut"), std::string::npos) << o.err;
}

// The usual conventions: "--" ends the options, an option's value is taken
// as a value, an option given twice, one the command does not take and a
// word too many are refused, each named, and a data folder is made only in
// a folder that is there.
TEST_F(Lmsm, OptionsValuesAndTheirEnd) {
  writeFile("-x.clw", "  BUTTON('Dash')\r\n");
  writeFile("a.clw", "  BUTTON('One')\r\n");
  Outcome o = run({"import-source", "--langfile", "x.ltf", "--", "-x.clw"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(entries("x.ltf").find("PSTRING('Dash')"), std::string::npos);
  for (auto args : {std::vector<std::string>{"import-source", "a.clw", "--langfile=--help"},
                    std::vector<std::string>{"import-source", "a.clw", "--langfile", "--help"}}) {
    std::filesystem::remove("--help.tps");
    o = run(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "") << "no help for a file's name";
    EXPECT_TRUE(std::filesystem::exists("--help.tps"));
  }
  o = run({"typ-to-trn", "--", "x.ltf", "x.trn", "G"});
  EXPECT_EQ(o.status, 0) << o.err;

  struct Case {
    std::vector<std::string> args;
    std::string says;
  } refused[] = {
      {{"import-source", "a.clw", "--langfile", "b.ltf", "--langfile", "c.ltf"}, "--langfile is given twice"},
      {{"--data-folder", "d1", "--data-folder", "d2", "rebuild-keys"}, "--data-folder is given twice"},
      {{"import-source", "a.clw", "--langfile"}, "--langfile needs a file name"},
      {{"merge-typ", "a.ltf", "b.ltf", "--remove-duplicates", "--remove-duplicates"},
       "--remove-duplicates is given twice"},
      {{"-q", "merge-typ", "a.ltf", "b.ltf", "-q"}, "-q (--quiet) is given twice"},
      {{"merge-typ", "a.ltf", "b.ltf", "--remove-dup"}, "unknown option '--remove-dup'"},
      {{"merge-typ", "a.ltf", "b.ltf", "extra"}, "unexpected argument 'extra'"},
      {{"typ-to-trn", "a.ltf", "--group", "G"}, "unknown option '--group'"},
      {{"trn-to-typ", "a.trn", "b.ltf", "2", "extra"}, "unexpected argument 'extra'"},
      {{"import-source", "a.clw", "--langfile", "b.ltf", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.says);
    o = run(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
  EXPECT_FALSE(std::filesystem::exists("b.ltf"));
  EXPECT_FALSE(std::filesystem::exists("d1"));

  o = run({"--data-folder", "typo/lingmark", "rebuild-keys"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot use the data folder"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists("typo"));
  o = run({"--data-folder", "fresh/", "rebuild-keys"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists("fresh/CTL.tps"));
}

// Ctrl-C takes away only the file the command made: not one put at its
// name meanwhile, and not one another program committed records to.
TEST_F(Lmsm, CtrlCLeavesAFileTheCommandDidNotMakeOrOthersWroteTo) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  {
    SCOPED_TRACE("another file at the name");
    Held h = startHeld({"import-source", "app.clw", "--langfile", "new.ltf"}, "imported");
    ASSERT_TRUE(h.reached);
    std::filesystem::rename("new.ltf", "moved.ltf");
    writeFile("new.ltf", "mine");
    Outcome o = endHeld(h, SIGINT);
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
    EXPECT_EQ(readFile("new.ltf"), "mine");
  }
  {
    SCOPED_TRACE("a record committed by another program");
    std::filesystem::remove("new.ltf");
    Held h = startHeld({"import-source", "app.clw", "--langfile", "new.ltf"}, "imported");
    ASSERT_TRUE(h.reached);
    // The log as another writer leaves it: a header, then a frame that ends
    // a transaction, with the header's salt.
    std::string wal(32 + 24, '\0');
    const unsigned char header[] = {0x37, 0x7f, 0x06, 0x82, 0, 0x2d, 0xe2, 0x18, 0, 0, 0x10, 0};
    std::copy(std::begin(header), std::end(header), wal.begin());
    const std::string salt = "SALTSALT";
    std::copy(salt.begin(), salt.end(), wal.begin() + 16);
    wal[32 + 7] = 1;  // the database's size in pages after the commit: not 0
    std::copy(salt.begin(), salt.end(), wal.begin() + 32 + 8);
    writeFile("new.ltf-wal", wal + std::string(4096, '\0'));
    Outcome o = endHeld(h, SIGINT);
    EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
    EXPECT_TRUE(std::filesystem::exists("new.ltf")) << "another program's records stay";
  }
}

// A file another program made at the name while the command waited for the
// folder's turn to make it is not the command's: Ctrl-C leaves it.
TEST_F(Lmsm, CtrlCLeavesAFileAnotherProgramMadeFirst) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  writeFile("one.trn", pairsTrn(1));
  ASSERT_EQ(run({"trn-to-typ", "one.trn", "theirs.ltf"}).status, 0);
  const std::string theirs = readFile("theirs.ltf");
  // The folder's turn, as the record layer's makers take it.
  int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  const char* preloaded = std::getenv("LD_PRELOAD");
  setEnv("LD_PRELOAD", std::string(LM_HOLD_FOR_TEST) + (preloaded ? std::string(":") + preloaded : ""));
  int wait[2], hold[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, wait), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, hold), 0);
  ::fcntl(wait[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(hold[0], F_SETFD, FD_CLOEXEC);
  setEnv("LM_TEST_HOLD", "folder-wait:" + std::to_string(wait[1]) + ",imported:" + std::to_string(hold[1]));
  pid_t pid = start({"import-source", "app.clw", "--langfile", "new.ltf"});
  setEnv("LM_TEST_HOLD", std::nullopt);
  ::close(wait[1]);
  ::close(hold[1]);
  // It waits for the turn: held at its first refusal.
  char byte = 0;
  EXPECT_EQ(::read(wait[0], &byte, 1), 1) << "the import did not wait for the folder";
  writeFile("new.ltf", theirs);
  ::close(folder);
  ::close(wait[0]);
  const bool reached = ::read(hold[0], &byte, 1) == 1;
  EXPECT_TRUE(reached) << "the import ended before it reached the point";
  ::kill(pid, SIGINT);
  Outcome o = finish(pid);
  ::close(hold[0]);
  EXPECT_EQ(o.status, 128 + SIGINT) << o.err;
  EXPECT_TRUE(std::filesystem::exists("new.ltf")) << "the file another program made stays";
  EXPECT_EQ(entries("new.ltf"), entries("theirs.ltf"));
}

// An interrupt while the work can still be undone (held just before the
// commit that makes it stand) leaves every file as it was and takes away a
// file the command made, with its side files; one that comes as the work is
// made to stand lets the command complete, and it says so: no run ends by
// the signal with a file changed or made.
TEST_F(Lmsm, AnInterruptedCommandChangesNothingOrLetsItsWorkStand) {
  writeFile("big.trn", pairsTrn(80));
  writeFile("one.trn", pairsTrn(1));
  ASSERT_EQ(run({"trn-to-typ", "one.trn", "r.ltf"}).status, 0);
  for (const char* ltf : {"big.ltf", "s.ltf", "g.ltf"}) ASSERT_EQ(run({"trn-to-typ", "big.trn", ltf}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> there;  // language files it writes to or deletes from
    std::string made;                // the file it makes, if any
    int signal;
  } cases[] = {
      {{"trn-to-typ", "big.trn", "r.ltf"}, {"r.ltf"}, "", SIGINT},
      {{"merge-typ", "s.ltf", "g.ltf", "--remove-duplicates"}, {"s.ltf", "g.ltf"}, "", SIGINT},
      {{"merge-typ", "big.ltf", "new.ltf"}, {"big.ltf"}, "new.ltf", SIGTERM},
      {{"typ-to-str", "big.ltf", "new.str"}, {"big.ltf"}, "new.str", SIGINT},
      {{"trn-to-typ", "big.trn", "new2.ltf"}, {}, "new2.ltf", SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    std::vector<std::string> before;
    for (const auto& f : c.there) before.push_back(entries(f));
    Held h = startHeld(c.args, "flushing");
    EXPECT_TRUE(h.reached) << "the command ended before its commit";
    Outcome o = endHeld(h, c.signal);
    EXPECT_EQ(o.status, 128 + c.signal) << o.err;
    EXPECT_NE(o.err.find("interrupted; nothing was written"), std::string::npos) << o.err;
    for (std::size_t i = 0; i < c.there.size(); ++i) EXPECT_EQ(entries(c.there[i]), before[i]) << c.there[i];
    for (const char* beside : {"", "-lock", "-wal", "-shm", "-journal"})
      EXPECT_FALSE(std::filesystem::exists(c.made + beside)) << c.made << beside;

    // Once the commit is under way the work stands, and the command says so.
    h = startHeld(c.args, "flushed");
    EXPECT_TRUE(h.reached) << "the command ended before its commit";
    ::kill(h.pid, c.signal);
    ::close(h.hold);  // no more holds
    o = finish(h.pid);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("interrupted as its work was being written; the work was completed"), std::string::npos)
        << o.err;
    if (!c.made.empty()) {
      EXPECT_TRUE(std::filesystem::exists(c.made));
    }
  }
  EXPECT_NE(entries("r.ltf").find("PSTRING('Texte 79')"), std::string::npos);
  // Every duplicate was deleted from the merge's source.
  EXPECT_NE(run({"typ-to-trn", "s.ltf", "s.trn", "E"}).err.find("There are no records"), std::string::npos);
}

// A descriptor's name is the descriptor, written as "-" is: appended to
// where the shell appends, a pipe's end written. A link that leads to one
// is not followed to the file behind the descriptor (no file is made in
// /proc, so it is refused).
TEST_F(Lmsm, ADescriptorsNameIsWrittenAsTheDescriptor) {
  writeFile("g.trn", pairsTrn(2));
  ASSERT_EQ(run({"trn-to-typ", "g.trn", "g.ltf"}).status, 0);
  writeFile("log.txt", "earlier\n");
  stdoutTo_ = "log.txt";
  stdoutAppends_ = true;
  Outcome o = run({"typ-to-trn", "g.ltf", "/dev/stdout", "G"});
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string log = readFile("log.txt");
  EXPECT_EQ(log.rfind("earlier\nG ", 0), 0u) << log;
  EXPECT_NE(log.find("PSTRING('Texte 1')"), std::string::npos) << log;
  std::filesystem::create_symlink("/dev/stdout", "out.trn");
  o = run({"typ-to-trn", "g.ltf", "out.trn", "G"});
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(readFile("log.txt"), log);
  stdoutTo_.reset();
  stdoutAppends_ = false;

  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(folder);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    o = run({"typ-to-trn", "g.ltf", std::string(folder) + std::to_string(pipeEnds[1]), "G"});
    ::close(pipeEnds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(got.find("PSTRING('Texte 1')"), std::string::npos) << got;
  }
}

// Help and version text are checked as every write is: to an output that
// fails, each program ends non-zero and says why.
TEST_F(Lmsm, HelpToAnOutputThatFailsFails) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {LM_LMSM, {"--help"}},
      {LM_LMSM, {"--version"}},
      {LM_LMSM, {"help", "typ-to-trn"}},
      {LM_LMSM, {"merge-typ", "--help"}},
#ifdef LM_TRANSLATE_WINDOW
      {LM_TRANSLATE_WINDOW, {"--help"}},
#endif
#ifdef LM_PROGRAM_LMTA
      {LM_PROGRAM_LMTA, {"--help"}},
#endif
#ifdef LM_PROGRAM_LMEV
      {LM_PROGRAM_LMEV, {"--help"}},
#endif
#ifdef LM_PROGRAM_VXCL
      {LM_PROGRAM_VXCL, {"--help"}},
#endif
#ifdef LM_PROGRAM_ZEVRIN
      {LM_PROGRAM_ZEVRIN, {"--help"}},
#endif
  };
  setEnv("LM_BACKEND", "headless");
  stdoutTo_ = "/dev/full";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args[0]);
    program_ = c.program;
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(": cannot write the standard output: No space left on device"), std::string::npos) << o.err;
  }
}

// An import the disk cannot take (its commit fails) names no count: counts
// are printed only for work that stands.
TEST_F(Lmsm, AnImportTheDiskCannotTakeCountsNothing) {
  std::string source = "  PROGRAM\r\n  MAP\r\n  END\r\nW WINDOW('Many'),AT(,,240,150)\r\n";
  // Entries enough that their commit goes past the limit at once.
  for (int i = 0; i < 2000; ++i)
    source += "  PROMPT('The prompt of field " + std::to_string(i) + "'),AT(8,8),USE(?P" + std::to_string(i) + ")\r\n";
  writeFile("app.clw", source + " END\r\n  CODE\r\n");
  Outcome o = run({"import-source", "app.clw", "--langfile", "app.ltf"}, 96 * 1024);
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("app.ltf"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find(" entries, "), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists("app.ltf"));
}

#ifdef LM_TRANSLATE_WINDOW
// The README's example on a person's language file fills only the entries
// that have no replacement and says how many it filled and kept; asked for
// its usage, it gives it and writes nothing.
TEST_F(Lmsm, TheExampleFillsOnlyEntriesWithoutAReplacement) {
  writeFile("app.clw", readFile(LM_EXAMPLE_SOURCE));
  ASSERT_EQ(run({"import-source", "app.clw", "--langfile", "app.ltf"}).status, 0);
  program_ = LM_TRANSLATE_WINDOW;
  setEnv("LM_BACKEND", "headless");
  auto filledAndKept = [&](const std::string& out) {
    long filled = -1, kept = -1;
    const std::size_t at = out.find("Filled ");
    if (at != std::string::npos)
      std::sscanf(out.c_str() + at, "Filled %ld replacements from %*s kept %ld", &filled, &kept);
    return std::pair(filled, kept);
  };
  Outcome o = run({"--ltf", "app.ltf"});
  ASSERT_EQ(o.status, 0) << o.err;
  const auto [filled, kept] = filledAndKept(o.out);
  EXPECT_GT(filled, 0) << o.out;
  EXPECT_EQ(kept, 0) << o.out;
  o = run({"--ltf", "app.ltf"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(filledAndKept(o.out), std::pair(0L, filled)) << o.out;

  auto listing = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string programFolder = std::filesystem::path(LM_TRANSLATE_WINDOW).parent_path().string();
  const auto there = listing(programFolder), here = listing(dir);
  o = run({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("usage: translate_window"), std::string::npos) << o.out;
  EXPECT_EQ(run({"--bogus"}).status, 2);
  EXPECT_EQ(listing(programFolder), there);
  EXPECT_EQ(listing(dir), here);
}
#endif

}  // namespace
