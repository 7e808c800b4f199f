#pragma once
// How the record files' driver reads what the disk and the system say, shared
// by the driver (file_sqlite.cpp) and the replacement of a whole file
// (file_replace.cpp): both build on it, and it uses neither.

#include <sqlite3.h>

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
// The one guarded open of a person's record file, for every reader and
// writer (the driver's OPEN, the copy, the change check): the file's header
// must be a whole database's; the files SQLite keeps beside it (-wal, -shm,
// -journal) are used only when this layer could have made them, so that
// nothing waits on a FIFO or is written through another user's file; the
// connection is guarded (guardConnection) before anything of the file runs,
// and the file's schema and text encoding must be this layer's. A file only
// read (`writes` false) is read so that nothing is left beside it once
// closed (closeGuarded): where the file and its folder may be written,
// through a connection that may write but is kept from it (query_only),
// which as the last to close takes its log and index away; else, while no
// log with records is beside it, as a file nobody changes meanwhile; else
// read-only. On success `db` is open, with the collations and a wait for
// locks; on failure it is closed and the refusal says why. `notDatabase`,
// where given, is set when the file is no database at all (its header is
// not SQLite's), as opposed to a damaged or cut one.
struct Guarded {
  sqlite3* db = nullptr;
  std::string disk;
  bool shmFound = false;  // SQLite's index was beside the file when it was opened
};
Status openGuarded(const std::string& disk, bool writes, Guarded& g, bool* notDatabase = nullptr);
// Closes a guarded connection. One that wrote nothing folds no other
// program's log back into the file (the log stays, as it was found), and an
// index it made beside a file it could not take away itself goes, once no
// process has the file open.
void closeGuarded(Guarded& g);

// The error of a log that the disk had no room (or the system refused) to
// fold back into its file, after a checkpoint on `db` failed: the cause, and
// that the file's last records are still only in the log beside `disk`
// (SQLite reads them from there when the file is next opened); `then`
// follows.
Status logNotFolded(sqlite3* db, const std::string& disk, const std::string& then);

}  // namespace rt
