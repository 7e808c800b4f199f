// TEMPLATE and MENU against the stand-in IDE, which answers the IDE's DDE
// service and records what reaches it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "idetools/standin.h"
#include "idetools/zevrin/zevrin_fixture.h"
#include "platform/rt/clock.h"
#include "platform/rt/ini.h"

namespace {

class TemplateCommand : public ZevrinTest {
 protected:
  void SetUp() override {
    ZevrinTest::SetUp();
    installIde();
    // The IDE's executable starts the stand-in, as a compatibility layer
    // would start the Windows program.
    writeFile(ideFile("C60EE.exe"), "");
    setEnv("LM_EXE_LAUNCHER", StandInIde::program());
    writeFile(ideFile("C60EE.ini"), "[zevrin]\r\n");
  }
  // Before the folder that names the stand-in's process goes.
  void TearDown() override {
    ide.stop();
    ZevrinTest::TearDown();
  }
  std::string busy() { return rt::GETINI("zevrin", "Busy", "", "C:\\C60\\Bin\\C60EE.ini"); }

  StandInIde ide;
  const std::string registration = "[RegisterTemplateChain(\"C:\\C60\\Tpl\\mine.tpl\",0)]";
};

TEST_F(TemplateCommand, StartsTheIdeOnlyWhenNoneAnswers) {
  writeFile("list.ini",
            "[Zevrin]\r\nNumCommands=2\r\n"
            "[Zevrin1]\r\nCommand1=TEMPLATE\r\nCommand2=\\:root\\Tpl\\mine.tpl\r\nCommand3=60\r\n"
            "[Zevrin2]\r\nCommand1=TEMPLATE\r\nCommand2=\\:root\\Tpl\\mine.tpl\r\nCommand3=60\r\n");
  EXPECT_EQ(zevrin({"INI", "list.ini"}), 0);
  EXPECT_EQ(StandInIde::starts(), 1);
  EXPECT_NE(StandInIde::log().at(0).find(" /n"), std::string::npos);
  EXPECT_EQ(StandInIde::executed(), (std::vector<std::string>{registration, registration}));
  EXPECT_EQ(busy(), "");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(TemplateCommand, RegistersWithTheRunningIde) {
  ASSERT_TRUE(ide.start());
  EXPECT_EQ(zevrin({"TEMPLATE", "\\:ROOT\\Tpl\\mine.tpl", "60"}), 0);
  EXPECT_EQ(StandInIde::starts(), 1);
  EXPECT_EQ(StandInIde::executed(), (std::vector<std::string>{registration}));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"TEMPLATE \\:ROOT\\Tpl\\mine.tpl 60  "}));
}

TEST_F(TemplateCommand, AnIdeThatCannotStartOrANameThatWouldEndTheCommandIsLoggedAtOnce) {
  const std::string start = "[User Menus]\r\n1=Tools/Zeta|ZETA\r\n";
  writeFile(ideFile("C60EE.ini"), start);
  setEnv("LM_EXE_LAUNCHER", std::nullopt);
  const std::int64_t began = rt::clock().nowMs();
  EXPECT_EQ(zevrin({"TEMPLATE", "\\:root\\Tpl\\mine.tpl", "60"}), zevrin::kFailed);
  // The test's clock moves only while the command waits for a started IDE to answer.
  EXPECT_EQ(rt::clock().nowMs(), began) << "no wait for an IDE never started";
  EXPECT_EQ(readFile(ideFile("C60EE.ini")), start);
  ASSERT_TRUE(ide.start());
  EXPECT_EQ(zevrin({"TEMPLATE", "C:\\T\\a\"].tpl", "60"}), zevrin::kFailed);
  EXPECT_TRUE(StandInIde::executed().empty());
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].rfind("TEMPLATE \\:root\\Tpl\\mine.tpl 60  ERROR ********* 2: ", 0), 0u) << lines[1];
  EXPECT_NE(lines[3].find("cannot be sent to Clarion."), std::string::npos) << lines[3];
}

// Busy, set for the registration, is taken back so that the IDE's file is as
// it was, whatever it held; an IDE without the file gets none.
TEST_F(TemplateCommand, AFailedRegistrationLeavesTheIdesIniAsItWas) {
  setEnv("LM_EXE_LAUNCHER", std::nullopt);  // the IDE cannot start
  using namespace std::string_literals;
  const std::string starts[] = {
      "[User Menus]\r\n1=Tools/Zeta|ZETA",  // no line end at the end
      "[zevrin]\nOther=1",
      "",
      "\x93\0[\r\rzz=\xff\n\x01\r\n\x80"s,  // random bytes
  };
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    writeFile(ideFile("C60EE.ini"), start);
    EXPECT_EQ(zevrin({"TEMPLATE", "\\:root\\Tpl\\mine.tpl", "60"}), zevrin::kFailed);
    EXPECT_EQ(readFile(ideFile("C60EE.ini")), start);
  }
  std::filesystem::remove(ideFile("C60EE.ini"));
  EXPECT_EQ(zevrin({"TEMPLATE", "\\:root\\Tpl\\mine.tpl", "60"}), zevrin::kFailed);
  EXPECT_FALSE(std::filesystem::exists(ideFile("C60EE.ini")));
}

