#pragma once
// VXCL run in-process through its command line, on a temporary drive C:
// holding an installed IDE (version 6 unless a test lays out another), with
// every box recorded and answered by the script or its default button.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "idetools/standin.h"
#include "idetools/vxcl/ddelink.h"
#include "idetools/vxcl/vxcl.h"
#include "platform/rt/message.h"
#include "platform/rt/program.h"
#include "support/temp_folder.h"
#include "translation/library.h"
#include "translation/lmstr.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"

class VxclTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_DRIVE_C", dir + "/c");
    setEnv("LM_WIN_INI", std::nullopt);
    setEnv("LM_WIN9X", std::nullopt);
    setEnv("LM_EXE_LAUNCHER", std::nullopt);
    // The IDE's executable name reaches the stand-in through PATH.
    const char* path = std::getenv("PATH");
    setEnv("PATH", dir + "/bin:" + std::string(path ? path : "/usr/bin:/bin"));
    boxes = std::make_shared<rt::HeadlessResponder>();
    rt::setResponder(boxes);
    ide = installIde("Clarion 6.0  Enterprise Edition", "C:\\Clarion6", "C60EE", "C60EE.RED");
    vxcl::DDELINKCT::startWaitMs() = 10000;
  }
  void TearDown() override {
    standIn.stop();
    rt::setResponder(nullptr);
    TempFolderTest::TearDown();
  }

  // Runs "vxcl ARGS..." and gives its exit status.
  int vxcl(std::vector<std::string> args) {
    args.insert(args.begin(), "vxcl");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return rt::runProgram(static_cast<int>(args.size()), argv.data(), {lm::translationLibrary()},
                          [] { return vxcl::runCommand(); });
  }
  // The captions of the boxes shown so far.
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& c : boxes->calls()) out.push_back(c.caption.value_or(""));
    return out;
  }
  // A String-layout translation file holding these (source, replacement) records.
  static void writeStr(const std::string& name, const std::vector<std::pair<std::string, std::string>>& records) {
    lm::LMStr::File f;
    f.setName(name);
    ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
    ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
    for (const auto& [source, replacement] : records) {
      f.rec.SOURCE = source;
      f.rec.REPLACEMENT = replacement;
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
    }
    rt::CLOSE(f);
  }
  // The IDE can be started by its executable name.
  void installStandIn(const std::string& exeName = "C60EE") { StandInIde::linkAs(dir + "/bin", exeName); }

  std::shared_ptr<rt::HeadlessResponder> boxes;
  IdeInstall ide;
  StandInIde standIn;
};
