#include "platform/rt/ini.h"

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/rt/error.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class Ini : public TempFolderTest {};

TEST_F(Ini, ReadsAsWindowsDoes) {
  writeFile("read.ini",
            "orphan=before any section\r\n"
            "[Fonts]\r\n"
            "FontName =  \"Arial Unicode\"  \r\n"
            "FontSize=10\r\n"
            ";FontStyle=700\r\n"
            "FontStyle\r\n"
            "  fontsize = 12\r\n"
            "[ fonts ]\r\n"
            "FontColor=255\r\n"
            "[Quotes]\r\n"
            "single='x'\r\n"
            "lone=\"x\r\n"
            "empty=\"\"\r"  // a lone CR ends a line too
            "blank=\n"
            "[G\xC9N\xC9RAL]\r\n"
            "Cl\xC9=1\r\n");
  struct Case {
    const char* section;
    const char* entry;
    std::optional<std::string_view> deflt;
    const char* expected;
  } cases[] = {
      {"fonts", "FONTNAME", std::nullopt, "Arial Unicode"},
      {"Fonts", "fontsize", "0", "10"},                       // the first entry wins
      {"Fonts", "FontStyle", "d", "d"},                       // a comment and a line without "=" are no entries
      {"Fonts", "FontColor", "d", "d"},                       // the first section wins
      {"Fonts", "orphan", std::nullopt, ""},
      {"Quotes", "single", std::nullopt, "x"},
      {"Quotes", "lone", std::nullopt, "\"x"},
      {"Quotes", "empty", "d", ""},
      {"Quotes", "blank", "d", ""},
      {"Quotes", "missing", "dflt  ", "dflt"},                // the default loses its trailing blanks
      {"Missing", "x", std::nullopt, ""},
      {"g\xE9n\xE9ral", "cl\xE9", std::nullopt, "1"},         // Windows-1252 letters match without case
  };
  for (const auto& c : cases)
    EXPECT_EQ(rt::GETINI(c.section, c.entry, c.deflt, "read.ini"), c.expected) << c.section << "/" << c.entry;
  EXPECT_EQ(rt::GETINI("Fonts", "FontName", "none", ".\\missing.ini"), "none");

  EXPECT_EQ(rt::iniSections("READ.INI"), (std::vector<std::string>{"Fonts", "Quotes", "G\xC9N\xC9RAL"}));
  auto entries = rt::iniEntries("FONTS", "read.ini");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "FontName");
  EXPECT_EQ(entries[0].value, "Arial Unicode");
  EXPECT_EQ(entries[1].name, "FontSize");
  EXPECT_EQ(entries[1].value, "10");
}

TEST_F(Ini, EditsKeepEveryOtherLine) {
  const std::string before =
      "; preferences\r\n"
      "[Setup]\r\n"
      "  UserLanguage = enu\r\n"
      "bogus line\r\n"
      "Locale=1033\r\n"
      "; end of setup\r\n"
      "\r\n"
      "[Other]\r\n"
      "x=1";  // no line end at the end of the file
  writeFile("prefs.ini", before);

  EXPECT_TRUE(rt::PUTINI("SETUP", "userlanguage", "fra", "prefs.ini"));  // in place, own spelling kept
  EXPECT_TRUE(rt::PUTINI("setup", "LtfExt", "  ltf  ", "prefs.ini"));    // after the section's last entry
  EXPECT_TRUE(rt::PUTINI("Setup", "Locale", std::nullopt, "prefs.ini"));
  EXPECT_TRUE(rt::PUTINI("Setup", "Hot Keys", "", "prefs.ini"));
  EXPECT_TRUE(rt::PUTINI("other", "y", "2\r\nz=3", "prefs.ini"));          // a line break ends the value
  EXPECT_TRUE(rt::PUTINI("Paths", "LibSrc", "C:\\Lib", "prefs.ini"));
  EXPECT_EQ(readFile("prefs.ini"),
            "; preferences\r\n"
            "[Setup]\r\n"
            "  UserLanguage =fra\r\n"
            "bogus line\r\n"
            "LtfExt=ltf\r\n"
            "Hot Keys=\r\n"
            "; end of setup\r\n"
            "\r\n"
            "[Other]\r\n"
            "x=1\r\n"
            "y=2\r\n"
            "[Paths]\r\n"
            "LibSrc=C:\\Lib\r\n");

  EXPECT_TRUE(rt::deleteIniSection("SETUP", "prefs.ini"));
  EXPECT_EQ(readFile("prefs.ini"), "; preferences\r\n[Other]\r\nx=1\r\ny=2\r\n[Paths]\r\nLibSrc=C:\\Lib\r\n");
}

