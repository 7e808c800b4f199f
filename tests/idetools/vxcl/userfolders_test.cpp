// VXCL run by root with another user's folders in its environment (as
// `sudo -E` leaves them): it writes nothing into them, nor through them.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "idetools/vxcl/envvar.h"
#include "platform/win/userfolder.h"
#include "vxcl_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(VxclTest, EnvWritesNothingThroughAnotherUsersConfigFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's folder is made by root";
  if (!win::ownFolder(dir)) GTEST_SKIP() << "the test's folder is not reached as root's own (TMPDIR)";
  const struct passwd* pw = ::getpwnam("nobody");
  const uid_t nobody = pw ? pw->pw_uid : 65534;
  // That user's config folder, whose lingmark and environment.d are that
  // user's links to folders of root's.
  const std::string other = dir + "/other", rootIni = dir + "/root-ini", rootEnv = dir + "/root-env";
  for (const std::string& f : {other, rootIni, rootEnv}) fs::create_directory(f);
  ASSERT_EQ(::chown(other.c_str(), nobody, static_cast<gid_t>(-1)), 0);
  fs::create_symlink(rootIni, other + "/lingmark");
  fs::create_symlink(rootEnv, other + "/environment.d");
  for (const char* name : {"/lingmark", "/environment.d"})
    ASSERT_EQ(::lchown((other + name).c_str(), nobody, static_cast<gid_t>(-1)), 0);
  setEnv("LM_HOME", std::nullopt);
  setEnv("HOME", dir + "/mine");
  setEnv("XDG_CONFIG_HOME", other);
  setEnv("XDG_STATE_HOME", other);

  EXPECT_EQ(vxcl({"ENV", "VXLEVEL", "5"}), 0);
  EXPECT_TRUE(fs::is_empty(rootIni));
  EXPECT_TRUE(fs::is_empty(rootEnv));
  EXPECT_EQ(vxcl::environmentFile(), dir + "/mine/.config/environment.d/60-lingmark.conf");
  EXPECT_TRUE(fs::exists(vxcl::environmentFile()));
  EXPECT_TRUE(fs::exists(dir + "/mine/.config/lingmark/registry.reg"));
}

}  // namespace
