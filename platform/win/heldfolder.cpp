#include "platform/win/heldfolder.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

namespace win {

namespace {

constexpr std::string_view kOwnFolders = "/proc/self/fd/";
constexpr int kMaxLinks = 40;  // as the kernel's own limit

std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder held open as N of "/proc/self/fd/N/..." (and the rest of the
// path), or -1 for any other path.
int ownFolder(const std::string& path, std::string& rest) {
  if (path.compare(0, kOwnFolders.size(), kOwnFolders) != 0) return -1;
  std::size_t end = kOwnFolders.size();
  while (end < path.size() && path[end] >= '0' && path[end] <= '9') ++end;
  if (end == kOwnFolders.size() || end - kOwnFolders.size() > 9 || (end < path.size() && path[end] != '/')) return -1;
  const int fd = std::stoi(path.substr(kOwnFolders.size(), end - kOwnFolders.size()));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  rest = path.substr(end);
  return fd;
}

// The folders walked so far: each one's descriptor and its path as walked.
struct Walked {
  int fd;
  std::string text;
};

void closeAll(std::vector<Walked>& walked) {
  for (const Walked& w : walked) ::close(w.fd);
  walked.clear();
}

}  // namespace

std::vector<std::string> pathNames(const std::string& path) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i <= path.size();) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) names.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return names;
}

bool mayFollowIn(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
  }
  return *this;
}

void HeldFolder::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  folder_.clear();
  name_.clear();
}

std::string HeldFolder::path() const { return joined(folder_.empty() ? "." : folder_, name_); }

std::string HeldFolder::at(const std::string& name) const {
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  if (fd_ < 0 || !proc) return joined(folder_.empty() ? "." : folder_, name);
  return joined(std::string(kOwnFolders) + std::to_string(fd_), name);
}

int holdTarget(const std::string& path, HeldFolder& out, bool followFinal) {
  out.reset();
  if (path.empty()) return ENOENT;
  const bool namesFolder = path.back() == '/';
  std::vector<Walked> walked;
  std::deque<std::string> rest;
  auto start = [&](const std::string& from) {
    closeAll(walked);
    std::string after;
    const int own = ownFolder(from, after);
    const bool absolute = from[0] == '/';
    const int fd = own >= 0 ? ::openat(own, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                            : ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    walked.push_back({fd, own >= 0 ? from.substr(0, from.size() - after.size()) : absolute ? "/" : ""});
    const std::vector<std::string> names = pathNames(own >= 0 ? after : from);
    rest.insert(rest.begin(), names.begin(), names.end());
    return 0;
  };
  if (int e = start(path)) return e;
  int hops = 0, err = 0;
  bool atFolder = false;  // the path ends on a folder itself ("..", ".")
  std::string final;
  while (!rest.empty() && !err) {
    const std::string name = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    atFolder = last && (name == "." || name == "..");
    if (name == ".") continue;
    Walked& here = walked.back();
    if (name == "..") {
      if (walked.size() > 1) {
        ::close(here.fd);
        walked.pop_back();
      } else if (here.text != "/") {
        // Above where the walk began: the folder's real parent.
        const int up = ::openat(here.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (up < 0) {
          err = errno;
          break;
        }
        ::close(here.fd);
        here.fd = up;
        here.text = here.text.empty() ? ".." : joined(here.text, "..");
      }
      continue;
    }
    const int fd = ::openat(here.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // Only the final name may be missing: it is the file to make.
      if (errno == ENOENT && last && !namesFolder)
        final = name;
      else
        err = errno == ENOENT && last ? ENOTDIR : errno;
      break;
    }
    struct stat st {}, folder {};
    if (::fstat(fd, &st) != 0 || ::fstat(here.fd, &folder) != 0) {
      err = errno;
      ::close(fd);
      break;
    }
    if (S_ISLNK(st.st_mode) && (!last || followFinal || namesFolder)) {
      // A link in a process's folder under /proc (a descriptor's, its cwd)
      // names what that process reached, not a file: its text is never
      // taken as a name, and nothing is made or replaced through it.
      struct statfs where {};
      if (::fstatfs(here.fd, &where) == 0 && where.f_type == PROC_SUPER_MAGIC) {
        ::close(fd);
        err = ENXIO;
        break;
      }
      if (!mayFollowIn(folder, st) || ++hops > kMaxLinks) {
        ::close(fd);
        err = ELOOP;
        break;
      }
      std::vector<char> to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
      const ssize_t n = ::readlinkat(fd, "", to.data(), to.size());
      ::close(fd);
      if (n < 0 || static_cast<std::size_t>(n) >= to.size()) {
        err = n < 0 ? errno : ENAMETOOLONG;
        break;
      }
      const std::string text(to.data(), static_cast<std::size_t>(n));
      if (text.empty()) {
        err = ENOENT;
        break;
      }
      if (text[0] == '/') {
        err = start(text);
      } else {
        const std::vector<std::string> names = pathNames(text);
        rest.insert(rest.begin(), names.begin(), names.end());
        // A link to "." or ".." at the end names a folder.
        if (names.empty()) atFolder = last;
      }
      continue;
    }
    if (last && !(namesFolder && S_ISDIR(st.st_mode))) {
      ::close(fd);
      if (namesFolder) err = ENOTDIR;
      final = name;
      break;
    }
    if (last) {
      // A folder named as one: the writer refuses it as a folder.
      ::close(fd);
      final = name;
      break;
    }
    if (!S_ISDIR(st.st_mode)) {
      ::close(fd);
      err = ENOTDIR;
      break;
    }
    walked.push_back({fd, joined(here.text, name)});
  }
  if (!err && (atFolder || final.empty())) err = EISDIR;
  if (err) {
    closeAll(walked);
    return err;
  }
  Walked held = walked.back();
  walked.pop_back();
  closeAll(walked);
  // Open for reading where it may be read: a descriptor that can be synced and locked.
  if (const int readable = ::openat(held.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); readable >= 0) {
    ::close(held.fd);
    held.fd = readable;
  }
  out.fd_ = held.fd;
  out.folder_ = held.text.empty() ? "." : held.text;
  out.name_ = final;
  if (targetHeldForTest) targetHeldForTest(path);
  return 0;
}

}  // namespace win
