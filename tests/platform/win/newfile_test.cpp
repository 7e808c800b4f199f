// The one writer of a person's file: its temporaries nobody can foresee or
// read, the target's link, mode and group kept, a read-only target refused,
// and a killed writer's leftovers removed by the next writer on their
// maker's mark, never on a name alone.
#include "platform/win/newfile.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/lockedfile.h"
#include "support/file_size_limit.h"
#include "support/held_child.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class NewFileTest : public TempFolderTest {
 protected:
  std::vector<std::string> folder() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(NewFileTest, TheTemporaryIsPrivateAndUnforeseeableAndTheNewFileTakesTheOldOnesMode) {
  writeFile(dir + "/app.ini", "[A]\n");
  ::chmod((dir + "/app.ini").c_str(), 0640);
  win::NewFile a, b;
  ASSERT_EQ(a.begin(dir + "/app.ini"), 0);
  ASSERT_EQ(b.begin(dir + "/app.ini"), 0);
  EXPECT_NE(a.path(), b.path());
  EXPECT_EQ(a.path().rfind(dir + "/.app.ini.", 0), 0u) << a.path();
  EXPECT_EQ(a.mark(), a.path() + "-lock");
  EXPECT_EQ(modeOf(a.path()), 0600u) << "nobody else reads the new text while it is written";
  ASSERT_EQ(win::writeFully(a.fd(), "[B]\n"), 0);
  ASSERT_EQ(a.commit(), 0);
  EXPECT_EQ(readFile(dir + "/app.ini"), "[B]\n");
  EXPECT_EQ(modeOf(dir + "/app.ini"), 0640u);
  b.abort();
  EXPECT_EQ(folder(), std::vector<std::string>{"app.ini"});

  // A file made new gets the mode the umask gives, as any new file.
  const mode_t mask = ::umask(027);
  EXPECT_EQ(win::replaceFile(dir + "/new.ini", "x"), 0);
  ::umask(mask);
  EXPECT_EQ(modeOf(dir + "/new.ini"), 0640u);
}

TEST_F(NewFileTest, AReadOnlyTargetIsRefusedForEveryUserAndAFolderIsNoTarget) {
  writeFile(dir + "/ro.ini", "keep");
  ::chmod((dir + "/ro.ini").c_str(), 0444);
  fs::create_directory(dir + "/folder.ini");
  win::NewFile f;
  EXPECT_EQ(f.begin(dir + "/ro.ini"), EACCES);
  EXPECT_EQ(win::replaceFile(dir + "/ro.ini", "new"), EACCES);
  EXPECT_EQ(win::replaceFile(dir + "/folder.ini", "new"), EISDIR);
  EXPECT_EQ(statusAsOrdinaryUser([&] { return win::replaceFile(dir + "/ro.ini", "new"); }), EACCES);
  // A target made read-only while its new text is written is refused too.
  writeFile(dir + "/late.ini", "keep");
  ASSERT_EQ(f.begin(dir + "/late.ini"), 0);
  ::chmod((dir + "/late.ini").c_str(), 0444);
  EXPECT_EQ(f.commit(), EACCES);
  EXPECT_EQ(readFile(dir + "/ro.ini"), "keep");
  EXPECT_EQ(readFile(dir + "/late.ini"), "keep");
  EXPECT_EQ(folder(), (std::vector<std::string>{"folder.ini", "late.ini", "ro.ini"}));
}

// A name ending in "/" names a folder: a file there, or a link to one, is
// not written through it (the kernel's "Not a directory"), nor is a file
// made under a missing name; a folder is refused as a folder.
TEST_F(NewFileTest, ANameEndingInASlashWritesNoFile) {
  writeFile(dir + "/app.trn", "kept");
  fs::create_symlink("app.trn", dir + "/link.trn");
  fs::create_directory(dir + "/folder");
  fs::create_symlink("folder", dir + "/folder-link");
  const std::pair<const char*, int> cases[] = {
      {"link.trn/", ENOTDIR}, {"app.trn/", ENOTDIR}, {"missing.trn/", ENOTDIR},
      {"folder/", EISDIR},    {"folder-link/", EISDIR},
  };
  for (const auto& [name, refused] : cases) EXPECT_EQ(win::replaceFile(dir + "/" + name, "new"), refused) << name;
  EXPECT_EQ(readFile(dir + "/app.trn"), "kept");
  EXPECT_EQ(folder(), (std::vector<std::string>{"app.trn", "folder", "folder-link", "link.trn"}));
  EXPECT_TRUE(fs::is_empty(dir + "/folder"));
}

