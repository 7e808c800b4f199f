// What a text file written anew keeps of the old one beyond its mode and
// group: its POSIX ACL, its extended attributes and its set-id bits.
#include "platform/win/fileattrs.h"
#include "tests/support/posix_acl.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win/lockedfile.h"
#include "support/temp_folder.h"

namespace {

class FileAttrsTest : public TempFolderTest {};

// The POSIX ACL as the kernel stores it: owner rw, the user nobody nothing,
// group and mask r, others r.
std::string aclShuttingOutNobody() { return posixAcl({{0x01, 6}, {0x02, 0, 65534}, {0x04, 4}, {0x10, 4}, {0x20, 4}}); }

// Whether the user nobody can open the file to read (-1: nobody could not be taken on).
int nobodyReads(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(9);
    ::_exit(::open(path.c_str(), O_RDONLY) >= 0 ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) < 2 ? WEXITSTATUS(status) : -1;
}

TEST_F(FileAttrsTest, ATextWrittenAnewKeepsTheAclAttributesAndSetIdBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const std::string ini = dir + "/app.ini", acl = aclShuttingOutNobody();
  std::ofstream(ini) << "[A]\n";
  ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
  if (::setxattr(ini.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      ::setxattr(ini.c_str(), "user.origin", "team", 4, 0) != 0)
    GTEST_SKIP() << "no ACL or attributes on this file system: " << std::strerror(errno);
  ASSERT_EQ(nobodyReads(ini), 0);
  ASSERT_EQ(win::replaceFile(ini, "[B]\n"), 0);
  EXPECT_EQ(nobodyReads(ini), 0) << "the ACL went with the old file";
  char origin[16] = {};
  EXPECT_EQ(::getxattr(ini.c_str(), "user.origin", origin, sizeof origin), 4);
  EXPECT_STREQ(origin, "team");
  for (mode_t mode : {04755, 02750, 06711, 01644}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(ini.c_str(), mode), 0);
    ASSERT_EQ(win::replaceFile(ini, "[C]\n"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

}  // namespace
