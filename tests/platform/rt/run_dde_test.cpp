#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "support/wait_until.h"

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

// A per-user folder deeper than a socket's address can name still holds a
// service that answers, and one left behind there is replaced.
TEST_F(DdeTest, AServiceAnswersInAFolderDeeperThanASocketAddressHolds) {
  setEnv("LM_HOME", dir + "/" + std::string(120, 'd'));
  ASSERT_GE(win::ddeSocketPath("ClarionWin").size(), sizeof(sockaddr_un{}.sun_path));
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    win::SocketAddress left(win::ddeSocketPath("ClarionWin"));
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(::bind(fd, left.get(), left.size()), 0);
    ::close(fd);
  }
  ASSERT_TRUE(startService());
  long channel = rt::DDECLIENT("ClarionWin");
  ASSERT_GT(channel, 0);
  EXPECT_EQ(rt::DDEEXECUTE(channel, "[A]"), 0);
  rt::DDECLOSE(channel);
  EXPECT_EQ(seen(), (std::vector<std::string>{"|", "|[A]"}));
  EXPECT_TRUE(std::filesystem::exists(win::ddeSocketPath("ClarionWin")));
}

TEST_F(DdeTest, RefusalsTimeOutsAndLeftSocketsAreHandled) {
  // A socket file left by a process that died does not keep a new service out.
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    win::SocketAddress addr(win::ddeSocketPath("ClarionWin"));
    ASSERT_TRUE(addr.ok());
    ASSERT_EQ(::bind(fd, addr.get(), addr.size()), 0);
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

// The address space the process has reserved, in KiB (VmSize).
long reservedKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

long threadCount() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

// Each conversation is answered on a thread of its own. One that has ended
// gives its thread back: a thread left unjoined keeps its stack reserved
// (8 MB each), and the service could no longer start threads after some
// tens of thousands of conversations.
TEST_F(DdeTest, EndedConversationsGiveBackTheirThreads) {
  ASSERT_TRUE(startService());
  // The first conversations make the stacks that later ones reuse.
  auto converse = [] {
    long channel = rt::DDECLIENT("ClarionWin", "System");
    ASSERT_GT(channel, 0);
    EXPECT_EQ(rt::DDEEXECUTE(channel, "[A]"), 0);
    rt::DDECLOSE(channel);
  };
  for (int i = 0; i < 20; ++i) converse();
  long threads = threadCount(), reserved = reservedKiB();
  constexpr int kConversations = 400;
  for (int i = 0; i < kConversations; ++i) converse();
  // Each conversation's thread ends once its client has gone, however long a
  // busy machine takes to run it to its end.
  EXPECT_TRUE(waitUntil([&] { return threadCount() <= threads; })) << threadCount() << " threads, " << threads << " before";
  // Far below one stack per conversation (400 x 8 MB unjoined), with room
  // for what a sanitizer's runtime keeps of threads that have gone.
  EXPECT_LT(reservedKiB() - reserved, 1024 * 1024) << "KiB more reserved after " << kConversations << " conversations";
  EXPECT_EQ(seen().size(), 2u * (20 + kConversations));
}

// A client may send its requests before it reads any answer: the service
// goes on reading while its answers wait to be taken, so neither side is
// left waiting on the other, and every request is answered in order.
TEST_F(DdeTest, RequestsSentBeforeAnyAnswerIsReadAreAllAnswered) {
  ASSERT_TRUE(startService());
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  win::SocketAddress addr(win::ddeSocketPath("ClarionWin"));
  ASSERT_TRUE(addr.ok());
  ASSERT_EQ(::connect(fd, addr.get(), addr.size()), 0);
  // A send that cannot go on fails after this instead of waiting for ever.
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  constexpr int kRequests = 3000;
  std::string request = "CONNECT System\n";
  for (int i = 0; i <= kRequests; ++i) {
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()))
        << "request " << i << " could not be sent";
    request = "EXECUTE [" + std::to_string(i) + "]\n";
  }
  ::shutdown(fd, SHUT_WR);
  std::string answers;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answers.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  std::string all;
  for (int i = 0; i <= kRequests; ++i) all += "ACK\n";
  EXPECT_EQ(answers.size(), all.size());
  EXPECT_EQ(answers, all);
  auto got = seen();
  ASSERT_EQ(got.size(), kRequests + 1u);
  EXPECT_EQ(got.back(), "System|[" + std::to_string(kRequests - 1) + "]");
}

}  // namespace
