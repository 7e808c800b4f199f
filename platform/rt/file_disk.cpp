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
#include "platform/win/holders.h"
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
  // The guard's bound (guardConnection) stops a statement as interrupted:
  // said as what it is. Asked after the disk's own words are taken, which
  // asking clears.
  if ((code & 0xFF) == SQLITE_FULL || code == SQLITE_INTERRUPT) {
    Status said = code == SQLITE_INTERRUPT ? Status::driver(std::to_string(code), sqlite3_errmsg(db)) : diskError(db);
    std::string why = boundReached(db);
    return why.empty() ? said : Status::driver("bound", why);
  }
  if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) return err::IsLocked;
  if ((code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB) return err::BadFile;
  if (isDiskResult(code) || (code & 0xFF) == SQLITE_FULL) return diskError(db);
  return Status::driver(std::to_string(code), sqlite3_errmsg(db));
}

namespace {

// Opens a database only to read it (see openGuarded).
int openToRead(const std::string& disk, sqlite3** db) {
  *db = nullptr;
  const bool writable = mayWriteFile(disk) && ::access(folderOf(disk).c_str(), W_OK) == 0;
  if (writable) return sqlite3_open_v2(disk.c_str(), db, SQLITE_OPEN_READWRITE, nullptr);
  // A connection that may not write cannot take a log and index away when
  // it closes, and would leave them. Without a log holding records beside
  // the file, nobody is changing it, and SQLite reads it as a file that does
  // not change, making neither; with one, the records in it are read.
  // Nor may a rollback journal be ignored: with one beside the file (a
  // change cut short, or one being made), SQLite reads the file itself and
  // refuses it while the journal needs rolling back (SQLITE_READONLY_ROLLBACK).
  struct stat wal {}, journal {}, shm {};
  std::string where = disk;
  int flags = SQLITE_OPEN_READONLY;
  const bool logged = ::stat((disk + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  const bool journaled = ::stat((disk + "-journal").c_str(), &journal) == 0 && journal.st_size > 0;
  // A log with records but no index beside it: no program has the file open
  // (each keeps the index while it does), and SQLite would have to make one
  // beside the file, which it may not do (a read-only share) or could not
  // take away. Read as a file nobody changes meanwhile, as one without a log
  // is: the log through an index in this connection's own memory, which
  // needs the connection to be the file's only user, taken on no lock.
  if (logged && !journaled && ::lstat((disk + "-shm").c_str(), &shm) != 0) {
    const int rc = sqlite3_open_v2(disk.c_str(), db, flags, "unix-none");
    if (rc == SQLITE_OK) sqlite3_exec(*db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    return rc;
  }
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
  return sqlite3_open_v2(where.c_str(), db, flags, nullptr);
}

// A database this driver can open: the header is SQLite's and the file holds
// every page it claims. While a write-ahead log is beside it, pages may still
// live only in the log (a checkpoint cut short copies page 1 before the
// others), so the size is then SQLite's to judge. `foreign`: the header is
// not SQLite's at all.
//
// Read through the connection's own file handle, before anything else reads
// the file: a descriptor of ours, closed again, would drop the locks SQLite
// holds for every connection of this process to the file, and another process
// would then take the log for an orphan and delete it under them.
Status checkHeader(sqlite3* db, const std::string& disk, bool& foreign) {
  foreign = false;
  sqlite3_file* fp = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &fp) != SQLITE_OK || !fp || !fp->pMethods)
    return err::NoAccess;
  // The handle's own failure, as the system gave it (the connection has
  // none: it made no call of its own).
  auto failed = [&](int rc) {
    int code = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &code);
    if (code) return Status::driver(std::to_string(code), std::strerror(code));
    return Status::driver(std::to_string(rc), sqlite3_errstr(rc));
  };
  unsigned char h[100] = {};
  sqlite3_int64 size = 0;
  if (int rc = fp->pMethods->xFileSize(fp, &size); rc != SQLITE_OK) return failed(rc);
  // A short read (an empty or a cut file) leaves the rest of h zero; a read
  // the disk refuses says nothing of the file.
  int rc = fp->pMethods->xRead(fp, h, sizeof h, 0);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return failed(rc);
  foreign = std::memcmp(h, "SQLite format 3", 16) != 0;
  if (foreign || size < static_cast<sqlite3_int64>(sizeof h)) return err::BadFile;
  struct stat wal {};
  if (::stat((disk + "-wal").c_str(), &wal) == 0 && wal.st_size >= 32) return 0;
  unsigned long pageSize = (h[16] << 8) | h[17];
  if (pageSize == 1) pageSize = 65536;
  unsigned long pages = (static_cast<unsigned long>(h[28]) << 24) | (h[29] << 16) | (h[30] << 8) | h[31];
  if (pages && static_cast<unsigned long long>(size) < static_cast<unsigned long long>(pages) * pageSize)
    return err::BadFile;
  return 0;
}

// Whether a log beside the file holds records (more than its header).
bool logHoldsRecords(const std::string& disk) {
  struct stat wal {};
  return ::stat((disk + "-wal").c_str(), &wal) == 0 && wal.st_size > 32;
}

// Why the first read of a guarded connection failed, as a refusal.
Status firstReadFailed(sqlite3* db, const std::string& disk, bool writes) {
  const int code = sqlite3_extended_errcode(db);
  if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) return err::NoAccess;  // held past the wait
  if (code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY)
    return Status::described(err::NoAccess,
                             "the file holds a change cut short, which must be rolled back before it is read: "
                             "open it once where its folder can be written");
  // SQLite reads a log through an index it keeps beside the file, and can
  // make none where the folder may not be written.
  struct stat shm {};
  if (!writes && (code & 0xFF) == SQLITE_CANTOPEN && logHoldsRecords(disk) &&
      ::lstat((disk + "-shm").c_str(), &shm) != 0)
    return Status::described(err::NoAccess,
                             "its last records are still only in its log (-wal) beside it, which cannot be read "
                             "where its folder may not be written: open it once where its folder can be written, "
                             "or copy the file with its -wal to a folder that can be");
  return sqlFailure(db);
}

