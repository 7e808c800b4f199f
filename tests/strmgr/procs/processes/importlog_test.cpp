#include "strmgr/procs/processes/importlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "platform/rt/clock.h"
#include "platform/rt/ini.h"
#include "support/temp_folder.h"

namespace {

class ImportLog : public TempFolderTest {
 protected:
  void TearDown() override {
    rt::setClock(nullptr);
    TempFolderTest::TearDown();
  }
  std::string line() { return rt::GETINI("Import Strings", "Line", std::nullopt, "LMSM_Log.txt"); }
};

TEST_F(ImportLog, TheLineIsRewrittenInPlaceAndTheRestOfTheLogStays) {
  writeFile("LMSM_Log.txt",
            "[import strings]\r\nSource File=a.clw\r\nLine=5\r\nLast File=x\r\n[Other]\r\nLine=keep\r\n");
  {
    // Without an interval every value is written.
    lm::ImportLineLog log(".\\LMSM_Log.txt", "Import Strings", "Line", 0);
    for (long n : {1L, 9L, 10L, 12345L, 7L}) {
      log.put(n);
      EXPECT_EQ(line(), std::to_string(n));
    }
  }
  EXPECT_EQ(readFile("LMSM_Log.txt"),
            "[import strings]\r\nSource File=a.clw\r\nLine=7\r\nLast File=x\r\n[Other]\r\nLine=keep\r\n");
  // Without a log yet, the first line creates it.
  lm::ImportLineLog fresh(".\\New_Log.txt", "Import Strings", "Line", 0);
  fresh.put(1);
  fresh.put(2);
  EXPECT_EQ(rt::GETINI("Import Strings", "Line", std::nullopt, "New_Log.txt"), "2");
}

// The line reached is written at once, then at most once an interval (what
// a killed run leaves), and exactly on an interrupt and at the end.
TEST_F(ImportLog, TheLineIsWrittenOnceAnIntervalAndExactlyOnAnInterruptAndAtTheEnd) {
  auto clock = std::make_shared<rt::ManualClock>(1000);
  rt::setClock(clock);
  writeFile("LMSM_Log.txt", "[Import Strings]\r\nLine=99999\r\nLast File=x\r\n");
  lm::ImportLineLog log(".\\LMSM_Log.txt", "Import Strings", "Line");
  lm::writeImportLineOnInterrupt();  // nothing put yet: the log stays
  EXPECT_EQ(line(), "99999");
  log.put(1);
  EXPECT_EQ(line(), "1");
  for (long n = 2; n <= 50; ++n) log.put(n);
  clock->advanceMs(99);
  log.put(51);
  EXPECT_EQ(line(), "1");
  clock->advanceMs(1);
  log.put(52);
  EXPECT_EQ(line(), "52");
  log.put(53);
  log.put(1234);
  EXPECT_EQ(line(), "52");
  lm::writeImportLineOnInterrupt();
  EXPECT_EQ(line(), "1234");
  // A clock set back does not hold the log up.
  clock->advanceMs(-5000);
  log.put(1235);
  EXPECT_EQ(line(), "1235");
  log.put(1236);
  log.close();
  EXPECT_EQ(readFile("LMSM_Log.txt"), "[Import Strings]\r\nLine=1236\r\nLast File=x\r\n");
  // A closed log is no longer the interrupt's to write.
  log.put(7);
  log.put(8);
  log.close();
  lm::writeImportLineOnInterrupt();
  EXPECT_EQ(line(), "8");
}

// A read-only log (root included) is never written, and the refusal is
// handed over once. One made read-only during the import is written on
// through the descriptor the import holds, as any open file is; the next
// import's open refuses it.
TEST_F(ImportLog, AReadOnlyLogIsNotWrittenAndTheRefusalIsHandedOverOnce) {
  const std::string text = "[Import Strings]\r\nLine=5\r\n";
  for (bool meanwhile : {false, true}) {
    SCOPED_TRACE(meanwhile ? "made read-only during the import" : "read-only from the start");
    writeFile("LMSM_Log.txt", text);
    {
      lm::ImportLineLog log(".\\LMSM_Log.txt", "Import Strings", "Line", 0);
      if (meanwhile) {
        log.put(1);
        EXPECT_EQ(log.takeRefusal(), "");
      }
      ASSERT_EQ(::chmod("LMSM_Log.txt", 0444), 0);
      log.put(2);
      log.put(3);
      EXPECT_EQ(readFile("LMSM_Log.txt"), meanwhile ? "[Import Strings]\r\nLine=3\r\n" : text);
      EXPECT_EQ(log.takeRefusal(), meanwhile ? "" : "it is read-only");
      EXPECT_EQ(log.takeRefusal(), "");
    }
    const std::string left = readFile("LMSM_Log.txt");
    lm::ImportLineLog next(".\\LMSM_Log.txt", "Import Strings", "Line", 0);
    next.put(1);
    next.close();
    EXPECT_EQ(readFile("LMSM_Log.txt"), left);
    EXPECT_EQ(next.takeRefusal(), "it is read-only");
    ::chmod("LMSM_Log.txt", 0644);
  }
}

}  // namespace
