#include "platform/win/holders.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <thread>

namespace win {

namespace {

// Whether a descriptor of the file at `path` is open anywhere, as the kernel
// answers it: a write lease is refused while any other open of the file
// exists, in any process of any user. 1: none is; 0: one is (perhaps this
// process's own); -1: the kernel does not say (a lease needs the file's owner
// or CAP_LEASE, and a local file system).
//
// The lease is asked for in a thread with a descriptor table of its own:
// closing a descriptor of a database drops every POSIX lock its process holds
// on it, SQLite's for this process's connections included, and this one's
// close then drops none of them. The close also lets the lease go at once;
// an open that meets it meanwhile waits that long, and the signal its
// breaking sends is one nobody handles.
int openAnywhere(const std::string& path) {
  int answer = -1;
  try {
    std::thread([&] {
      if (::close_range(0, ~0U, CLOSE_RANGE_UNSHARE) != 0) return;
      int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return;
      if (::fcntl(fd, F_SETSIG, SIGURG) == 0) {
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) answer = 1;
        else if (errno == EAGAIN) answer = 0;
      }
      ::close(fd);
    }).join();
  } catch (const std::system_error&) {
    // No thread to ask from: the descriptors are looked at instead.
  }
  return answer;
}

}  // namespace

bool processHasOpen(const std::string& pid, const struct stat& want) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + pid + "/fd", ec)) {
    struct stat st {};
    if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino) return true;
  }
  return false;
}

pid_t processHolding(const std::string& path, pid_t known) {
  struct stat want {};
  if (::stat(path.c_str(), &want) != 0) return 0;
  // Every process's descriptors are many to look through; the kernel knows
  // at once when there are none of the file.
  const int anywhere = openAnywhere(path);
  if (anywhere == 1) return 0;
  if (known > 0 && processHasOpen(std::to_string(known), want)) return known;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& p : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = p.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    if (processHasOpen(pid, want)) return static_cast<pid_t>(std::stol(pid));
  }
  // The kernel refused the lease and no other process in sight has the file
  // open: one that cannot be seen has (another user's). The kernel counts
  // this process's own descriptors too, and cannot tell them from another's:
  // a file this process has open is then taken as held by someone unseen as
  // well, rather than replaced under a session nobody can see.
  if (anywhere == 0) return -1;
  return 0;
}

}  // namespace win
