/*
 * Drives VXCL's version-log window on a test-driver thread against a Version.vxi in the test's
 * temporary folder, checking which build it offers, what OK and Cancel write, and how a full build
 * field, batch mode and a FIFO log are handled. Each test calls open() to start workLog and wait
 * for its window, then types and presses, waits for the thread to end, and only then reads the
 * status that thread stored. Settings are read and written in .\VXCL60.ini.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "idetools/vxcl/vxcl.h"
#include "idetools/vxcl/worklog.h"
#include "platform/rt/clock.h"
#include "platform/rt/date.h"
#include "platform/rt/driver.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "support/ends_in_time.h"
#include "support/temp_folder.h"

namespace {

using namespace vxcl::worklog;
using Lines = std::vector<std::string>;

class WorkLogTest : public TempFolderTest {
 protected:
  // One test installs a manual clock, so it is cleared here, before the folder goes, so that later
  // tests run on the real clock again.
  void TearDown() override {
    rt::setClock(nullptr);
    TempFolderTest::TearDown();
  }
  // Opens the window; gives it once shown.
  rt::WindowRef open() {
    // status stays -1 until workLog returns on the driver thread, so callers must wait for the
    // thread to end before reading it.
    thread = d.start("WorkLog", [this] { status = vxcl::workLog(); });
    return d.waitWindow("VXCL Note/Version Log");
  }
  // Splits on LF and drops every CR, so CRLF and LF files compare alike; text after the last LF is
  // not returned, so "a\nb" gives only "a".
  static Lines lines(const std::string& text) {
    Lines out;
    std::string line;
    for (char c : text) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    return out;
  }
  static std::string added() { return " ! " + rt::FORMAT(rt::TODAY(), "@d1") + " " + rt::FORMAT(rt::CLOCK(), "@t2") + " -- "; }

  rt::TestDriver d;
  long thread = 0;
  int status = -1;
};

TEST_F(WorkLogTest, OkAddsTheNextBuildAndCommentsEveryEarlierLine) {
  const std::string old = "!Version            EQUATE(' 1.20.0040')  ! 01/02/24 0930 -- first\r\n"
                          "Version             EQUATE(' 1.20.0041')  ! 01/03/24 1000 -- second\r\n";
  writeFile("Version.vxi", old);
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  // The last uncommented line holds build 0041, so the build offered is 0042, and status section 1
  // shows it as "01.20 0042".
  EXPECT_EQ(w.get(VER_BUILD, rt::PROP_ScreenText), "0042");
  EXPECT_EQ(w.get(0, rt::PROP_StatusText, 1), "01.20 0042");
  EXPECT_EQ(w.get(0, rt::PROP_StatusText, 3), "Auto");
  EXPECT_EQ(d.focus(w), VER_NOTE);
  ASSERT_TRUE(d.type(w, VER_NOTE, "Fixed the report"));
  ASSERT_TRUE(d.press(w, OKBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(status, 0);
  const Lines written = lines(readFile("Version.vxi"));
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], "!Version            EQUATE(' 1.20.0040')  ! 01/02/24 0930 -- first");
  EXPECT_EQ(written[1], "!Version            EQUATE(' 1.20.0041')  ! 01/03/24 1000 -- second");
  // Characters 0–51 hold the 40-character version, "  ! " and today's date; 52–57 hold the time,
  // which is skipped because the clock moves, and the note starts at 58.
  EXPECT_EQ(written[2].substr(0, 52), "Version             EQUATE(' 1.20.0042')  ! " + rt::FORMAT(rt::TODAY(), "@d1"));
  EXPECT_EQ(written[2].substr(58), "-- Fixed the report");
  // The name it used was written back; with Auto Increment off the build stays.
  EXPECT_EQ(rt::GETINI("FileName", "Name", "", ".\\VXCL60.ini"), "Version.vxi");
  rt::PUTINI("Status", "Auto Increment", "0", ".\\VXCL60.ini");
  w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(VER_BUILD, rt::PROP_ScreenText), "0042");
  EXPECT_EQ(w.get(0, rt::PROP_StatusText, 3), "Manual");
  ASSERT_TRUE(d.press(w, CANCELBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

TEST_F(WorkLogTest, CancelAndTheClosingWindowLeaveTheFileAsItWas) {
  const std::string old = "Version             EQUATE(' 2.00.0007')\r\nVersion hand-written\r\n";
  writeFile("Version.vxi", old);
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, CANCELBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(readFile("Version.vxi"), old);
  // Updates off: the window closes by itself after three timer ticks.
  rt::PUTINI("Status", "On", "0", ".\\VXCL60.ini");
  rt::setClock(std::make_shared<rt::ManualClock>(36000000));
  // Started without open(), because no window is waited for when the window closes itself.
  thread = d.start("WorkLog", [this] { status = vxcl::workLog(); });
  ASSERT_TRUE(d.waitThreadEnd(thread));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile("Version.vxi"), old);
}

TEST_F(WorkLogTest, ANoteIsOneLineAndALineItDidNotWriteStaysAsItIs) {
  writeFile("Version.vxi",
            "Version             EQUATE(' 1.20.0041')  ! 01/03/24 1000 -- second\r\n"
            "  INCLUDE('extra.clw')\r\n");
  for (const char* build : {"0042", "0043"}) {
    rt::WindowRef w = open();
    ASSERT_TRUE(w);
    // The line that is not the log's own does not count as the last version.
    EXPECT_EQ(w.get(VER_BUILD, rt::PROP_ScreenText), build);
    ASSERT_TRUE(d.type(w, VER_NOTE, "one\r\ntwo\nthree"));
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(thread));
    EXPECT_EQ(status, 0);
  }
  const Lines written = lines(readFile("Version.vxi"));
  // Two runs: the INCLUDE line keeps its place, each run comments the earlier version lines, and
  // each new line is appended after them.
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[0].substr(0, 40), "!Version            EQUATE(' 1.20.0041')");
  EXPECT_EQ(written[1], "  INCLUDE('extra.clw')");
  EXPECT_EQ(written[2].substr(0, 40), "!Version            EQUATE(' 1.20.0042')");
  EXPECT_EQ(written[3].substr(0, 40), "Version             EQUATE(' 1.20.0043')");
  EXPECT_EQ(written[3].substr(58), "-- one two three");
}

TEST_F(WorkLogTest, AnEmptyLogStartsAtOneAndABuildPastTheFieldIsRefused) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(0, rt::PROP_StatusText, 1), "01.00 0001");
  ASSERT_TRUE(d.press(w, CANCELBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  // Cancel on an empty log creates no file.
  EXPECT_FALSE(rt::EXISTS("Version.vxi"));
  writeFile("Version.vxi", "Version             EQUATE(' 3.00.9999')\r\n");
  w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, OKBUTTON));
  // 9999 + 1 needs five digits, so OK shows a single box and leaves the window open, letting the
  // test type another build.
  EXPECT_EQ(d.dialogs().calls().size(), 1u) << "build 10000 does not fit";
  ASSERT_TRUE(d.type(w, VER_BUILD, "1"));
  ASSERT_TRUE(d.press(w, OKBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  // Index 1, because the old 9999 line stays first, now commented.
  EXPECT_EQ(lines(readFile("Version.vxi")).at(1).substr(0, 40), "Version             EQUATE(' 3.00.0001')");
  // Run by a build script, nobody can mend it: the run fails and the file stays.
  const std::string before = "Version             EQUATE(' 3.00.9999')\r\n";
  writeFile("Version.vxi", before);
  vxcl::batchMode() = true;
  thread = d.start("WorkLog", [this] { status = vxcl::workLog(); });
  const bool ended = d.waitThreadEnd(thread);
  // Reset before the ASSERT, so that a failed wait cannot leave batch mode on for the rest of the
  // process.
  vxcl::batchMode() = false;
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(readFile("Version.vxi"), before);
}

// A log that is no file (a FIFO nobody writes) is not waited on: the box
// says what it is, and a run by a build script fails.
TEST_F(WorkLogTest, ALogThatIsNotARegularFileIsSaidAndLeft) {
  ASSERT_EQ(::mkfifo("Version.vxi", 0644), 0);
  // In a child, before any thread of the test runs, so that a hang fails the test instead.
  EXPECT_EQ(exitStatusInTime([this] {
              vxcl::batchMode() = true;
              thread = d.start("WorkLog", [this] { status = vxcl::workLog(); });
              // 98 means the run hung and 99 means the box never said the file was not regular;
              // otherwise the child exits with workLog's status, which must be 1.
              if (!d.waitThreadEnd(thread)) return 98;
              for (const auto& box : d.dialogs().calls())
                if (box.text == "The log file could not be read: Version.vxi|Version.vxi is not a regular file")
                  return status;
              return 99;
            }),
            1);
  // The FIFO is still there: the run neither replaced nor removed it.
  EXPECT_EQ(std::filesystem::status("Version.vxi").type(), std::filesystem::file_type::fifo);
}

}  // namespace
