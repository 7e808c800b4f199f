#include <sys/stat.h>

#include <fcntl.h>

#include <ctime>
#include <functional>
#include <filesystem>

#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class Paths : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_DRIVE_C", dir + "/c");
    setEnv("LM_DRIVE_D", std::nullopt);
    writeFile(dir + "/c/Data/App.LTF", "ltf");
    writeFile(dir + "/Local/File.ini", "[s]\r\n");
  }
};

TEST_F(Paths, DiskPathMapsDrivesSeparatorsAndCase) {
  struct Case {
    const char* path;
    std::string expected;
  } cases[] = {
      {"C:\\Data\\App.ltf", dir + "/c/Data/App.LTF"},          // existing components found whatever their case
      {"c:\\DATA\\new.TXT", dir + "/c/Data/new.TXT"},          // a new name keeps the case given
      {"C:\\data\\Gone\\Sub\\x.txt", dir + "/c/Data/Gone/Sub/x.txt"},
      {"C:", dir + "/c"},
      {"C:\\", dir + "/c"},
      {"C:app.ltf", dir + "/c/app.ltf"},
      {".\\local\\FILE.INI", "./Local/File.ini"},
      {"local\\new.ini", "Local/new.ini"},
      {"D:\\x.txt", dir + "/home/drive_d/x.txt"},              // no LM_DRIVE_D: the per-user drive folder
      {"/abs/Path", "/abs/Path"},
      {"C:\\Data\\App.ltf\\", dir + "/c/Data/App.LTF/"},  // a folder's name: a writer refuses the file there
  };
  for (const auto& c : cases) EXPECT_EQ(rt::diskPath(c.path), c.expected) << c.path;
  EXPECT_TRUE(fs::is_directory(dir + "/home/drive_d"));
}

// A file on this disk as the system names it: under the drive whose folder
// holds it most closely, also where that folder is reached through a link.
TEST_F(Paths, SystemPathGivesTheDriveBack) {
  for (char drive = 'E'; drive <= 'Z'; ++drive) setEnv(std::string("LM_DRIVE_") + drive, std::nullopt);
  setEnv("LM_DRIVE_E", dir + "/c/Data/");  // inside drive C:'s folder
  fs::create_directories(dir + "/real");
  fs::create_symlink(dir + "/real", dir + "/link");
  setEnv("LM_DRIVE_F", dir + "/link");
  struct Case {
    std::string disk;
    std::string expected;
  } cases[] = {
      {dir + "/c/Users/x.env", "C:\\Users\\x.env"},
      {dir + "/c", "C:\\"},
      {dir + "/c/Data/App.LTF", "E:\\App.LTF"},            // the closer drive
      {dir + "/c/Database/x", "C:\\Database\\x"},         // not inside E:'s folder
      {dir + "/home/drive_d/new/y.env", "D:\\new\\y.env"},  // no LM_DRIVE_D: the per-user drive folder
      {dir + "/real/z.env", "F:\\z.env"},
      {dir + "/link/../c/w", "C:\\w"},
      {"/elsewhere/v.env", "/elsewhere/v.env"},             // on no drive: as given
  };
  for (const auto& c : cases) EXPECT_EQ(rt::systemPath(c.disk), c.expected) << c.disk;
  fs::current_path(dir + "/c");
  EXPECT_EQ(rt::systemPath("Users/x.env"), "C:\\Users\\x.env");  // relative to the current folder
}

// A folder and a name joined read with the folder's one separator: a folder
// of this disk with "/", one the system wrote (a drive, a "\") with "\".
TEST_F(Paths, AJoinedPathTakesTheFoldersSeparator) {
  struct Case {
    const char* folder;
    const char* joined;
  } cases[] = {
      {"/home/me", "/home/me/VXLM_.typ"},   {"/home/me/", "/home/me/VXLM_.typ"}, {"/", "/VXLM_.typ"},
      {"C:\\DATA", "C:\\DATA\\VXLM_.typ"},  {"C:\\", "C:\\VXLM_.typ"},           {"C:", "C:\\VXLM_.typ"},
      {"data", "data\\VXLM_.typ"},          {".", ".\\VXLM_.typ"},                {"", "\\VXLM_.typ"},
      {"C:\\DATA/sub", "C:\\DATA/sub\\VXLM_.typ"},  // mixed already: the system's separator
  };
  for (const auto& c : cases) EXPECT_EQ(rt::joinPath(c.folder, "VXLM_.typ"), c.joined) << c.folder;
}

