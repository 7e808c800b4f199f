// Who has a file open: another process is named, this process never is, and
// a holder the kernel reports but no descriptor in sight shows is one that
// cannot be seen, whether or not this process has the file open too.
#include "platform/win/holders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

class HoldersTest : public TempFolderTest {};

TEST_F(HoldersTest, ThisProcessIsNeverTheHolderAndAnotherIsNamed) {
  const std::string file = dir + "/app.ini";
  std::ofstream(file) << "x";
  EXPECT_EQ(win::processHolding(file), 0);
  const int mine = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(mine, 0);
  // The kernel's answer counts this descriptor too: it cannot be told from an unseen holder's.
  EXPECT_EQ(win::processHolding(file), -1);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(done[1]);
    const int fd = ::open(file.c_str(), O_RDONLY);
    char c = fd >= 0 ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) < 0) ::_exit(1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_EQ(win::processHolding(file), child);
  ::close(done[1]);
  ::waitpid(child, nullptr, 0);
  ::close(mine);
  EXPECT_EQ(win::processHolding(file), 0);
}

// Another user's process holds the file where this one cannot look (an
// ordinary user cannot read root's descriptors), while this process has it
// open too: the kernel says held, so it is held by someone unseen, not free.
TEST_F(HoldersTest, AnUnseenHolderCountsWhileThisProcessHasTheFileOpenToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const std::string file = dir + "/app.ltf";
  std::ofstream(file) << "x";
  // Theirs, so that they may ask the kernel for a lease on it.
  ASSERT_EQ(::chown(file.c_str(), uid, gid), 0);
  const int root = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(root, 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(root);
    if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(10);
    const int mine = ::open(file.c_str(), O_RDONLY);
    if (mine < 0) ::_exit(11);  // the test's folder is out of their reach
    ::_exit(win::processHolding(file) == -1 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(root);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 11) GTEST_SKIP() << "that user cannot reach the test's folder";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the holder unseen was taken for none";
}

}  // namespace
