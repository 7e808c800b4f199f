#include "strmgr/procs/processes/importlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/rt/ini.h"
#include "support/temp_folder.h"

namespace {

class ImportLog : public TempFolderTest {};

TEST_F(ImportLog, TheLineIsRewrittenInPlaceAndTheRestOfTheLogStays) {
  writeFile("LMSM_Log.txt",
            "[import strings]\r\nSource File=a.clw\r\nLine=5\r\nLast File=x\r\n[Other]\r\nLine=keep\r\n");
  {
    lm::ImportLineLog log(".\\LMSM_Log.txt", "Import Strings", "Line");
    for (long n : {1L, 9L, 10L, 12345L, 7L}) {
      log.put(n);
      EXPECT_EQ(rt::GETINI("Import Strings", "Line", std::nullopt, "LMSM_Log.txt"), std::to_string(n));
    }
  }
  EXPECT_EQ(readFile("LMSM_Log.txt"),
            "[import strings]\r\nSource File=a.clw\r\nLine=7\r\nLast File=x\r\n[Other]\r\nLine=keep\r\n");
  // Without a log yet, the first line creates it.
  lm::ImportLineLog fresh(".\\New_Log.txt", "Import Strings", "Line");
  fresh.put(1);
  fresh.put(2);
  EXPECT_EQ(rt::GETINI("Import Strings", "Line", std::nullopt, "New_Log.txt"), "2");
}

// A read-only log (root included) is never written, neither through PUTINI
// nor in place, also when it is made read-only during the import; the
// refusal is handed over once.
TEST_F(ImportLog, AReadOnlyLogIsNotWrittenAndTheRefusalIsHandedOverOnce) {
  const std::string text = "[Import Strings]\r\nLine=5\r\n";
  for (bool meanwhile : {false, true}) {
    SCOPED_TRACE(meanwhile ? "made read-only during the import" : "read-only from the start");
    writeFile("LMSM_Log.txt", text);
    lm::ImportLineLog log(".\\LMSM_Log.txt", "Import Strings", "Line");
    if (meanwhile) {
      log.put(1);
      EXPECT_EQ(log.takeRefusal(), "");
    }
    ASSERT_EQ(::chmod("LMSM_Log.txt", 0444), 0);
    log.put(2);
    log.put(3);
    EXPECT_EQ(readFile("LMSM_Log.txt"), meanwhile ? "[Import Strings]\r\nLine=1\r\n" : text);
    EXPECT_EQ(log.takeRefusal(), "it is read-only");
    EXPECT_EQ(log.takeRefusal(), "");
    ::chmod("LMSM_Log.txt", 0644);
  }
}

}  // namespace
