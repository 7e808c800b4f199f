// Record files and the runtime's names in a folder others may write: a link
// another user planted there is not followed by a save, a copy, a CREATE or
// an OPEN, nor taken by the case-insensitive lookup for a name differing in
// case; one the kernel would follow with its protection on is followed.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "platform/rt/error.h"
#include "tests/support/posix_acl.h"
#include "platform/rt/file.h"
#include "platform/rt/file_replace.h"
#include "platform/rt/path.h"
#include "platform/rt/record_layouts.h"
#include "platform/win/fileattrs.h"
#include "platform/win/heldfolder.h"
#include "platform/win/lockedfile.h"
#include "support/hold_point.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct LangFile : rt::FileOf<TypeRec> {
  explicit LangFile(const std::string& name) : FileOf("LANGFILE", rt::Driver::TopSpeed, rt::Create) { setName(name); }
  rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.Lookup, rec.EntryType}};
};

uid_t nobody() {
  const struct passwd* pw = ::getpwnam("nobody");
  return pw ? pw->pw_uid : 65534;
}

// A file of these lookups, opened (made) and added to: 0 or the error.
long fill(const std::string& name, std::initializer_list<const char*> lookups) {
  LangFile f(name);
  if (!rt::OPEN(f, 0x42)) return rt::ERRORCODE();
  for (const char* l : lookups) {
    rt::CLEAR(f);
    f.rec.Lookup = l;
    if (!rt::ADD(f)) return rt::ERRORCODE();
  }
  return 0;
}
long records(const std::string& name) {
  LangFile f(name);
  return rt::OPEN(f, 0x40) ? rt::RECORDS(f) : -rt::ERRORCODE();
}
// A save of a whole new file with one record, as LMTA's: 0 or the error.
long save(const std::string& name) {
  rt::Replacement r;
  if (!r.begin(name, 5000)) return rt::ERRORCODE();
  {
    LangFile f(r.builtName());
    if (!rt::CREATE(f) || !rt::OPEN(f, 0x42)) return rt::ERRORCODE();
    rt::CLEAR(f);
    f.rec.Lookup = "saved";
    if (!rt::ADD(f)) return rt::ERRORCODE();
  }
  return r.commit(5000) ? 0 : rt::ERRORCODE();
}

class SharedRecords : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link is planted by root";
    fs::create_directory(dir + "/private");
    ::chmod((dir + "/private").c_str(), 0700);
    secret = dir + "/private/secret.ltf";
    ASSERT_EQ(fill(secret, {"a", "b"}), 0) << rt::ERROR();
    ::chmod(secret.c_str(), 0600);
    shared = dir + "/shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    ASSERT_EQ(fill("source.ltf", {"x"}), 0) << rt::ERROR();  // in the current folder, the test's
  }
  static void link(const std::string& to, const std::string& at, uid_t owner) {
    fs::create_symlink(to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
  }
  std::string secret, shared;
};

const std::pair<const char*, std::function<long(const std::string&)>> kWriters[] = {
    {"save", [](const std::string& p) { return save(p); }},
    {"copy", [](const std::string& p) { return rt::copyDataFile("source.ltf", p) ? 0L : rt::ERRORCODE(); }},
    {"CREATE",
     [](const std::string& p) {
       LangFile f(p);
       return rt::CREATE(f) ? 0L : rt::ERRORCODE();
     }},
    {"OPEN and ADD", [](const std::string& p) { return fill(p, {"c"}); }},
};

TEST_F(SharedRecords, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  link(secret, shared + "/app.ltf", nobody());
  link(dir + "/private/new.ltf", shared + "/new.ltf", nobody());
  link(dir + "/private", shared + "/sub", nobody());
  for (const char* name : {"app.ltf", "new.ltf", "sub/made.ltf"}) {
    const std::string p = shared + "/" + name;
    for (const auto& [writer, write] : kWriters) {
      SCOPED_TRACE(std::string(writer) + " " + name);
      EXPECT_EQ(write(p), rt::err::NoAccess);
      EXPECT_NE(rt::ERROR().find("planted in a shared folder"), std::string::npos) << rt::ERROR();
    }
  }
  EXPECT_EQ(records(secret), 2);
  EXPECT_EQ((std::set<std::string>{"secret.ltf"}), [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir + "/private")) names.insert(e.path().filename().string());
    return names;
  }());
}

