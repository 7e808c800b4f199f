/*
 * Covers the shared helpers the program depends on: path splitting and trailing separators, making
 * shell data folders on the mapped drive C, moving data files into place without overwriting,
 * listing the system's locales, and ShowMessage's arguments as they reach the dialog layer. Each
 * test works in the fixture's temporary folder, where LM_DRIVE_C points drive C, and reads the
 * fixture's record of the boxes shown.
 */
#include "common/vxmsgs.h"

#include <gtest/gtest.h>

#include <string>

#include "lmev_fixture.h"
#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"

namespace {

using namespace lm;

class VxMsgs : public LmevTest {};

TEST_F(VxMsgs, PathPartsTakeBothSeparators) {
  // A bare file name's directory is taken to be this value, the current folder with '/' added.
  const std::string cwd = CurrentDirWithSlash();
  EXPECT_EQ(cwd, rt::PATH() + "/");
  struct Case {
    const char* path;
    std::string directory, name;
  } cases[] = {
      {"C:\\Data\\Dict.ldf", "C:\\Data\\", "Dict.ldf"},
      {"Dict.ldf", cwd, ""},
      {"C:\\Data\\", "C:\\Data\\", ""},
      {".", ".", ""},
      {"..", "..", ""},
      {"/home/me/DictFile.ldf  ", "/home/me/", "DictFile.ldf"},
      {"/home/me/", "/home/me/", ""},
      {"C:\\Data/x.ldf", "C:\\Data/", "x.ldf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(FileNamePart(c.path), c.name);
  }
  struct Slash {
    const char* path;
    rt::BYTE add;
    const char* result;
  } slashes[] = {{"C:\\Data\\", 1, "C:\\Data\\"}, {"C:\\Data", 1, "C:\\Data\\"}, {"/home/me", 1, "/home/me/"},
                 {"/home/me/", 1, "/home/me/"},   {"C:\\Data", 0, "C:\\Data"},   {"C:\\Data\\", 0, "C:\\Data"},
                 {"/home/me/", 0, "/home/me"},    {"", 1, "\\"}};
  for (const auto& s : slashes) {
    std::string p = s.path;
    SetTrailingSlash(p, s.add);
    EXPECT_EQ(p, s.result) << s.path << " " << int(s.add);
  }
  // The fixed-length overload works on the padded field; clip drops the padding before comparing.
  rt::String<20> fixed("C:\\X");
  SetTrailingSlash(fixed, 1);
  EXPECT_EQ(fixed.clip(), "C:\\X\\");
  EXPECT_EQ(ClippedLength("ab  "), 2);
}

TEST_F(VxMsgs, ShellDataFoldersAreMadeWholeOnDriveC) {
  // The answer uses the drive-C form, while the folder is really made under DIR/c.
  std::string common = MakeCommonDataFolder("Vemranox", "VXEnv", "");
  EXPECT_EQ(common, "C:\\Users\\Public\\Documents\\Vemranox\\VXEnv");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/c/Users/Public/Documents/Vemranox/VXEnv"));
  // Only the prefix and the suffix are checked, because the user's folder name lies between them.
  std::string app = MakeAppDataFolder("Vemranox", "VXEnv", "Sub");
  EXPECT_EQ(app.substr(0, 9), "C:\\Users\\");
  EXPECT_TRUE(rt::EXISTS(app));
  EXPECT_EQ(app.substr(app.size() - 19), "\\Vemranox\\VXEnv\\Sub");
  // No such shell folder: nothing is made and the answer is blank.
  EXPECT_EQ(MakeShellDataFolder("No Such Folder", "Vemranox", "VXEnv", "", 0, 0), "");
}

TEST_F(VxMsgs, CopyDataFileMovesButNeverOverwrites) {
  std::filesystem::create_directories(dir + "/data");
  writeFile(dir + "/env.tps", "fresh");
  // A return of 0 means the file was moved; the source is gone afterwards.
  EXPECT_EQ(CopyDataFile(dir + "/data", "env.tps", dir, 1), 0);
  EXPECT_EQ(readFile(dir + "/data/env.tps"), "fresh");
  EXPECT_FALSE(std::filesystem::exists(dir + "/env.tps"));
  // A second fresh file does not replace the user's.
  writeFile(dir + "/data/env.tps", "the user's");
  writeFile(dir + "/env.tps", "fresh again");
  // 'c' means nothing was done: the existing target wins and the source is left as it was.
  EXPECT_EQ(CopyDataFile(dir + "/data", "env.tps", dir, 1), 'c');
  EXPECT_EQ(readFile(dir + "/data/env.tps"), "the user's");
  EXPECT_EQ(readFile(dir + "/env.tps"), "fresh again");
  // A missing source or target folder: 'c' and nothing changes.
  EXPECT_EQ(CopyDataFile(dir + "/data", "codes.tps", dir, 1), 'c');
  EXPECT_EQ(CopyDataFile(dir + "/nowhere", "env.tps", dir, 1), 'c');
  // The older INI file in the Windows directory moves the same way.
  writeFile(WindowsDirectory() + "/LMEv.ini", "[Setup]\n");
  // The INI file is moved from the host's Windows folder in the same way, so the data folder
  // receives its contents.
  CopyFromWindowsDir(dir + "/data", "LMEv.ini");
  EXPECT_EQ(readFile(dir + "/data/LMEv.ini"), "[Setup]\n");
}

TEST_F(VxMsgs, SystemLocalesSortedByCountryWithFourHexDigits) {
  LocaleQueue q;
  GetSystemLocales(q, 1);
  ASSERT_GT(q.RECORDS(), 3);
  bool us = false;
  // Rows are numbered from 1; each ID must be four uppercase hex digits, and names must not fall
  // under blank-padded comparison.
  for (long i = 1; i <= q.RECORDS(); ++i) {
    const LocaleRow& r = q.entry(i);
    EXPECT_EQ(r.LOCALEID.view().size(), 4u);
    EXPECT_EQ(r.LOCALEID.view().find_first_not_of("0123456789ABCDEF"), std::string::npos) << r.LOCALEID.str();
    if (i > 1) {
      EXPECT_LE(rt::compareBlankPadded(q.entry(i - 1).LOCALENAME.view(), r.LOCALENAME.view()), 0);
    }
    if (r.LOCALEID == "0409") {
      us = true;
      EXPECT_EQ(r.LOCALENAME.clip(), "United States");
      EXPECT_EQ(r.SLANGUAGE.clip(), "ENU");
    }
  }
  EXPECT_TRUE(us);
}

TEST_F(VxMsgs, ShowMessageKindsAndDefaults) {
  // The scripted answer is what the next dialog returns, and ShowMessage passes it back.
  d.dialogs().script(rt::BUTTON_CANCEL);
  EXPECT_EQ(ShowMessage("Create?", "Create File", 3, 0, 2, 1), rt::BUTTON_CANCEL);
  ShowMessage("x", "y", 9, 1, 0, 1);
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].icon.value_or(""), rt::ICON_Asterisk);
  EXPECT_EQ(calls[0].defaultButton, rt::BUTTON_CANCEL);
  EXPECT_EQ(calls[0].style, 1);
  EXPECT_EQ(calls[0].buttons.text, "65");
  // The second call's kind gives no icon, and its zero arguments give no default button and style
  // 0.
  EXPECT_EQ(calls[1].icon.value_or(""), "");
  EXPECT_EQ(calls[1].defaultButton, 0);
  EXPECT_EQ(calls[1].style, 0);
}

}  // namespace
