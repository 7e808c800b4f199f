#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "idetools/vxcl/vxcl.h"
#include "platform/rt/ini.h"
#include "vxcl_fixture.h"

namespace {

using Tokens = std::vector<std::string>;

TEST(VxclTokens, QuotesBlanksAndEmptyTokens) {
  struct Case {
    const char* line;
    Tokens tokens;
  } cases[] = {
      {"REG a.tpl  b.tpl   ", {"REG", "a.tpl", "b.tpl"}},
      {"\"CMD\"", {"CMD"}},
      {"RUN ab\"cd ef\" x", {"RUN", "cd ef", "x"}},  // a quote inside a word starts a new token
      {"RUN \"open to the end", {"RUN", "open to the end"}},
      {"RED \"\" Entry", {"RED", "", "Entry"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(vxcl::tokenize(c.line), c.tokens) << c.line;
}

TEST(VxclTokens, VersionsAreWholeTokensOfTheTable) {
  for (const char* v : {"2", "20", "2.0", "4", "5", "55", "5.5", "6", "60", "6.0", "6.1", "6.2", "6.3"})
    EXPECT_TRUE(vxcl::isVersion(v)) << v;
  for (const char* v : {" ", "0", "5 ", "6.4", "2 4", "", ".0", "600"}) EXPECT_FALSE(vxcl::isVersion(v)) << v;
  // Only where a version is expected: the last token past the required ones.
  vxcl::CommandLine cl;
  cl.tokens = {"REG", "6"};
  EXPECT_FALSE(cl.takeVersionAt(0));
  EXPECT_EQ(cl.count(), 2u);
  cl.tokens = {"REG", "a.tpl", "55"};
  EXPECT_TRUE(cl.takeVersionAt(3));
  EXPECT_EQ(cl.version, "55");
  EXPECT_EQ(cl.tokens, (Tokens{"REG", "a.tpl"}));
}

TEST_F(VxclTest, WordsAreDispatchedInAnyCaseAndTheRestGetsHelp) {
  EXPECT_EQ(vxcl({"cmd"}), 0);
  EXPECT_EQ(vxcl({"Cmd"}), 0);
  EXPECT_EQ(vxcl({"NOSUCH", "x"}), 2);
  EXPECT_EQ(captions(), (Tokens{"VXCL Utility", "VXCL Utility", "VXInstall"}));
  EXPECT_NE(boxes->calls()[0].text.find("|     USERMENU AppRef Menu+Display-Menu+Display CommandLine"),
            std::string::npos);
}

TEST_F(VxclTest, TheTranslationFileIsChosenForEveryWord) {
  // No file: the entry is cleared and texts stay as written.
  rt::PUTINI("VXCL", "LangFile", "C:\\gone\\VXCLLang.str");
  EXPECT_EQ(vxcl({"CMD"}), 0);
  EXPECT_EQ(rt::GETINI("VXCL", "LangFile", "?"), "");
  // A VXCLLang.str in the current folder is found, named in WIN.INI and used.
  writeStr(dir + "/VXCLLang.str", {{"VXCL Utility", "Utilitaire VXCL"}});
  EXPECT_EQ(vxcl({"CMD"}), 0);
  EXPECT_EQ(rt::GETINI("VXCL", "LangFile", ""), dir + "\\VXCLLang.str");
  EXPECT_EQ(captions().back(), "Utilitaire VXCL");
}

TEST_F(VxclTest, OverlongCommandLinesAreRefusedWhole) {
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw", std::string(250, 'x')}), 2);
  EXPECT_EQ(captions(), (Tokens{"Command Too Long"}));
  EXPECT_EQ(readFile(ide.redFile), "");
}

TEST_F(VxclTest, FromAShellBoxesGoToStandardErrorAndTheStatusSaysHowItWent) {
  setEnv("LM_BACKEND", "headless");
  auto run = [](const std::string& args, std::string& err) {
    std::string command = std::string(LM_VXCL) + " " + args + " 2>&1 >/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    err.clear();
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string err;
  EXPECT_EQ(run("RED Common '*.clw' 'C:\\Lib'", err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(rt::GETINI("Common", "*.clw", "", "C:\\Clarion6\\BIN\\C60EE.RED"), "C:\\Lib");
  EXPECT_EQ(run("RED Common '*.clw' 'C:\\Lib' 4", err), 1);
  EXPECT_EQ(err.rfind("vxcl: Entry Not Found: The VX Command program", 0), 0u) << err;
  EXPECT_EQ(run("USERMENU Ed", err), 2);
  EXPECT_EQ(run("", err), 0) << "the note/version log takes its Ok";
  // --help lists the command words on the standard output.
  FILE* help = ::popen((std::string(LM_VXCL) + " --help").c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, help)) > 0;) out.append(buf, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(help)), 0);
  EXPECT_NE(out.find("\n  USERMENU AppRef "), std::string::npos) << out;
  EXPECT_NE(readFile("Version.vxi").find("EQUATE(' 1.00.0001')"), std::string::npos);
}

// ---- discovery ----

TEST_F(VxclTest, DiscoveryReadsTheVersionsSectionsAndFallsBack) {
  // 6.2 reads the 6.0 sections; without a root there, the plain section; no
  // C60EE.RED: C60PE.RED beside it.
  rt::deleteIniSection("Clarion 6.0  Enterprise Edition");
  rt::PUTINI("Clarion 6.0", "Root", "C:\\C6PE\\");
  rt::PUTINI("Clarion 6.0", "ExeName", "C60PE");
  writeFile(dir + "/c/C6PE/BIN/C60PE.RED", "");
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw", "C:\\Lib", "6.2"}), 0);
  EXPECT_EQ(rt::GETINI("Common", "*.clw", "", "C:\\C6PE\\BIN\\C60PE.RED"), "C:\\Lib");
  // Version 2 names its root under WorkDir, which may end in its BIN folder.
  auto v2 = installIde("Clarion for Windows V2.0", "C:\\BIN\\CW20\\BIN", "CW", "Cw20.RED", "WorkDir");
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw", "C:\\Lib2", "2"}), 0);
  EXPECT_EQ(rt::GETINI("Common", "*.clw", "", "C:\\BIN\\CW20\\BIN\\Cw20.RED"), "C:\\Lib2");
  EXPECT_TRUE(boxes->calls().empty());
  // An unknown installation: the box says what was looked for, and nothing changes.
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw", "C:\\Lib", "4"}), 1);
  ASSERT_EQ(captions(), (Tokens{"Entry Not Found"}));
  EXPECT_NE(boxes->calls()[0].text.find("EE File: Clarion 4  Enterprise Edition"), std::string::npos);
}

// The IDE's files lie in its BIN folder: an executable name that leads out of
// it finds no IDE, and nothing is written anywhere.
TEST_F(VxclTest, AnExeNameThatIsAPathFindsNoIde) {
  for (const char* exeName : {"..\\..\\x", "../../x", "..", "sub\\C60EE", "sub/C60EE"}) {
    SCOPED_TRACE(exeName);
    boxes->clear();
    rt::PUTINI("Clarion 6.0  Enterprise Edition", "ExeName", exeName);
    EXPECT_EQ(vxcl({"USERMENU", "App", "Tools-Item", "app.exe"}), 1);
    ASSERT_EQ(captions(), (Tokens{"Entry Not Found"}));
    EXPECT_NE(boxes->calls()[0].text.find("ExeName: " + std::string(exeName)), std::string::npos);
  }
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/c")) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (Tokens{dir + "/c/Clarion6", dir + "/c/Clarion6/BIN", dir + "/c/Clarion6/BIN/C60EE.RED",
                           dir + "/c/Clarion6/BIN/C60EE.ini"}));
}

}  // namespace
