// How the record files' driver reads what the disk and the system say: the
// errors of SQLite's calls told apart (the disk's, a lock's, the file's own),
// whether a file may be written, and a database opened only to read it.
// Used by the driver (file_sqlite.cpp) and the replacement of a whole file
// (file_replace.cpp) alike; it uses neither.

#include "platform/rt/file_disk.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/file_sql.h"
#include "platform/win/newfile.h"

namespace rt {

// The error of a read or write the disk or the system refused (a full disk,
// an I/O error), as the system reported it: not a fault of the file's.
Status diskError(sqlite3* db) {
  // SQLite keeps no system error for a full disk: it is one by its own account.
  if (db && sqlite3_errcode(db) == SQLITE_FULL) return Status::driver(std::to_string(ENOSPC), std::strerror(ENOSPC));
  int code = db ? sqlite3_system_errno(db) : 0;
  if (code) return Status::driver(std::to_string(code), std::strerror(code));
  return Status::driver(std::to_string(db ? sqlite3_extended_errcode(db) : SQLITE_IOERR),
                        db ? sqlite3_errmsg(db) : "disk I/O error");
}

// Whether a result code of SQLite's is the disk's or the system's refusal
// rather than something found in the file.
bool isDiskResult(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

Status sqlFailure(sqlite3* db) {
  const int code = db ? sqlite3_extended_errcode(db) : SQLITE_CANTOPEN;
  // The guard's bounds (guardConnection) stop a statement as interrupted or
  // the file as full: said as what they are. Asked after the disk's own
  // words are taken, which asking clears.
  if ((code & 0xFF) == SQLITE_FULL || code == SQLITE_INTERRUPT) {
    Status said = code == SQLITE_INTERRUPT ? Status::driver(std::to_string(code), sqlite3_errmsg(db)) : diskError(db);
    std::string why = boundReached(db);
    return why.empty() ? said : Status::driver("bound", why);
  }
  if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) return err::IsLocked;
  if (isDiskResult(code) || (code & 0xFF) == SQLITE_FULL) return diskError(db);
  return Status::driver(std::to_string(code), sqlite3_errmsg(db));
}

int openToRead(const std::string& disk, sqlite3** db) {
  *db = nullptr;
  const bool writable = mayWriteFile(disk) && ::access(folderOf(disk).c_str(), W_OK) == 0;
  if (writable) {
    int rc = sqlite3_open_v2(disk.c_str(), db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) guardConnection(*db, disk, false);
    return rc;
  }
  // A connection that may not write cannot take a log and index away when
  // it closes, and would leave them. Without a log holding records beside
  // the file, nobody is changing it, and SQLite reads it as a file that does
  // not change, making neither; with one, the records in it are read.
  // Nor may a rollback journal be ignored: with one beside the file (a
  // change cut short, or one being made), SQLite reads the file itself and
  // refuses it while the journal needs rolling back (SQLITE_READONLY_ROLLBACK).
  struct stat wal {}, journal {};
  std::string where = disk;
  int flags = SQLITE_OPEN_READONLY;
  const bool logged = ::stat((disk + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  const bool journaled = ::stat((disk + "-journal").c_str(), &journal) == 0 && journal.st_size > 0;
  if (!logged && !journaled) {
    where = "file:";
    for (char c : disk) {
      static const char hex[] = "0123456789ABCDEF";
      if (c == '%' || c == '?' || c == '#')
        where += '%', where += hex[(c >> 4) & 15], where += hex[c & 15];
      else
        where += c;
    }
    where += "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  int rc = sqlite3_open_v2(where.c_str(), db, flags, nullptr);
  if (rc == SQLITE_OK) guardConnection(*db, disk, false);
  return rc;
}

// The folder a file lives in.
std::string folderOf(const std::string& disk) {
  auto slash = disk.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : disk.substr(0, slash);
}

Status logNotFolded(sqlite3* db, const std::string& disk, const std::string& then) {
  const int code = sqlite3_errcode(db) == SQLITE_FULL ? ENOSPC : sqlite3_system_errno(db);
  return Status::driver(std::to_string(code), std::string(code ? std::strerror(code) : "disk I/O error") +
                                                  ": the file's last records are still only in " + disk + "-wal" +
                                                  then);
}

bool mayWriteFile(const std::string& disk) { return ::access(disk.c_str(), F_OK) == 0 && !win::readOnlyFile(disk); }

}  // namespace rt
