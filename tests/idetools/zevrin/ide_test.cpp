// IDE discovery, the redirection file (RED) and the accessory menu (MENU).

#include <filesystem>
#include <set>

#include "idetools/environment_d.h"
#include "idetools/vxcl/envvar.h"
#include "idetools/zevrin/zevrin_fixture.h"
#include "platform/rt/ini.h"
#include "platform/rt/textencoding.h"
#include "platform/win/registry.h"

namespace {

using IdeCommands = ZevrinTest;

TEST_F(IdeCommands, DiscoveryComparesTheWholeVersion) {
  writeFile(dir + "/home/WIN.INI",
            "[Clarion 5.5  Enterprise Edition]\r\nRoot=C:\\C55\\\r\nexename=C55EE\r\n"
            "[Cw 20]\r\nroot=C:\\CW20\r\nexename=CW\r\n"
            "[Clarion 4]\r\nroot=C:\\C4\r\n");
  const struct {
    const char* version;
    const char* redFile;  // blank: the run ends with the box
    const char* box;
  } cases[] = {
      {"5.5", "C:\\C55\\Bin\\Clarion5.red", ""},  // neither C55EE.red nor C55PE.red there
      {"55", "C:\\C55\\Bin\\Clarion5.red", ""},
      {"2.0", "C:\\CW20\\Bin\\Cw20.red", ""},  // from the plain section, given a trailing "\"
      {"6.0", "", "Zevrin: Zevrin : Unknown Clarion Version [6.0]"},
      {"4", "", "Installation Warning: [Clarion4] Zevrin: Exe File Name not found: "},
  };
  for (const auto& c : cases) {
    driver->dialogs().clear();
    zevrin::IdeFacts ide;
    int halted = 0;
    try {
      ide = zevrin::FindIde(c.version);
    } catch (const rt::Halt& h) {
      halted = h.code;
    }
    EXPECT_EQ(ide.redFile, c.redFile) << c.version;
    EXPECT_EQ(halted, *c.box ? zevrin::kFailed : 0) << c.version;
    EXPECT_EQ(boxes(), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.version;
  }
}

// The IDE's files lie in its Bin folder: an executable name that leads out
// of it finds no IDE, and nothing is written anywhere.
TEST_F(IdeCommands, AnExeNameThatIsAPathFindsNoIde) {
  installIde();
  for (const char* exeName : {"..\\..\\x", "../../x", "..", "sub\\C60EE", "sub/C60EE"}) {
    SCOPED_TRACE(exeName);
    driver->dialogs().clear();
    rt::PUTINI("Clarion 6.0  Enterprise Edition", "exename", exeName);
    EXPECT_EQ(zevrin({"MENU", "Tool", "TOOL", "tool.exe", "60"}), zevrin::kFailed);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Installation Warning: [Clarion6.0] Zevrin: Exe File Name not found: "});
  }
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/c")) files.push_back(e.path().string());
  EXPECT_EQ(files, (std::vector<std::string>{dir + "/c/C60", dir + "/c/C60/Bin"}));
}

TEST_F(IdeCommands, RedAddsAPathOnce) {
  installIde();
  // Without the edition's file the version's other one is used.
  writeFile(ideFile("C60PE.red"), "[Common]\r\n*.tpl=.; %ROOT%\\template\r\n");
  EXPECT_EQ(zevrin({"RED", "Common", "*.tpl", "\\:ROOT\\Mine", "60"}), 0);
  EXPECT_EQ(zevrin({"RED", "Common", "*.tpl", "%root%\\MINE", "60"}), 0);  // already there in other case
  EXPECT_EQ(zevrin({"RED", "Common", "*.tpl", "\\:root\\temp", "60"}), 0);  // a part of an item is another path
  EXPECT_EQ(zevrin({"RED", "Debug32", "*.lib", "\\:root\\lib32", "60"}), 0);
  // A name that would change what the file says is refused.
  EXPECT_EQ(zevrin({"RED", "Com]mon", "*.tpl", "x", "60"}), zevrin::kUsage);
  EXPECT_EQ(zevrin({"RED", "Common", "a=b", "x", "60"}), zevrin::kUsage);
  EXPECT_EQ(readFile(ideFile("C60PE.red")), "[Common]\r\n*.tpl=.; %ROOT%\\template; %ROOT%\\Mine; %ROOT%\\temp\r\n"
                                            "[Debug32]\r\n*.lib=%ROOT%\\lib32\r\n");
}

TEST_F(IdeCommands, MenuReplacesByTagAndPutsHelpFirst) {
  installIde();
  writeFile(ideFile("C60EE.ini"),
            "[User Menus]\r\n1=Tools/Zeta|ZETA\r\n2=&Accessories/Tool|Tool\r\n3=&Accessories/Other|OTHER\r\n"
            "[User Applications]\r\nZETA=zeta.exe\r\nTOOL=old.exe\r\n");
  // "tool" finds the entry stored as "Tool"; every entry under the old
  // "&Accessories" moves to "A&ccessories", not only the one replaced.
  EXPECT_EQ(zevrin({"MENU", "New Tool", "tool", "\\:ROOT\\Bin\\tool.exe", "60"}), 0);
  EXPECT_EQ(zevrin({"MENU", "Help/Manual", "MAN", "\\:root\\Doc\\manual.pdf", "60"}), 0);
  EXPECT_EQ(zevrin({"MENU", "Odd", "A=B", "odd.exe", "60"}), zevrin::kUsage);
  auto menu = [&](const char* n) { return rt::GETINI("User Menus", n, "", "C:\\C60\\Bin\\C60EE.ini"); };
  auto app = [&](const char* n) { return rt::GETINI("User Applications", n, "", "C:\\C60\\Bin\\C60EE.ini"); };
  EXPECT_EQ(menu("1"), "A&ccessories/Help/Manual|MAN");
  EXPECT_EQ(menu("2"), "A&ccessories/New Tool|tool");
  EXPECT_EQ(menu("3"), "A&ccessories/Other|OTHER");
  EXPECT_EQ(menu("4"), "Tools/Zeta|ZETA");
  EXPECT_EQ(menu("5"), "");
  EXPECT_EQ(app("tool"), "C:\\C60\\Bin\\tool.exe");
  EXPECT_EQ(app("MAN"), "C:\\C60\\Doc\\manual.pdf");
  EXPECT_EQ(app("ZETA"), "zeta.exe");
}

// A list past the ten-thousandth entry: the new item goes after the last
// one and no entry of another tag is written over.
TEST_F(IdeCommands, MenuPastTheTenThousandthEntryAddsAfterTheLast) {
  installIde();
  std::string text = "[User Menus]\r\n";
  for (int i = 1; i <= 10005; ++i) text += std::to_string(i) + "=Tools/Item|T" + std::to_string(i) + "\r\n";
  writeFile(ideFile("C60EE.ini"), text + "[User Applications]\r\n");
  EXPECT_EQ(zevrin({"MENU", "New", "NEW", "C:\\n.exe", "60"}), 0);
  std::set<std::string> tags;
  for (const rt::IniEntry& e : rt::iniEntries("User Menus", "C:\\C60\\Bin\\C60EE.ini"))
    tags.insert(e.value.substr(e.value.find('|') + 1));
  EXPECT_EQ(tags.size(), 10006u);
  EXPECT_EQ(tags.count("T10001"), 1u);
  EXPECT_EQ(tags.count("NEW"), 1u);
  EXPECT_NE(rt::GETINI("User Menus", "10006", "", "C:\\C60\\Bin\\C60EE.ini"), "");
}

// The IDE's files and WIN.INI in the encodings a person's editor may save:
// each is read, and changed in its own encoding, or left as it was with a
// word in the log.
TEST_F(IdeCommands, IdeFilesWithAByteOrderMarkKeepTheirEncoding) {
  installIde();
  const std::string winIni = readFile(dir + "/home/WIN.INI");
  writeFile(dir + "/home/WIN.INI", rt::encodeText(winIni, rt::TextEncoding::Utf8Bom));
  writeFile(ideFile("C60EE.ini"),
            rt::encodeText("[User Menus]\r\n1=Tools/Zeta|ZETA\r\n[User Applications]\r\nZETA=zeta.exe\r\n",
                           rt::TextEncoding::Utf16Le));
  writeFile(ideFile("C60PE.red"), rt::encodeText("[Common]\r\n*.tpl=.\r\n", rt::TextEncoding::Utf16Be));
  EXPECT_EQ(zevrin({"MENU", "Caf\xE9", "CAFE", "cafe.exe", "60"}), 0);
  EXPECT_EQ(zevrin({"RED", "Common", "*.tpl", "C:\\Mine", "60"}), 0);
  EXPECT_EQ(readFile(ideFile("C60EE.ini")),
            rt::encodeText("[User Menus]\r\n1=A&ccessories/Caf\xE9|CAFE\r\n2=Tools/Zeta|ZETA\r\n"
                           "[User Applications]\r\nZETA=zeta.exe\r\nCAFE=cafe.exe\r\n",
                           rt::TextEncoding::Utf16Le));
  EXPECT_EQ(readFile(ideFile("C60PE.red")),
            rt::encodeText("[Common]\r\n*.tpl=.; C:\\Mine\r\n", rt::TextEncoding::Utf16Be));
  EXPECT_EQ(readFile(dir + "/home/WIN.INI"), rt::encodeText(winIni, rt::TextEncoding::Utf8Bom));
  // A character the code page lacks would be lost: the file stays as it was.
  using namespace std::string_literals;
  const std::string chinese = "\xFF\xFE[\0U\0s\0e\0r\0 \0M\0e\0n\0u\0s\0]\0\r\0\n\0"
                              "1\0=\0-N|\0Z\0\r\0\n\0"s;  // 1=U+4E2D|Z
  writeFile(ideFile("C60EE.ini"), chinese);
  EXPECT_EQ(zevrin({"MENU", "Other", "OTHER", "other.exe", "60"}), zevrin::kFailed);
  EXPECT_EQ(readFile(ideFile("C60EE.ini")), chinese);
  EXPECT_NE(logLines().back().find("is in UTF-16 little-endian"), std::string::npos) << logLines().back();
}

// A parameter is never cut to its field: a cut path names another folder.
TEST_F(IdeCommands, AParameterLongerThanItsFieldIsRefusedNotCut) {
  installIde();
  writeFile(ideFile("C60PE.red"), "[Common]\r\n*.tpl=.\r\n");
  const std::string longPath = "C:\\" + std::string(300, 'p');
  EXPECT_EQ(zevrin({"RED", "Common", "*.tpl", longPath, "60"}), zevrin::kFailed);
  EXPECT_EQ(zevrin({"RED", "Common", "*.tpl", std::string(255, 'q'), "60"}), 0);
  EXPECT_EQ(readFile(ideFile("C60PE.red")), "[Common]\r\n*.tpl=.; " + std::string(255, 'q') + "\r\n");
  const auto log = logLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("ERROR ********* A parameter is longer than 255 characters"), std::string::npos) << log[0];
  // A command list's field too: that command is left out, the next one runs.
  writeFile("list.ini",
            "[Zevrin]\r\nNumCommands=2\r\n[Zevrin1]\r\nCommand1=RED\r\nCommand2=Common\r\nCommand3=*.tpl\r\n"
            "Command4=" +
                longPath +
                "\r\nCommand5=60\r\n[Zevrin2]\r\nCommand1=RED\r\nCommand2=Common\r\n"
                "Command3=*.tpl\r\nCommand4=C:\\Short\r\nCommand5=60\r\n");
  EXPECT_EQ(zevrin({"INI", "list.ini"}), zevrin::kFailed);
  EXPECT_EQ(readFile(ideFile("C60PE.red")), "[Common]\r\n*.tpl=.; " + std::string(255, 'q') + "; C:\\Short\r\n");
}

// The environment command is VXCL's; Zevrin logs it first and requires both parameters.
TEST_F(IdeCommands, EnvAddsTheValueToTheSystemVariableOnce) {
  EXPECT_EQ(zevrin({"ENV", "LMTOOLS", "C:\\Tools"}), 0);
  EXPECT_EQ(zevrin({"environment", "lmtools", "c:\\tools"}), 0);
  EXPECT_EQ(zevrin({"ENV", "LMTOOLS"}), zevrin::kUsage);
  win::HKEY key;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                               0, win::KEY_QUERY_VALUE, &key),
            0);
  char data[64] = {};
  win::DWORD size = sizeof data;
  EXPECT_EQ(win::RegQueryValueExA(key, "LMTOOLS", nullptr, nullptr, reinterpret_cast<unsigned char*>(data), &size), 0);
  win::RegCloseKey(key);
  EXPECT_STREQ(data, "C:\\Tools");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"ENV LMTOOLS C:\\Tools  ", "ENVIRONMENT lmtools c:\\tools  ",
                                                  "ENV LMTOOLS   ", "Invalid Command - ENV LMTOOLS   "}));
}

