#include "platform/win/userfolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/win/heldfolder.h"
#include "platform/win/lockedfile.h"

namespace win {
namespace {

std::string envText(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

// Opens each name of `path` in turn without following a link, making what
// is missing: the folder's descriptor (O_PATH), or -1 with errno set.
int openMaking(const std::string& path, mode_t mode) {
  int fd = ::open(!path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; fd >= 0 && i < path.size();) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string name = path.substr(i, j - i);
    i = j + 1;
    if (name.empty() || name == ".") continue;
    int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && (::mkdirat(fd, name.c_str(), mode) == 0 || errno == EEXIST))
      next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int cause = errno;
    ::close(fd);
    fd = next;
    errno = cause;
  }
  return fd;
}

// $LM_HOME, else $XDG_.../lingmark, made on first use.
std::string lingmarkFolder(const char* xdgVariable, const char* underHome) {
  std::string dir = envText("LM_HOME");
  if (dir.empty()) dir = xdgFolder(xdgVariable, underHome) + "/lingmark";
  makeFolder(dir);
  return dir;
}

}  // namespace

bool ownFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  const uid_t me = ::geteuid();
  const auto trusted = [&](const struct stat& st) { return st.st_uid == me || st.st_uid == 0; };
  std::vector<std::string> todo;  // the names still to walk, the next one last
  const auto push = [&](const std::string& text) {
    const std::vector<std::string> names = pathNames(text);
    todo.insert(todo.end(), names.rbegin(), names.rend());
  };
  push(path);
  std::string done;  // the folders walked, without a link
  struct stat st {};
  if (::lstat("/", &st) != 0) return false;
  for (int links = 0; !todo.empty();) {
    const std::string name = todo.back();
    todo.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      done.erase(done.empty() ? 0 : done.find_last_of('/'));
      if (::lstat(done.empty() ? "/" : done.c_str(), &st) != 0) return false;
      continue;
    }
    const std::string next = done + "/" + name;
    // The rest is made by this user, in a folder already walked.
    if (::lstat(next.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) {
      if (!trusted(st) || ++links > 40) return false;
      std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
      const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return false;
      const std::string to(target.data(), static_cast<std::size_t>(n));
      if (to[0] == '/') done.clear();
      push(to);
      continue;
    }
    // Another user's folder, or one anybody may rename things in, can be
    // changed under the user's feet.
    if (!S_ISDIR(st.st_mode) || !trusted(st) || ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))) return false;
    done = next;
  }
  return st.st_uid == me;
}

std::string homeFolder() {
  if (std::string home = envText("HOME"); ownFolder(home)) return home;
  std::vector<char> buf(16384);
  struct passwd pw {}, *found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return "/dev/null";
}

int makeFolder(const std::string& path, mode_t mode) {
  std::string real;
  if (int e = followLink(path, real)) return e;
  const int fd = openMaking(real, mode);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

int makePrivateFolder(const std::string& path) {
  // The folders above it as makeFolder takes them; at its own name a link
  // is refused whoever made it, so that no chmod reaches a folder it names.
  const auto slash = path.find_last_of('/');
  const std::string above = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string real;
  if (int e = followLink(above, real)) return e;
  const int fd = openMaking(real + "/" + name, 0700);
  if (fd < 0) return errno;
  // O_PATH gives no fchmod: the folder itself opened through its descriptor.
  const int dir = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int cause = errno;
  ::close(fd);
  if (dir < 0) return cause;
  struct stat st {};
  int err = ::fstat(dir, &st) != 0 ? errno : st.st_uid != ::geteuid() ? EPERM : 0;
  if (err == 0 && (st.st_mode & 07777) != 0700 && ::fchmod(dir, 0700) != 0) err = errno;
  ::close(dir);
  return err;
}

std::string xdgFolder(const char* variable, const char* underHome) {
  // The base-directory rules take only an absolute path; a relative one
  // would name a folder under whatever the current folder is.
  const std::string xdg = envText(variable);
  return ownFolder(xdg) ? xdg : homeFolder() + underHome;
}

std::string userFolder() { return lingmarkFolder("XDG_CONFIG_HOME", "/.config"); }

std::string logFolder() { return lingmarkFolder("XDG_STATE_HOME", "/.local/state"); }

std::string runtimeFolder() {
  // Where nothing can be made: no socket goes to a folder not the user's own.
  const std::string none = "/dev/null/lingmark";
  if (std::string home = envText("LM_HOME"); !home.empty())
    return makePrivateFolder(home + "/dde") == 0 ? home + "/dde" : none;
  // A runtime folder is the user's own, 0700, and no link.
  if (std::string run = envText("XDG_RUNTIME_DIR"); !run.empty() && run[0] == '/') {
    struct stat st {};
    if (::lstat(run.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) == 0700 && ownFolder(run) && makePrivateFolder(run + "/lingmark") == 0)
      return run + "/lingmark";
  }
  const std::string own = userFolder() + "/dde";
  return makePrivateFolder(own) == 0 ? own : none;
}

}  // namespace win
