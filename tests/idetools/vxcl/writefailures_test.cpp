// What both IDE tools say when a write of a person's file fails, run as a
// person runs them (their own processes, headless, as root and with an
// ordinary user's rights): a full disk is named as one, a read-only registry
// store is no permission, and Zevrin's log is refused when it is read-only or
// not a regular file, without ever waiting for it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "idetools/vxcl/envvar.h"
#include "platform/win/registry.h"
#include "platform/win/userfolder.h"
#include "support/ordinary_user.h"
#include "support/small_disk.h"
#include "support/wait_until.h"
#include "vxcl_fixture.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

class WriteFailures : public VxclTest {
 protected:
  void SetUp() override {
    VxclTest::SetUp();
    setEnv("LM_BACKEND", "headless");
  }

  struct Ran {
    bool ended = false;  // within the limit
    int status = -1;     // the exit status
    std::string said;    // the standard error
  };
  // Runs the program in a process of its own, as root or with an ordinary
  // user's rights; one that has not ended after the wait limit is killed.
  Ran run(Args args, bool ordinary = false) {
    const std::string said = dir + "/said.txt";
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      ::dup2(err, 2);
      if (ordinary && !dropPrivileges()) ::_exit(126);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    Ran r;
    if (pid < 0) return r;
    int ws = 0;
    r.ended = waitUntil([&] { return ::waitpid(pid, &ws, WNOHANG) == pid; });
    if (!r.ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &ws, 0);
    }
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    r.said = readFile(said);
    return r;
  }
  // As root, then with an ordinary user's rights where root runs the test.
  static std::vector<bool> users() { return ::geteuid() == 0 ? std::vector<bool>{false, true} : std::vector<bool>{false}; }
  static void readOnly(const std::string& file) { fs::permissions(file, fs::perms::owner_read | fs::perms::group_read); }
};

// On a full disk each writer says that the disk is full (the system's words
// behind the runtime's "File System Error"), fails, and leaves the file.
TEST_F(WriteFailures, AFullDiskIsSaidAsOne) {
  const std::string bin = fs::path(ide.iniFile).parent_path();
  const std::string environment = fs::path(vxcl::environmentFile()).parent_path();
  struct Case {
    Args command;
    std::string folder, file, says;
  };
  const std::vector<Case> cases = {
      {{LM_VXCL, "RED", "Common", "*.clw", "C:\\P"}, bin, ide.redFile,
       "The file could not be written: C:\\Clarion6\\BIN\\C60EE.RED\nNo space left on device"},
      {{LM_VXCL, "USERMENU", "App", "Tools-Item", "C:\\a.exe"}, bin, ide.iniFile,
       "The file could not be written: C:\\Clarion6\\BIN\\C60EE.ini\nNo space left on device"},
      {{LM_VXCL, "ENV", "LMVAR", "C:\\E"}, environment, vxcl::environmentFile(),
       "cannot write " + vxcl::environmentFile() + ": No space left on device"},
      {{LM_ZEVRIN, "RED", "Common", "*.tpl", "C:\\Z", "60"}, bin, ide.redFile,
       "ERROR ********* 90: No space left on device (C:\\Clarion6\\Bin\\C60EE.red)"},
      {{LM_ZEVRIN, "ENV", "LMVAR", "C:\\E"}, environment, vxcl::environmentFile(),
       "cannot write " + vxcl::environmentFile() + ": No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[1]);
    SmallDisk disk(c.folder, "64k");
    if (!disk.mounted()) GTEST_SKIP() << "a small disk needs root to be mounted";
    for (const std::string& f : {ide.iniFile, ide.redFile})
      if (!fs::exists(f)) writeFile(f, "");
    const std::string before = "[Common]\r\n*.clw=.\r\n";
    writeFile(c.file, before);
    disk.fill(0);
    const Ran r = run(c.command);
    EXPECT_EQ(r.status, 1) << r.said;
    EXPECT_NE(r.said.find(c.says), std::string::npos) << r.said;
    EXPECT_EQ(r.said.find("File System Error"), std::string::npos) << r.said;
    EXPECT_EQ(readFile(c.file), before);
  }
}

// A registry store that may not be written is no permission (5), for root
// too; the environment file's change is taken back. One that cannot be read
// is still the damaged store's 1009.
TEST_F(WriteFailures, ARefusedRegistryStoreIsNoPermission) {
  ASSERT_EQ(run({LM_VXCL, "ENV", "LMVAR", "C:\\First"}).status, 0);
  const std::string store = win::registryFile(), environment = readFile(vxcl::environmentFile());
  const std::string before = readFile(store);
  readOnly(store);
  for (bool ordinary : users()) {
    for (const char* tool : {LM_VXCL, LM_ZEVRIN}) {
      SCOPED_TRACE(std::string(tool) + (ordinary ? " as an ordinary user" : " as root"));
      const Ran r = run({tool, "ENV", "LMVAR", "C:\\Second"}, ordinary);
      EXPECT_EQ(r.status, 1) << r.said;
      EXPECT_NE(r.said.find("cannot write SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment: error 5, "
                            "Access is denied."),
                std::string::npos)
          << r.said;
      EXPECT_EQ(readFile(store), before);
      EXPECT_EQ(readFile(vxcl::environmentFile()), environment);
    }
  }
  fs::permissions(store, fs::perms::none);  // root reads it all the same
  const Ran r = run({LM_VXCL, "ENV", "LMVAR", "C:\\Second"}, ::geteuid() == 0);
  EXPECT_EQ(r.status, 1) << r.said;
  EXPECT_NE(r.said.find("error 1009, The configuration registry database is corrupt."), std::string::npos) << r.said;
}

// Zevrin's log is refused when it may not be written (a read-only one for
// root too) or is not a regular file: a FIFO, with a reader or without one,
// holds nothing up. The command runs; the run says why its line is missing
// and ends with 3.
TEST_F(WriteFailures, ZevrinsLogReadOnlyOrNotAFileIsALineNotWritten) {
  const std::string log = win::logFolder() + "/Zevrin.log";
  struct Case {
    std::string name;
    bool ordinary;
    std::string why;
  };
  std::vector<Case> cases;
  for (bool ordinary : users()) cases.push_back({"read-only", ordinary, "Permission denied"});
  cases.push_back({"FIFO", false, "it is not a regular file"});
  cases.push_back({"FIFO with a reader", false, "it is not a regular file"});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.ordinary ? " as an ordinary user" : ""));
    fs::remove(log);
    int reader = -1;
    if (c.name == "read-only") {
      writeFile(log, "old line\r\n");
      readOnly(log);
    } else {
      ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
      if (c.name == "FIFO with a reader") reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    const std::string item = "C:\\Z" + std::to_string(++n);
    const Ran r = run({LM_ZEVRIN, "RED", "Common", "*.tpl", item, "60"}, c.ordinary);
    ASSERT_TRUE(r.ended) << "the run waited for its log";
    EXPECT_EQ(r.status, 3) << r.said;
    EXPECT_NE(r.said.find(log + ": this line could not be written to the log: " + c.why), std::string::npos) << r.said;
    EXPECT_TRUE(vxcl::listHoldsItem(rt::GETINI("Common", "*.tpl", "", ide.redFile), item)) << "the command did not run";
    if (reader >= 0) {
      char byte;
      EXPECT_EQ(::read(reader, &byte, 1), 0) << "a line went into the FIFO";
      ::close(reader);
    }
    if (c.name == "read-only") {
      EXPECT_EQ(readFile(log), "old line\r\n");
    }
  }
}

}  // namespace