// On the older family Zevrin makes C:\AutoExec.Bat; one it cannot open ends the run.
TEST_F(IdeCommands, EnvOnTheOlderFamilyMakesTheStartUpFile) {
  setEnv("LM_WIN9X", "1");
  EXPECT_EQ(zevrin({"ENV", "Path", "C:\\Vx"}), 0);
  EXPECT_EQ(readFile(dir + "/c/AutoExec.Bat"), "SET PATH=C:\\VX;%PATH%\r\n");
  std::filesystem::remove(dir + "/c/AutoExec.Bat");
  std::filesystem::create_directories(dir + "/c/AutoExec.Bat");
  EXPECT_EQ(zevrin({"ENV", "Path", "C:\\Vx"}), zevrin::kUsage);
  EXPECT_EQ(logLines().back(), "Invalid Command - ENV Path C:\\Vx  Access Denied: C:\\AutoExec.Bat");
}

// As VXCL's (the same cases): a refused value is logged with its reason and the run fails.
TEST_F(IdeCommands, EnvWritesWhatANewSessionReadsAsGivenAndRefusesWhatItCannotHold) {
  auto registryValue = [](const char* name) -> std::optional<std::string> {
    win::HKEY key;
    if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                           0, win::KEY_QUERY_VALUE, &key) != 0)
      return std::nullopt;
    char data[256] = {};
    win::DWORD size = sizeof data - 1;
    const bool found = win::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<unsigned char*>(data), &size) == 0;
    win::RegCloseKey(key);
    return found ? std::optional<std::string>(data) : std::nullopt;
  };
  for (const EnvCase& c : kEnvCases) {
    SCOPED_TRACE(c.name);
    const std::size_t logged = readFile(zevrin::logFile()).size();
    EXPECT_EQ(zevrin({"ENV", c.name, c.value}), c.status);
    const std::string log = readFile(zevrin::logFile()).substr(logged);
    if (c.status == 0) {
      EXPECT_EQ(registryValue(c.name), std::optional<std::string>(c.value));
      EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    } else {
      EXPECT_EQ(registryValue(c.name), std::nullopt);
      EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
  }
  expectEnvironmentLines(vxcl::environmentFile(), dir + "/c", dir + "/home");
}

}  // namespace
