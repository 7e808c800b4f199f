/*
 * Tests the per-file data managers built by lm::InitDataFiles against real data files in a
 * temporary folder. Each test opens files through their relation managers and works on records
 * through the matching access managers. It checks inserts, reads, auto-numbering, duplicate keys,
 * refused and cascading deletes, and per-thread managers. Errors reported through lm::DllErrorsRef
 * are captured so a test can assert exactly which messages were shown.
 */
#include "strmgr/data/datamanagers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/message.h"
#include "platform/rt/thread.h"
#include "strmgr/data/data_folder.h"
#include "strmgr/data/recording_errors.h"
#include "support/temp_folder.h"

namespace {


// The order in SetUp matters: the files are named in the temporary folder and DllErrorsRef is
// pointed at errors before InitDataFiles builds the managers, so the managers report to this
// recorder. TearDown undoes these steps in reverse.
class Managers : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    nameDataFilesIn(dir);
    lm::DllErrorsRef = &errors;
    lm::InitDataFiles();
  }
  void TearDown() override {
    lm::KillDataFiles();
    lm::DllErrorsRef = nullptr;
    TempFolderTest::TearDown();
  }
  RecordingErrors errors;
};

// kRelate and kAccess are parallel: entry i of each must belong to the same data file, and the
// first test indexes both up to lm::DataFileCount.
const lm::RelateRef kRelate[] = {lm::RELATE_CTL,      lm::RELATE_STRINGS,    lm::RELATE_PROJECTS,
                                 lm::RELATE_FILELIST, lm::RELATE_LANGFILE,   lm::RELATE_DICTFILE,
                                 lm::RELATE_SOURCEFILE, lm::RELATE_CODES,    lm::RELATE_LABELS,
                                 lm::RELATE_TAGSET_,  lm::RELATE_TAGFILE_,   lm::RELATE_TAGFILEPOS_};
const lm::AccessRef kAccess[] = {lm::ACCESS_CTL,      lm::ACCESS_STRINGS,    lm::ACCESS_PROJECTS,
                                 lm::ACCESS_FILELIST, lm::ACCESS_LANGFILE,   lm::ACCESS_DICTFILE,
                                 lm::ACCESS_SOURCEFILE, lm::ACCESS_CODES,    lm::ACCESS_LABELS,
                                 lm::ACCESS_TAGSET_,  lm::ACCESS_TAGFILE_,   lm::ACCESS_TAGFILEPOS_};

// The relation's Me must be the same object as the file's access manager, or the pairing in the
// tables above is off.
TEST_F(Managers, EveryFileIsCreatedWrittenAndReadBackThroughItsManagers) {
  for (int i = 0; i < lm::DataFileCount; ++i) {
    auto& access = *kAccess[i];
    auto& relate = *kRelate[i];
    SCOPED_TRACE(access.displayName());
    ASSERT_EQ(relate.Me, &access);
    ASSERT_EQ(relate.Open(), abc::Level_Benign);
    ASSERT_EQ(access.PrimeRecord(), abc::Level_Benign);
    ASSERT_EQ(access.Insert(), abc::Level_Benign);
    // The record buffer is saved as raw bytes right after the insert, so the read-back below can
    // compare it byte for byte.
    const std::string written(access.File->image());
    ASSERT_EQ(relate.Close(), abc::Level_Benign);
    EXPECT_FALSE(access.File->isOpen());

    ASSERT_EQ(relate.Open(), abc::Level_Benign);
    // Clearing the buffer first means a matching image can only come from Next actually reading
    // the stored record. SET positions the read at the start of the file.
    rt::CLEAR(*access.File);
    rt::SET(*access.File);
    ASSERT_EQ(access.Next(), abc::Level_Benign);
    EXPECT_EQ(std::string(access.File->image()), written);
    relate.Close();
  }
  EXPECT_TRUE(errors.shown.empty()) << errors.shown.front();
}