TEST_F(Paths, ShortAndLongPathsAreTheNamesGiven) {
  EXPECT_EQ(rt::SHORTPATH("C:\\PROGRA~1\\Some Long Name.txt"), "C:\\PROGRA~1\\Some Long Name.txt");
  EXPECT_EQ(rt::LONGPATH("C:\\x"), "C:\\x");
  EXPECT_EQ(rt::SHORTPATH(), rt::PATH());
  EXPECT_EQ(rt::PATH(), fs::current_path().string());
}

TEST_F(Paths, FileOperationsSetTheRuntimeErrors) {
  EXPECT_TRUE(rt::EXISTS("c:\\data\\app.ltf"));
  EXPECT_FALSE(rt::EXISTS("C:\\Data\\none.ltf"));
  EXPECT_FALSE(rt::EXISTS(""));

  struct Case {
    const char* what;
    std::function<bool()> call;
    long code;
  } cases[] = {
      {"copy a missing file", [] { return rt::COPY("C:\\Data\\none.ltf", "C:\\x.ltf"); }, rt::err::NoFile},
      {"copy into a missing folder", [] { return rt::COPY("C:\\Data\\App.ltf", "C:\\Nowhere\\x.ltf"); }, rt::err::NoPath},
      {"remove a missing file", [] { return rt::REMOVE("C:\\Data\\none.ltf"); }, rt::err::NoFile},
      {"remove in a missing folder", [] { return rt::REMOVE("C:\\Nowhere\\x.ltf"); }, rt::err::NoPath},
      {"remove a folder", [] { return rt::REMOVE("C:\\Data"); }, rt::err::NoAccess},
      {"rename a missing file", [] { return rt::RENAME("C:\\none.ltf", "C:\\y.ltf"); }, rt::err::NoFile},
      {"rename onto a file", [] { return rt::RENAME(".\\Local\\File.ini", "C:\\DATA\\APP.LTF"); }, rt::err::NoAccess},
      {"change to a missing folder", [] { return rt::SETPATH("C:\\Nowhere"); }, rt::err::NoPath},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(rt::ERRORCODE(), c.code) << c.what;
  }
  EXPECT_EQ(readFile(dir + "/c/Data/App.LTF"), "ltf");
}

TEST_F(Paths, CopyAndRenameSucceed) {
  ASSERT_TRUE(rt::COPY("c:\\data\\app.ltf", "C:\\"));  // into a folder: same name
  EXPECT_EQ(rt::ERRORCODE(), 0);
  EXPECT_EQ(readFile(dir + "/c/App.LTF"), "ltf");
  // Only the case changes: the file takes the new spelling.
  ASSERT_TRUE(rt::RENAME("C:\\App.ltf", "C:\\APP.ltf"));
  EXPECT_TRUE(fs::exists(dir + "/c/APP.ltf"));
  EXPECT_FALSE(fs::exists(dir + "/c/App.LTF"));
  ASSERT_TRUE(rt::REMOVE("c:\\app.LTF"));
  EXPECT_FALSE(fs::exists(dir + "/c/APP.ltf"));
}

