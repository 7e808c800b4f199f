#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/rt/command.h"
#include "platform/rt/driver.h"
#include "platform/rt/ini.h"
#include "platform/rt/textencoding.h"
#include "platform/rt/thread.h"
#include "support/ends_in_time.h"
#include "support/wait_until.h"
#include "vxcl_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class VxclSetupTest : public VxclTest {
 protected:
  // The IDE INI's [User Menus] entries "1", "2", ... up to the first blank.
  Lines userMenus() {
    Lines out;
    for (int n = 1;; ++n) {
      std::string e = rt::GETINI("User Menus", std::to_string(n), "", ide.iniFile);
      if (e.empty()) return out;
      out.push_back(e);
    }
  }
};

TEST_F(VxclSetupTest, UserMenuAddsReplacesAndGroupsEntries) {
  writeFile(ide.iniFile,
            "[User Menus]\r\n1=&Zed|Zed\r\n2=A&ccessories/Help/&Manual|Manual\r\n3=&Edit it|EditIt\r\n"
            "[User Applications]\r\nZed=zed.exe\r\n");
  // "+" is a blank and "-" a sub-menu level; a parameter with blanks is quoted.
  EXPECT_EQ(vxcl({"USERMENU", "Ed", "Tools-&Ed+Pad", "C:\\Ed Pad\\ed.exe", "/a+b", "x y", "6"}), 0);
  EXPECT_EQ(userMenus(), (Lines{"A&ccessories/Help/&Manual|Manual", "&Edit it|EditIt", "Tools/&Ed Pad|Ed",
                                "&Zed|Zed"}));
  EXPECT_NE(readFile(ide.iniFile).find("\r\nEd=\"C:\\Ed Pad\\ed.exe\" /a b \"x y\"\r\n"), std::string::npos);
  // The same AppRef in another case is replaced, not added; "EditIt" is another AppRef.
  EXPECT_EQ(vxcl({"MENU", "ED", "Ac&cessories-Help-Ed", "ed"}), 0);
  EXPECT_EQ(userMenus(), (Lines{"Ac&cessories/Help/Ed|ED", "A&ccessories/Help/&Manual|Manual", "&Edit it|EditIt",
                                "&Zed|Zed"}));
  // A second run changes nothing.
  const std::string before = readFile(ide.iniFile);
  EXPECT_EQ(vxcl({"MENU", "ED", "Ac&cessories-Help-Ed", "ed"}), 0);
  EXPECT_EQ(readFile(ide.iniFile), before);
  // A missing parameter is reported and changes nothing.
  EXPECT_EQ(vxcl({"USERMENU", "Ed", "", "ed"}), 2);
  EXPECT_EQ(captions(), (Lines{"Incorrect Command Line"}));
  EXPECT_EQ(readFile(ide.iniFile), before);
}

TEST_F(VxclSetupTest, UserMenuWaitsUntilTheIdeIsClosed) {
  installStandIn();
  ASSERT_TRUE(standIn.start());
  writeFile(ide.iniFile, "[User Menus]\r\n1=&Zed|Zed\r\n");
  const std::string before = readFile(ide.iniFile);
  boxes->script(rt::BUTTON_CANCEL);
  EXPECT_EQ(vxcl({"USERMENU", "Ed", "Ed", "ed"}), 1);
  EXPECT_EQ(captions(), (Lines{"Add Accessories Item"}));
  // Still open after four OKs: nothing is written either.
  EXPECT_EQ(vxcl({"USERMENU", "Ed", "Ed", "ed"}), 1);
  EXPECT_EQ(captions().size(), 1u + 4u + 1u);
  EXPECT_EQ(readFile(ide.iniFile), before);
  // Closed on the first OK: written.
  boxes->clear();
  boxes->script(rt::BUTTON_OK);
  standIn.stop();
  EXPECT_EQ(vxcl({"USERMENU", "Ed", "Ed", "ed"}), 0);
  EXPECT_EQ(userMenus(), (Lines{"Ed|Ed", "&Zed|Zed"}));
}