// A link planted where earlier versions kept their lock file is neither
// followed nor removed, and keeps no writer out.
TEST_F(NewFileTest, ALinkAtTheLockFilesNameIsNotFollowed) {
  writeFile(dir + "/app.ini", "[A]\n");
  fs::create_symlink("victim", dir + "/.app.ini.lock");
  {
    win::LockedFile f(dir + "/app.ini");
    EXPECT_EQ(f.error(), 0);
    EXPECT_EQ(f.replace("[B]\n"), 0);
  }
  EXPECT_FALSE(fs::exists(dir + "/victim"));
  EXPECT_TRUE(fs::is_symlink(dir + "/.app.ini.lock"));
  EXPECT_EQ(readFile(dir + "/app.ini"), "[B]\n");
}

TEST_F(NewFileTest, ALinkIsKeptAndTheFileItNamesWrittenEvenOneNotMadeYet) {
  writeFile(dir + "/real/app.ini", "old");
  fs::create_symlink("real/app.ini", dir + "/app.ini");
  fs::create_symlink("real/none.ini", dir + "/dangling.ini");
  EXPECT_EQ(win::replaceFile(dir + "/app.ini", "new"), 0);
  EXPECT_EQ(win::replaceFile(dir + "/dangling.ini", "made"), 0);
  EXPECT_TRUE(fs::is_symlink(dir + "/app.ini"));
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.ini"));
  EXPECT_EQ(readFile(dir + "/real/app.ini"), "new");
  EXPECT_EQ(readFile(dir + "/real/none.ini"), "made");
}

// As root the file's group (and owner) are given back; an ordinary user
// keeps a group of its own.
TEST_F(NewFileTest, APrivateFileKeepsItsGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file another group";
  const struct group* daemon = ::getgrnam("daemon");
  if (!daemon) GTEST_SKIP() << "no group daemon here";
  const std::string ini = dir + "/app.ini";
  writeFile(ini, "[A]\n");
  ASSERT_EQ(::chown(ini.c_str(), 1, daemon->gr_gid), 0);
  ASSERT_EQ(::chmod(ini.c_str(), 0640), 0);
  {
    win::LockedFile f(ini);
    ASSERT_EQ(f.replace("[B]\n"), 0);
  }
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, daemon->gr_gid);
  EXPECT_EQ(st.st_uid, 1u);
  EXPECT_EQ(readFile(ini), "[B]\n");
}

TEST_F(NewFileTest, TheNextWriterRemovesAKilledWritersLeftoversByTheirMarkAndNothingElse) {
  const std::string ini = dir + "/app.ini";
  writeFile(ini, "[A]\n");
  // A writer held in a child process with its temporary made; the
  // temporary's name comes back through a note.
  auto writer = [&](std::unique_ptr<HeldChild>& child) {
    child = std::make_unique<HeldChild>([&] {
      static win::NewFile f;
      if (f.begin(ini) == 0 && win::writeFully(f.fd(), "part") == 0) writeFile(dir + "/note", f.path());
    });
    EXPECT_TRUE(child->reached());
    const std::string temp = readFile(dir + "/note");
    fs::remove(dir + "/note");
    EXPECT_FALSE(temp.empty());
    return temp;
  };
  std::unique_ptr<HeldChild> killed, running, gone;
  const std::string killedTemp = writer(killed);
  killed->kill();
  // A live writer's, and a killed writer's another process still has open.
  const std::string runningTemp = writer(running);
  const std::string openTemp = writer(gone);
  gone->kill();
  HeldChild reader([&] { [[maybe_unused]] int fd = ::open(openTemp.c_str(), O_RDONLY); });
  ASSERT_TRUE(reader.reached());

  // The person's own files of names like a temporary's, and what is no file.
  const std::vector<std::string> persons = {
      ".app.ini.2024-12.tmp",            // the person's own
      ".app.ini.12345-0.tmp",            // an older version's, without a mark
      ".app.ini.AAAAAAAAAAAA.tmp",       // the form, but no mark beside it
      ".app.ini.CCCCCCCCCCCC.tmp-lock",  // a mark alone that holds something
  };
  for (const auto& name : persons) writeFile(dir + "/" + name, "mine");
  fs::create_directory(dir + "/.app.ini.BBBBBBBBBBBB.tmp");
  writeFile(dir + "/.app.ini.BBBBBBBBBBBB.tmp-lock", "");
  writeFile(dir + "/.app.ini.DDDDDDDDDDDD.tmp-lock", "");  // a killed maker's mark alone
  // A link as a mark is no mark: the file it names stays.
  writeFile(dir + "/.app.ini.EEEEEEEEEEEE.tmp", "mine");
  writeFile(dir + "/elsewhere", "");
  fs::create_symlink("elsewhere", dir + "/.app.ini.EEEEEEEEEEEE.tmp-lock");

  ASSERT_EQ(win::replaceFile(ini, "[B]\n"), 0);
  EXPECT_EQ(readFile(ini), "[B]\n");
  EXPECT_FALSE(fs::exists(killedTemp));
  EXPECT_FALSE(fs::exists(killedTemp + "-lock"));
  EXPECT_FALSE(fs::exists(dir + "/.app.ini.DDDDDDDDDDDD.tmp-lock"));
  EXPECT_TRUE(fs::exists(runningTemp));
  EXPECT_TRUE(fs::exists(runningTemp + "-lock"));
  EXPECT_TRUE(fs::exists(openTemp)) << "another process has it open";
  for (const auto& name : persons) EXPECT_EQ(readFile(dir + "/" + name), "mine") << name;
  EXPECT_TRUE(fs::is_directory(dir + "/.app.ini.BBBBBBBBBBBB.tmp"));
  EXPECT_EQ(readFile(dir + "/.app.ini.EEEEEEEEEEEE.tmp"), "mine");

  // Once its maker and its reader are gone, the next writer removes them.
  running->kill();
  reader.kill();
  ASSERT_EQ(win::replaceFile(ini, "[C]\n"), 0);
  EXPECT_FALSE(fs::exists(runningTemp));
  EXPECT_FALSE(fs::exists(openTemp));
  EXPECT_FALSE(fs::exists(openTemp + "-lock"));
  for (const auto& name : persons) EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
}

