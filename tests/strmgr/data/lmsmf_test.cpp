#include "strmgr/data/lmsmf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/thread.h"
#include "support/temp_folder.h"
#include "translation/library.h"

namespace {

using namespace lm;

class Lmsmf : public TempFolderTest {
 protected:
  // Runs main as thread 1 of a program of the translation library, LMSMF and
  // a probe library listed after it, which records what each thread finds of
  // LMSMF's thread set-up when its own steps run.
  int run(const std::function<int()>& main) {
    rt::Library probe{"probe", [this] { log.push_back("load probe, restart " + std::to_string(G_RESTART)); },
                      [this] { log.push_back("unload probe"); },
                      [this] { log.push_back("start " + std::to_string(rt::THREAD()) + managers()); },
                      [this] { log.push_back("end " + std::to_string(rt::THREAD()) + managers()); }};
    char arg0[] = "lmsm";
    char* argv[] = {arg0};
    return rt::runProgram(1, argv, {translationLibrary(), lmsmfLibrary(), probe}, main);
  }
  static std::string managers() { return ACCESS_TAGFILE_ ? " with managers" : " without managers"; }
  std::vector<std::string> log;
};

TEST_F(Lmsmf, LoadsWithItsSettingsAndEachThreadGetsItsManagersInLibraryOrder) {
  VXWINQ.WHND = 7;
  VXWINQ.ADD();  // left over from an earlier run: emptied at load
  G_RESTART = 1;
  abc::ErrorClass* seen = nullptr;
  int code = run([&] {
    EXPECT_EQ(G_RESTART, 0) << "no restart until the set-up window asks for one";
    EXPECT_EQ(LU_InitField, 26u);
    EXPECT_EQ(G_LANGFILE, "");
    EXPECT_EQ(G_CONVERT, 0);
    EXPECT_EQ(VXWINQ.RECORDS(), 0);
    EXPECT_EQ(G_LABELSQ.RECORDS(), 0);
    EXPECT_EQ(DllErrorsRef.load(), &lmsmfOwnErrors());
    EXPECT_NE(lmsmfIniRef(), nullptr);
    EXPECT_EQ(ACCESS_CTL->Errors, &lmsmfOwnErrors());
    GLOBALREQUEST = 3;
    long t = rt::START([&](const std::vector<std::string>&) {
      seen = ACCESS_CTL->Errors;
      EXPECT_EQ(GLOBALREQUEST, 0);
    });
    EXPECT_TRUE(rt::joinThread(t));
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen, &lmsmfOwnErrors());
  EXPECT_EQ(log, (std::vector<std::string>{"load probe, restart 0", "start 1 with managers", "start 2 with managers",
                                           "end 2 with managers", "end 1 with managers", "unload probe"}));
  EXPECT_EQ(DllErrorsRef.load(), nullptr);
  EXPECT_FALSE(ACCESS_CTL) << "the loading thread's managers are gone with the library";
}

TEST_F(Lmsmf, InitRebindsOnceAndOnlyTheCallingAndLaterThreads) {
  VXTYPPICERRORCLASS hostErrors, otherErrors;
  abc::IniClass hostIni;
  abc::ErrorClass *before = nullptr, *after = nullptr, *early = nullptr;
  run([&] {
    LMSMF_KILL();  // before INIT: only the flag
    EXPECT_TRUE(lmsmfStopped());
    EXPECT_FALSE(lmsmfInitialised());
    EXPECT_EQ(DllErrorsRef.load(), &lmsmfOwnErrors());

    // A thread that exists before INIT keeps the manager it was built with.
    std::atomic<bool> go{false};
    long t = rt::START([&](const std::vector<std::string>&) {
      before = ACCESS_STRINGS->Errors;
      while (!go) std::this_thread::yield();
      early = ACCESS_STRINGS->Errors;
    });
    while (!before) std::this_thread::yield();

    LMSMF_INIT(&hostErrors, &hostIni);
    EXPECT_EQ(DllErrorsRef.load(), &hostErrors);
    EXPECT_EQ(lmsmfIniRef(), &hostIni);
    EXPECT_EQ(ACCESS_TAGFILEPOS_->Errors, &hostErrors);
    LMSMF_INIT(&otherErrors, nullptr);  // a second call changes nothing
    EXPECT_EQ(DllErrorsRef.load(), &hostErrors);
    go = true;
    EXPECT_TRUE(rt::joinThread(t));
    long later = rt::START([&](const std::vector<std::string>&) { after = ACCESS_STRINGS->Errors; });
    EXPECT_TRUE(rt::joinThread(later));
    return 0;
  });
  EXPECT_EQ(before, &lmsmfOwnErrors());
  EXPECT_EQ(early, &lmsmfOwnErrors());
  EXPECT_EQ(after, &hostErrors);

  // A fresh load starts uninitialised; INIT(null, null) keeps the library's
  // own manager and still rebinds the calling thread's managers to it.
  run([&] {
    EXPECT_FALSE(lmsmfInitialised());
    EXPECT_FALSE(lmsmfStopped());
    ACCESS_CODES->SetErrors(&otherErrors);
    LMSMF_INIT(nullptr, nullptr);
    EXPECT_TRUE(lmsmfInitialised());
    EXPECT_EQ(ACCESS_CODES->Errors, &lmsmfOwnErrors());
    return 0;
  });
}

}  // namespace
