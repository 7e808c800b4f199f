// Which per-user folders are the running user's own: root under `sudo -E`
// (HOME and the XDG folders still naming another user's) takes none of
// that user's folders, and makes nothing through that user's links.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/win/userfolder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

uid_t nobody() {
  const struct passwd* pw = ::getpwnam("nobody");
  return pw ? pw->pw_uid : 65534;
}

class OwnFolders : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "another user's folder is made by root";
    if (!win::ownFolder(dir)) GTEST_SKIP() << "the test's folder is not reached as root's own (TMPDIR)";
    setEnv("LM_HOME", std::nullopt);
    setEnv("XDG_RUNTIME_DIR", std::nullopt);
    folder("mine", 0755, 0);
    folder("rootonly", 0700, 0);
    folder("other", 0755, nobody());
    setEnv("HOME", dir + "/mine");
  }
  std::string folder(const std::string& name, mode_t mode, uid_t owner) {
    const std::string f = dir + "/" + name;
    fs::create_directories(f);
    EXPECT_EQ(::chown(f.c_str(), owner, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(::chmod(f.c_str(), mode), 0);
    return f;
  }
  void link(const std::string& to, const std::string& at, uid_t owner) {
    fs::create_symlink(to, at);
    ASSERT_EQ(::lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
  }
};

TEST_F(OwnFolders, AFolderIsOwnOnlyWhenNoOtherUserHasAHandOnTheWay) {
  folder("shared/sub", 0755, 0);
  ::chmod((dir + "/shared").c_str(), 0777);
  folder("sticky/sub", 0755, 0);
  ::chmod((dir + "/sticky").c_str(), 01777);
  writeFile(dir + "/file", "");
  link(dir + "/mine", dir + "/theirs", nobody());
  link("mine", dir + "/rootlink", 0);
  link(dir + "/theirs", dir + "/rootlinktotheirs", 0);
  const struct {
    std::string path;
    bool own;
  } cases[] = {
      {dir + "/mine", true},
      {dir + "/mine/new/deeper", true},  // made by the user, in a folder of its own
      {dir + "/rootlink", true},
      {dir + "/sticky/sub", true},  // in a sticky folder only its owner renames it
      {dir + "/other", false},
      {dir + "/other/new", false},
      {dir + "/theirs", false},  // another user's link, even to the user's own folder
      {dir + "/rootlinktotheirs/x", false},
      {dir + "/shared/sub", false},  // anybody may put another folder at its name
      {dir + "/file", false},
      {"mine", false},  // relative
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(win::ownFolder(c.path), c.own) << c.path;
}

// HOME and the XDG base folders are taken only when they are the user's
// own; otherwise the password database's home and the folders under it.
TEST_F(OwnFolders, AnotherUsersHomeOrBaseFolderIsNotTaken) {
  setEnv("HOME", dir + "/other");
  EXPECT_EQ(win::homeFolder(), ::getpwuid(::geteuid())->pw_dir);
  setEnv("HOME", dir + "/mine");
  EXPECT_EQ(win::homeFolder(), dir + "/mine");
  const struct {
    const char* variable;
    const char* underHome;
    std::string value;
  } refused[] = {
      {"XDG_CONFIG_HOME", "/.config", dir + "/other"},
      {"XDG_STATE_HOME", "/.local/state", dir + "/other"},
      {"XDG_DATA_HOME", "/.local/share", "mine"},  // relative
      {"XDG_DATA_HOME", "/.local/share", dir + "/other"},
  };
  for (const auto& c : refused) {
    setEnv(c.variable, c.value);
    EXPECT_EQ(win::xdgFolder(c.variable, c.underHome), dir + "/mine" + c.underHome) << c.variable << "=" << c.value;
  }
  setEnv("XDG_DATA_HOME", dir + "/rootonly");
  EXPECT_EQ(win::xdgFolder("XDG_DATA_HOME", "/.local/share"), dir + "/rootonly");
}

// The config and log folders under another user's XDG folder, that user's
// links to root's folder: nothing reaches root's folder.
TEST_F(OwnFolders, NothingIsMadeThroughAnotherUsersBaseFolder) {
  link(dir + "/rootonly", dir + "/other/lingmark", nobody());
  setEnv("XDG_CONFIG_HOME", dir + "/other");
  setEnv("XDG_STATE_HOME", dir + "/other");
  EXPECT_EQ(win::userFolder(), dir + "/mine/.config/lingmark");
  EXPECT_EQ(win::logFolder(), dir + "/mine/.local/state/lingmark");
  EXPECT_EQ(win::runtimeFolder(), dir + "/mine/.config/lingmark/dde");
  EXPECT_TRUE(fs::is_empty(dir + "/rootonly"));
  EXPECT_TRUE(fs::is_directory(dir + "/mine/.local/state/lingmark"));
}

}  // namespace
