// Folders others may write (a team's shared folder, /tmp) and the per-user
// folders: what another user plants there decides nothing a run writes. The
// writers follow a link only as the kernel does with its protection on,
// whatever fs.protected_symlinks says here; they replace only a regular
// file; the per-user folders are the user's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/win/lockedfile.h"
#include "platform/win/logfile.h"
#include "platform/win/newfile.h"
#include "platform/win/userfolder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

uid_t nobody() {
  const struct passwd* pw = ::getpwnam("nobody");
  return pw ? pw->pw_uid : 65534;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode;
}

class SharedFolder : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "another user's link is planted by root";
    // Root's own: a private file and a private folder.
    writeFile(dir + "/secret", "secret");
    ::chmod((dir + "/secret").c_str(), 0600);
    fs::create_directory(dir + "/private");
    ::chmod((dir + "/private").c_str(), 0700);
  }
  // A folder of `owner`'s with `mode`.
  std::string folder(const std::string& name, mode_t mode, uid_t owner) {
    const std::string f = dir + "/" + name;
    fs::create_directory(f);
    EXPECT_EQ(::chown(f.c_str(), owner, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(::chmod(f.c_str(), mode), 0);
    return f;
  }
  // A link `at` -> `to` as `owner` made it.
  static void link(const std::string& to, const std::string& at, uid_t owner) {
    fs::create_symlink(to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
  }
};

// Every writer that follows a link: one entry point each.
const std::pair<const char*, std::function<int(const std::string&)>> kWriters[] = {
    {"NewFile",
     [](const std::string& p) {
       win::NewFile f;
       int e = f.begin(p);
       if (e == 0) e = win::writeFully(f.fd(), "new");
       return e ? e : f.commit();
     }},
    {"replaceFile", [](const std::string& p) { return win::replaceFile(p, "new"); }},
    {"LockedFile",
     [](const std::string& p) {
       win::LockedFile f(p);
       return f.error() ? f.error() : f.replace("new");
     }},
};

TEST_F(SharedFolder, AnotherUsersLinkInAStickyFolderOthersWriteIsNotFollowed) {
  const std::string shared = folder("shared", 01777, 0);
  link(dir + "/secret", shared + "/texts.trn", nobody());
  link(dir + "/private/made.trn", shared + "/new.trn", nobody());  // names a file not made yet
  link(dir + "/private", shared + "/sub", nobody());               // a folder on the way
  for (const auto& [writer, write] : kWriters) {
    for (const std::string name : {"texts.trn", "new.trn", "sub/made.trn", "sub/../secret"}) {
      SCOPED_TRACE(std::string(writer) + " " + name);
      EXPECT_EQ(write(shared + "/" + name), ELOOP);
    }
  }
  // A log appended to takes the same rule.
  for (const std::string name : {"texts.trn", "new.trn", "sub/made.trn"}) {
    SCOPED_TRACE("log " + name);
    int err = 0;
    const char* why = nullptr;
    EXPECT_EQ(win::openLogToAppend(shared + "/" + name, err, why), -1);
    EXPECT_EQ(err, ELOOP);
  }
  EXPECT_EQ(readFile(dir + "/secret"), "secret");
  EXPECT_TRUE(fs::is_empty(dir + "/private"));
  EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 3) << "nothing made beside";
  std::string out;
  EXPECT_EQ(win::followLink(shared + "/texts.trn", out), ELOOP);
  EXPECT_NE(win::fileErrorText(ELOOP).find("planted in a shared folder"), std::string::npos);
}

// The kernel's rule, and no stricter: a link is followed unless it sits in
// a folder that is sticky and writable by others and is neither the running
// user's nor the folder's owner's. A save through it keeps the link.
TEST_F(SharedFolder, ALinkTheKernelWouldFollowIsFollowedAndKept) {
  struct Case {
    const char* name;
    mode_t mode;
    uid_t folderOwner, linkOwner;
  } cases[] = {
      {"root's link in a shared folder", 01777, 0, 0},
      {"the folder owner's link", 01777, nobody(), nobody()},
      {"another's link in a folder not sticky", 0777, 0, nobody()},
      {"another's link in a sticky folder others may not write", 01755, 0, nobody()},
      {"another's link in one's own folder", 0755, 0, nobody()},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string f = folder("f" + std::to_string(n++), c.mode, c.folderOwner);
    writeFile(dir + "/private/a.trn", "old");
    link(dir + "/private/a.trn", f + "/a.trn", c.linkOwner);
    link(dir + "/private", f + "/sub", c.linkOwner);
    for (const auto& [writer, write] : kWriters) {
      SCOPED_TRACE(writer);
      ASSERT_EQ(write(f + "/a.trn"), 0);
      EXPECT_EQ(readFile(dir + "/private/a.trn"), "new");
      EXPECT_TRUE(fs::is_symlink(f + "/a.trn"));
      ASSERT_EQ(write(f + "/sub/b.trn"), 0);
      EXPECT_EQ(readFile(dir + "/private/b.trn"), "new");
      writeFile(dir + "/private/a.trn", "old");
    }
    std::string out;
    ASSERT_EQ(win::followLink(f + "/sub/./x/../a.trn", out), 0);
    EXPECT_EQ(out, dir + "/private/a.trn");
    fs::remove(dir + "/private/b.trn");
  }
  // A path without a link stays as it was given.
  std::string out;
  ASSERT_EQ(win::followLink("private/./a.trn", out), 0);
  EXPECT_EQ(out, "private/./a.trn");
}

// Only a regular file is replaced: a FIFO, a device or a socket at the
// target stays what it was (a root run printing to a null device would
// otherwise replace it), as a folder does.
TEST_F(SharedFolder, OnlyARegularFileIsReplaced) {
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0666), 0);
  ASSERT_EQ(::mknod((dir + "/null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string socketName = "socket";  // the current folder is dir
  socketName.copy(addr.sun_path, socketName.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_directory(dir + "/folder");
  const std::pair<const char*, int> targets[] = {
      {"fifo", ENXIO}, {"null", ENXIO}, {"socket", ENXIO}, {"folder", EISDIR}};
  for (const auto& [name, refusal] : targets) {
    const mode_t before = modeOf(dir + "/" + name);
    for (const auto& [writer, write] : kWriters) {
      SCOPED_TRACE(std::string(writer) + " " + name);
      EXPECT_EQ(write(dir + "/" + name), refusal);
      EXPECT_EQ(modeOf(dir + "/" + name), before);
    }
  }
  ::close(sock);
  EXPECT_NE(win::fileErrorText(ENXIO).find("not a regular file"), std::string::npos);
}

// A writer's mark is its own: one others could open would let them hold its
// lock and keep a leftover from ever being swept.
TEST_F(SharedFolder, AWritersMarkIsItsMakersAlone) {
  const mode_t mask = ::umask(0);
  win::NewFile f;
  ASSERT_EQ(f.begin(dir + "/app.ini"), 0);
  EXPECT_EQ(modeOf(f.mark()) & 07777, 0600u);
  ASSERT_EQ(f.commit(), 0);
  ::umask(mask);
  EXPECT_EQ(modeOf(dir + "/app.ini") & 07777, 0666u) << "a new file still gets what the umask gives";
}

// The per-user folders.
class UserFolders : public SharedFolder {
 protected:
  void SetUp() override {
    SharedFolder::SetUp();
    if (IsSkipped()) return;
    setEnv("LM_HOME", std::nullopt);
    setEnv("HOME", dir + "/me");  // where a folder refused falls back to
    setEnv("XDG_CONFIG_HOME", dir + "/config");
    setEnv("XDG_STATE_HOME", dir + "/state");
    setEnv("XDG_RUNTIME_DIR", std::nullopt);
  }
};

// Without HOME (a service, `env -i`) the home is the password database's,
// never /tmp or the current folder.
TEST_F(UserFolders, WithoutHomeTheHomeIsThePasswordDatabases) {
  const struct passwd* pw = ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);
  for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>("")}) {
    setEnv("HOME", home);
    EXPECT_EQ(win::homeFolder(), pw->pw_dir);
  }
  setEnv("HOME", dir + "/me");
  EXPECT_EQ(win::homeFolder(), dir + "/me");
  // A relative XDG folder is no base folder: the home's is taken.
  setEnv("XDG_STATE_HOME", "state");
  EXPECT_EQ(win::logFolder(), dir + "/me/.local/state/lingmark");
  EXPECT_FALSE(fs::exists(dir + "/state"));
}

