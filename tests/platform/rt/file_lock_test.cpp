// The lock file beside a record file ("NAME-lock"): a byte another program
// holds keeps an OPEN or a COMMIT waiting only so long, then the program is
// named; only a lock file of this layer's kind is used (never a FIFO, a link,
// another user's file or one of two links); one root makes is the record
// file's owner's, reaching no one the record file does not; a file that is
// its own lock file (a text file) is never taken for one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/record_layouts.h"
#include "support/ends_in_time.h"
#include "support/held_child.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// A file of these lookups, opened (made when missing) with `mode` and added
// to: 0 or the error.
long fill(const std::string& name, std::initializer_list<const char*> lookups, int mode = 0x42) {
  NamedTypeFile f(name);
  if (!rt::OPEN(f, mode)) return rt::ERRORCODE();
  for (const char* l : lookups) {
    rt::CLEAR(f);
    f.rec.Lookup = l;
    if (!rt::ADD(f)) return rt::ERRORCODE();
  }
  return 0;
}

// Takes a read lock on one byte of the file at `path`, through a descriptor
// open only to read: anyone who may read a file can.
bool holdByte(const std::string& path, off_t at) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// In a child process, so that a wait that never ends fails the test instead
// of hanging it: 0 when `step` failed with `code` and a text holding
// `words`; else 1 (the text is printed), -1 when it did not end in time.
int failsInTimeSaying(const std::function<bool()>& step, long code, const std::string& words) {
  return exitStatusInTime([&] {
    if (step()) {
      std::fprintf(stderr, "it went through\n");
      return 1;
    }
    if (rt::ERRORCODE() == code && rt::ERROR().find(words) != std::string::npos) return 0;
    std::fprintf(stderr, "error %ld: %s\n", rt::ERRORCODE(), rt::ERROR().c_str());
    return 1;
  });
}

mode_t modeOf(const struct stat& st) { return st.st_mode & 07777; }

class LockFiles : public TempFolderTest {
 protected:
  std::string path(const std::string& name) const { return dir + "/" + name; }
};

