#pragma once
// Changing a user's file in place while other processes (or threads) may be
// changing it too: INI files, templates, the registry store, environment
// files, the version log. Every read-change-write goes through this, so two
// runs at once never lose each other's change and a run killed at any point
// leaves the old file or the new one, byte for byte.
//
//   win::LockedFile f("/home/u/app.ini");   // waits up to kLockWait for the other writers
//   if (int e = f.error()) return fail(e);  // EWOULDBLOCK: another run kept it too long
//   std::string text;
//   if (int e = f.read(text); e && e != ENOENT) return fail(e);
//   ... change text ...
//   if (int e = f.replace(text)) return fail(e);
//   // the lock goes with f, after the rename
//
// The lock is win::TextLock's (textlock.h): flock() on the file itself,
// opened only to read, taken again on the new file when the file was
// replaced meanwhile, and on the folder while there is no file. flock()
// locks belong to one open of the file, so threads of one process take turns
// as processes do.
//
// The new text is written as win::NewFile writes every file of a person's
// (newfile.h): to a temporary that nobody can foresee, synced and renamed
// over the old file, keeping its mode and group. A write that fails removes
// its temporary; one left by a killed run is removed by the next writer, by
// its maker's mark.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/win/textlock.h"

namespace win {

// How long a writer waits for another to finish before it gives up.
inline constexpr std::chrono::milliseconds kLockWait{5000};

class LockedFile {
 public:
  // path: the file on this disk; a symbolic link is followed, so the file it
  // names is the one changed and the link stays.
  explicit LockedFile(std::string path);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // 0 while the lock is held; else the errno of the failure (EWOULDBLOCK when
  // another writer kept the file past kLockWait).
  int error() const { return error_; }
  // The file read and written (a link's target).
  const std::string& path() const { return path_; }

  // The whole file: 0, ENOENT when there is none, or the errno of the failure.
  int read(std::string& out) const;
  // Replaces the file (or makes it) with data, keeping an old file's mode
  // and group: 0
  // or the errno of the failure, the file then as it was. A file without any
  // write permission is the user's "do not change" and is refused (EACCES).
  int replace(std::string_view data) const;
  // Removes the file: 0 (also when there was none) or the errno.
  int remove() const;

 private:
  std::string path_;
  TextLock lock_;
  int error_ = 0;
};

// Takes flock()'s exclusive lock on an open file, waiting up to `wait` while
// another open holds it: 0, EWOULDBLOCK when it was held all that time, or the
// errno of the failure. For a file appended to in place (a log), where the
// lock can be on the file itself.
int lockOpenFile(int fd, std::chrono::milliseconds wait = kLockWait);

// The whole file, read without the lock (a writer replaces it by a rename, so
// this is the old file or the new one): 0, ENOENT when there is none, EISDIR
// for a folder, ENXIO for anything else that is not a regular file (a FIFO, a
// device, a socket: refused without waiting for a writer or reading without
// end), or the errno of the failure (out then empty).
int readWholeFile(const std::string& path, std::string& out);

// What readWholeFile would refuse the file as, seen without opening it (a
// link followed): EISDIR, ENXIO, or 0 for a regular file or none at all.
int notRegularFile(const std::string& path);

// Writes data to a unique temporary file beside path, syncs it and renames it
// over path; the same as LockedFile::replace for a writer that does not read
// the file first (a whole new report, say). 0 or the errno.
int replaceFile(const std::string& path, std::string_view data);

// The file a person's path names, its symbolic links followed (at the name
// and anywhere in the path, one to a file not made yet included), so that a
// writer replaces that file and keeps the links: 0 with `out` the path
// without links (the path as given when it has none), or the errno. A link
// is followed only as the kernel follows one with its protection on
// (fs.protected_symlinks), whatever that is set to here: in a folder that is
// sticky and writable by others (/tmp, a team's shared folder), only a link
// of the running user's or of the folder's owner's. Another's there is
// refused with ELOOP (fileErrorText says why), and so is a loop of links.
// A link in a process's folder under /proc (/dev/stdout leads to one) is
// never read as a name: `out` ends with it, for the kernel to follow.
// Every writer of a person's file asks this before it writes anything.
int followLink(const std::string& path, std::string& out);
// Whether `path` is a link that followLink would refuse to follow there.
bool plantedLink(const std::string& path);

}  // namespace win
