#pragma once
// The replacement of a whole record file (file_replace.cpp), as the record
// files' SQL driver uses it: the steps by which a new file is built beside
// its target and moved into place. It reads the disk's errors as the driver
// does (file_disk.h), and uses nothing of the driver's.

#include <sqlite3.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/rt/file_disk.h"
#include "platform/rt/file_impl.h"
#include "platform/win/heldfolder.h"
#include "platform/win/newfile.h"

namespace rt {

// The runtime's error for an errno met making a file.
Status createError(int code);

// What the names of a target's temporaries start with: ".TARGET.new-", the
// target's name cut (at a character's boundary) where the longest would not
// fit in a folder entry.
std::string temporaryPrefix(const std::string& target);

// A private folder beside a target (".TARGET.new-XXXXXX", 0700, of a name
// nobody can foresee), in which a writer builds the target's new contents
// (path(), 0600 from its first byte): nobody else can read it, plant its
// log, index or journal, or hold its locks. It is moved out into the
// target's place by rename. Its maker's mark, the folder's "mark" (made
// first, 0600, locked while this lives), is no record file's lock file
// ("NAME-lock"): a sweeper takes the folder for a leftover only by it.
//
// It holds the target's folder (win::HeldFolder) and its own folder open
// from make() to its end: path() reaches the new file through its own
// folder's descriptor ("/proc/self/fd/N/file.new"), so that a user who
// renames the folder away and puts a link at its name redirects nothing.
class Temporary {
 public:
  Temporary() = default;
  ~Temporary();
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  // Makes the folder, its mark and the empty file; false with errno set to
  // the cause.
  bool make(const std::string& target);
  const std::string& path() const { return path_; }
  // The target's folder, held, the target as make() was given it, and the
  // private folder's descriptor.
  const win::HeldFolder& target() const { return target_; }
  const std::string& given() const { return given_; }
  int folderFd() const { return folder_; }
  // Removes the file with what lies beside it, and the folder.
  void remove();
  // Lets the name go (the file was moved into place): the folder goes.
  void drop() { remove(); }

 private:
  win::HeldFolder target_;
  int folder_ = -1;
  std::string given_, name_, path_;
  win::Mark mark_;
};

// Removes the temporaries of target whose makers are gone, with what lies
// beside them: private folders of a temporary's name whose mark is there
// with its lock free, holding only what a writer makes there, whose file no
// other process has open. A log and index a
// read-only session left beside target, which nobody holds, go too.
void sweepLeftovers(const std::string& target);
// Removes the log and index a read-only session left beside a file (it may
// not take them away itself), where nobody has the file open and the log
// holds nothing: a writer that may not write them would be refused.
void clearReadOnlyLeftovers(const std::string& disk);
// Whether `disk` is a temporary this process is building (a Temporary it
// holds): nobody reads it before it moves, so it is written without a log.
bool beingBuilt(const std::string& disk);

// Whether some process other than this one has the file at `disk` open, or
// a connection of some process (this one's included) still has the database
// open; the other process seen with it open goes to `holder` (0 when none
// is seen), and `holder` as given, one seen before, is looked at first. The
// latter is asked of SQLite: a connection of ours reads the file and closes;
// when it was the last one, SQLite folds the log into the file and removes it
// and its index, as it does for every last close, and no log is left.
// A log left beside the file that the disk has no room to fold into it (no
// holder has it) is said in `unfolded`, where given: a full disk, and where
// the records are.
bool heldBySqlite(const std::string& disk, pid_t& holder, Status* unfolded = nullptr);
// The error of a replacement that a holder of the file kept out: it names
// the program (0 or less: one that cannot be seen, win::processHolding).
Status heldError(pid_t holder);

// The error of a write kept from a read-only file (its mode, a read-only
// mount, an immutable file).
Status readOnlyError();
// The error of a save refused because the new file could not be given the
// old one's owner and group (win::kOwnerNotKept).
Status ownerNotKept();
// The error of a name with no room for its lock file's suffix.
Status nameTooLong();

// Called (where a test sets it) when a move into place first finds another
// holding the folder's turn: the writer waits there, at a known point.
inline std::function<void()> folderTurnBusyForTest;

// Moves a finished database `tmp` to `disk`: in place of a file there only
// when `replace`, else only where none is (another creator's file is then
// kept and tmp dropped). The caller sees that no holder has `disk` open.
Status placeFile(const std::string& tmp, const std::string& disk, bool replace);

// Readies a built file to move as a record file is kept, with a
// write-ahead log; refused while records are still only in a log beside it.
Status logStillHolds(const std::string& built);

}  // namespace rt