// COPY replaces its target as every writer does: a read-only target is
// refused for every user, root included, and stays as it was; a target
// copied over keeps its mode and is a new file renamed into place, never
// the old one rewritten (a second name of the old file keeps the old bytes).
TEST_F(Paths, CopyRefusesAReadOnlyTargetAndReplacesOthersWhole) {
  const std::string target = dir + "/c/Copy.ltf";
  writeFile(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_FALSE(rt::COPY("c:\\data\\app.ltf", "C:\\Copy.ltf"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_NE(rt::ERROR().find("read-only"), std::string::npos) << rt::ERROR();
  EXPECT_EQ(readFile(target), "old");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);

  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::link(target.c_str(), (dir + "/old-name").c_str()), 0);
  ASSERT_TRUE(rt::COPY("c:\\data\\app.ltf", "C:\\Copy.ltf")) << rt::ERROR();
  EXPECT_EQ(readFile(target), "ltf");
  EXPECT_EQ(readFile(dir + "/old-name"), "old");
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Read-only: a file whose mode gives nobody write permission, whoever asks
// (root too), a link to one, and a file its owner's bits keep this user from
// writing though others may; not a missing file, which may be made.
TEST_F(Paths, AFileIsReadOnlyByItsModeForEveryoneOrWhenThisUserMayNotWriteIt) {
  struct Case {
    const char* name;
    mode_t mode;
    bool readOnly;
  };
  auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = dir + "/" + c.name;
      writeFile(path, "x");
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
      EXPECT_EQ(rt::readOnlyFile(path), c.readOnly);
    }
  };
  check({{"open.txt", 0644, false}, {"kept.txt", 0444, true}, {"by-group.txt", 0464, ::geteuid() != 0}});
  fs::create_symlink(dir + "/kept.txt", dir + "/link.txt");
  EXPECT_TRUE(rt::readOnlyFile(dir + "/link.txt"));
  EXPECT_FALSE(rt::readOnlyFile(dir + "/missing.txt"));
  asOrdinaryUser([&] { check({{"open2.txt", 0644, false}, {"kept2.txt", 0444, true}, {"by-group2.txt", 0464, true}}); });
}

TEST_F(Paths, DirectoryListsMatchesWithDatesSizesAndAttributes) {
  writeFile(dir + "/c/Src/b.clw", "12345");
  writeFile(dir + "/c/Src/A.CLW", "1");
  writeFile(dir + "/c/Src/.hidden.clw", "");
  writeFile(dir + "/c/Src/notes.txt", "");
  fs::create_directories(dir + "/c/Src/Sub.clw");
  ::chmod((dir + "/c/Src/b.clw").c_str(), 0444);
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 30;
  tm.tm_sec = 15;
  tm.tm_isdst = -1;
  timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&tm), 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir + "/c/Src/b.clw").c_str(), times, 0), 0);

  auto names = [](const std::vector<rt::DirEntry>& rows) {
    std::string s;
    for (const auto& r : rows) s += r.name + ";";
    return s;
  };
  EXPECT_EQ(names(rt::DIRECTORY("C:\\SRC\\*.clw")), "A.CLW;b.clw;");
  EXPECT_EQ(names(rt::DIRECTORY("c:\\src\\*.CLW", rt::ff::Directory | rt::ff::Hidden)), ".hidden.clw;A.CLW;b.clw;Sub.clw;");
  EXPECT_EQ(names(rt::DIRECTORY("C:\\Src\\")), "A.CLW;b.clw;notes.txt;");
  EXPECT_EQ(names(rt::DIRECTORY("C:\\Src\\?.clw")), "A.CLW;b.clw;");

  auto rows = rt::DIRECTORY("C:\\Src\\*.*", rt::ff::Directory | rt::ff::Hidden);
  auto row = [&](const std::string& name) {
    for (const auto& r : rows)
      if (r.name == name) return r;
    return rt::DirEntry{};
  };
  EXPECT_EQ(row("b.clw").size, 5);
  EXPECT_EQ(row("b.clw").attrib, rt::ff::ReadOnly);
  EXPECT_EQ(row("b.clw").date, rt::DATE(3, 5, 2024));
  EXPECT_EQ(row("b.clw").time, 14 * 360000 + 30 * 6000 + 15 * 100 + 25 + 1);
  EXPECT_EQ(row("b.clw").shortName, "b.clw");
  EXPECT_EQ(row("A.CLW").attrib, rt::ff::Normal);
  EXPECT_EQ(row("Sub.clw").attrib, rt::ff::Directory);
  EXPECT_EQ(row(".hidden.clw").attrib, rt::ff::Hidden);

  EXPECT_TRUE(rt::DIRECTORY("C:\\Nowhere\\*.*").empty());
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoPath);
}

}  // namespace
