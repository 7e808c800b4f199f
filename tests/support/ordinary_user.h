#pragma once
// Running part of a test with an ordinary user's rights, for the cases where
// files' permissions decide: root passes over them.
//
//   asOrdinaryUser([&] { ... EXPECT_... });   // its failures fail the test
//   whileReadOnly(path, [&] { ... });          // the same part on a file read-only both ways
//
// As root the part runs in a child process that has lost the privileges that
// pass over permissions; otherwise it runs here. The child is forked from
// the test's thread, so the part must start every thread it needs itself
// (a child forked beside a running thread may find a lock it held taken for good).

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/wait_until.h"

// Root keeps its user but loses the privileges that pass over files'
// permissions, also in the programs it starts: the permissions then apply to
// it as to the owner of the test's files. Another user would not do: it may
// not be able to reach the program or the test's folder at all, when either
// lies under a folder only root may enter (as `mktemp -d` makes).
inline bool dropPrivileges() {
  if (::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, none) == 0;
}

inline void asOrdinaryUser(const std::function<void()>& part) {
  if (::geteuid() != 0) {
    part();
    return;
  }
  // A thread the part before started may still be on its way out.
  auto alone = [] {
    std::error_code ec;
    return std::distance(std::filesystem::directory_iterator("/proc/self/task", ec),
                         std::filesystem::directory_iterator()) == 1;
  };
  ASSERT_TRUE(waitUntil(alone)) << "another thread runs beside the test: no child can be forked safely";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!dropPrivileges()) _exit(126);
    part();
    std::fflush(nullptr);  // what gtest printed of a failure
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the ordinary user's run ended by signal " << WTERMSIG(status);
  EXPECT_NE(WEXITSTATUS(status), 126) << "root's privileges could not be dropped";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the ordinary user's run failed (its messages are above)";
}

// Runs `part` with the file made read-only two ways: by its mode (0444), with
// the tests' own rights (root's too), and by its owner's bits alone (0464),
// with an ordinary user's; after each the file is as it was, bytes and mode.
inline void whileReadOnly(const std::string& path, const std::function<void()>& part) {
  auto bytesOf = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string before = bytesOf();
  for (mode_t mode : {0444, 0464}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    if (mode == 0444)
      part();
    else
      asOrdinaryUser(part);
    EXPECT_EQ(bytesOf(), before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}
