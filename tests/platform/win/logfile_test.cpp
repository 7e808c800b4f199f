#include "platform/win/logfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
  struct Case {
    const char* name;
    int inPlace, append;  // 0: opened, else the errno of the refusal (neither open waits on a FIFO)
  };
  for (const Case& c : {Case{"plain.txt", 0, 0}, Case{"linked.txt", EMLINK, 0}, Case{"readonly.txt", EACCES, EACCES},
                        Case{"fifo", EINVAL, ENXIO}}) {
    SCOPED_TRACE(c.name);
    for (bool inPlace : {true, false}) {
      int err = 0;
      const char* why = nullptr;
      const int fd = inPlace ? win::openLogInPlace(dir + "/" + c.name, err, why)
                             : win::openLogToAppend(dir + "/" + c.name, err, why);
      EXPECT_EQ(fd >= 0 ? 0 : err, inPlace ? c.inPlace : c.append);
      if (fd >= 0) ::close(fd);
    }
  }
  EXPECT_EQ(readFile("other.txt"), "x");
}

}  // namespace