// Removes the index SQLite made beside a file a connection could not take
// away itself (a read-only one), once no process has the file open: only a
// regular file of one link, of the running user's.
void removeIndexMade(const std::string& disk) {
  const std::string shm = disk + "-shm";
  struct stat st {}, file {};
  if (::lstat(shm.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return;
  if (::stat(disk.c_str(), &file) != 0 || win::processHasOpen("self", file) || win::processHolding(disk) != 0) return;
  ::unlink(shm.c_str());
}

}  // namespace

Status openGuarded(const std::string& disk, bool writes, Guarded& g, bool* notDatabase) {
  closeGuarded(g);
  g.disk = disk;
  if (notDatabase) *notDatabase = false;
  struct stat shm {};
  g.shmFound = ::lstat((disk + "-shm").c_str(), &shm) == 0;
  const int opening =
      writes ? sqlite3_open_v2(disk.c_str(), &g.db, SQLITE_OPEN_READWRITE, nullptr) : openToRead(disk, &g.db);
  auto refuse = [&](Status e) {
    sqlite3_close_v2(g.db);
    g.db = nullptr;
    return e;
  };
  // A read the disk refused says so; anything else keeps the file from this program.
  if (opening != SQLITE_OK)
    return refuse(g.db && sqlite3_errcode(g.db) == SQLITE_IOERR ? diskError(g.db) : Status(err::NoAccess));
  bool foreign = false;
  if (Status e = checkHeader(g.db, disk, foreign)) {
    if (notDatabase) *notDatabase = foreign;
    return refuse(e);
  }
  // SQLite reads and writes its log, index and journal by their names: one
  // another user planted (a link to a file of theirs, a FIFO that would
  // hold the open for good) is neither read nor written through.
  for (const char* side : {"-wal", "-shm", "-journal"})
    if (std::string why = sideFileRefused(disk + side, disk); !why.empty())
      return refuse(Status::described(err::NoAccess, "SQLite's file " + std::string(side) +
                                                          " beside it is not this program's: " + why +
                                                          "; it was left as it is"));
  guardConnection(g.db, disk);
  addCollations(g.db);
  sqlite3_busy_timeout(g.db, 10000);
  if (!writes) sqlite3_exec(g.db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  if (sqlite3_exec(g.db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
    return refuse(firstReadFailed(g.db, disk, writes));
  // Nothing of the file is read before its schema is known to be this
  // layer's: a file from someone else holds data, never code.
  if (std::string why = foreignSchema(g.db); !why.empty()) return refuse(Status::described(err::BadFile, why));
  return 0;
}

void closeGuarded(Guarded& g) {
  if (!g.db) return;
  // The last connection to close folds the log into the file: one that
  // wrote nothing leaves another program's log as it found it.
  if (!guardedWrote(g.db) && logHoldsRecords(g.disk))
    sqlite3_db_config(g.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(g.db);
  g.db = nullptr;
  if (!g.shmFound) removeIndexMade(g.disk);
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
