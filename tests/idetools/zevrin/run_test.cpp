// Programs Zevrin starts.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "idetools/zevrin/zevrin_fixture.h"
#include "support/wait_until.h"

namespace {

using ZevrinRun = ZevrinTest;

// The dictionary's owner password stays with the suite: the program RUN
// starts sees the rest of the environment, but not that.
TEST_F(ZevrinRun, TheProgramStartedHasNoDictionaryPassword) {
  setEnv("LM_DICT_OWNER", "Tr1cky-Pass");
  writeFile(dir + "/show-env", "#!/bin/sh\nenv > \"$0.part\" && mv \"$0.part\" \"$0.txt\"\n");
  ASSERT_EQ(::chmod((dir + "/show-env").c_str(), 0755), 0);
  if (::access((dir + "/show-env").c_str(), X_OK) != 0) GTEST_SKIP() << "the test's folder runs no program (noexec)";
  EXPECT_EQ(zevrin({"RUN", dir + "/show-env"}), 0);
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(dir + "/show-env.txt"); }));
  const std::string env = readFile(dir + "/show-env.txt");
  EXPECT_NE(env.find("LM_HOME=" + dir + "/home\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("LM_DICT_OWNER"), std::string::npos) << env;
  EXPECT_EQ(env.find("Tr1cky-Pass"), std::string::npos) << env;
}

}  // namespace
