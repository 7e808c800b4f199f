#include "strmgr/data/vxlockct.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rt/error.h"
#include "support/temp_folder.h"

namespace {

struct Rec {
  rt::String<8> X;
  template <class D>
  void describe(D& d) {
    d("X", X);
  }
};
struct DataFile : rt::FileOf<Rec> {
  explicit DataFile(const std::string& name) : FileOf("DATA", rt::Driver::TopSpeed, rt::Create) { setName(name); }
};

using LockSet = TempFolderTest;

// A child process opens the file and holds its lock until told to stop.
struct Holder {
  pid_t pid = -1;
  int release[2]{-1, -1};
  explicit Holder(const std::string& name) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      DataFile f(name);
      char c = rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone) && rt::LOCK(f, 1) ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    locked = c == 'y';
  }
  ~Holder() {
    if (pid <= 0) return;
    (void)!::write(release[1], "x", 1);
    ::waitpid(pid, nullptr, 0);
  }
  bool locked = false;
};

TEST_F(LockSet, AFileLockedByAnotherProcessFailsEveryPassAndLeavesNothingLocked) {
  DataFile a("a.tps"), b("b.tps"), c("c.tps"), probe("a.tps");
  for (auto* f : {&a, &b, &c}) {
    ASSERT_TRUE(rt::CREATE(*f));
  }
  ASSERT_TRUE(rt::OPEN(a, rt::access::ReadWrite | rt::access::DenyNone));  // open before: shared
  lm::VXLOCKCT locks;
  locks.INIT(2);
  locks.ADDFILE(a);
  locks.ADDFILE(b);
  locks.ADDFILE(c);
  EXPECT_EQ(locks.CLOSEFILES(), 0);
  EXPECT_FALSE(a.isOpen());
  for (auto* f : {&a, &b, &c}) ASSERT_TRUE(rt::OPEN(*f, rt::access::ReadWrite | rt::access::DenyNone));
  {
    Holder holder("b.tps");
    ASSERT_TRUE(holder.locked);
    EXPECT_EQ(locks.LOCKFILES(), rt::err::IsLocked);
    // a was given back: another holder can lock it at once.
    ASSERT_TRUE(rt::OPEN(probe, rt::access::ReadWrite | rt::access::DenyNone));
    EXPECT_TRUE(rt::LOCK(probe, 0));
    rt::UNLOCK(probe);
    rt::CLOSE(probe);
  }
  EXPECT_EQ(locks.LOCKFILES(), 0);
  ASSERT_TRUE(rt::OPEN(probe, rt::access::ReadWrite | rt::access::DenyNone));
  EXPECT_FALSE(rt::LOCK(probe, 0));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::IsLocked);
  for (auto* f : {&a, &b, &c}) rt::CLOSE(*f);
  locks.KILL();
  EXPECT_TRUE(rt::LOCK(probe, 0)) << "KILL unlocks";
  rt::UNLOCK(probe);
  rt::CLOSE(probe);
  // Open again with its own mode only when it was open before.
  EXPECT_TRUE(a.isOpen());
  EXPECT_EQ(a.openMode(), rt::access::ReadWrite | rt::access::DenyNone);
  EXPECT_FALSE(b.isOpen());
  EXPECT_FALSE(c.isOpen());
}

TEST_F(LockSet, NothingLockedIsNeverReportedAsSuccess) {
  DataFile a("a.tps"), missing("missing.tps");
  ASSERT_TRUE(rt::CREATE(a));
  lm::VXLOCKCT none;
  none.INIT(0);
  none.ADDFILE(a);
  ASSERT_TRUE(rt::OPEN(a));
  EXPECT_EQ(none.LOCKFILES(), rt::err::IsLocked) << "no pass, no lock";
  rt::CLOSE(a);

  // A file that cannot be locked (not open) ends the attempt at once.
  lm::VXLOCKCT locks;
  locks.INIT(3);
  locks.ADDFILE(a);
  locks.ADDFILE(missing);
  locks.CLOSEFILES();
  ASSERT_TRUE(rt::OPEN(a));
  EXPECT_EQ(locks.LOCKFILES(), rt::err::NotOpen);
  rt::CLOSE(a);
  locks.KILL();
  // A missing file was not open, so KILL does not create it.
  EXPECT_FALSE(std::filesystem::exists("missing.tps"));
}

}  // namespace
