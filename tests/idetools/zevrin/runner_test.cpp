// The command line, command lists from an INI file, the log and the usage box.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "idetools/zevrin/zevrin_fixture.h"
#include "platform/rt/textencoding.h"
#include "support/ends_in_time.h"
#include "support/file_size_limit.h"

namespace {

using Runner = ZevrinTest;

TEST_F(Runner, CommandLineWordIsUpperCasedAndTheLogKeepsThreeParameters) {
  EXPECT_EQ(zevrin({"comment", "one", "two", "three", "four"}), 0);
  EXPECT_EQ(zevrin({"Comment", "again"}), 0);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"COMMENT one two three ", "COMMENT again   "}));
  // RESETLOG starts a new log that holds its own line only.
  EXPECT_EQ(zevrin({"RESETLOG"}), 0);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"RESETLOG    "}));
  EXPECT_TRUE(boxes().empty());
}

// A line feed, a return, a zero byte or a terminal's control sequence in a
// parameter is written escaped: the log gets one line per command, never a
// line of the caller's choosing, and nothing in it drives the terminal that
// shows it.
TEST_F(Runner, ALineEndInAParameterStaysInItsLogLine) {
  EXPECT_EQ(zevrin({"COMMENT", "one\r\n01/01/2024 - 10:00:00 COMMENT forged", std::string("nul\0x", 5), "lf\nend"}),
            0);
  EXPECT_EQ(zevrin({"COMMENT", "\x1b[2K\x1b[1Gerased", "\x1b]0;title\x07", "a\xe2\x80\xa8" "b"}), 0);
  const std::string text = readFile(zevrin::logFile());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\0'), 0) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "COMMENT one\\r\\n01/01/2024 - 10:00:00 COMMENT forged nul\\0x lf\\nend ",
                            "COMMENT \\x1b[2K\\x1b[1Gerased \\x1b]0;title\\x07 a\\xe2\\x80\\xa8b "}));
}

// A log line that cannot be written does not stop the command, but the run
// says so on the standard error and does not end as a full success.
TEST_F(Runner, ALogLineThatCannotBeWrittenIsSaidAndTheRunDoesNotClaimSuccess) {
  std::filesystem::create_directories(zevrin::logFile());  // no file can be written there
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  for (const Case& c : {Case{{"COMMENT", "lost"}, zevrin::kLogLost},
                        Case{{"COMMENT", std::string(256, 'x')}, zevrin::kFailed}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(zevrin(c.args), c.status) << c.args[1].substr(0, 8);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(zevrin::logFile() + ": this line could not be written to the log"), std::string::npos) << said;
    EXPECT_NE(said.find(" COMMENT " + c.args[1].substr(0, 8)), std::string::npos) << said;
  }
}

// A line the disk takes only part of (the file-size limit stands in for a full
// disk) is taken back: the log keeps whole lines, and the next run's line is
// not joined to a torn one.
TEST_F(Runner, ALogLineCutShortByAFullDiskIsTakenBack) {
  struct Case {
    std::string word;
    std::vector<std::string> left;  // the log's lines after the failed one
  };
  for (const Case& c : {Case{"COMMENT", {"COMMENT first   "}}, Case{"RESETLOG", {}}}) {
    SCOPED_TRACE(c.word);
    std::filesystem::remove(zevrin::logFile());
    ASSERT_EQ(zevrin({"COMMENT", "first"}), 0);
    const std::size_t room = c.word == "RESETLOG" ? 10 : readFile(zevrin::logFile()).size() + 10;
    {
      FileSizeLimit limit(room);
      EXPECT_EQ(zevrin({c.word, "second"}), zevrin::kLogLost);
    }
    EXPECT_EQ(logLines(), c.left);
    ASSERT_EQ(zevrin({"COMMENT", "third"}), 0);
    std::vector<std::string> expected = c.left;
    expected.push_back("COMMENT third   ");
    EXPECT_EQ(logLines(), expected);
  }
}

TEST_F(Runner, ListFileRunsEachSectionInOrderAndIsRemovedAfterTheLast) {
  writeFile("setup.ini",
            "[Zevrin]\r\nNumCommands=2\r\n"
            "[Zevrin1]\r\nCommand1=comment\r\nCommand2=first\r\n"
            "[Zevrin2]\r\nCommand1=COMMENT\r\nCommand2=second\r\nCommand3=x\r\n");
  EXPECT_EQ(zevrin({"ini", "setup.ini", "REMOVE"}), 0);
  // Words from a list are upper-cased as the command line's are.
  EXPECT_EQ(logLines(), (std::vector<std::string>{"COMMENT first   ", "COMMENT second x  "}));
  EXPECT_FALSE(std::filesystem::exists("setup.ini"));
}

// A list saved by an editor with a byte-order mark, in UTF-8 or UTF-16, runs as one without.
TEST_F(Runner, AListFileWithAByteOrderMarkIsRead) {
  for (rt::TextEncoding encoding : {rt::TextEncoding::Utf8Bom, rt::TextEncoding::Utf16Le, rt::TextEncoding::Utf16Be}) {
    SCOPED_TRACE(rt::encodingName(encoding));
    std::filesystem::remove(zevrin::logFile());
    writeFile("setup.ini", rt::encodeText("[Zevrin]\r\nNumCommands=1\r\n[Zevrin1]\r\nCommand1=COMMENT\r\n"
                                          "Command2=caf\xE9\r\n",
                                          encoding));
    EXPECT_EQ(zevrin({"INI", "setup.ini"}), 0);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"COMMENT caf\xE9   "}));
  }
}

