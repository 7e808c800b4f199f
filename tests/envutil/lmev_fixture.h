#pragma once
// A fresh folder per test with LMEV's data files named in it, the data layer
// of the test's thread made, and the runtime's boxes answered and recorded.

#include <filesystem>
#include <string>
#include <vector>

#include "envutil/envdata.h"
#include "envutil/lmev.h"
#include "platform/rt/driver.h"
#include "platform/rt/locale.h"
#include "platform/rt/thread.h"
#include "support/field_fits.h"
#include "support/temp_folder.h"

class LmevTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    setEnv("LM_DRIVE_C", dir + "/c");
    rt::resetLocale();
    lmev::ENVFILENAME = dir + "/Env.tps";
    lmev::ERRORSFILENAME = dir + "/Errors.tps";
    lmev::CODESFILENAME = dir + "/Codes.tps";
    lmev::SOURCEFILENAME = dir + "/TextFile.tlf";
    lmev::G_DICTFILE = dir + "/DictFile.ldf";
    lmev::INIMgr.Init(dir + "/lmev.INI");
    lmev::InitDataLayer();
    // Every thread a test starts gets its managers, as the program's library gives them.
    hooks_ = rt::registerThreadHooks("LMEV", [] { lmev::InitDataLayer(); }, [] { lmev::KillDataLayer(); });
  }
  void TearDown() override {
    // A window's thread may still be ending after the program's own has: its
    // end steps release the data layer, so they run before they are taken away.
    for (long t : rt::liveThreads())
      if (t != rt::THREAD()) rt::joinThread(t);
    rt::unregisterThreadHooks(hooks_);
    lmev::KillDataLayer();
    rt::CLOSE(lmev::Env);
    rt::CLOSE(lmev::SourceFile);
    TempFolderTest::TearDown();
  }
  // The data folder the control record names: DIR/data, or, under a
  // temporary folder too long for the record's fixed-length field, "data"
  // relative to the current folder, which is DIR.
  std::string dataFolder() const {
    const std::string full = dir + "/data";
    return fitsField(full, lmev::CTL->rec.PATHTOFILES.size) ? full : "data";
  }
  // The control record names the data folder, which exists.
  void recordDataFolder() {
    lmev::Relate_CTL->Open();
    rt::CLEAR(*lmev::CTL);
    lmev::CTL->rec.PATHTOFILES = dataFolder();
    ASSERT_EQ(lmev::Access_CTL->Insert(), abc::Level_Benign);
    lmev::Relate_CTL->Close();
    std::filesystem::create_directories(dir + "/data");
  }
  // The boxes shown so far as "caption: text".
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (auto& c : d.dialogs().calls()) out.push_back(c.caption.value_or("") + ": " + c.text);
    return out;
  }
  // A file's lines without their CRLF.
  static std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::string text = readFile(path), line;
    for (char c : text) {
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) out.push_back(line);
    return out;
  }

  rt::TestDriver d;

 private:
  int hooks_ = 0;
};