// Another program holds a byte of the lock file that a holder waits for (the
// guard an OPEN takes, the byte a COMMIT over two files takes): the wait ends
// within its bound, and the words name the lock file and the program.
TEST_F(LockFiles, AByteHeldByAnotherProgramEndsTheWaitNamingIt) {
  const std::string a = path("a.ltf"), b = path("b.ltf");
  ASSERT_EQ(fill(a, {"x"}), 0) << rt::ERROR();
  ASSERT_EQ(fill(b, {"y"}), 0) << rt::ERROR();
  struct Case {
    const char* what;
    off_t byte;
    std::function<bool()> step;
  };
  const Case cases[] = {
      {"OPEN", 0,
       [&] {
         NamedTypeFile f(a);
         return rt::OPEN(f, 0x40);
       }},
      {"COMMIT", 6,
       [&] {
         NamedTypeFile fa(a), fb(b);
         if (!rt::OPEN(fa, 0x42) || !rt::OPEN(fb, 0x42) || !rt::LOGOUT(1, {&fa, &fb})) return true;
         rt::CLEAR(fa);
         fa.rec.Lookup = "z";
         rt::ADD(fa);
         return rt::COMMIT();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldChild holder([&] {
      ::close(::open((a + "-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
      if (!holdByte(a + "-lock", c.byte)) ::_exit(1);
    });
    ASSERT_TRUE(holder.reached());
    EXPECT_EQ(failsInTimeSaying(c.step, rt::err::NoAccess, "Another program has a.ltf-lock open ("), 0);
  }
  NamedTypeFile f(a);
  ASSERT_TRUE(rt::OPEN(f, 0x40)) << rt::ERROR();
  EXPECT_EQ(rt::RECORDS(f), 1);
}

// What another user plants at the lock file's name in a folder everyone may
// write is neither used nor removed: the OPEN, a reader's or a writer's,
// ends at once saying what is wrong with the lock file, and the file is as it was.
TEST_F(LockFiles, WhatIsPlantedAtTheLockFilesNameIsRefusedWithAWord) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's files are planted by root";
  const std::string shared = path("shared"), p = shared + "/app.ltf", lock = p + "-lock";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(fill(p, {"x"}), 0) << rt::ERROR();
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* why;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, "it is not a regular file"},
      {"another user's file",
       [&] {
         ::close(::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666));
         ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
       },
       "it belongs to another user"},
      {"a file of two links",
       [&] {
         ::close(::open(path("other").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
         ASSERT_EQ(::link(path("other").c_str(), lock.c_str()), 0);
       },
       "it has another link"},
      {"a link", [&] { fs::create_symlink(path("elsewhere"), lock); }, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    ASSERT_EQ(::lchown(lock.c_str(), kNobody, kNobody), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
    for (int mode : {0x40, 0x42}) {
      EXPECT_EQ(failsInTimeSaying([&] { return fill(p, {}, mode) == 0; }, rt::err::NoAccess,
                                  std::string("The lock file app.ltf-lock beside it is not this program's: ") + c.why),
                0)
          << "mode " << mode;
    }
    struct stat after {};
    ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_FALSE(fs::exists(path("elsewhere")));
    ASSERT_EQ(::unlink(lock.c_str()), 0);
    ::unlink(path("other").c_str());
  }
  EXPECT_EQ(fill(p, {"y"}), 0) << rt::ERROR();
}

// Root's run on another user's file makes the lock file that user's, with
// the group of the file and no more reach than the file gives: killed with
// it open, it leaves one the owner uses and then takes away.
TEST_F(LockFiles, ALockFileRootMakesIsTheOwnersAndReachesNoFurtherThanTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "root's run is needed";
  const std::string folder = path("nobody"), p = folder + "/app.ltf", lock = p + "-lock";
  fs::create_directory(folder);
  ASSERT_EQ(fill(p, {"x"}), 0) << rt::ERROR();
  for (const std::string& n : {folder, p}) ASSERT_EQ(::chown(n.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const struct {
    mode_t file, lock;
  } modes[] = {{0644, 0600}, {0664, 0660}, {0666, 0666}, {0640, 0600}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.file);
    ASSERT_EQ(::chmod(p.c_str(), m.file), 0);
    NamedTypeFile f(p);
    ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
    struct stat st {};
    ASSERT_EQ(::lstat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(modeOf(st), m.lock);
    rt::CLOSE(f);
    EXPECT_FALSE(fs::exists(lock));
  }
  HeldChild killed([&] {
    static NamedTypeFile f(p);
    if (!rt::OPEN(f, 0x42)) ::_exit(1);
  });
  ASSERT_TRUE(killed.reached());
  killed.kill();
  ASSERT_TRUE(fs::exists(lock));
  const int owner = exitStatusInTime([&] {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 9;
    if (::access(folder.c_str(), X_OK) != 0) return 8;
    return fill(p, {"y"}) == 0 ? 0 : (std::fprintf(stderr, "%s\n", rt::ERROR().c_str()), 1);
  });
  if (owner == 8) GTEST_SKIP() << "another user cannot reach the test's folder (a private TMPDIR)";
  EXPECT_EQ(owner, 0);
  EXPECT_FALSE(fs::exists(lock));
}

// A program a signal ends (Ctrl-C) takes its lock files with it, from its
// handler, where no other program holds the file; one another holder has stays.
TEST_F(LockFiles, AProgramEndedByASignalTakesItsLockFileWithIt) {
  const std::string p = path("app.ltf"), lock = p + "-lock";
  ASSERT_EQ(fill(p, {"x"}), 0) << rt::ERROR();
  for (bool anotherHolder : {false, true}) {
    SCOPED_TRACE(anotherHolder ? "another holder" : "alone");
    std::optional<NamedTypeFile> other;
    if (anotherHolder) {
      other.emplace(p);
      ASSERT_TRUE(rt::OPEN(*other, 0x42)) << rt::ERROR();
    }
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::signal(SIGTERM, [](int signal) {
        rt::removeLockFilesOnSignal();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
      });
      static NamedTypeFile f(p);
      char opened = rt::OPEN(f, 0x42) ? 1 : 0;
      if (::write(said[1], &opened, 1) == 1)
        for (;;) ::pause();
      ::_exit(1);
    }
    ::close(said[1]);
    char opened = 0;
    ASSERT_EQ(::read(said[0], &opened, 1), 1);
    ::close(said[0]);
    EXPECT_EQ(opened, 1);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(fs::exists(lock), anotherHolder);
  }
  EXPECT_FALSE(fs::exists(lock));
}

// A text file is its own lock file: one whose name ends as a lock file's
// does is read and kept, never removed as the last holder's lock file.
struct LineRec {
  rt::String<10> STR;
  template <class D>
  void describe(D& d) {
    d("STR", STR);
  }
};
struct LineFile : rt::FileOf<LineRec> {
  explicit LineFile(const std::string& name) : FileOf("SOURCEFILE", rt::Driver::ASCII, rt::Create) { setName(name); }
};

TEST_F(LockFiles, ATextFileNamedLikeALockFileIsKept) {
  writeFile(path("notes-lock"), "one\r\n");
  {
    LineFile f(path("notes-lock"));
    ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
    rt::SET(f);
    ASSERT_TRUE(rt::NEXT(f)) << rt::ERROR();
    EXPECT_EQ(f.rec.STR.clip(), "one");
  }
  EXPECT_TRUE(fs::exists(path("notes-lock")));
}

}  // namespace