// The take-back after the registration gives the file back byte for byte
// only when nobody changed it meanwhile: a change another program made
// while the registration ran stays, and only Busy goes. The change is made
// at the first reading of the clock once Busy is set (the failure's log
// line), which comes before the take-back.
TEST_F(TemplateCommand, BusyAloneIsTakenBackWhenTheFileChangedMeanwhile) {
  struct ChangingClock : rt::ManualClock {
    using ManualClock::ManualClock;
    std::string ini;
    std::atomic<bool> changed{false}, looking{false};
    std::int64_t nowMs() override {
      if (!changed && !looking.exchange(true)) {
        if (rt::GETINI("zevrin", "Busy", "", ini) == "Yes") {
          changed = true;
          EXPECT_TRUE(rt::PUTINI("User Menus", "1", "Tools/Zeta|ZETA", ini));
        }
        looking = false;
      }
      return ManualClock::nowMs();
    }
  };
  auto clock = std::make_shared<ChangingClock>(kThursdayAfternoon);
  clock->ini = "C:\\C60\\Bin\\C60EE.ini";
  rt::setClock(clock);
  setEnv("LM_EXE_LAUNCHER", std::nullopt);  // the IDE cannot start: the failure is logged
  writeFile(ideFile("C60EE.ini"), "[zevrin]\r\nOther=1\r\n");
  EXPECT_EQ(zevrin({"TEMPLATE", "\\:root\\Tpl\\mine.tpl", "60"}), zevrin::kFailed);
  EXPECT_TRUE(clock->changed);
  EXPECT_EQ(readFile(ideFile("C60EE.ini")), "[zevrin]\r\nOther=1\r\n[User Menus]\r\n1=Tools/Zeta|ZETA\r\n");
}

TEST_F(TemplateCommand, TheOfferAfterAFailedRegistrationAsksBeforeTouchingAFile) {
  ASSERT_TRUE(ide.start());
  writeFile(ideFile("C60EE.ini"), "[zevrin]\r\nBusy=Yes\r\n");
  writeFile(ideFile("C60EE.dat"), "registry");
  writeFile(ideFile("C60EE.dat.bak"), "older registry");
  driver->dialogs().script(rt::BUTTON_NO);
  EXPECT_EQ(zevrin({"TEMPLATE", "\\:root\\Tpl\\mine.tpl", "60"}), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("Template Registration: Template registration failed the previous time.|", 0), 0u);
  EXPECT_EQ(readFile(ideFile("C60EE.dat")), "registry");
  EXPECT_EQ(readFile(ideFile("C60EE.dat.bak")), "older registry");
  EXPECT_EQ(busy(), "");

  // Yes sets the registry aside in place of the older copy.
  writeFile(ideFile("C60EE.ini"), "[zevrin]\r\nBusy=Yes\r\n");
  driver->dialogs().script(rt::BUTTON_YES);
  EXPECT_EQ(zevrin({"TEMPLATE", "\\:root\\Tpl\\mine.tpl", "60"}), 0);
  EXPECT_FALSE(std::filesystem::exists(ideFile("C60EE.dat")));
  EXPECT_EQ(readFile(ideFile("C60EE.dat.bak")), "registry");
  EXPECT_EQ(StandInIde::executed().size(), 2u);
}

TEST_F(TemplateCommand, MenuWaitsForTheIdeToCloseAndCancelEndsTheRun) {
  ASSERT_TRUE(ide.start());
  writeFile(ideFile("C60EE.ini"), "[User Menus]\r\n1=Tools/Zeta|ZETA\r\n");
  // Nobody closes the IDE: six warnings, then one that offers Cancel, its default.
  EXPECT_EQ(zevrin({"MENU", "Tool", "TOOL", "tool.exe", "60"}), zevrin::kUsage);
  auto shown = boxes();
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[5], "Installation Warning: You MUST close Clarion in order to update the Accesories Menu! "
                      "Close Clarion then Click Ok");
  EXPECT_NE(shown[6].find("or press Cancel to bypass this update."), std::string::npos);
  EXPECT_EQ(readFile(ideFile("C60EE.ini")), "[User Menus]\r\n1=Tools/Zeta|ZETA\r\n");
}

}  // namespace
