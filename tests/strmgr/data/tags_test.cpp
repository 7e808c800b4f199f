#include "strmgr/data/tags.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/abc/errors.h"
#include "platform/rt/message.h"
#include "platform/rt/error.h"
#include "platform/rt/thread.h"
#include "strmgr/data/datafiles.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/recording_errors.h"
#include "strmgr/data/tag_files.h"

namespace {

using namespace lm;

struct Other {
  rt::String<7> X;
  template <class D>
  void describe(D& d) {
    d("X", X);
  }
};
struct OtherFile : rt::FileOf<Other> {
  OtherFile() : FileOf("OTHER", rt::Driver::TopSpeed, rt::Create) { setName("TAGFILE_"); }
};

// The tag caches live as long as the process while every test has a fresh
// folder, so each test uses table numbers of its own.
class Tags : public TagFilesTest {
 protected:
  // The current user's pointers of a table, walked forwards or backwards.
  static std::vector<long> walk(long tbl, bool forward = true) {
    std::vector<long> out;
    STREAMTAG_();
    for (long p = forward ? FSTTAG_(tbl) : LSTTAG_(tbl); p; p = forward ? NXTTAG_(tbl) : PRVTAG_(tbl))
      out.push_back(p);
    FLUSHTAG_();
    return out;
  }
  static long fileRecords() {
    rt::OPEN(*TAGFILE_, rt::access::ReadOnly | rt::access::DenyNone);
    long n = rt::RECORDS(*TAGFILE_);
    rt::CLOSE(*TAGFILE_);
    return n;
  }
};

TEST_F(Tags, FileTagsBelongToAUserAndATableAndWalkInSortValueOrder) {
  EXPECT_EQ(SETTAG_(5, 300, "c"), 1);
  EXPECT_EQ(SETTAG_(5, 100, "a"), 1);
  EXPECT_EQ(SETTAG_(5, 200, "b"), 1);
  EXPECT_EQ(SETTAG_(6, 400), 1);
  user = 2;
  EXPECT_EQ(SETTAG_(5, 500, "a"), 1);
  user = 1;

  EXPECT_EQ(walk(5), (std::vector<long>{100, 200, 300}));
  EXPECT_EQ(walk(5, false), (std::vector<long>{300, 200, 100}));
  // Setting again replaces the sort value (blank when omitted) and reports no new tag.
  EXPECT_EQ(SETTAG_(5, 300, "0"), 0);
  EXPECT_EQ(walk(5), (std::vector<long>{300, 100, 200}));
  EXPECT_EQ(GETTAG_(5, 200), 1);
  EXPECT_EQ(GETTAG_(5, 500), 0) << "another user's tag";
  EXPECT_EQ(GETTAG_(6, 300), 0) << "another table's tag";

  // Table 0 and numbers the file cannot hold are refused, not folded onto another table.
  EXPECT_EQ(SETTAG_(0, 1), 0);
  EXPECT_EQ(SETTAG_(5 + 65536, 700), 0);
  EXPECT_EQ(GETTAG_(5, 700), 0);
  EXPECT_EQ(CNTTAG_(5 + 65536), 0);
  EXPECT_EQ(fileRecords(), 5);

  CLRTAG_(5, 100);
  RVSTAG_(5, 200);
  RVSTAG_(5, 600, "z");
  EXPECT_EQ(walk(5), (std::vector<long>{300, 600}));

  // With nothing bound, tags are user 0's.
  USRTAG_(nullptr);
  EXPECT_EQ(ST__GETTAGUSR(), 0);
  EXPECT_EQ(SETTAG_(5, 900), 1);
  EXPECT_EQ(walk(5), (std::vector<long>{900}));
}

TEST_F(Tags, CountCacheKeepsEachUsersCountOfEachTable) {
  SETTAG_(11, 1);
  SETTAG_(11, 2);
  EXPECT_EQ(CNTTAG_(11), 2);
  user = 2;
  EXPECT_EQ(CNTTAG_(11), 0) << "user 1's cached count is not user 2's";
  SETTAG_(11, 3);
  EXPECT_EQ(CNTTAG_(11), 1);
  user = 1;
  EXPECT_EQ(CNTTAG_(11), 2);
  SETTAG_(11, 4);
  CLRTAG_(11, 1);
  CLRTAG_(11, 99);  // not tagged: no change
  RVSTAG_(11, 5);
  EXPECT_EQ(CNTTAG_(11), 3);
  SETTAG_(12, 1);  // another table: the next count reads the file
  EXPECT_EQ(CNTTAG_(11), 3);
  EXPECT_EQ(CNTTAG_(12), 1);

  // A deletion that fails (another thread holds the file's lock) is reported
  // and leaves the count as it was.
  std::atomic<bool> locked{false}, release{false};
  std::thread holder([&] {
    rt::OPEN(*TAGFILE_, rt::access::ReadWrite | rt::access::DenyNone);
    locked = rt::LOCK(*TAGFILE_, 1);
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rt::UNLOCK(*TAGFILE_);
    rt::CLOSE(*TAGFILE_);
  });
  while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(CNTTAG_(11), 3);
  RVSTAG_(11, 2);
  EXPECT_EQ(CNTTAG_(11), 3);
  ASSERT_EQ(errors.shown.size(), 1u);
  EXPECT_NE(errors.shown[0].find("deleting a record from the TagFile_ file"), std::string::npos) << errors.shown[0];
  release = true;
  holder.join();
  EXPECT_EQ(CNTTAG_(11), 3);
  EXPECT_EQ(GETTAG_(11, 2), 1);
}

// Clearing a tag that is not there changes nothing, the cached count
// included: a tag added behind the cache's back stays uncounted.
TEST_F(Tags, ClearingAnAbsentTagKeepsTheCachedCount) {
  auto addBehind = [&](auto& file, auto set) {
    ASSERT_TRUE(rt::OPEN(file, rt::access::ReadWrite | rt::access::DenyNone));
    rt::CLEAR(file);
    file.rec.USR = user;
    file.rec.TBL = 13;
    set(file.rec);
    ASSERT_TRUE(rt::ADD(file));
    rt::CLOSE(file);
  };
  SETTAG_(13, 1);
  EXPECT_EQ(CNTTAG_(13), 1);
  addBehind(*TAGFILE_, [](auto& r) { r.PTR = 2; });
  CLRTAG_(13, 99);
  EXPECT_EQ(CNTTAG_(13), 1);

  SETTAGPOS_(13, "pos-a");
  EXPECT_EQ(CNTTAGPOS_(13), 1);
  addBehind(*TAGFILEPOS_, [](auto& r) { r.POS = "pos-b"; });
  CLRTAGPOS_(13, "pos-z");
  EXPECT_EQ(CNTTAGPOS_(13), 1);
}

TEST_F(Tags, ClearingATableEmptiesTheFileOnlyWhenItHoldsNothingElse) {
  for (long p : {1, 2, 3}) SETTAG_(21, p);
  NEWTAG_(21);
  EXPECT_EQ(fileRecords(), 0);
  EXPECT_EQ(CNTTAG_(21), 0);

  // Slow path: other users' and other tables' tags stay, with and without a batch.
  for (std::optional<rt::BYTE> stream : {std::optional<rt::BYTE>{}, std::optional<rt::BYTE>{1}}) {
    for (long p : {1, 2, 3}) SETTAG_(21, p);
    SETTAG_(22, 1);
    user = 2;
    SETTAG_(21, 7);
    user = 1;
    NEWTAG_(21, stream);
    EXPECT_EQ(CNTTAG_(21), 0);
    EXPECT_EQ(walk(21), std::vector<long>{});
    EXPECT_EQ(walk(22), std::vector<long>{1});
    user = 2;
    EXPECT_EQ(walk(21), std::vector<long>{7});
    NEWTAG_(21);
    user = 1;
    NEWTAG_(22);
    EXPECT_EQ(fileRecords(), 0);
  }
}

TEST_F(Tags, NestedBatchesOpenAndFlushOnceOnTheirOwnThread) {
  STREAMTAG_();
  STREAMTAG_();
  SETTAG_(31, 1);
  FLUSHTAG_();
  EXPECT_TRUE(TAGFILE_->isOpen());
  // Another thread's unbalanced flush does not end this thread's batch.
  std::thread([] { FLUSHTAG_(); }).join();
  EXPECT_TRUE(TAGFILE_->isOpen());
  EXPECT_EQ(FSTTAG_(31), 1);
  FLUSHTAG_();
  EXPECT_FALSE(TAGFILE_->isOpen());
  FLUSHTAG_();  // unbalanced: nothing
  EXPECT_EQ(GETTAG_(31, 1), 1);
}

TEST_F(Tags, PositionTagsInTheirOwnFile) {
  EXPECT_EQ(SETTAGPOS_(41, "pos-b", "2"), 1);
  EXPECT_EQ(SETTAGPOS_(41, "pos-a", "1"), 1);
  EXPECT_EQ(SETTAGPOS_(41, "   "), 0) << "a blank position is no record";
  EXPECT_EQ(GETTAGPOS_(41, "pos-a"), 1);
  EXPECT_EQ(CNTTAGPOS_(41), 2);
  STREAMTAGPOS_();
  EXPECT_EQ(FSTTAGPOS_(41), "pos-a");
  EXPECT_EQ(NXTTAGPOS_(41), "pos-b");
  EXPECT_EQ(NXTTAGPOS_(41), "");
  FLUSHTAGPOS_();
  RVSTAGPOS_(41, "pos-a");
  EXPECT_EQ(CNTTAGPOS_(41), 1);
  NEWTAGPOS_(41);
  EXPECT_EQ(GETTAGPOS_(41, "pos-b"), 0);
  EXPECT_EQ(GETTAG_(41, 1), 0);
}

// A tag file that is damaged, or that holds another layout, is reported with
// the runtime's error and the verbs do nothing.
TEST_F(Tags, UnreadableTagFileIsReportedNotUsed) {
  for (bool damaged : {true, false}) {
    SCOPED_TRACE(damaged ? "damaged" : "other layout");
    std::filesystem::remove(dir + "/TAGFILE_.tps");
    if (damaged) {
      writeFile(dir + "/TAGFILE_.tps", std::string(4096, 'x'));
    } else {
      OtherFile other;
      ASSERT_TRUE(rt::CREATE(other)) << rt::ERROR();
    }
    errors.shown.clear();
    EXPECT_EQ(SETTAG_(51, 1), 0);
    EXPECT_EQ(GETTAG_(51, 1), 0);
    NEWTAG_(51);
    EXPECT_EQ(CNTTAG_(51 + damaged), 0);
    ASSERT_EQ(errors.shown.size(), 4u);
    EXPECT_NE(errors.shown.front().find("TagFile_"), std::string::npos) << errors.shown.front();
  }
}

TEST_F(Tags, MemoryTagsWalkInValueOrderAndSurviveClearsDuringAWalk) {
  EXPECT_EQ(NXTTAG_PTRM(5), 0) << "no walk yet";
  for (long p : {30, 10, 20}) EXPECT_EQ(SETTAG_PTRM(5, p), 1);
  EXPECT_EQ(SETTAG_PTRM(5, 20), 0);
  EXPECT_EQ(SETTAG_PTRM(0, 20), 0);
  EXPECT_EQ(FSTTAG_PTRM(5), 10);
  EXPECT_EQ(NXTTAG_PTRM(5), 20);
  CLRTAG_PTRM(5, 20);
  EXPECT_EQ(NXTTAG_PTRM(5), 30);
  EXPECT_EQ(NXTTAG_PTRM(5), 0);
  EXPECT_EQ(NXTTAG_PTRM(5), 0) << "the walk has ended";

  // Backwards over a cleared entry, also the last one, reaches the one below it.
  for (long p : {20, 40}) SETTAG_PTRM(5, p);  // 10 20 30 40
  EXPECT_EQ(LSTTAG_PTRM(5), 40);
  CLRTAG_PTRM(5, 40);
  EXPECT_EQ(PRVTAG_PTRM(5), 30);
  CLRTAG_PTRM(5, 30);
  EXPECT_EQ(PRVTAG_PTRM(5), 20);
  EXPECT_EQ(PRVTAG_PTRM(5), 10);
  EXPECT_EQ(PRVTAG_PTRM(5), 0);

  RVSTAG_PTRM(5, 10);
  RVSTAG_PTRM(5, 50);
  EXPECT_EQ(GETTAG_PTRM(5, 10), 0);
  EXPECT_EQ(CNTTAG_PTRM(5), 2);
  EXPECT_EQ(CNTTAG_PTRM(6), 0);
  NEWTAG_PTRM(5);
  EXPECT_EQ(CNTTAG_PTRM(5), 0);
  EXPECT_EQ(FSTTAG_PTRM(5), 0);

  // Positions: the same walks over texts, compared as the runtime compares them.
  SETTAG_POSM(7, "B");
  SETTAG_POSM(7, "A  ");
  EXPECT_EQ(SETTAG_POSM(7, "A"), 0);
  EXPECT_EQ(FSTTAG_POSM(7), "A");
  EXPECT_EQ(NXTTAG_POSM(7), "B");
  SHUTDOWNTAG_POSM();
  EXPECT_EQ(CNTTAG_POSM(7), 0);
}

}  // namespace
