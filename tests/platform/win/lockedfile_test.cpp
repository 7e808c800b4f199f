// Temporary files beside a user's file: a writer that fails removes its own,
// and the next writer that takes the lock removes those of writers whose
// process is gone, and only those.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/lockedfile.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class LockedFileTest : public TempFolderTest {
 protected:
  std::vector<std::string> folder() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  void touch(const std::string& name) { std::ofstream(dir + "/" + name) << "partial"; }
  // The number of a process that has ended.
  static pid_t endedProcess() {
    char prog[] = "/bin/true";
    char* argv[] = {prog, nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, prog, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
  }
};

TEST_F(LockedFileTest, TheNextWriterRemovesOnlyTheTemporariesOfItsFileWhoseProcessIsGone) {
  const std::string gone = std::to_string(endedProcess()), alive = std::to_string(::getppid()),
                    self = std::to_string(::getpid());
  writeFile(dir + "/app.ini", "[A]\n");
  const std::vector<std::string> stay = {
      ".app.ini." + alive + "-3.tmp",       // a writer still running may yet rename it
      ".app.ini." + self + "-0.tmp",        // this process's own
      ".app.ini.1." + gone + "-0.tmp",      // another file's ("app.ini.1")
      ".other.ini." + gone + "-0.tmp",      // another file's
      ".app.ini." + gone + ".tmp",          // not a writer's name
      ".app.ini.x" + gone + "-0.tmp",
      "app.ini." + gone + "-0.tmp",
  };
  for (const auto& name : stay) touch(name);
  touch(".app.ini." + gone + "-0.tmp");
  touch(".app.ini." + gone + "-17.tmp");
  {
    win::LockedFile f(dir + "/app.ini");
    ASSERT_EQ(f.error(), 0);
    ASSERT_EQ(f.replace("[B]\n"), 0);
  }
  std::vector<std::string> expected = stay;
  expected.push_back("app.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder(), expected);
  EXPECT_EQ(readFile(dir + "/app.ini"), "[B]\n");
}

// A write the disk refuses part-way (here the file-size limit, as a full disk
// would) leaves the file as it was and no temporary beside it.
TEST_F(LockedFileTest, AFailedWriteRemovesItsTemporary) {
  writeFile(dir + "/big.red", "old");
  int locked, plain;
  {
    FileSizeLimit room(4096);
    {
      win::LockedFile f(dir + "/big.red");
      locked = f.replace(std::string(100000, 'x'));
    }
    plain = win::replaceFile(dir + "/big.red", std::string(100000, 'y'));
  }
  EXPECT_EQ(locked, EFBIG);
  EXPECT_EQ(plain, EFBIG);
  EXPECT_EQ(folder(), std::vector<std::string>{"big.red"});
  EXPECT_EQ(readFile(dir + "/big.red"), "old");
}

}  // namespace
