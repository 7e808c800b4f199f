#include "platform/win/lockedfile.h"

#include "platform/win/heldfolder.h"
#include "platform/win/newfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace win {

namespace {

// Whether the link `link` (its lstat) in `folder` may be followed: as the
// kernel follows links with its protection on (fs.protected_symlinks), a
// link in a folder that is sticky and writable by others only when it is the
// running user's or the folder's owner's.
bool mayFollow(const std::string& folder, const struct stat& link) {
  struct stat f {};
  return ::lstat(folder.c_str(), &f) == 0 && mayFollowIn(f, link);
}

// The length of "/proc/self/fd/N" at the start of a path through a folder
// this process holds open (a writer's HeldFolder::at), or 0: that folder is
// taken as it is, not as the text its descriptor's link shows.
std::size_t ownFolderPrefix(const std::string& path) {
  constexpr std::string_view own = "/proc/self/fd/";
  if (path.compare(0, own.size(), own) != 0) return 0;
  std::size_t end = own.size();
  while (end < path.size() && path[end] >= '0' && path[end] <= '9') ++end;
  return end > own.size() && end < path.size() && path[end] == '/' ? end : 0;
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

bool plantedLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  const auto slash = path.find_last_of('/');
  return !mayFollow(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash), st);
}

int followLink(const std::string& path, std::string& out) {
  out = path;
  // The path is walked name by name as the kernel walks it; `done` holds no
  // link, `rest` what is still to walk (a link's text put in front of it).
  std::vector<std::string> rest;
  auto push = [&rest](const std::string& p) {
    const std::vector<std::string> names = pathNames(p);
    rest.insert(rest.begin(), names.begin(), names.end());
  };
  const std::size_t own = ownFolderPrefix(path);
  std::string done = own ? path.substr(0, own) : !path.empty() && path[0] == '/' ? "/" : "";
  push(path.substr(own));
  bool followed = false;
  int hops = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.erase(rest.begin());
    if (name == "." || (name == ".." && done == "/")) continue;
    if (name == ".." && !done.empty() && fs::path(done).filename() != "..") {
      // `done` holds no link, so its parent is its text without the last name.
      const auto slash = done.find_last_of('/');
      done = slash == std::string::npos ? "" : slash == 0 ? "/" : done.substr(0, slash);
      continue;
    }
    const std::string next = joined(done, name);
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // What is not there yet (or not a link) is taken as written; the
      // writer's own open says what is wrong with it.
      done = next;
      continue;
    }
    if (!mayFollow(done.empty() ? "." : done, st)) return ELOOP;
    // A link in a process's folder under /proc (a descriptor's, its cwd)
    // names what that process reached, not a file: never read as a name,
    // it is left for the kernel to follow when the file is opened.
    if (done.rfind("/proc/", 0) == 0) {
      out = next;
      for (const std::string& r : rest) out += "/" + r;
      return 0;
    }
    if (++hops > 40) return ELOOP;
    std::vector<char> to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(next.c_str(), to.data(), to.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= to.size()) return ENAMETOOLONG;
    const std::string text(to.data(), static_cast<std::size_t>(n));
    if (!text.empty() && text[0] == '/') done = "/";
    push(text);
    followed = true;
  }
  // A path without a link stays as it was given.
  if (followed) out = done.empty() ? "." : done;
  return 0;
}

namespace {

int writeBeside(const std::string& target, std::string_view data) {
  NewFile f;
  if (int e = f.begin(target)) return e;
  if (int e = writeFully(f.fd(), data)) return e;
  return f.commit();
}

}  // namespace

int lockOpenFile(int fd, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, until - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(32));
  }
}

LockedFile::LockedFile(std::string path) : path_(path) {
  if (int e = followLink(path, path_)) {
    error_ = e;
    return;
  }
  error_ = lock_.take(path_, kLockWait);
}

LockedFile::~LockedFile() = default;

int LockedFile::read(std::string& out) const { return readWholeFile(path_, out); }

int readWholeFile(const std::string& path, std::string& out) {
  out.clear();
  // Opened without waiting: a FIFO would hold the open until a writer came.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? ENXIO : 0;
  if (err == 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  }
  // A regular file ends: read to its end as it stands when the end is reached.
  if (err == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (err == 0) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
    }
  }
  ::close(fd);
  if (err != 0) out.clear();
  return err;
}

int notRegularFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

int LockedFile::replace(std::string_view data) const {
  if (error_) return error_;
  return writeBeside(path_, data);
}

int LockedFile::remove() const {
  if (error_) return error_;
  return ::unlink(path_.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int replaceFile(const std::string& path, std::string_view data) { return writeBeside(path, data); }

}  // namespace win
