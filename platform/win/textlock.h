#pragma once
// The lock every read-change-write of a text file holds (win::LockedFile):
// INI files, templates, the registry store, environment files. Two writers
// of one file, in any processes (or threads: a lock belongs to one open of a
// file), take turns on it.
//
// The lock is flock() on a descriptor of the file itself, opened only to
// read, so that every writer of the file may take it, whoever made or left
// anything beside it: no lock file another user left or planted can make a
// writable file unwritable, and a file of any name a person may give can be
// locked. The file is replaced by a rename, so the lock is on the file that
// was at the name: a writer that gets it after the file was replaced meets
// the new one and starts over. While no file is there, the lock is on its
// folder, until one is made (and so it is for a file this user may not read,
// which the read then refuses).
//
// Runs of earlier versions lock ".NAME.lock" beside the file instead; a
// writer takes that one too, where it may (made, or opened as the regular
// file of one link that is this user's or the file's owner's), and removes
// it as they do, so that a writer of either kind waits for the other. One it
// may not use (another user's, a link, a FIFO, a name too long to make) is
// left as it is and keeps no one out.

#include <chrono>
#include <string>

namespace win {

class TextLock {
 public:
  TextLock() = default;
  ~TextLock() { release(); }
  TextLock(const TextLock&) = delete;
  TextLock& operator=(const TextLock&) = delete;

  // Takes the lock for the file at `path` (a path without links, as
  // followLink gives it), waiting up to `wait` while another writer holds
  // it: 0, EWOULDBLOCK when another held it all that time, EISDIR or ENXIO
  // for what is not a regular file, or the errno of the failure.
  int take(const std::string& path, std::chrono::milliseconds wait);
  // Lets it go (removing the earlier versions' lock file this one held).
  void release();

 private:
  int fd_ = -1;  // the file, or its folder while there is none
  int earlier_ = -1;
  std::string earlierPath_;
};

}  // namespace win