// A name near the system's limit: the temporaries' names are cut to fit,
// and the sweep finds them all the same.
TEST_F(NewFileTest, ALongNameIsWrittenAndItsLeftoversSwept) {
  const std::string file = dir + "/" + std::string(250, 'n') + ".ini";
  HeldChild killed([&] {
    static win::NewFile f;
    if (f.begin(file) == 0) writeFile(dir + "/note", f.path());
  });
  ASSERT_TRUE(killed.reached());
  killed.kill();
  ASSERT_FALSE(readFile(dir + "/note").empty());
  fs::remove(dir + "/note");
  EXPECT_EQ(folder().size(), 2u);
  ASSERT_EQ(win::replaceFile(file, "x"), 0);
  EXPECT_EQ(folder(), std::vector<std::string>{fs::path(file).filename().string()});
}

TEST_F(NewFileTest, AScratchFileIsPrivateAndRemovedOnlyWhileItIsWhatWasMade) {
  {
    win::ScratchFile s;
    ASSERT_EQ(s.make(dir, "lmsm-stdin.trn"), 0);
    EXPECT_EQ(modeOf(s.path()), 0600u);
    EXPECT_EQ(s.path().rfind(dir + "/.lmsm-stdin.trn.", 0), 0u) << s.path();
  }
  EXPECT_TRUE(folder().empty());

  // A file put in its place by someone else stays; one this run put there goes.
  std::string other;
  {
    win::ScratchFile s;
    ASSERT_EQ(s.make(dir, "out"), 0);
    other = s.path();
    fs::remove(other);
    writeFile(other, "someone else's");
  }
  EXPECT_EQ(readFile(other), "someone else's");
  fs::remove(other);
  {
    win::ScratchFile s;
    ASSERT_EQ(s.make(dir, "out"), 0);
    ASSERT_EQ(win::replaceFile(s.path(), "converted"), 0);
    int fd = ::open(s.path().c_str(), O_RDONLY | O_NOFOLLOW);
    s.adopt(fd);
    ::close(fd);
  }
  EXPECT_TRUE(folder().empty());
}

// A write the disk refuses part-way (here the file-size limit, as a full disk
// would) leaves the file as it was and no temporary beside it.
TEST_F(NewFileTest, AFailedWriteRemovesItsTemporary) {
  writeFile(dir + "/big.red", "old");
  int locked, plain;
  {
    FileSizeLimit room(4096);
    {
      win::LockedFile f(dir + "/big.red");
      locked = f.replace(std::string(100000, 'x'));
    }
    plain = win::replaceFile(dir + "/big.red", std::string(100000, 'y'));
  }
  EXPECT_EQ(locked, EFBIG);
  EXPECT_EQ(plain, EFBIG);
  EXPECT_EQ(folder(), std::vector<std::string>{"big.red"});
  EXPECT_EQ(readFile(dir + "/big.red"), "old");
}

TEST_F(NewFileTest, AFullDiskIsNamedAsOne) {
  EXPECT_EQ(win::fileErrorText(ENOSPC), "the disk is full (No space left on device)");
  EXPECT_EQ(win::fileErrorText(EACCES), "Permission denied");
}

}  // namespace
