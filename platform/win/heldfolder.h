#pragma once
// A target's folder held by a descriptor, so that every step of a write
// acts on the folder that was checked, not on whatever its name means a
// moment later: a user who owns a folder on the path (their project folder,
// a sub-folder of theirs in a shared one) may rename it and put a link in
// its place, but a descriptor keeps pointing at the folder it was opened on.
//
//   win::HeldFolder held;
//   if (int e = win::holdTarget(path, held)) return fail(e);
//   openat(held.fd(), held.name().c_str(), ...);
//   ::open(held.at(held.name()).c_str(), ...);   // the same, for a call that takes a path
//
// The path is walked name by name with O_PATH|O_NOFOLLOW descriptors, each
// link met on the way followed under the kernel's rule with its protection
// on (fs.protected_symlinks), whatever that is set to here: in a folder that
// is sticky and writable by others, only a link owned by the running user or
// by the folder's owner; another's is refused (ELOOP) before the kernel is
// asked, so the refusal is this program's own, and so is a loop of links. A
// link at the final name is followed by the same rule (a save keeps the
// link and writes the file it names, one not made yet included).

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace win {

// The names of a path, in order: empty names ("a//b") and a trailing
// slash give none. Every walk of a path name by name splits it here.
std::vector<std::string> pathNames(const std::string& path);

// Whether a link owned as `link` says may be followed in a folder `folder`
// (both lstat's answers), by the rule above.
bool mayFollowIn(const struct stat& folder, const struct stat& link);

class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder() { reset(); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  HeldFolder(HeldFolder&& other) noexcept { *this = std::move(other); }
  HeldFolder& operator=(HeldFolder&& other) noexcept;

  bool held() const { return fd_ >= 0; }
  // The folder: open for reading where this user may read it (so that it can
  // be synced and locked), else an O_PATH descriptor.
  int fd() const { return fd_; }
  // The final name in it (a link there followed), and the folder's path as
  // it was walked: names, for messages and for what is not done by
  // descriptor.
  const std::string& name() const { return name_; }
  const std::string& folder() const { return folder_; }
  // The target as a path without links: folder/name.
  std::string path() const;
  // A path that reaches `name` in the held folder through the descriptor
  // ("/proc/self/fd/N/name"), for calls that take a path; the folder's
  // name where /proc is not there. Valid while this object holds the folder.
  std::string at(const std::string& name) const;
  void reset();

 private:
  friend int holdTarget(const std::string& path, HeldFolder& out, bool followFinal);
  int fd_ = -1;
  std::string folder_, name_;
};

// Resolves `path` (see above) and holds its folder: 0, or the errno: ENOENT
// or ENOTDIR for a folder on the way that is missing or not one, ELOOP for
// a link not followed, EISDIR for a path that names a folder ("..", "/"). A
// path ending in "/" names a folder: its final must be one (then EISDIR
// follows from the writer), else ENOTDIR; a link there to a file is not
// followed to it. A path through "/proc/self/fd/N/" starts at the folder
// this process holds open as N. With `followFinal` false, a link at the
// final name is taken as it is (to remove or rename the link itself).
int holdTarget(const std::string& path, HeldFolder& out, bool followFinal = true);

// Called (where a test sets it) with the path each time holdTarget has held
// a target's folder: a test changes the names on the path there, at a known
// point after the resolution.
inline std::function<void(const std::string& path)> targetHeldForTest;

}  // namespace win
