#pragma once
// Zevrin run in-process: a fresh folder with LM_HOME (so the log) inside it,
// drive C: mapped into it, a fixed clock, and every box answered by the
// driver's responder and recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "idetools/zevrin/zevrin.h"
#include "platform/rt/clock.h"
#include "platform/rt/driver.h"
#include "platform/rt/thread.h"
#include "support/temp_folder.h"

class ZevrinTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_DRIVE_C", dir + "/c");
    std::filesystem::create_directories(dir + "/c");
    rt::setClock(std::make_shared<rt::ManualClock>(kThursdayAfternoon));
    driver = std::make_unique<rt::TestDriver>();
  }
  void TearDown() override {
    driver.reset();
    rt::setClock(nullptr);
    TempFolderTest::TearDown();
  }

  // The exit status of one run, as the program gives it.
  static int zevrin(const std::vector<std::string>& args) {
    try {
      zevrin::Run run;
      return run.RunZevrinCommands(args);
    } catch (const rt::Halt& h) {
      return h.code;
    }
  }

  // The log's lines without the date and time they start with.
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    std::string text = readFile(zevrin::logFile());
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      std::string line = text.substr(at, end - at);
      EXPECT_EQ(line.rfind(kStamp, 0), 0u) << line;
      out.push_back(line.substr(std::min(line.size(), std::string(kStamp).size())));
      if (end == std::string::npos) break;
      at = end + 2;
    }
    return out;
  }

  // The texts of the boxes shown so far.
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (auto& c : driver->dialogs().calls()) out.push_back(c.caption.value_or("") + ": " + c.text);
    return out;
  }

  // An installed IDE of version 6.0 as WIN.INI records it, at C:\C60.
  void installIde() {
    writeFile(dir + "/home/WIN.INI",
              "[Clarion 6.0  Enterprise Edition]\r\nRoot=C:\\C60\r\nexename=C60EE\r\n");
    std::filesystem::create_directories(dir + "/c/C60/Bin");
  }
  std::string ideFile(const std::string& name) const { return dir + "/c/C60/Bin/" + name; }

  static constexpr std::int64_t kThursdayAfternoon = 1772719620000;  // 2026-03-05 14:07
  static constexpr const char* kStamp = " 3/05/2026 -  2:07PM ";
  std::unique_ptr<rt::TestDriver> driver;
};
