#pragma once
// The one way every program writes a file of a person's (an INI file, an
// environment file, a printed PDF, a converted file): the new text goes to a
// temporary beside the file and is renamed over it when whole, so a failure
// at any point (a full disk, Ctrl-C, a kill) leaves the old file or the new
// one, never a part.
//
//   win::NewFile f;
//   if (int e = f.begin(target)) return fail(e);   // EACCES: a read-only target
//   ... write to f.fd() (or open f.path() and write there) ...
//   if (int e = f.commit()) return fail(e);        // else ~NewFile removes the temporary
//
// The target: a symbolic link is followed, also one to a file not made yet,
// so the file it names is written and the link stays; but only as the kernel
// follows links with its protection on (holdTarget, heldfolder.h): another
// user's link in a sticky folder others may write is refused (ELOOP) and
// nothing is written. A name ending in "/" is a folder's: a file there is
// refused (ENOTDIR). The target's folder is resolved once and held open
// from begin() to the move: the temporary, its mark, the old file's
// attributes and the rename are all reached through that descriptor, so a
// user who owns a folder on the path and renames it meanwhile changes
// nothing this writes. Where the new file cannot be given the old owner and
// group and the old mode gives them more than every other user has, the
// save is refused (kOwnerNotKept, fileattrs.h). Only a regular file is replaced: a folder (EISDIR), a
// FIFO, a device or a socket (ENXIO) is refused. A target whose mode
// has no write bit is the person's "do not change" and is refused (EACCES)
// for every user, a superuser included. The new file takes the old one's
// mode and group (and owner, where the process may set them); a file made
// new gets the mode the umask gives.
//
// The temporary is ".NAME.<12 random letters and digits>.tmp" beside the
// target, made only where nothing stands (no link followed) and readable by
// its owner alone until it is renamed: nobody can foresee its name to plant
// a link there, nor read a private file's new text while it is written.
//
// Leftovers: before the temporary is made, its maker makes its mark, the lock
// file "<temporary>-lock" (made exclusively, no link followed, 0600), and holds a
// lock on it (flock) until the temporary is renamed or removed; then the
// mark goes. A writer killed in between leaves both. Each later writer of
// the same name sweeps them: it removes a temporary only when
//   - its mark exists (the sweep never makes one),
//   - the mark's lock is free (its maker is gone, in whatever process or
//     namespace it ran),
//   - it is a regular file (never a folder), and
//   - no other process has it open.
// A temporary removed so takes its own leftovers with it (what a killed
// writer wrote beside a scratch file, to rename over it). A file without a
// mark (".C60EE.RED.2024-12.tmp" of the person's, or a temporary of an
// older version) is never removed on its name alone. A mark left alone (its
// maker killed before it made the temporary) is removed once its lock is
// free, when it is an empty regular file.
//
// The names are cut to fit the system's limit of a name: a long NAME is
// shortened in them, the same way by the maker and by the sweep.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/heldfolder.h"

namespace win {

// A maker's mark, as both the text writers and the record files' writers
// leave one beside what they build: a file made exclusively (0600, no link
// followed), whose lock (flock) its maker holds from before what it marks
// exists until that is gone. A sweeper takes what it marks for a leftover
// only when it can take the mark's lock itself (takeMark), which it cannot
// while the maker runs, on this host or another, in any process namespace.
class Mark {
 public:
  Mark() = default;
  ~Mark() { release(); }
  Mark(const Mark&) = delete;
  Mark& operator=(const Mark&) = delete;
  // Makes the mark at `path` and holds its lock: 0, or the errno of the
  // failure (EEXIST where something stands; ESTALE when a sweeper took the
  // new mark away before its lock was held: another name is wanted).
  int make(const std::string& path);
  const std::string& path() const { return path_; }
  // Removes the mark, when it is still the one made, and lets its lock go.
  void remove();
  // Lets its lock go, leaving the file (the one who removes it holds it).
  void release();

 private:
  std::string path_;
  int fd_ = -1;
};

// Opens the mark at `path` found by a sweep and takes its lock: the
// descriptor holding it (the caller closes it), or -1 when there is none
// there, it is not a regular file (no link followed), or its maker (or
// another sweeper) holds it. The mark's own identity goes to `st`.
int takeMark(const std::string& path, struct stat& st);

// A new file written in place of a person's file.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile() { abort(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Sweeps the target's leftovers and makes the temporary beside it: 0, or
  // the errno of the failure (EACCES for a read-only target, EISDIR for a
  // folder, ENXIO for a FIFO, device or socket, ELOOP for a link not
  // followed).
  int begin(const std::string& target);
  // The temporary, open for writing, and its name beside the target (as
  // shown, and as a caller removes it when a signal ends it).
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Its mark (see above), for a caller that removes what it made when a
  // signal ends it.
  const std::string& mark() const { return markShown_; }
  // The file replaced: the target with its link followed (a name, shown in
  // messages; the writer itself goes by the held folder).
  const std::string& target() const { return target_; }
  // Syncs the temporary, gives it the target's mode and group and renames it
  // over the target: 0, or the errno of the failure (the temporary is then
  // removed and the target left as it was).
  int commit();
  // Removes the temporary, when it is still the file made, and its mark.
  void abort();

 private:
  // Makes the temporary and its mark for a file `name` in `folder` (a path
  // through the held folder's descriptor), shown as in `shown`.
  int make(const std::string& folder, const std::string& shown, const std::string& name);

  // The target's folder, held from begin to the move; the temporary's name
  // in it, its path through that folder's descriptor (at_) and as shown.
  HeldFolder held_;
  std::string target_, path_, at_, name_, markShown_;
  Mark mark_;
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  friend class ScratchFile;
};

// A private file of a program's own in one of its folders (a copy of the
// standard input, a target that goes to the standard output): made as
// NewFile's temporary is, with its mark, for a name `stem`, 0600 and under a
// name nobody can foresee. It is removed with the object, only when the file
// at its name is still the one made (or adopted); a killed run's scratch
// files are swept by the next run that makes one of the same stem.
class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile() { remove(); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // 0 or the errno of the failure.
  int make(const std::string& folder, const std::string& stem);
  int fd() const { return file_.fd(); }
  const std::string& path() const { return file_.path(); }
  const std::string& mark() const { return file_.mark(); }
  // The file now at path() is the one open on `fd`, made by this run in the
  // scratch file's place (a NewFile renamed over it): that one is removed.
  void adopt(int fd);
  void remove() { file_.abort(); }

 private:
  NewFile file_;
};

// A save replaces a whole file: a file's other hard links keep naming the
// old one, with its earlier contents. The writers (NewFile and the record
// layer's replacement) note each file replaced whose old version had other
// links, checked on the old file's descriptor at the move, and a program
// says so after its command. The names as the writer shows them, in the
// order saved; emptied as read.
void noteOtherLinksKept(const std::string& path);
std::vector<std::string> takeOtherLinksKept();

// Whether the file at `path` (a link followed) is the person's "do not
// change": its mode gives nobody write permission (which holds for a
// superuser too, as on Windows), or this user may not write it. False for a
// file that is not there.
bool readOnlyFile(const std::string& path);

// Removes the leftovers of killed writers of `target` (see above); a writer
// does it in begin(), so callers need not.
void sweepTemporaries(const std::string& target);

// Writes all of data to fd: 0 or the errno of the failure.
int writeFully(int fd, std::string_view data);

// The text a person reads for a failed file operation's errno, as
// strerror gives it, but a full disk named as one, and what the writers
// refuse (a file that is not a regular one, a link not followed) said so.
std::string fileErrorText(int errnum);

}  // namespace win
