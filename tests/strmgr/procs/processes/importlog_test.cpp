#include "strmgr/procs/processes/importlog.h"

#include <gtest/gtest.h>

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

}  // namespace
