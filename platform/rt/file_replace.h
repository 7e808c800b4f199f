#pragma once
// What the record files' SQL driver and the replacement of a whole file
// (file_replace.cpp) share: the driver's reading of disk errors and the
// steps by which a new file is built beside its target and moved into place.

#include <sqlite3.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/rt/file_impl.h"

namespace rt {

// The folder a file lives in.
std::string folderOf(const std::string& disk);
// The error of a read or write the disk or the system refused (a full disk,
// an I/O error), as the system reported it: not a fault of the file's.
Status diskError(sqlite3* db);
// Whether a result code of SQLite's is the disk's or the system's refusal
// rather than something found in the file (a lock held past the wait is neither).
bool isDiskResult(int rc);
// The outcome of a call SQLite refused: a lock held past the wait is the
// runtime's "locked", a full disk says so, a read or write the system refused
// is the system's error, anything else SQLite's own.
Status sqlFailure(sqlite3* db);

// Whether the file may be written: its mode gives write permission (a file
// with none is read-only for every user, root included) and this process may
// write it.
bool mayWriteFile(const std::string& disk);
// Opens a database only to read it, so that nothing is left beside it once
// closed: where the file and its folder may be written, through a connection
// that may write (the caller has it write nothing), which as the last to close
// takes its log and index away; else, while no log with records is beside it,
// as a file nobody changes meanwhile; else read-only. SQLite's result code.
int openToRead(const std::string& disk, sqlite3** db);

// The runtime's error for an errno met making a file.
Status createError(int code);

// What the names of a target's temporaries start with: "TARGET.new-", the
// target's name cut (and marked with a digest of it) where the longest
// temporary's name would not fit in a folder entry.
std::string temporaryPrefix(const std::string& target);

// A file of a unique name beside a target, under which a writer builds the
// target's new contents ("TARGET.new-PID-N"), marked as its maker's while
// this lives (its lock file, made first, with its turn byte held) so that no
// other writer takes it for a leftover (sweepLeftovers).
class ShareLock;
class Temporary {
 public:
  Temporary() = default;
  ~Temporary();
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  // Makes the empty file (its lock file first); false with errno set to
  // the cause.
  bool make(const std::string& target);
  const std::string& path() const { return path_; }
  // Removes the file with what lies beside it, and lets it go.
  void remove();
  // Lets the name go (the file was moved into place).
  void drop();

 private:
  std::string path_;
  std::unique_ptr<ShareLock> alive_;
};

// Removes the temporaries of target whose makers are gone, with what lies
// beside them: those whose lock file is there with its byte free, that are
// regular files and that no other process has open. A log and index a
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
bool heldBySqlite(const std::string& disk, pid_t& holder);
// The process other than this one seen with the file at `disk` open (as
// fuser finds it), `known` looked at first; 0 when none is seen.
pid_t openInAnotherProcess(const std::string& disk, pid_t known);
// The error of a replacement that a holder of the file kept out: it names
// the program (pid 0: one that cannot be seen).
Status heldError(pid_t holder);

// Moves a finished database `tmp` to `disk`: in place of a file there only
// when `replace`, else only where none is (another creator's file is then
// kept and tmp dropped). The caller sees that no holder has `disk` open.
Status placeFile(const std::string& tmp, const std::string& disk, bool replace);

// Readies a built file to move as a record file is kept, with a
// write-ahead log; refused while records are still only in a log beside it.
Status logStillHolds(const std::string& built);

}  // namespace rt
