// The lmev program itself, without a display: a halt's text reaches the
// standard error, so that a run that stops says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/ends_in_time.h"
#include "support/temp_folder.h"

namespace {

class LmevProgram : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_BACKEND", "headless");
    setEnv("LM_DRIVE_C", dir + "/c");
    setEnv("DISPLAY", std::nullopt);
    setEnv("WAYLAND_DISPLAY", std::nullopt);
  }
  // Runs "lmev folder" with its standard error in stderr.txt: its exit status.
  int lmev(const std::string& folder) {
    return exitStatusInTime([&] {
      const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) return 99;
      ::execl(LM_LMEV, LM_LMEV, folder.c_str(), static_cast<char*>(nullptr));
      return 98;
    });
  }
};

TEST_F(LmevProgram, AHaltSaysWhyOnTheStandardError) {
  writeFile(dir + "/work/CTL.tps", "x\n");  // a damaged control file
  EXPECT_EQ(lmev(dir + "/work"), 1);
  EXPECT_NE(readFile("stderr.txt").find("lmev: Unable to create control file in: "), std::string::npos)
      << readFile("stderr.txt");
  EXPECT_EQ(readFile(dir + "/work/CTL.tps"), "x\n");
}

}  // namespace
