#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "idetools/standin.h"
#include "platform/rt/dde.h"
#include "platform/rt/error.h"
#include "platform/rt/run.h"
#include "support/temp_folder.h"

namespace {

class StandInTest : public TempFolderTest {};

TEST_F(StandInTest, AnswersAndRecordsWhatItReceives) {
  StandInIde ide;
  ASSERT_TRUE(ide.start({"/n"}));
  long channel = rt::DDECLIENT("ClarionWin");
  ASSERT_GT(channel, 0);
  EXPECT_EQ(rt::DDEEXECUTE(channel, "[RegisterTemplateChain(\"a.tpl\",0)]"), 0);
  rt::DDECLOSE(channel);
  ide.stop();
  EXPECT_FALSE(ide.answering());
  EXPECT_EQ(StandInIde::executed(), (std::vector<std::string>{"[RegisterTemplateChain(\"a.tpl\",0)]"}));
  EXPECT_EQ(StandInIde::log().front(), "START --service ClarionWin /n");
}

TEST_F(StandInTest, StartsByItsExecutableNameThroughPath) {
  StandInIde::linkAs(dir + "/bin", "C60EE");
  setEnv("PATH", dir + "/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""));
  StandInIde ide;
  rt::RUN("C60EE --refuse");
  ASSERT_EQ(rt::ERRORCODE(), 0);
  ASSERT_TRUE(ide.waitUntilAnswering(kWaitLimit));
  long channel = rt::DDECLIENT("ClarionWin");
  EXPECT_EQ(rt::DDEEXECUTE(channel, "[X]"), rt::err::DdeRefused);
  rt::DDECLOSE(channel);
  ide.stop();
  EXPECT_EQ(StandInIde::starts(), 1);
}

}  // namespace
