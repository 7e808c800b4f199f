#include "platform/win/logfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/temp_folder.h"

namespace {

class LogFile : public TempFolderTest {};

// A log rewritten in place is checked as an appended one is, and is also
// refused where a change in place would reach a file under another name.
TEST_F(LogFile, ALogRewrittenInPlaceIsOnlyARegularWritableFileWithOneLink) {
  writeFile("plain.txt", "x");
  writeFile("linked.txt", "x");
  ASSERT_EQ(::link("linked.txt", "other.txt"), 0);
  writeFile("readonly.txt", "x");
  ASSERT_EQ(::chmod("readonly.txt", 0444), 0);
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  // A FIFO some reader holds open: opening it to write succeeds at once,
  // so only the check of what was opened keeps lines from going to it.
  ASSERT_EQ(::mkfifo("read.fifo", 0644), 0);
  const int reader = ::open("read.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  struct Case {
    std::string path;
    int inPlace, append;  // 0: opened, else the errno of the refusal (neither open waits on a FIFO)
  };
  for (const Case& c : {Case{dir + "/plain.txt", 0, 0}, Case{dir + "/linked.txt", EMLINK, 0},
                        Case{dir + "/readonly.txt", EACCES, EACCES}, Case{dir + "/fifo", EINVAL, ENXIO},
                        Case{dir + "/read.fifo", EINVAL, EINVAL}, Case{"/dev/null", EINVAL, EINVAL}}) {
    SCOPED_TRACE(c.path);
    for (bool inPlace : {true, false}) {
      int err = 0;
      const char* why = nullptr;
      const int fd = inPlace ? win::openLogInPlace(c.path, err, why) : win::openLogToAppend(c.path, err, why);
      EXPECT_EQ(fd >= 0 ? 0 : err, inPlace ? c.inPlace : c.append);
      if (fd < 0 && err == EINVAL) {
        EXPECT_STREQ(why, "it is not a regular file");
      }
      if (fd >= 0) ::close(fd);
    }
  }
  EXPECT_EQ(readFile("other.txt"), "x");
  char got = 0;
  EXPECT_EQ(::read(reader, &got, 1), 0) << "a line reached the FIFO's reader";
  ::close(reader);
}

}  // namespace
