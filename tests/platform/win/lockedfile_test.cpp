// The text writers' lock (win::TextLock, under win::LockedFile): what another
// user left or planted beside a file keeps no writer of it out, a name of any
// length a person may give can be edited, and two writers still take turns,
// the file's own writers and earlier versions' runs alike, across a file
// replaced or made while one waits.
#include "platform/win/textlock.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/win/lockedfile.h"
#include "support/held_child.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr uid_t kNobody = 65534;

// A read-change-write as PUTINI makes one: 0 or the errno.
int edit(const std::string& path, const std::string& add) {
  win::LockedFile f(path);
  if (f.error()) return f.error();
  std::string text;
  if (int e = f.read(text); e && e != ENOENT) return e;
  return f.replace(text + add);
}

std::string readAll(const std::string& path) {
  std::string text;
  return win::readWholeFile(path, text) == 0 ? text : "(unread)";
}

// How many of this process's descriptors are open on the file `st` names.
int descriptorsOn(const struct stat& st) {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    struct stat at {};
    if (::stat(e.path().c_str(), &at) == 0 && at.st_dev == st.st_dev && at.st_ino == st.st_ino) ++n;
  }
  return n;
}

class TextLocks : public TempFolderTest {};

// Another user's file, or a FIFO, at the name earlier versions lock on, in a
// folder everyone may write: a writer who may not use it edits the file all
// the same, and what was planted stays as it was.
TEST_F(TextLocks, WhatAnotherUserLeftBesideTheFileKeepsNoWriterOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's files are planted by root";
  const std::string shared = dir + "/shared", ini = shared + "/team.ini", lock = shared + "/.team.ini.lock";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  writeFile(ini, "[a]\n");
  const std::pair<const char*, std::function<void()>> planted[] = {
      {"a file left 0600", [&] { ::close(::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600)); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
  };
  for (const auto& [what, plant] : planted) {
    SCOPED_TRACE(what);
    plant();
    ASSERT_EQ(::lchown(lock.c_str(), kNobody, kNobody), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
    // Root, and a user without root's reach over others' files.
    EXPECT_EQ(edit(ini, "x=1\n"), 0);
    asOrdinaryUser([&] { EXPECT_EQ(edit(ini, "y=2\n"), 0); });
    struct stat after {};
    ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, kNobody);
    ASSERT_EQ(::unlink(lock.c_str()), 0);
  }
  EXPECT_EQ(readAll(ini), "[a]\nx=1\ny=2\nx=1\ny=2\n");
}

// Every name a person may give (up to the system's 255 bytes) can be edited,
// made new and changed again.
TEST_F(TextLocks, ANameOfAnyLengthCanBeEdited) {
  for (std::size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string ini = dir + "/" + std::string(length - 4, 'n') + ".ini";
    EXPECT_EQ(edit(ini, "[a]\n"), 0);
    EXPECT_EQ(edit(ini, "x=1\n"), 0);
    EXPECT_EQ(readAll(ini), "[a]\nx=1\n");
  }
}

// A writer in another process keeps the lock: the file's own writers, for a
// file there or not yet made, and an earlier version's run on its lock file;
// no other writer gets it meanwhile, and each gets it once that one is gone.
TEST_F(TextLocks, WritersInTwoProcessesTakeTurns) {
  const std::string ini = dir + "/app.ini";
  auto earlierRun = [&] {
    // An earlier version's writer: flock on ".NAME.lock" beside the file.
    const int fd = ::open((dir + "/.app.ini.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
  };
  const std::pair<const char*, std::function<void()>> holders[] = {
      {"a writer of the file", [&] { static win::LockedFile held(ini); }},
      {"a writer of a file not made yet", [&] { static win::LockedFile held(dir + "/new.ini"); }},
      {"an earlier version's run", earlierRun},
  };
  writeFile(ini, "[a]\n");
  for (const auto& [what, hold] : holders) {
    SCOPED_TRACE(what);
    const std::string target = std::string(what).find("not made") != std::string::npos ? dir + "/new.ini" : ini;
    HeldChild holder(hold);
    ASSERT_TRUE(holder.reached());
    win::TextLock lock;
    EXPECT_EQ(lock.take(target, milliseconds(0)), EWOULDBLOCK);
    holder.kill();
    EXPECT_EQ(lock.take(target, milliseconds(0)), 0);
  }
  // And the other way: an earlier version's run waits for this writer.
  win::TextLock lock;
  ASSERT_EQ(lock.take(ini, milliseconds(0)), 0);
  HeldChild earlier([&] {
    const int fd = ::open((dir + "/.app.ini.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::_exit(1);
  });
  EXPECT_TRUE(earlier.reached()) << "an earlier version's run took the lock while this writer held it";
}

// A writer waits while another replaces the file: it then holds the lock of
// the new file, not of the old one the name no longer gives, and the next
// writer waits for it. (A long name: no earlier version's lock file beside
// it stands in for the file's own lock.)
TEST_F(TextLocks, AWriterWaitingWhileTheFileIsReplacedHoldsTheNewOne) {
  const std::string ini = dir + "/" + std::string(246, 'n') + ".ini";
  writeFile(ini, "[a]\n");
  struct stat old {};
  ASSERT_EQ(::stat(ini.c_str(), &old), 0);
  auto first = std::make_unique<win::LockedFile>(ini);
  ASSERT_EQ(first->error(), 0);
  win::TextLock second;
  int took = -1;
  std::thread waiter([&] { took = second.take(ini, kWaitLimit); });
  // The second writer has the old file open, waiting for its lock.
  ASSERT_TRUE(waitUntil([&] { return descriptorsOn(old) == 2; }));
  ASSERT_EQ(first->replace("[b]\n"), 0);
  first.reset();
  waiter.join();
  EXPECT_EQ(took, 0);
  win::TextLock third;
  EXPECT_EQ(third.take(ini, milliseconds(0)), EWOULDBLOCK);
}

}  // namespace
