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
// Opens a database only to read it, so that nothing is left beside it once
// closed: where the file and its folder may be written, through a connection
// that may write (the caller has it write nothing), which as the last to close
// takes its log and index away; else, while no log with records is beside it,
// as a file nobody changes meanwhile; else read-only. SQLite's result code.
int openToRead(const std::string& disk, sqlite3** db);

// The error of a log that the disk had no room (or the system refused) to
// fold back into its file, after a checkpoint on `db` failed: the cause, and
// that the file's last records are still only in the log beside `disk`
// (SQLite reads them from there when the file is next opened); `then`
// follows.
Status logNotFolded(sqlite3* db, const std::string& disk, const std::string& then);

}  // namespace rt