TEST_F(VxclSetupTest, IncludeAppendsOnceAfterAnEmptyLine) {
  writeFile(dir + "/c/T/app.tpl", "#TEMPLATE(App)\r\n#INCLUDE('one.tpw')");
  EXPECT_EQ(vxcl({"INCLUDE", "C:\\T\\app.tpl", "two.tpw"}), 0);
  const std::string once = "#TEMPLATE(App)\r\n#INCLUDE('one.tpw')\r\n\r\n#INCLUDE('two.tpw')\r\n";
  EXPECT_EQ(readFile(dir + "/c/T/app.tpl"), once);
  EXPECT_EQ(vxcl({"INCLUDE", "C:\\T\\app.tpl", "two.tpw"}), 0);
  EXPECT_EQ(vxcl({"INCLUDE", "C:\\T\\app.tpl", "one.tpw"}), 0);
  EXPECT_EQ(readFile(dir + "/c/T/app.tpl"), once);
  EXPECT_EQ(vxcl({"INCLUDE", "C:\\T\\missing.tpl", "two.tpw"}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/c/T/missing.tpl"));
  // A template reached through a link is changed where it lies; the link stays.
  writeFile(dir + "/c/T/real.tpl", "#TEMPLATE(Real)\r\n");
  std::filesystem::create_symlink("real.tpl", dir + "/c/T/link.tpl");
  EXPECT_EQ(vxcl({"INCLUDE", "C:\\T\\link.tpl", "two.tpw"}), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/c/T/link.tpl"));
  EXPECT_EQ(readFile(dir + "/c/T/real.tpl"), "#TEMPLATE(Real)\r\n\r\n#INCLUDE('two.tpw')\r\n");
  // A name that would break the line is refused; a read-only template stays as it is.
  EXPECT_EQ(vxcl({"INCLUDE", "C:\\T\\app.tpl", "x')"}), 2);
  std::filesystem::permissions(dir + "/c/T/app.tpl", std::filesystem::perms::owner_read);
  EXPECT_EQ(vxcl({"INCLUDE", "C:\\T\\app.tpl", "three.tpw"}), 1);
  EXPECT_EQ(readFile(dir + "/c/T/app.tpl"), once);
}

// A template that is no file is refused at once with what it is: a FIFO is
// not waited on, a device not read without end, and nothing is made beside it.
TEST_F(VxclSetupTest, IncludeRefusesATemplateThatIsNotARegularFile) {
  std::filesystem::create_directories(dir + "/c/T/folder.tpl");
  ASSERT_EQ(::mkfifo((dir + "/c/T/fifo.tpl").c_str(), 0644), 0);
  const struct {
    std::string templateFile, says;
  } cases[] = {
      {"C:\\T\\fifo.tpl", "C:\\T\\fifo.tpl is not a regular file"},
      {"/dev/zero", "/dev/zero is not a regular file"},
      {"C:\\T\\folder.tpl", "C:\\T\\folder.tpl is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateFile);
    // In a child, so that a read that hangs fails the test instead.
    EXPECT_EQ(exitStatusInTime([&] {
                const int status = vxcl({"INCLUDE", c.templateFile, "two.tpw"});
                const auto shown = boxes->calls();
                const bool said = shown.size() == 1 && shown[0].caption == "Include Command Error" &&
                                  shown[0].text.find("|" + c.says) != std::string::npos;
                return said ? status : 99;
              }),
              1);
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/c/T")) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Lines{"fifo.tpl", "folder.tpl"}));
}

// A line break or another control character in a parameter would make the
// file say something else (a line of its own, a broken section header).
TEST_F(VxclSetupTest, ParametersThatWouldChangeWhatTheFileSaysAreRefused) {
  writeFile(ide.iniFile, "[User Menus]\r\n1=Tools/Old|OLD\r\n[User Applications]\r\nOLD=old.exe\r\n");
  writeFile(ide.redFile, "[Common]\r\n*.clw=.\r\n");
  const std::string ini = readFile(ide.iniFile), red = readFile(ide.redFile);
  const std::vector<std::string> refused[] = {
      {"USERMENU", "X\nEVIL", "M", "C:\\t.exe"},
      {"USERMENU", "App", "Tools-Ne\rw", "C:\\t.exe"},
      {"USERMENU", "App", "Tools", "C:\\t.exe", "/a\tb"},
      {"RED", "Common", "*.CLW\nEVIL", "C:\\B"},
      {"RED", "Com\nmon", "*.clw", "C:\\B"},
      {"RED", "Common", "*.clw", "C:\\B\r\nEVIL=1"},
      {"ABCPATH", "C:\\Abc\nEVIL"},
  };
  for (const auto& args : refused) {
    boxes->clear();
    EXPECT_EQ(vxcl(args), 2) << args[0] << " " << args[2];
    EXPECT_EQ(boxes->calls().size(), 1u) << args[0] << " " << args[2];
  }
  EXPECT_EQ(readFile(ide.iniFile), ini);
  EXPECT_EQ(readFile(ide.redFile), red);
}

TEST_F(VxclSetupTest, RedirectionAddsAPathOnceInAnyCase) {
  writeFile(ide.redFile, "[Common]\r\n*.clw=.;C:\\Lib\r\n");
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw", "C:\\New Lib", "6"}), 0);
  EXPECT_EQ(vxcl({"REDIRECT", "Common", "*.clw", "c:\\new lib"}), 0);
  EXPECT_EQ(vxcl({"REDIRECTION", "Common", "*.clw", "C:\\Li"}), 0);  // no substring match
  EXPECT_EQ(vxcl({"RED", "Debug", "*.inc", "C:\\Inc"}), 0);
  EXPECT_EQ(readFile(ide.redFile), "[Common]\r\n*.clw=.;C:\\Lib;C:\\New Lib;C:\\Li\r\n[Debug]\r\n*.inc=C:\\Inc\r\n");
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw"}), 2);
  EXPECT_EQ(captions(), (Lines{"Redirecton Command Error"}));
}

// WIN.INI and the IDE's files as an editor may save them, with a byte-order
// mark: the IDE is found, the first [User Menus] is the one changed, and
// each file keeps its encoding.
TEST_F(VxclSetupTest, FilesWithAByteOrderMarkAreFoundAndKeepTheirEncoding) {
  writeFile(dir + "/home/WIN.INI", rt::encodeText(readFile(dir + "/home/WIN.INI"), rt::TextEncoding::Utf16Le));
  writeFile(ide.iniFile, rt::encodeText("[User Menus]\r\n1=&Zed|Zed\r\n[User Applications]\r\nZed=zed.exe\r\n",
                                        rt::TextEncoding::Utf8Bom));
  writeFile(ide.redFile, rt::encodeText("[Common]\r\n*.clw=.\r\n", rt::TextEncoding::Utf16Be));
  EXPECT_EQ(vxcl({"USERMENU", "Caf", "Tools-Caf\xE9", "caf.exe"}), 0);
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw", "C:\\Lib"}), 0);
  EXPECT_TRUE(boxes->calls().empty());
  EXPECT_EQ(readFile(ide.iniFile),
            rt::encodeText("[User Menus]\r\n1=Tools/Caf\xE9|Caf\r\n2=&Zed|Zed\r\n[User Applications]\r\nZed=zed.exe\r\n"
                           "Caf=caf.exe\r\n",
                           rt::TextEncoding::Utf8Bom));
  EXPECT_EQ(readFile(ide.redFile), rt::encodeText("[Common]\r\n*.clw=.;C:\\Lib\r\n", rt::TextEncoding::Utf16Be));
  const rt::DecodedText winIni = rt::decodeText(readFile(dir + "/home/WIN.INI"));
  EXPECT_EQ(winIni.encoding, rt::TextEncoding::Utf16Le);
  EXPECT_TRUE(winIni.exact);
}

TEST_F(VxclSetupTest, LibSrcSetsThePathAndStartsTheIde) {
  installStandIn();
  EXPECT_EQ(vxcl({"ABCPATH", "C:\\Proj\\Abc", "60"}), 0);
  EXPECT_EQ(rt::GETINI("Paths", "Libsrc", "", ide.iniFile), "C:\\PROJ\\ABC");
  EXPECT_TRUE(standIn.waitUntilAnswering(kWaitLimit));
  EXPECT_EQ(StandInIde::starts(), 1);
  EXPECT_EQ(vxcl({"LIBSRC"}), 2);
  EXPECT_EQ(captions(), (Lines{"Set ABC Library Directory"}));
}

TEST_F(VxclSetupTest, RunStartsTheProgramWithItsOwnArguments) {
  EXPECT_EQ(vxcl({"RUN", "touch", "a b.txt", "c;d"}), 0);
  waitUntil([] { return std::filesystem::exists("c;d"); });
  EXPECT_TRUE(std::filesystem::exists("a b.txt"));
  EXPECT_TRUE(std::filesystem::exists("c;d"));
  EXPECT_EQ(vxcl({"RUN", "no-such-program-anywhere"}), 1);
  EXPECT_EQ(vxcl({"RUN"}), 2);
  EXPECT_EQ(captions(), (Lines{"Run Command Error", "Run Command Error"}));
}

// ---- template registration ----

TEST_F(VxclSetupTest, RegSendsTheFilesToTheRunningIde) {
  installStandIn();
  ASSERT_TRUE(standIn.start());
  writeFile(ide.iniFile, "[Environment]\r\nAutoPick=on\r\n");
  writeFile(dir + "/a.tpl", "");
  writeFile(dir + "/b c.tpl", "");
  EXPECT_EQ(vxcl({"REG", "a.tpl", "b c.tpl", "6"}), 0);
  EXPECT_EQ(StandInIde::executed(), (Lines{"[RegisterTemplateChain(\"a.tpl\" \"b c.tpl\",0)]"}));
  EXPECT_EQ(rt::GETINI("Environment", "AutoPick", "", ide.iniFile), "on");
  EXPECT_EQ(rt::GETINI("Connect", "Before Run", "", ".\\VXDE.LOG"), "") << "connected at once";
  EXPECT_EQ(StandInIde::starts(), 1);
  // A missing file is reported and skipped; a name that would end the command is refused.
  writeFile(dir + "/x]y.tpl", "");
  EXPECT_EQ(vxcl({"REG", "gone.tpl", "x]y.tpl", "a.tpl"}), 1);
  EXPECT_EQ(captions(), (Lines{"VXCL Register Error", "VXCL Register Error"}));
  EXPECT_EQ(StandInIde::executed().back(), "[RegisterTemplateChain(\"a.tpl\",0)]");
}

TEST_F(VxclSetupTest, ThePleaseWaitWindowShowsTheFilesWhileTheIdeStarts) {
  // An IDE that takes a moment to answer once started.
  writeFile(dir + "/bin/C60EE", "#!/bin/sh\nexec '" + StandInIde::program() + "' --delay 1500 \"$@\"\n");
  std::filesystem::permissions(dir + "/bin/C60EE", std::filesystem::perms::owner_all);
  writeFile(dir + "/a.tpl", "");
  rt::setResponder(nullptr);
  rt::TestDriver d;
  const rt::Library lib = lm::translationLibrary();
  const int hooks = rt::registerThreadHooks(lib.name, lib.threadStart, lib.threadEnd);
  rt::setCommandLine("REG a.tpl");
  int status = -1;
  long thread = d.start("Reg", [&] { status = vxcl::runCommand(); });
  rt::WindowRef w = d.waitWindow("Please Wait...");
  ASSERT_TRUE(w);
  EXPECT_EQ(rt::CLIP(w.get(2, rt::PROP_ScreenText)), "\"a.tpl\"");
  ASSERT_TRUE(d.waitThreadEnd(thread));
  rt::unregisterThreadHooks(hooks);
  rt::setCommandLine("");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(StandInIde::executed(), (Lines{"[RegisterTemplateChain(\"a.tpl\",0)]"}));
}

TEST_F(VxclSetupTest, CtrlCWhileRegWaitsForTheIdePutsAutoPickBack) {
  // An IDE that starts but never answers.
  writeFile(dir + "/bin/C60EE", "#!/bin/sh\nexec '" + StandInIde::program() + "' --service Nobody\n");
  std::filesystem::permissions(dir + "/bin/C60EE", std::filesystem::perms::owner_all);
  writeFile(ide.iniFile, "[Environment]\r\nAutoPick=on\r\n");
  writeFile(dir + "/a.tpl", "");
  setEnv("LM_BACKEND", "headless");
  std::string program = LM_VXCL, word = "REG", file = "a.tpl";
  char* argv[] = {program.data(), word.data(), file.data(), nullptr};
  // Started as from an interactive shell: SIGINT at its default, nothing
  // blocked, whatever the suite inherited (a background job ignores SIGINT,
  // and a program keeps a signal it was started ignoring ignored).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t sigint, none;
  sigemptyset(&sigint);
  sigaddset(&sigint, SIGINT);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &sigint);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attr, argv, environ), 0);
  posix_spawnattr_destroy(&attr);
  // Waiting: the IDE was started and its pick list switched off.
  ASSERT_TRUE(waitUntil([] { return StandInIde::starts() != 0; }));
  EXPECT_EQ(rt::GETINI("Environment", "AutoPick", "", ide.iniFile), "off");
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(readFile(ide.iniFile), "[Environment]\r\nAutoPick=on\r\n");
}

// AutoPick, switched off for the registration, is taken back so that the
// IDE's file is as it was, byte for byte, whatever it held.
TEST_F(VxclSetupTest, RegLeavesTheIdesIniAsItWas) {
  using namespace std::string_literals;
  const std::string starts[] = {
      "[User Menus]\r\n1=&Zed|Zed\r\n",
      "[User Menus]\r\n1=&Zed|Zed",  // no line end at the end
      "[Environment]\nAutoPick = 'on' ",
      "",
      "\x93\0[\r\rzz=\xff\n\x01\r\n\x80"s,  // random bytes
  };
  writeFile(dir + "/a.tpl", "");
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    writeFile(ide.iniFile, start);
    EXPECT_EQ(vxcl({"REG", "a.tpl"}), 1);
    EXPECT_EQ(readFile(ide.iniFile), start);
  }
}

// The take-back after the registration gives the file back byte for byte
// only when nobody changed it meanwhile: a change another program made while
// the IDE was asked (here while the failure's box is up) stays, and only
// AutoPick is put back.
TEST_F(VxclSetupTest, RegTakesBackOnlyAutoPickWhenTheFileChangedMeanwhile) {
  struct ChangingResponder : rt::HeadlessResponder {
    std::string ini;
    rt::DialogAnswer answer(const rt::DialogRequest& r) override {
      EXPECT_EQ(rt::GETINI("Environment", "AutoPick", "", ini), "off") << "the box comes before the take-back";
      EXPECT_TRUE(rt::PUTINI("User Menus", "1", "&Zed|Zed", ini));
      return HeadlessResponder::answer(r);
    }
  };
  auto changing = std::make_shared<ChangingResponder>();
  changing->ini = ide.iniFile;
  rt::setResponder(changing);
  writeFile(ide.iniFile, "[Environment]\r\nAutoPick=yes\r\n");
  writeFile(dir + "/a.tpl", "");
  EXPECT_EQ(vxcl({"REG", "a.tpl"}), 1);  // nothing to start: the box, then the take-back
  ASSERT_EQ(changing->calls().size(), 1u);
  EXPECT_EQ(readFile(ide.iniFile), "[Environment]\r\nAutoPick=yes\r\n[User Menus]\r\n1=&Zed|Zed\r\n");
}

TEST_F(VxclSetupTest, RegStartsTheIdeOrReportsThatNobodyAnswered) {
  writeFile(ide.iniFile, "[Environment]\r\nAutoPick=yes\r\n");
  writeFile(dir + "/a.tpl", "");
  // Nothing to start: reported, and AutoPick is put back.
  EXPECT_EQ(vxcl({"REG", "a.tpl"}), 1);
  EXPECT_EQ(captions(), (Lines{"VXCL Register Error"}));
  EXPECT_EQ(rt::GETINI("Environment", "AutoPick", "", ide.iniFile), "yes");
  EXPECT_EQ(rt::GETINI("Connect", "Run Error", "", ".\\VXDE.LOG"), "2");
  // The IDE starts by its name and answers a moment later.
  installStandIn();
  EXPECT_EQ(vxcl({"REG", "a.tpl"}), 0);
  EXPECT_EQ(StandInIde::executed(), (Lines{"[RegisterTemplateChain(\"a.tpl\",0)]"}));
  EXPECT_EQ(rt::GETINI("Connect", "Before Run", "", ".\\VXDE.LOG"), "C60EE");
  EXPECT_EQ(rt::GETINI("Environment", "AutoPick", "", ide.iniFile), "yes");
}

}  // namespace