TEST_F(Runner, WithoutSectionsTheSingleCommandOfTheDefaultListRuns) {
  writeFile("Zevrin.Ini", "[Zevrin]\r\nCommand1=COMMENT\r\nCommand2=only\r\n");
  EXPECT_EQ(zevrin({"INI"}), 0);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"COMMENT only   "}));
  EXPECT_TRUE(std::filesystem::exists("Zevrin.Ini"));
}

TEST_F(Runner, AnInvalidCommandInAListEndsTheRunAndKeepsTheList) {
  writeFile("setup.ini",
            "[Zevrin]\r\nNumCommands=3\r\n"
            "[Zevrin1]\r\nCommand1=COMMENT\r\nCommand2=before\r\n"
            "[Zevrin2]\r\nCommand1=BOGUS\r\nCommand2=p1\r\n"
            "[Zevrin3]\r\nCommand1=COMMENT\r\nCommand2=after\r\n");
  EXPECT_EQ(zevrin({"INI", "setup.ini", "remove"}), zevrin::kUsage);
  EXPECT_EQ(logLines(), (std::vector<std::string>{"COMMENT before   ", "Invalid Command - BOGUS p1   "}));
  EXPECT_TRUE(std::filesystem::exists("setup.ini"));
  auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("|To use:|  Zevrin BRINGTOFRONT \"Program Title\"|"), std::string::npos);
  EXPECT_EQ(shown[1], "Zevrin: Your Command was| Zevrin BOGUS p1  ");
}

// A list whose command failed stays, as one that showed the usage box does:
// the set-up can be run again once what stopped it is mended.
TEST_F(Runner, AListWhoseCommandFailedIsKept) {
  installIde();
  writeFile(ideFile("C60EE.ini"), "");
  std::filesystem::permissions(ideFile("C60EE.ini"), std::filesystem::perms::owner_read);  // refused for root too
  const std::string list =
      "[Zevrin]\r\nNumCommands=2\r\n"
      "[Zevrin1]\r\nCommand1=MENU\r\nCommand2=Item\r\nCommand3=TAG\r\nCommand4=C:\\z.exe\r\nCommand5=60\r\n"
      "[Zevrin2]\r\nCommand1=COMMENT\r\nCommand2=after\r\n";
  writeFile("setup.ini", list);
  EXPECT_EQ(zevrin({"INI", "setup.ini", "REMOVE"}), zevrin::kFailed);
  EXPECT_EQ(readFile("setup.ini"), list);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("ERROR ********* 5: Access Denied"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "COMMENT after   ");
  // Mended, the same list runs to its end and goes.
  std::filesystem::permissions(ideFile("C60EE.ini"), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(zevrin({"INI", "setup.ini", "REMOVE"}), 0);
  EXPECT_FALSE(std::filesystem::exists("setup.ini"));
}

TEST_F(Runner, AMistypedListNameShowsTheUsageBoxInsteadOfRunningTheDefaultList) {
  writeFile("Zevrin.Ini", "[Zevrin]\r\nCommand1=COMMENT\r\nCommand2=default\r\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(zevrin({"INI", "stup.ini", "remove"}), zevrin::kUsage);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("INI stup.ini: the list file does not exist"), std::string::npos) << said;
  EXPECT_EQ(logLines(), (std::vector<std::string>{"Invalid Command - INI stup.ini remove  "}));
  EXPECT_TRUE(std::filesystem::exists("Zevrin.Ini"));
}

// A list that is no file is refused at once, said, and kept: a FIFO is not
// waited on, a device not read without end.
TEST_F(Runner, AListThatIsNotARegularFileIsRefusedAndKept) {
  ASSERT_EQ(::mkfifo("fifo.ini", 0644), 0);
  std::filesystem::create_directory("folder.ini");
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"INI", "fifo.ini", "remove"}, "fifo.ini is not a regular file"},
      {{"INI", "/dev/zero"}, "/dev/zero is not a regular file"},
      {{"INI", "folder.ini", "remove"}, "folder.ini is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::filesystem::remove(zevrin::logFile());
    EXPECT_EQ(exitStatusInTime([&] { return zevrin(c.args); }), zevrin::kFailed);
    EXPECT_EQ(logLines(), std::vector<std::string>{"INI " + c.args[1] + "   ERROR ********* " + c.says});
  }
  EXPECT_EQ(std::filesystem::status("fifo.ini").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_directory("folder.ini"));
}

// Each command's own required parameters; a blank one shows the usage box
// after the command's log line.
TEST_F(Runner, BlankRequiredParametersShowTheUsageBox) {
  const std::vector<std::vector<std::string>> cases = {
      {"BRINGTOFRONT", ""},
      {"CLOSE", "", "1"},  // a blank title must never reach a window
      {"CLOSE", "Some Title"},
      {"SENDMESSAGE", "Some Title"},
      {"SHOWWINDOW", "Some Title", "maximised"},  // no number, not a hidden window
      {"SHOWWINDOW", "Some Title", "12"},
      {"RUN", "  "},
      {"RED", "Common", "*.tpl", "", "60"},
      {"MENU", "Tool", "TOOL", "tool.exe"},
      {"NOSUCHWORD"},
  };
  for (const auto& args : cases) {
    std::filesystem::remove(zevrin::logFile());
    EXPECT_EQ(zevrin(args), zevrin::kUsage) << args[0];
    auto lines = logLines();
    ASSERT_FALSE(lines.empty()) << args[0];
    EXPECT_EQ(lines.back().rfind("Invalid Command - " + args[0], 0), 0u) << lines.back();
  }
}

}  // namespace