// A runtime folder is taken only when it is the user's own, 0700 and no
// link; else the user's own below the per-user folder. Neither is changed
// through a link.
TEST_F(UserFolders, ARuntimeFolderIsTakenOnlyWhenItIsTheUsersOwn) {
  const std::string own = dir + "/config/lingmark/dde";
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool taken;
  } cases[] = {
      {"the user's own", 0700, 0, true},
      {"another user's (su without -)", 0700, nobody(), false},
      {"open to others", 0755, 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string run = folder("run" + std::to_string(n++), c.mode, c.owner);
    setEnv("XDG_RUNTIME_DIR", run);
    EXPECT_EQ(win::runtimeFolder(), c.taken ? run + "/lingmark" : own);
    EXPECT_EQ(fs::exists(run + "/lingmark"), c.taken);
    EXPECT_EQ(modeOf(run) & 07777, c.mode);
  }
  EXPECT_EQ(modeOf(own) & 07777, 0700u);

  // A link as the runtime folder, even to one of the user's own, is none.
  link(dir + "/run0", dir + "/runlink", 0);
  setEnv("XDG_RUNTIME_DIR", dir + "/runlink");
  EXPECT_EQ(win::runtimeFolder(), own);

  // A link at the folder's own name is not made private through: the folder
  // it names keeps its mode.
  fs::remove(own);
  const std::string rootFolder = folder("rootonly", 0755, 0);
  link(rootFolder, own, nobody());
  setEnv("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(win::runtimeFolder().rfind("/dev/null/", 0), 0u);
  EXPECT_EQ(modeOf(rootFolder) & 07777, 0755u);
  EXPECT_NE(win::makePrivateFolder(own), 0);
}

// The sockets' folder found already there but another user's is not taken,
// nor made private for root: that user would still hold it, and would now
// be the only other one who could reach root's sockets.
TEST_F(UserFolders, APrivateFolderOfAnotherUsersIsNotTakenNorChanged) {
  const std::string own = dir + "/config/lingmark/dde", none = "/dev/null/lingmark";
  const std::string run = folder("run", 0700, 0);
  fs::create_directories(dir + "/config/lingmark");
  fs::create_directories(dir + "/home");
  struct Case {
    const char* where;
    std::string theirs;  // the private folder, made nobody's beforehand
    std::optional<std::string> lmHome, runtimeDir;
    std::string taken;
  } cases[] = {
      {"under LM_HOME", dir + "/home/dde", dir + "/home", std::nullopt, none},
      {"under the runtime folder", run + "/lingmark", std::nullopt, run, own},
      {"under the per-user folder", own, std::nullopt, std::nullopt, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    fs::create_directory(c.theirs);
    ASSERT_EQ(::chown(c.theirs.c_str(), nobody(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(c.theirs.c_str(), 0755), 0);
    EXPECT_EQ(win::makePrivateFolder(c.theirs), EPERM);
    setEnv("LM_HOME", c.lmHome);
    setEnv("XDG_RUNTIME_DIR", c.runtimeDir);
    EXPECT_EQ(win::runtimeFolder(), c.taken);
    struct stat st {};
    ASSERT_EQ(::stat(c.theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody());
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_TRUE(fs::is_empty(c.theirs));
  }
}

// The per-user folder made under a shared folder takes no link another user
// planted there.
TEST_F(UserFolders, APerUserFolderIsNotMadeThroughAPlantedLink) {
  const std::string shared = folder("shared", 01777, 0);
  link(dir + "/private", shared + "/.config", nobody());
  setEnv("XDG_CONFIG_HOME", shared + "/.config");
  EXPECT_EQ(win::makeFolder(shared + "/.config/lingmark"), ELOOP);
  win::userFolder();
  EXPECT_TRUE(fs::is_empty(dir + "/private"));
  // A folder made here is made name by name, none through a link.
  EXPECT_EQ(win::makeFolder(dir + "/made/a/b"), 0);
  EXPECT_TRUE(fs::is_directory(dir + "/made/a/b"));
}

}  // namespace
