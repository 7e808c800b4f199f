#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rt/dde.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/run.h"
#include "platform/rt/window.h"
#include "platform/win/dde.h"
#include "platform/win/shell.h"
#include "support/temp_folder.h"

namespace {

class RunTest : public TempFolderTest {};

TEST_F(RunTest, ArgumentsReachTheProgramWholeAndNoShellReadsThem) {
  rt::RUN("touch \"a b.txt\" $HOME;x", 1);
  EXPECT_EQ(rt::ERRORCODE(), 0);
  EXPECT_EQ(rt::RUNCODE(), 0);
  EXPECT_TRUE(std::filesystem::exists("a b.txt"));
  EXPECT_TRUE(std::filesystem::exists("$HOME;x"));
  rt::RUN("sh -c \"exit 3\"", 1);
  EXPECT_EQ(rt::RUNCODE(), 3);
  rt::RUN("no-such-program-here");
  EXPECT_EQ(rt::ERRORCODE(), 2);
  EXPECT_EQ(rt::RUNCODE(), -4);
}

TEST_F(RunTest, WindowsProgramsStartThroughTheLauncherOnly) {
  setEnv("LM_DRIVE_C", dir + "/c");
  writeFile(dir + "/c/Tools/setup.exe", "");
  setEnv("LM_EXE_LAUNCHER", std::nullopt);
  rt::RUN("C:\\Tools\\setup.exe made", 1);
  EXPECT_EQ(rt::ERRORCODE(), 2);
  // The launcher gets the program's path first, then its arguments.
  setEnv("LM_EXE_LAUNCHER", "touch");
  rt::RUN("C:\\Tools\\setup.exe made", 1);
  EXPECT_EQ(rt::ERRORCODE(), 0);
  EXPECT_TRUE(std::filesystem::exists("made"));
  EXPECT_EQ(win::splitCommandLine("a \"\" \"say \"\"hi\"\"\" b"),
            (std::vector<std::string>{"a", "", "say \"hi\"", "b"}));
}

class DdeTest : public TempFolderTest {
 protected:
  void TearDown() override {
    service.stop();
    rt::SYSTEM.set(rt::PROP_DDETimeOut, 0L);
    TempFolderTest::TearDown();
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return commands;
  }
  bool startService(bool accept = true) {
    return service.start("ClarionWin", [this, accept](const std::string& topic, const std::string& command) {
      std::lock_guard lock(mu);
      commands.push_back(topic + "|" + command);
      return accept;
    });
  }
  win::DdeService service;
  std::mutex mu;
  std::vector<std::string> commands;
};

TEST_F(DdeTest, CommandsReachTheServiceAsSentAndAreAcknowledged) {
  EXPECT_EQ(rt::DDECLIENT("ClarionWin"), 0);
  EXPECT_EQ(rt::ERRORCODE(), rt::err::DdeNoService);
  ASSERT_TRUE(startService());
  win::DdeService second;
  EXPECT_FALSE(second.start("CLARIONWIN", [](const std::string&, const std::string&) { return true; }))
      << "names match without case, and a live service is not replaced";
  long channel = rt::DDECLIENT("clarionwin", "System");
  ASSERT_GT(channel, 0);
  const std::string command = "[RegisterTemplateChain(\"C:\\T\\a b.tpl\" \"x.tpl\",0)]";
  EXPECT_EQ(rt::DDEEXECUTE(channel, command), 0);
  EXPECT_EQ(rt::DDEEXECUTE(channel, "[A]\n[B]"), rt::err::DdeBadCommand);
  rt::DDECLOSE(channel);
  EXPECT_EQ(rt::DDEEXECUTE(channel, "[A]"), rt::err::DdeBadChannel);
  EXPECT_EQ(seen(), (std::vector<std::string>{"System|", "System|" + command}));
}

TEST_F(DdeTest, RefusalsTimeOutsAndLeftSocketsAreHandled) {
  // A socket file left by a process that died does not keep a new service out.
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = win::ddeSocketPath("ClarionWin");
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  EXPECT_EQ(rt::DDECLIENT("ClarionWin"), 0);
  ASSERT_TRUE(service.start("ClarionWin", [](const std::string&, const std::string& command) {
    if (command == "[Slow]") std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return command != "[No]";
  }));
  long channel = rt::DDECLIENT("ClarionWin");
  ASSERT_GT(channel, 0);
  EXPECT_EQ(rt::DDEEXECUTE(channel, "[No]"), rt::err::DdeRefused);
  rt::SYSTEM.set(rt::PROP_DDETimeOut, 5L);
  EXPECT_EQ(rt::DDEEXECUTE(channel, "[Slow]"), rt::err::DdeTimeOut);
  EXPECT_EQ(rt::ERRORCODE(), rt::err::DdeTimeOut);
  rt::DDECLOSE(channel);
}

}  // namespace