TEST_F(Ini, NewLinesFollowTheFileAndNewFilesUseCrLf) {
  writeFile("unix.ini", "[a]\nx=1\n");
  EXPECT_TRUE(rt::PUTINI("a", "y", "2", "unix.ini"));
  EXPECT_TRUE(rt::PUTINI("b", "z", "3", "unix.ini"));
  EXPECT_EQ(readFile("unix.ini"), "[a]\nx=1\ny=2\n[b]\nz=3\n");

  // Deleting what is not there creates nothing.
  EXPECT_TRUE(rt::PUTINI("File Error", "File Open Error", std::nullopt, ".\\VXLMErr.LOG"));
  EXPECT_FALSE(fs::exists("VXLMErr.LOG"));
  EXPECT_TRUE(rt::PUTINI("File Error", "File Open Error", "Access Denied (5)", ".\\VXLMErr.LOG"));
  EXPECT_EQ(readFile("VXLMErr.LOG"), "[File Error]\r\nFile Open Error=Access Denied (5)\r\n");
  // Quotes keep blanks a value would otherwise lose.
  EXPECT_TRUE(rt::PUTINI("File Error", "Name", "\"  padded  \"", ".\\vxlmerr.log"));
  EXPECT_EQ(rt::GETINI("FILE ERROR", "name", std::nullopt, "VXLMERR.LOG"), "  padded  ");
  EXPECT_EQ(rt::GETINI("File Error", "File Open Error", std::nullopt, ".\\VXLMErr.LOG"), "Access Denied (5)");
}

TEST_F(Ini, EmptyFileNameMeansWinIniAndDriveLettersMapToFolders) {
  EXPECT_TRUE(rt::PUTINI("VX Lingmark V5", "LMTA5", "C:\\LMTA", ""));
  EXPECT_EQ(readFile(dir + "/home/WIN.INI"), "[VX Lingmark V5]\r\nLMTA5=C:\\LMTA\r\n");
  EXPECT_EQ(rt::GETINI("vx lingmark v5", "lmta5"), "C:\\LMTA");

  setEnv("LM_DRIVE_C", dir + "/c");
  fs::create_directories(dir + "/c/Prog");
  EXPECT_TRUE(rt::PUTINI("Paths", "LibSrc", "x", "C:\\PROG\\LMSM.ini"));
  EXPECT_EQ(rt::GETINI("Paths", "LibSrc", std::nullopt, dir + "/c/Prog/lmsm.INI"), "x");

  EXPECT_FALSE(rt::PUTINI("Paths", "LibSrc", "x", "C:\\Nowhere\\LMSM.ini"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoPath);
  writeFile("locked.ini", "[a]\r\nx=1\r\n");
  fs::permissions("locked.ini", fs::perms::owner_read);
  EXPECT_FALSE(rt::PUTINI("a", "x", "2", "locked.ini"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "locked.ini"), "1");
}

TEST_F(Ini, NamesThatWouldChangeWhatTheFileSaysAreRefused) {
  const std::string before = "[a]\r\nx=1\r\n";
  writeFile("names.ini", before);
  const struct {
    std::string section, entry;
  } refused[] = {
      {"a\nEVIL", "x"}, {"a", "x\r\nEVIL"}, {"a", std::string("x\0y", 3)},
      {"a\tb", "x"},    {"a", "x\x7F"},     {"a", "x=y"},
      {"a", "[b]"},     {"a", ";x"},        {"", "x"},
      {"a", "  "},
  };
  for (const auto& r : refused) {
    rt::clearError();
    EXPECT_FALSE(rt::PUTINI(r.section, r.entry, "v", "names.ini")) << r.section << "/" << r.entry;
    EXPECT_EQ(rt::ERRORCODE(), rt::err::BadParm) << r.section << "/" << r.entry;
  }
  EXPECT_EQ(readFile("names.ini"), before);
  // A bracket inside a name reads back as written.
  EXPECT_TRUE(rt::PUTINI("a]b", "x[1]", "v", "names.ini"));
  EXPECT_EQ(rt::GETINI("a]b", "x[1]", std::nullopt, "names.ini"), "v");
}

TEST_F(Ini, WritersOnManyThreadsLoseNoUpdate) {
  constexpr int kThreads = 8, kEach = 40;
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failed] {
      // A writer kept from the lock past its limit (a busy machine) fails
      // with "locked" and leaves the file as it was; it tries again, as its
      // user would. Any other failure counts.
      for (int i = 0; i < kEach; ++i)
        while (!rt::PUTINI("T" + std::to_string(t % 2), "K" + std::to_string(t) + "_" + std::to_string(i),
                           std::to_string(i), "shared.ini"))
          if (rt::ERRORCODE() != rt::err::IsLocked) {
            ++failed;
            break;
          }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(rt::iniEntries("T0", "shared.ini").size() + rt::iniEntries("T1", "shared.ini").size(),
            static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(rt::GETINI("T1", "K7_39", std::nullopt, "shared.ini"), "39");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

}  // namespace
