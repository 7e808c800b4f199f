// Folders a program makes (MKDIR's chain, the printouts' folder) are made
// name by name, through no link another user planted on the way.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rt/system.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using MakeFolderChain = TempFolderTest;

TEST_F(MakeFolderChain, NoFolderIsMadeThroughAnotherUsersLinkInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link is planted by root";
  const struct passwd* pw = ::getpwnam("nobody");
  const uid_t nobody = pw ? pw->pw_uid : 65534;
  const std::string shared = dir + "/shared", mine = dir + "/private";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  fs::create_directory(mine);
  fs::create_symlink(mine, shared + "/sub");
  ASSERT_EQ(::lchown((shared + "/sub").c_str(), nobody, static_cast<gid_t>(-1)), 0);

  EXPECT_FALSE(rt::makeFolderChain(shared + "/sub/new/deeper"));
  EXPECT_TRUE(fs::is_empty(mine));
  EXPECT_TRUE(rt::makeFolderChain(shared + "/own/new"));
  EXPECT_TRUE(fs::is_directory(shared + "/own/new"));
}

}  // namespace