TEST_F(Managers, NamesNumbersAndDuplicateKeysAsTheFilesDeclareThem) {
  EXPECT_EQ(lm::ACCESS_CODES->displayName(), "Codes");
  EXPECT_EQ(lm::ACCESS_TAGFILEPOS_->displayName(), "TagFilePos_");
  ASSERT_EQ(lm::RELATE_CODES->Open(), abc::Level_Benign);
  ASSERT_EQ(lm::RELATE_PROJECTS->Open(), abc::Level_Benign);
  // Auto-numbered keys give each primed record the next number.
  for (long n = 1; n <= 2; ++n) {
    lm::ACCESS_PROJECTS->PrimeRecord();
    EXPECT_EQ(long(lm::PROJECTS->rec.PROID), n);
    lm::PROJECTS->rec.PROJECT = "P" + std::to_string(n);
    ASSERT_EQ(lm::ACCESS_PROJECTS->Insert(), abc::Level_Benign);
    lm::ACCESS_CODES->PrimeRecord();
    EXPECT_EQ(long(lm::CODES->rec.CODID), n);
    ASSERT_EQ(lm::ACCESS_CODES->Insert(), abc::Level_Benign);
  }
  // A duplicate names the key's description and the display name.
  lm::ACCESS_CODES->PrimeRecord();
  // CODID 1 is already used by the first Codes record, so this insert must fail.
  lm::CODES->rec.CODID = 1;
  EXPECT_NE(lm::ACCESS_CODES->Insert(), abc::Level_Benign);
  lm::ACCESS_PROJECTS->PrimeRecord();
  // "p1" differs from the stored "P1" only in case, yet the insert is still refused, so the
  // KProject key ignores case.
  lm::PROJECTS->rec.PROJECT = "p1";
  EXPECT_NE(lm::ACCESS_PROJECTS->Insert(), abc::Level_Benign);
  // Exactly one message is expected per refused insert, in insert order.
  ASSERT_EQ(errors.shown.size(), 2u);
  EXPECT_NE(errors.shown[0].find("Code Key"), std::string::npos) << errors.shown[0];
  EXPECT_NE(errors.shown[1].find("Pro:KProject"), std::string::npos) << errors.shown[1];
  lm::RELATE_CODES->Close();
  lm::RELATE_PROJECTS->Close();
}

TEST_F(Managers, DeletingAProjectWithFilesIsRefused) {
  auto& pro = lm::PROJECTS->rec;
  auto& fil = lm::FILELIST->rec;
  ASSERT_EQ(lm::RELATE_PROJECTS->Open(), abc::Level_Benign);
  ASSERT_EQ(lm::RELATE_FILELIST->Open(), abc::Level_Benign);
  // Auto-numbering gives "Keep" PROID 1 and "Empty" PROID 2; the ids used below rely on this.
  for (const char* name : {"Keep", "Empty"}) {
    lm::ACCESS_PROJECTS->PrimeRecord();
    pro.PROJECT = name;
    ASSERT_EQ(lm::ACCESS_PROJECTS->Insert(), abc::Level_Benign);
  }
  lm::ACCESS_FILELIST->PrimeRecord();
  fil.PROID = 1;
  fil.FILENAME = "main.clw";
  ASSERT_EQ(lm::ACCESS_FILELIST->Insert(), abc::Level_Benign);

  pro.PROID = 1;
  ASSERT_EQ(lm::ACCESS_PROJECTS->Fetch(lm::PROJECTS->KPROID), abc::Level_Benign);
  // Project 1 still has a FileList record, so the delete is refused and the message names that
  // file.
  EXPECT_NE(lm::RELATE_PROJECTS->Delete(false), abc::Level_Benign);
  ASSERT_EQ(errors.shown.size(), 1u);
  EXPECT_NE(errors.shown[0].find("FileList"), std::string::npos) << errors.shown[0];
  pro.PROID = 2;
  ASSERT_EQ(lm::ACCESS_PROJECTS->Fetch(lm::PROJECTS->KPROID), abc::Level_Benign);
  EXPECT_EQ(lm::RELATE_PROJECTS->Delete(false), abc::Level_Benign);
  // Only the project without files was removed, and the FileList record survives.
  EXPECT_EQ(rt::RECORDS(*lm::PROJECTS), 1);
  EXPECT_EQ(rt::RECORDS(*lm::FILELIST), 1);
  lm::RELATE_PROJECTS->Close();
  lm::RELATE_FILELIST->Close();
}