// The runtime's file verbs follow the same rule: COPY does not write through
// the link, REMOVE and RENAME reach nothing through a planted folder link.
TEST_F(SharedRecords, TheFileVerbsFollowNoPlantedLink) {
  link(secret, shared + "/app.ltf", nobody());
  link(dir + "/private", shared + "/sub", nobody());
  EXPECT_FALSE(rt::COPY("source.ltf", shared + "/app.ltf"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_FALSE(rt::REMOVE(shared + "/sub/secret.ltf"));
  EXPECT_FALSE(rt::RENAME(shared + "/sub/secret.ltf", shared + "/taken.ltf"));
  EXPECT_FALSE(rt::RENAME("source.ltf", shared + "/sub/other.ltf"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_EQ(records(secret), 2);
  // A link at the name is removed as it is, the file it names kept.
  EXPECT_TRUE(rt::REMOVE(shared + "/app.ltf")) << rt::ERROR();
  EXPECT_EQ(records(secret), 2);
}

TEST_F(SharedRecords, RootsOwnLinkInASharedFolderIsFollowedAndKept) {
  link(secret, shared + "/app.ltf", 0);
  ASSERT_EQ(save(shared + "/app.ltf"), 0) << rt::ERROR();
  EXPECT_TRUE(fs::is_symlink(shared + "/app.ltf"));
  EXPECT_EQ(records(secret), 1);
  EXPECT_EQ(fill(shared + "/app.ltf", {"c"}), 0) << rt::ERROR();
  EXPECT_EQ(records(secret), 2);
}

// The runtime's lookup resolves a name it does not find with its exact case
// case-insensitively; a link another user planted is no match, so a name
// differing from it in case stays a new name.
TEST_F(SharedRecords, TheCaseInsensitiveLookupTakesNoPlantedLink) {
  fs::create_directory(dir + "/private/d");
  link(secret, shared + "/OUT.TRN", nobody());
  link(dir + "/private/d", shared + "/SUB", nobody());
  EXPECT_EQ(rt::diskPath(shared + "/out.trn"), shared + "/out.trn");
  EXPECT_EQ(rt::diskPath(shared + "/sub/made.trn"), shared + "/sub/made.trn");
  EXPECT_TRUE(rt::writeAtomically(rt::diskPath(shared + "/out.trn"), "text", "out.trn")) << rt::ERROR();
  EXPECT_FALSE(rt::writeAtomically(rt::diskPath(shared + "/sub/made.trn"), "text", "made.trn"));
  EXPECT_EQ(records(secret), 2);
  EXPECT_TRUE(fs::is_empty(dir + "/private/d"));
  EXPECT_FALSE(fs::is_symlink(shared + "/out.trn"));

  // Root's own link, or another's in a folder that is not shared, is taken.
  fs::create_directory(dir + "/own");
  link(secret, dir + "/own/OUT.LTF", nobody());
  link(secret, shared + "/ROOT.LTF", 0);
  EXPECT_EQ(rt::diskPath(dir + "/own/out.ltf"), dir + "/own/OUT.LTF");
  EXPECT_EQ(rt::diskPath(shared + "/root.ltf"), shared + "/ROOT.LTF");
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The user who owns the folder a root run writes into renames the run's
// private build folder away while the run waits for the folder's turn (the
// user holds it), and puts a link at its name to a folder of theirs whose
// "file.new" links to a root-only file: the run moves the file it built,
// and the root-only file keeps its mode and bytes. A new file (CREATE) and
// a replacement of a set-id file (a copy over it, as a backup is made).
TEST_F(SharedRecords, TheBuildFolderSwappedWhileTheWriterWaitsForItsTurnRedirectsNothing) {
  const std::string proj = dir + "/proj", evil = dir + "/evil", victim = dir + "/private/victim";
  fs::create_directory(proj);
  fs::create_directory(evil);
  ASSERT_EQ(::chown(proj.c_str(), nobody(), nobody()), 0);
  writeFile(victim, "root only");
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  link(victim, evil + "/file.new", nobody());
  ASSERT_EQ(fill(proj + "/app.ltf", {"old"}), 0) << rt::ERROR();
  ASSERT_EQ(::chown((proj + "/app.ltf").c_str(), nobody(), nobody()), 0);
  ASSERT_EQ(::chmod((proj + "/app.ltf").c_str(), 04755), 0);
  const std::pair<const char*, std::function<bool()>> writers[] = {
      {"CREATE",
       [&] {
         LangFile f(proj + "/new.ltf");
         return rt::CREATE(f);
       }},
      {"copy over a set-id file", [&] { return rt::copyDataFile("source.ltf", proj + "/app.ltf"); }},
  };
  for (const auto& [what, write] : writers) {
    SCOPED_TRACE(what);
    const int turn = ::open(proj.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(turn, LOCK_EX), 0);
    HoldPoint waiting;
    rt::folderTurnBusyForTest = [&] { waiting.reach(); };
    bool written = false;
    std::thread writer([&, w = write] { written = w(); });
    ASSERT_TRUE(waiting.waitReached());
    std::string built;
    for (const std::string& n : namesIn(proj))
      if (n.find(".new-") != std::string::npos && fs::is_directory(proj + "/" + n)) built = n;
    ASSERT_FALSE(built.empty()) << "no build folder";
    ASSERT_EQ(::rename((proj + "/" + built).c_str(), (proj + "/moved").c_str()), 0);
    link(evil, proj + "/" + built, nobody());
    ::close(turn);
    waiting.release();
    writer.join();
    rt::folderTurnBusyForTest = nullptr;
    EXPECT_TRUE(written);
    EXPECT_EQ(modeOf(victim), 0600u);
    EXPECT_EQ(readFile(victim), "root only");
    fs::remove(proj + "/" + built);
    fs::remove_all(proj + "/moved");
  }
  EXPECT_EQ(records(proj + "/new.ltf"), 0);
  EXPECT_EQ(records(proj + "/app.ltf"), 1);
  EXPECT_EQ(modeOf(proj + "/app.ltf"), 04755u);
  EXPECT_EQ(namesIn(evil), std::set<std::string>{"file.new"});
}

// SQLite makes a full name of every database it opens, reading each link on
// the way: the file being built keeps the name that reaches it through its
// held folder, so SQLite's own opens (the file, its log and index) are not
// redirected by a folder renamed meanwhile.
TEST_F(SharedRecords, SqliteOpensTheBuildFileThroughItsHeldFolder) {
  rt::Temporary t;
  ASSERT_TRUE(t.make(dir + "/app.ltf"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(t.path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string name = sqlite3_db_filename(db, "main");
  sqlite3_close_v2(db);
  EXPECT_EQ(name, t.path());
  EXPECT_EQ(name.rfind("/proc/self/fd/", 0), 0u) << name;
}

// A folder on the path flipped with a link to root's folder after the
// writer resolved the path: the text writer writes into the folder it
// resolved, a save and a RENAME (its new name resolved after the flip) are
// refused by the link rule, REMOVE finds no such file in the folder it
// resolved, and root's folder is not reached
// (nothing made, replaced, removed or renamed there).
TEST_F(SharedRecords, AFolderOnThePathFlippedWithALinkAfterItWasResolvedIsNotReached) {
  const std::string rootFolder = dir + "/private/v";
  fs::create_directory(rootFolder);
  writeFile(rootFolder + "/out.txt", "root's");
  ASSERT_EQ(fill(rootFolder + "/out.ltf", {"a", "b"}), 0) << rt::ERROR();
  const std::set<std::string> before = namesIn(rootFolder);
  const std::string sub = shared + "/sub", flip = shared + "/flip";
  struct Writer {
    const char* file;  // in sub
    std::function<long(const std::string&)> write;
    long outcome;
  };
  const Writer writers[] = {
      {"out.txt", [](const std::string& p) { return static_cast<long>(win::replaceFile(p, "new")); }, 0},
      {"out.ltf", [](const std::string& p) { return save(p); }, rt::err::NoAccess},
      {"out.txt", [](const std::string& p) { return rt::REMOVE(p) ? 0L : rt::ERRORCODE(); }, rt::err::NoFile},
      {"out.ltf",
       [](const std::string& p) { return rt::RENAME(p, p + ".old") ? 0L : rt::ERRORCODE(); }, rt::err::NoAccess},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.file);
    fs::create_directory(sub);
    ASSERT_EQ(::chown(sub.c_str(), nobody(), nobody()), 0);
    link(rootFolder, flip, nobody());
    bool flipped = false;
    win::targetHeldForTest = [&](const std::string& p) {
      if (!flipped && p.rfind(sub + "/", 0) == 0)
        flipped = ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, flip.c_str(), RENAME_EXCHANGE) == 0;
    };
    EXPECT_EQ(w.write(sub + "/" + w.file), w.outcome) << rt::ERROR();
    win::targetHeldForTest = nullptr;
    EXPECT_TRUE(flipped);
    EXPECT_EQ(namesIn(rootFolder), before);
    EXPECT_EQ(readFile(rootFolder + "/out.txt"), "root's");
    EXPECT_EQ(records(rootFolder + "/out.ltf"), 2);
    if (w.outcome == 0) {
      EXPECT_EQ(readFile(flip + "/" + w.file), "new");
    }
    fs::remove(sub);
    fs::remove_all(flip);
  }
}

// The POSIX ACL as the kernel stores it: owner, group and mask rw, the user
// nobody rw, others nothing.
std::string aclLettingNobodyWrite() { return posixAcl({{0x01, 6}, {0x02, 6, 65534}, {0x04, 6}, {0x10, 6}, {0x20, 0}}); }

// In a folder whose default ACL lets nobody read and write what is made
// there, a file that had no ACL of its own (its mode alone says who reads
// it) is saved: the new file does not keep the ACL it took from the folder.
TEST_F(SharedRecords, AFoldersDefaultAclIsNotAddedToASaveOfAFileThatHadNone) {
  const std::string team = dir + "/team";
  fs::create_directory(team);
  const std::string acl = aclLettingNobodyWrite();
  if (::setxattr(team.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "no ACL on this file system";
  writeFile(team + "/team.txt", "team");
  ASSERT_EQ(fill(team + "/team.ltf", {"team"}), 0) << rt::ERROR();
  const std::pair<const char*, std::function<long(const std::string&)>> savers[] = {
      {"team.txt", [](const std::string& p) { return win::replaceFile(p, "saved"); }},
      {"team.ltf", [](const std::string& p) { return save(p); }},
  };
  for (const auto& [name, saveOf] : savers) {
    SCOPED_TRACE(name);
    const std::string p = team + "/" + name;
    ASSERT_EQ(::removexattr(p.c_str(), "system.posix_acl_access"), 0) << "the folder's ACL was not inherited";
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
    ASSERT_EQ(saveOf(p), 0) << rt::ERROR();
    EXPECT_LT(::getxattr(p.c_str(), "system.posix_acl_access", nullptr, 0), 0);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  EXPECT_EQ(readFile(team + "/team.txt"), "saved");
  EXPECT_EQ(records(team + "/team.ltf"), 1);
}

// What `part` gives (0 to 255) run as the user `uid` of the group `gid` alone.
int asUser(uid_t uid, gid_t gid, const std::function<int()>& part) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    ::_exit(part());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a setgid folder of the group users, files of root:daemon, 0660, with an
// ACL entry letting nobody write them: nobody's save cannot give the new
// file the old owner and group, and is refused saying so, rather than
// leave a file of nobody:users 0660 that every user of that group reads.
TEST_F(SharedRecords, ASaveThatCannotKeepTheOwnerAndGroupIsRefusedNotOpenedToOthers) {
  gid_t usersGid = 0, daemonGid = 0;
  for (auto [name, gid] : {std::pair{"users", &usersGid}, std::pair{"daemon", &daemonGid}}) {
    const struct group* g = ::getgrnam(name);
    if (!g) GTEST_SKIP() << "no group " << name << " here";
    *gid = g->gr_gid;
  }
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const std::string team = dir + "/team";
  fs::create_directory(team);
  ASSERT_EQ(::chown(team.c_str(), 0, usersGid), 0);
  ASSERT_EQ(::chmod(team.c_str(), 02777), 0);
  if (asUser(nobody(), nobody(), [&] { return ::access(team.c_str(), W_OK | X_OK) == 0 ? 0 : 1; }) != 0)
    GTEST_SKIP() << "another user cannot reach the test's folder (a private TMPDIR)";
  writeFile(team + "/team.txt", "team");
  ASSERT_EQ(fill(team + "/team.ltf", {"team"}), 0) << rt::ERROR();
  const std::string acl = aclLettingNobodyWrite();
  for (const char* name : {"team.txt", "team.ltf"}) {
    const std::string p = team + "/" + name;
    ASSERT_EQ(::chown(p.c_str(), 0, daemonGid), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0660), 0);
    if (::setxattr(p.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "no ACL on this file system";
  }
  // 1: a user of the group users alone reads it.
  auto usersRead = [&](const std::string& p) {
    return asUser(12345, usersGid, [&] { return ::open(p.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ? 1 : 0; });
  };
  ASSERT_EQ(usersRead(team + "/team.txt"), 0);
  EXPECT_EQ(asUser(nobody(), nobody(), [&] { return win::replaceFile(team + "/team.txt", "nobody's"); }),
            win::kOwnerNotKept);
  EXPECT_EQ(asUser(nobody(), nobody(),
                   [&] {
                     const long e = save(team + "/team.ltf");
                     return e == rt::err::NoAccess && rt::ERROR().find("owner and group") != std::string::npos ? 0 : 1;
                   }),
            0);
  for (const char* name : {"team.txt", "team.ltf"}) {
    SCOPED_TRACE(name);
    const std::string p = team + "/" + name;
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, daemonGid);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(usersRead(p), 0);
  }
  EXPECT_EQ(readFile(team + "/team.txt"), "team");
  EXPECT_EQ(records(team + "/team.ltf"), 1);
  EXPECT_EQ(namesIn(team), (std::set<std::string>{"team.ltf", "team.txt"}));
}

}  // namespace
