// Who has a file open: another process is named, this process never is, and
// a holder the kernel reports but no descriptor in sight shows is one that
// cannot be seen.
#include "platform/win/holders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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
  const int mine = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(mine, 0);
  EXPECT_EQ(win::processHolding(file), 0) << "this process's own descriptor counted";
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

}  // namespace
