/*
 * Tests the environment data layer: where fields lie in ENV_RECORD's byte image, how inserts
 * number, prime and keep environment records unique, and how deleting one removes only its error
 * rows. The helpers work on the shared Env and Errors buffers, so each test opens the relations
 * before calling them.
 */
#include "envutil/envdata.h"

#include <gtest/gtest.h>

#include "lmev_fixture.h"
#include "platform/abc/equates.h"
#include "platform/rt/layout.h"

namespace {

using namespace lmev;

class EnvData : public LmevTest {
 protected:
  // Primes the buffer before setting the code, so every other field takes its primed value.
  // Returns Insert's level, which lets a test expect a refused insert.
  long insertEnv(const char* code) {
    EXPECT_EQ(Access_Env->PrimeRecord(), abc::Level_Benign);
    Env.rec.LanguageCode = code;
    return Access_Env->Insert();
  }
  void insertError(long envID, long number) {
    rt::CLEAR(*Errors);
    Errors->rec.EnvID = envID;
    Errors->rec.ErrorNumber = number;
    Errors->rec.Translation = "t" + std::to_string(number);
    EXPECT_EQ(Access_Errors->Insert(), abc::Level_Benign);
  }
  // Reads the whole Errors file from its start, using SET and then Next. Each matching row adds
  // one, since the comparison counts as 1 or 0.
  long errorsOf(long envID) {
    long n = 0;
    rt::SET(*Errors);
    while (Access_Errors->Next() == abc::Level_Benign) n += Errors->rec.EnvID == envID;
    return n;
  }
};

TEST_F(EnvData, NewRecordsAreNumberedPrimedAndUniqueByLanguage) {
  // The error group's fields lie where the record's byte image has them.
  const rt::Layout& l = rt::layoutOf<ENV_RECORD>();
  EXPECT_EQ(l.fields[static_cast<std::size_t>(l.find("NoLogoutErr"))].offset, 2531u - 40u);
  EXPECT_EQ(l.fields[static_cast<std::size_t>(l.find("OkButton"))].offset, 931u);

  ASSERT_EQ(Relate_Env->Open(), abc::Level_Benign);
  // Priming on insert replaces this "Other" with "None", as the check below shows.
  Env.rec.CollatingDrop = "Other";
  ASSERT_EQ(insertEnv("ENU"), abc::Level_Benign);
  EXPECT_EQ(Env.rec.EnvID, 1);
  EXPECT_EQ(Env.rec.CollatingDrop.clip(), "None");
  ASSERT_EQ(insertEnv("DEU"), abc::Level_Benign);
  EXPECT_EQ(Env.rec.EnvID, 2);
  // The language code is unique, whatever its case.
  EXPECT_NE(insertEnv("enu"), abc::Level_Benign);
  EXPECT_EQ(rt::RECORDS(Env), 2);
  Relate_Env->Close();
}

TEST_F(EnvData, DeletingAnEnvironmentDeletesItsErrorRowsOnly) {
  ASSERT_EQ(Relate_Env->Open(), abc::Level_Benign);
  ASSERT_EQ(Relate_Errors->Open(), abc::Level_Benign);
  ASSERT_EQ(insertEnv("ENU"), abc::Level_Benign);
  ASSERT_EQ(insertEnv("FRA"), abc::Level_Benign);
  for (long n : {5L, 7L, 99L}) insertError(1, n);
  insertError(2, 5);
  Env.rec.EnvID = 1;
  ASSERT_EQ(Access_Env->Fetch(Env.KEnvID), abc::Level_Benign);
  // Removes environment 1's errors 5, 7 and 99; environment 2's error 5 must survive.
  ASSERT_EQ(Relate_Env->Delete(false), abc::Level_Benign);
  EXPECT_EQ(errorsOf(1), 0);
  EXPECT_EQ(errorsOf(2), 1);
  EXPECT_EQ(rt::RECORDS(Env), 1);
  Relate_Errors->Close();
  Relate_Env->Close();
}

}  // namespace
