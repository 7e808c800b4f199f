// The shared library alone: a program that links nothing else loads it through
// the program model and finds its start-up done on every thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/thread.h"
#include "strmgr/data/lmsmf.h"
#include "support/temp_folder.h"
#include "translation/library.h"

namespace {

class SharedLmsmf : public TempFolderTest {};

TEST_F(SharedLmsmf, LoadsRunsItsThreadStepsAndUnloads) {
  std::vector<std::string> log;
  // The four callbacks run at load, unload, thread start and thread end. They record whether
  // ACCESS_LABELS is set at that point, which shows the shared library's own steps ran first.
  rt::Library after{"after", [&] { log.push_back("load after, field " + std::to_string(lm::LU_InitField)); },
                    [&] { log.push_back("unload after"); },
                    [&] { log.push_back(std::string("start ") + (lm::ACCESS_LABELS ? "ready" : "bare")); },
                    [&] { log.push_back(std::string("end ") + (lm::ACCESS_LABELS ? "ready" : "bare")); }};
  char arg0[] = "lmsm";
  char* argv[] = {arg0};
  // Libraries are given in order: translation, then the shared library, then `after`.
  int code = rt::runProgram(1, argv, {lm::translationLibrary(), lm::lmsmfLibrary(), after}, [&] {
    lm::LMSMF_INIT(nullptr, nullptr);
    lm::LMSMF_KILL();
    // An empty started thread adds a second start and end pair to the one for the program's
    // thread.
    long t = rt::START([](const std::vector<std::string>&) {});
    EXPECT_TRUE(rt::joinThread(t));
    // Returning G_RESTART still ends the program with exit code 0.
    return lm::G_RESTART;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(lm::lmsmfInitialised());
  EXPECT_TRUE(lm::lmsmfStopped());
  EXPECT_EQ(log, (std::vector<std::string>{"load after, field 26", "start ready", "start ready", "end ready",
                                           "end ready", "unload after"}));
}

}  // namespace
