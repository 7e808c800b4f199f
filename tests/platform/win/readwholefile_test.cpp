// Reading a file a person named: only a regular file is read; a FIFO, a
// device or a folder is refused at once, never waited on or read without end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/win/lockedfile.h"
#include "support/ends_in_time.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using ReadWholeFile = TempFolderTest;

TEST_F(ReadWholeFile, OnlyARegularFileIsRead) {
  writeFile("plain.ini", "[a]\r\nx=1");
  fs::create_symlink("plain.ini", "link.ini");
  fs::create_directory("folder.ini");
  ASSERT_EQ(::mkfifo("fifo.ini", 0644), 0);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {"plain.ini", 0},
      {"link.ini", 0},
      {"missing.ini", ENOENT},
      {"folder.ini", EISDIR},
      {"fifo.ini", ENXIO},  // no writer comes: an open that waited would hang
      {"/dev/zero", ENXIO},  // endless
      {"/dev/null", ENXIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // In a child, so that a read that hangs fails the test instead.
    const int got = exitStatusInTime([&] {
      std::string text = "left over";
      const int e = win::readWholeFile(c.path, text);
      return e == 0 ? (text == "[a]\r\nx=1" ? 0 : 255) : text.empty() ? e : 254;
    });
    EXPECT_EQ(got, c.error);
    EXPECT_EQ(win::notRegularFile(c.path), c.error == ENOENT ? 0 : c.error);
  }
}

}  // namespace