TEST_F(Managers, TagSetChangesAndDeletionsReachItsTags) {
  auto& ts = lm::TAGSET_->rec;
  auto& tf = lm::TAGFILE_->rec;
  auto& tp = lm::TAGFILEPOS_->rec;
  for (auto r : {lm::RELATE_TAGSET_, lm::RELATE_TAGFILE_, lm::RELATE_TAGFILEPOS_})
    ASSERT_EQ(r->Open(), abc::Level_Benign);
  // Each tag set gets two TagFile_ and two TagFilePos_ records, so countTags returns 4 for a set
  // that still has all of its tags.
  for (long tbl : {1, 2}) {
    lm::ACCESS_TAGSET_->PrimeRecord();
    ts.USR = 5;
    ts.TBL = tbl;
    ASSERT_EQ(lm::ACCESS_TAGSET_->Insert(), abc::Level_Benign);
    for (long ptr : {10, 11}) {
      lm::ACCESS_TAGFILE_->PrimeRecord();
      tf.USR = 5;
      tf.TBL = tbl;
      tf.PTR = ptr;
      ASSERT_EQ(lm::ACCESS_TAGFILE_->Insert(), abc::Level_Benign);
      lm::ACCESS_TAGFILEPOS_->PrimeRecord();
      tp.USR = 5;
      tp.TBL = tbl;
      tp.POS = "pos" + std::to_string(ptr);
      ASSERT_EQ(lm::ACCESS_TAGFILEPOS_->Insert(), abc::Level_Benign);
    }
  }
  // Scans both tag files from the start and counts records whose TBL matches, giving their
  // combined total.
  auto countTags = [](long tbl) {
    long n = 0;
    rt::SET(*lm::TAGFILE_);
    while (rt::NEXT(*lm::TAGFILE_)) n += lm::TAGFILE_->rec.TBL == tbl;
    rt::SET(*lm::TAGFILEPOS_);
    while (rt::NEXT(*lm::TAGFILEPOS_)) n += lm::TAGFILEPOS_->rec.TBL == tbl;
    return n;
  };
  // Renumbering set 1 carries its tags along.
  ts.TBL = 1;
  ASSERT_EQ(lm::ACCESS_TAGSET_->Fetch(lm::TAGSET_->TBLKEY), abc::Level_Benign);
  // The set is fetched under TBL 1 and then changed to 3. The update must move all 4 tags from 1
  // to 3.
  ts.TBL = 3;
  ASSERT_EQ(lm::RELATE_TAGSET_->Update(), abc::Level_Benign);
  EXPECT_EQ(countTags(1), 0);
  EXPECT_EQ(countTags(3), 4);
  // Deleting it deletes them; set 2 keeps its own.
  ts.TBL = 3;
  ASSERT_EQ(lm::ACCESS_TAGSET_->Fetch(lm::TAGSET_->TBLKEY), abc::Level_Benign);
  ASSERT_EQ(lm::RELATE_TAGSET_->Delete(false), abc::Level_Benign);
  EXPECT_EQ(countTags(3), 0);
  EXPECT_EQ(countTags(2), 4);
  EXPECT_TRUE(errors.shown.empty()) << errors.shown.front();
  for (auto r : {lm::RELATE_TAGSET_, lm::RELATE_TAGFILE_, lm::RELATE_TAGFILEPOS_}) r->Close();
}

TEST_F(Managers, EachThreadHasItsOwnManagersAndTheErrorManagerOfItsStart) {
  RecordingErrors later;
  // The managers of this thread were built in SetUp with errors. Changing DllErrorsRef now only
  // affects managers built later.
  lm::DllErrorsRef = &later;
  abc::FileManager* mine = lm::ACCESS_CODES.get();
  abc::FileManager* theirs = nullptr;
  bool clearBefore = false, clearAfter = false;
  long t = rt::START([&](const std::vector<std::string>&) {
    // A new thread starts with no managers of its own until it calls InitDataFiles.
    clearBefore = !lm::ACCESS_CODES && !lm::RELATE_CODES;
    lm::InitDataFiles();
    theirs = lm::ACCESS_CODES.get();
    // Reports go to the error manager in force when the managers were built.
    lm::RELATE_CODES->Open();
    lm::ACCESS_CODES->PrimeRecord();
    lm::ACCESS_CODES->Insert();
    lm::CODES->rec.CODID = 1;
    // The first insert was auto-numbered 1, so this second insert with CODID 1 is a duplicate. It
    // is the single report expected in later.
    lm::ACCESS_CODES->Insert();
    lm::RELATE_CODES->Close();
    lm::KillDataFiles();
    clearAfter = !lm::ACCESS_CODES && !lm::RELATE_CODES;
  });
  ASSERT_TRUE(rt::joinThread(t));
  EXPECT_TRUE(clearBefore);
  EXPECT_TRUE(clearAfter);
  EXPECT_NE(theirs, nullptr);
  // The thread got its own manager object, and the main thread's managers were left unchanged.
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(lm::ACCESS_CODES.get(), mine);
  EXPECT_EQ(later.shown.size(), 1u);
  EXPECT_TRUE(errors.shown.empty());
}

}  // namespace
