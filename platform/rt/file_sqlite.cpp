// The TopSpeed driver: each file is one SQLite database at the file's own name.
//
// Records live in the table "records" (rid INTEGER PRIMARY KEY, then one
// column per field element); STRING fields are stored clipped, numbers as
// integers. Each key is an index whose text components use a collation that
// compares as the runtime does (blank-padded, by byte or through the code
// page's upper case); an OPT key is a partial index and every statement on it
// repeats the index's predicate. The table "rt_meta" holds the layout and key
// signature that every declaration opening the file must match.
//
// An encrypted file (OWNER with ENCRYPT) holds each record as one
// authenticated-encrypted image, keyed by its rid, so nothing readable reaches
// the database or its write-ahead log. Each holder works on a decrypted copy
// in memory that carries the indexes; every write is made inside a write
// transaction on the file, after the copy has caught up with whatever other
// holders committed, so two writers never lose each other's records.

#include <sodium.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/file_codec.h"
#include "platform/rt/file_crypto.h"
#include "platform/rt/file_disk.h"
#include "platform/rt/file_impl.h"
#include "platform/rt/file_replace.h"
#include "platform/rt/file_sql.h"
#include "platform/rt/path.h"
#include "platform/win/charset.h"
#include "platform/win/lockedfile.h"

namespace rt {
namespace {

constexpr const char* kFormat = "lingmark record file 1";
constexpr const char* kCheckText = "owner check";

class SqlFile;

// A walk's statement, stepped on while the walk reads on.
class SqlCursor : public Cursor {
 public:
  SqlCursor(SqlFile& owner, sqlite3_stmt* st, int dir);
  ~SqlCursor() override;
  SqlCursor(const SqlCursor&) = delete;
  SqlCursor& operator=(const SqlCursor&) = delete;
  // Still reading for this file in this direction.
  bool serves(const SqlFile* f, int dir) const { return owner_ == f && dir_ == dir; }
  sqlite3_stmt* statement() const { return st_; }
  // The statement goes back to its file; the cursor stays dead.
  void drop();

 private:
  SqlFile* owner_;
  sqlite3_stmt* st_;
  int dir_;
};

class SqlFile : public FileImpl {
 public:
  explicit SqlFile(File& f) : FileImpl(f), sql_(f) {}
  ~SqlFile() override { close(); }

  Status open(const std::string& disk, bool mayCreate, const std::string& owner) override;
  Status create(const std::string& disk, const std::string& owner) override;
  Status close() override;
  // Builds a new empty file under a name of its own and moves it to `disk`:
  // over what is there when `replace`, else only when nothing is there by
  // then (another process that created it first wins, and its file is used).
  Status make(const std::string& disk, const std::string& owner, bool replace);
  Status step(Seq& s, int dir, const std::vector<int>* project) override;
  Status getKey(int key) override;
  Status getPointer(long long rid) override;
  Status add() override;
  Status put(long long rid) override;
  Status remove(long long rid) override;
  long records(int key) override;
  Status empty() override;
  Status begin() override;
  Status commit() override;
  Status rollback() override;
  Status build() override;
  bool duplicate(int key, long long exceptRid) override;
  long long maxValue(int key, int component) override;
  long bytes() override { return static_cast<long>(file_.layout().length); }
  void journal(bool on) override {
    journaled_ = on;
    redo_.clear();
  }
  std::string journalPath() const override { return journaled_ ? abs_ : std::string(); }
  std::string takeRedo() override { return std::move(redo_); }
  Status noteCommit(const std::string& id) override { return setMeta("txn", id); }
  Status recover() override;

 private:
  // The statements an open file runs on every read and write, by verb and
  // key: each one's text is built and prepared at its first use and kept
  // until the file closes, so no call builds SQL or searches a cache by text.
  enum class Verb { Add, Put, Remove, ByRid, ByKey, Count, Duplicate, SealAdd, SealPut, SealRemove, DataVersion };
  static constexpr std::size_t kVerbs = static_cast<std::size_t>(Verb::DataVersion) + 1;
  sqlite3_stmt* prepared(Verb verb, int key = -1);
  std::string statementText(Verb verb, int key) const;

  Status dbError(sqlite3* db);
  Status exec(sqlite3* db, const char* sql);
  // Walks and the rarer statements, prepared once per text.
  sqlite3_stmt* cached(const std::string& sql);
  void bindField(sqlite3_stmt* st, int idx, const Column& c, const char* image, bool copy);
  void bindAll(sqlite3_stmt* st, const char* image);
  void decode(sqlite3_stmt* st, int first, char* image);
  void invalidate();
  Status sync();
  Status reload();
  Status writeOp(Status (SqlFile::*op)(long long), long long rid);
  Status doAdd(long long);
  Status doPut(long long rid);
  Status doRemove(long long rid);
  void note(char op, long long rid, std::string_view bytes);
  Status replay(std::string_view ops);
  Status setMeta(const char* key, const std::string& value);
  std::string readMeta(const char* key);
  enum class Change { Added, Changed, Deleted };
  Status mirror(long long rid, Change change);
  long long dataVersion();
  void bindKey(sqlite3_stmt* st, int key, int upto, const char* image);
  Status schema(sqlite3* db, bool encryptedDisk);

  SqlSchema sql_;
  const std::vector<Column>& cols() const { return sql_.columns(); }
  Guarded opened_;          // the connection to the file, as the guarded open made it
  sqlite3* disk_ = nullptr;  // opened_'s
  sqlite3* work_ = nullptr;
  bool enc_ = false;
  SecretKey key_{};
  long long dataVersion_ = -1;
  std::map<std::string, Stmt> cache_;
  std::vector<Stmt> prepared_;  // by verb, then key + 1
  friend class SqlCursor;
  std::set<sqlite3_stmt*> busy_;     // statements a cursor is stepping
  std::vector<SqlCursor*> live_;
  std::string scratch_;
  std::string abs_;        // the file's absolute path, as journals name it
  bool journaled_ = false;
  std::string redo_;       // the running transaction's changes, while journaled
};

Status SqlFile::dbError(sqlite3* db) {
  int code = sqlite3_extended_errcode(db);
  if ((code & 0xFF) == SQLITE_FULL || code == SQLITE_INTERRUPT) return sqlFailure(db);
  switch (code & 0xFF) {
    case SQLITE_CONSTRAINT: return err::DupKey;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL: return sqlFailure(db);
    default: return Status::driver(std::to_string(code), sqlite3_errmsg(db));
  }
}

Status SqlFile::exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : dbError(db);
}

std::string SqlFile::statementText(Verb verb, int key) const {
  switch (verb) {
    case Verb::Add: return sql_.append();
    case Verb::Put: return sql_.update();
    case Verb::Remove: return "DELETE FROM records WHERE rid=?1";
    case Verb::ByRid: return sql_.byRid();
    case Verb::ByKey: return sql_.byKey(key);
    case Verb::Count: return sql_.count(key);
    case Verb::Duplicate: return sql_.otherWithKey(key);
    case Verb::SealAdd: return "INSERT INTO records(rid, data) VALUES(?1,?2)";
    case Verb::SealPut: return "UPDATE records SET data=?2 WHERE rid=?1";
    case Verb::SealRemove: return "DELETE FROM records WHERE rid=?1";
    case Verb::DataVersion: return "PRAGMA data_version";
  }
  return {};
}

sqlite3_stmt* SqlFile::prepared(Verb verb, int key) {
  std::size_t perVerb = file_.keys().size() + 1;
  if (prepared_.empty()) prepared_.resize(kVerbs * perVerb);
  Stmt& st = prepared_[static_cast<std::size_t>(verb) * perVerb + static_cast<std::size_t>(key + 1)];
  if (!st) {
    // The sealed images and the change counter are the file's own; the rest
    // runs on the records as this holder reads them.
    bool onDisk = verb >= Verb::SealAdd;
    st = prepare(onDisk ? disk_ : work_, statementText(verb, key), SQLITE_PREPARE_PERSISTENT);
  }
  return st.get();
}

sqlite3_stmt* SqlFile::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second.get();
  Stmt st = prepare(work_, sql, SQLITE_PREPARE_PERSISTENT);
  if (!st) return nullptr;
  return cache_.emplace(sql, std::move(st)).first->second.get();
}

void SqlFile::bindField(sqlite3_stmt* st, int idx, const Column& c, const char* image, bool copy) {
  const Field& f = *c.field;
  const char* at = image + c.offset;
  if (isNumeric(f.type)) {
    sqlite3_bind_int64(st, idx, readNumber(f, at));
    return;
  }
  std::size_t n = f.type == FieldType::CText ? strnlen(at, f.size) : clipLength({at, f.size});
  sqlite3_bind_text(st, idx, at, static_cast<int>(n), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
}

void SqlFile::bindAll(sqlite3_stmt* st, const char* image) {
  for (std::size_t i = 0; i < cols().size(); ++i) bindField(st, static_cast<int>(i) + 1, cols()[i], image, false);
}

void SqlFile::decode(sqlite3_stmt* st, int first, char* image) {
  for (std::size_t i = 0; i < cols().size(); ++i) {
    const Column& c = cols()[i];
    const Field& f = *c.field;
    char* at = image + c.offset;
    int col = first + static_cast<int>(i);
    if (isNumeric(f.type)) {
      writeNumber(f, at, sqlite3_column_int64(st, col));
      continue;
    }
    auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
    std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(st, col));
    std::size_t room = f.type == FieldType::CText ? f.size - 1 : f.size;
    if (n > room) n = room;
    if (n) std::memcpy(at, p, n);
    std::memset(at + n, f.type == FieldType::CText ? 0 : ' ', f.size - n);
  }
}

Status SqlFile::schema(sqlite3* db, bool encryptedDisk) {
  for (const auto& sql : sql_.create(encryptedDisk))
    if (Status e = exec(db, sql.c_str())) return e;
  return 0;
}

// Bound in place: every caller steps and resets the statement before the image changes.
void SqlFile::bindKey(sqlite3_stmt* st, int key, int upto, const char* image) {
  const auto& parts = file_.keys()[key]->components();
  for (int n = 0; n < upto; ++n) bindField(st, n + 1, sql_.columnOf(parts[n].field), image, false);
}

}  // namespace

// ---- opening and creating ----

namespace {

Status SqlFile::create(const std::string& disk, const std::string& owner) { return make(disk, owner, true); }

// The file a SqlFile's make put where none was, for madeByLastOpen: known
// here alone, since only the new file's own identity at the name tells it
// from one another process made meanwhile.
struct LastMade {
  const File* file = nullptr;
  MadeFile made;
};
thread_local LastMade lastMade;

Status SqlFile::make(const std::string& disk, const std::string& owner, bool replace) {
  if (lastMade.file == &file_) lastMade = {};
  close();
  sql_.assignCollations();
  // The real cause first: a folder that is missing, or one that may not be written to.
  const std::string folder = folderOf(disk);
  if (::access(folder.c_str(), F_OK) != 0) return err::NoPath;
  if (::access(folder.c_str(), W_OK) != 0) return err::NoAccess;
  // A read-only file is not replaced, whoever runs.
  if (replace && ::access(disk.c_str(), F_OK) == 0 && !mayWriteFile(disk)) return readOnlyError();
  // What a CREATE of this name killed earlier left goes first, as a save's does.
  sweepLeftovers(disk);
  Temporary temp;
  if (!temp.make(disk)) return createError(errno);
  const std::string tmp = temp.path();
  sqlite3* db = nullptr;
  errno = 0;
  if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    int code = sqlite3_system_errno(db);
    sqlite3_close_v2(db);
    temp.remove();
    return createError(code);
  }
  addCollations(db);
  bool encrypt = !owner.empty() && (file_.attrs() & Encrypt);
  std::string salt, check;
  if (!owner.empty()) {
    salt = newSalt();
    SecretKey k;
    if (!deriveKey(owner, salt, k)) {
      sqlite3_close_v2(db);
      temp.remove();
      return Status::driver("sodium", "key derivation failed");
    }
    check = seal(k, kCheckText, 0);
  }
  // Built without a log, straight into the file: it has no reader until it
  // moves, and moves as a file kept with a log (logStillHolds).
  Status e = exec(db, "PRAGMA journal_mode=MEMORY");
  if (!e) e = exec(db, "BEGIN");
  if (!e) e = exec(db, "CREATE TABLE rt_meta(name TEXT PRIMARY KEY, value BLOB)");
  if (!e) e = schema(db, encrypt);
  if (!e) {
    Stmt st = prepare(db, "INSERT INTO rt_meta VALUES(?1,?2)");
    auto put = [&](const char* k, const std::string& v) {
      if (e || !st) return void(e = e ? e : dbError(db));
      sqlite3_bind_text(st.get(), 1, k, -1, SQLITE_STATIC);
      sqlite3_bind_blob(st.get(), 2, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      if (sqlite3_step(st.get()) != SQLITE_DONE) e = dbError(db);
      sqlite3_reset(st.get());
    };
    put("format", kFormat);
    put("layout", sql_.layoutSignature());
    put("keys", sql_.keySignature());
    put("encrypted", encrypt ? "1" : "0");
    if (!owner.empty()) {
      put("salt", salt);
      put("check", check);
    }
    st = Stmt();
    if (!e) e = exec(db, "COMMIT");
  }
  sqlite3_close_v2(db);
  if (!e) e = logStillHolds(tmp);
  // A connection still on a file replaced keeps its log and index by these
  // names and would take the new file's for its own; one that opened it and
  // has not read yet would read pages of both.
  if (pid_t holder = 0; !e && replace && heldBySqlite(disk, holder, &e)) e = e ? e : heldError(holder);
  struct stat built {}, placed {};
  const bool known = !replace && ::stat(tmp.c_str(), &built) == 0;
  if (!e) e = placeFile(tmp, disk, replace);
  if (e) {
    temp.remove();
    return e;
  }
  temp.drop();
  if (known && ::stat(disk.c_str(), &placed) == 0 && placed.st_dev == built.st_dev && placed.st_ino == built.st_ino)
    lastMade = {&file_, {disk, static_cast<unsigned long long>(placed.st_dev), static_cast<unsigned long long>(placed.st_ino)}};
  return 0;
}

Status SqlFile::open(const std::string& disk, bool mayCreate, const std::string& owner) {
  if (lastMade.file == &file_) lastMade = {};
  close();
  sql_.assignCollations();
  if (::access(disk.c_str(), F_OK) != 0) {
    if (!mayCreate) return missingFileError(disk);
    if (Status e = make(disk, owner, false)) return e;
  }
  // A file written must be writable (a read-only file is not, whoever runs),
  // and so must its folder, which holds the write-ahead log. A file only
  // read is read so that nothing is left beside it (openGuarded).
  const bool writes = (mode & 0x0F) != access::ReadOnly;
  if (writes && (!mayWriteFile(disk) || ::access(folderOf(disk).c_str(), W_OK) != 0)) return err::NoAccess;
  if (writes) clearReadOnlyLeftovers(disk);
  if (Status e = openGuarded(disk, writes, opened_)) return e;
  disk_ = opened_.db;
  // A file being built here has no other reader: its records go straight
  // into it, so that it needs no room but its own (a log would need as much again).
  if (writes && beingBuilt(disk)) exec(disk_, "PRAGMA journal_mode=MEMORY");
  exec(disk_, "PRAGMA synchronous=NORMAL");
  // Room for a whole file of some thousands of records: a count of the
  // records followed by a read of all of them then reads each page from disk once.
  exec(disk_, "PRAGMA cache_size=-16384");
  std::map<std::string, std::string> meta;
  {
    Stmt st = prepare(disk_, "SELECT name, value FROM rt_meta");
    int rc = st ? SQLITE_ROW : SQLITE_ERROR;
    while (st && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      // A damaged table may hold a row without a name: the file is then not one of ours.
      auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      if (!k) {
        rc = SQLITE_CORRUPT;
        break;
      }
      auto* v = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
      meta[k] = std::string(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 1)));
    }
    const int failure = st ? rc : sqlite3_extended_errcode(disk_);
    if (rc != SQLITE_DONE && ((failure & 0xFF) == SQLITE_BUSY || (failure & 0xFF) == SQLITE_LOCKED)) {
      st = Stmt();
      close();
      return err::NoAccess;  // held past the wait by another program
    }
    if (rc != SQLITE_DONE && (failure == SQLITE_READONLY_ROLLBACK || failure == SQLITE_READONLY_RECOVERY)) {
      st = Stmt();
      close();
      return Status::described(err::NoAccess,
                               "the file holds a change cut short, which must be rolled back before it is read: "
                               "open it once where its folder can be written");
    }
    if (rc != SQLITE_DONE && isDiskResult(failure)) {
      Status e = diskError(disk_);
      st = Stmt();
      close();
      return e;
    }
    st = Stmt();
    if (rc != SQLITE_DONE || meta["format"] != kFormat) {
      close();
      return err::BadFile;
    }
  }
  if (meta["layout"] != sql_.layoutSignature() || meta["keys"] != sql_.keySignature()) {
    close();
    return err::InvalidFile;
  }
  // The owner must be the file's: both blank, or the password that opens the check value.
  bool hasOwner = meta.count("check") > 0;
  if (hasOwner != !owner.empty()) {
    close();
    return err::NoAccess;
  }
  if (hasOwner) {
    std::string plain;
    if (!deriveKey(owner, meta["salt"], key_) ||
        !unseal(key_, meta["check"].data(), meta["check"].size(), 0, plain) || plain != kCheckText) {
      close();
      return err::NoAccess;
    }
  }
  enc_ = meta["encrypted"] == "1";
  if (!enc_) {
    // The declaration matched the file, so its columns are the file's, whatever they are called.
    Stmt st = prepare(disk_, "SELECT name FROM pragma_table_info('records') WHERE name<>'rid'");
    std::size_t n = 0;
    bool named = true;
    while (st && n < cols().size() && sqlite3_step(st.get()) == SQLITE_ROW) {
      auto* col = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      named = named && col;
      sql_.columns()[n++].name = col ? col : "";
    }
    st = Stmt();
    if (n != cols().size() || !named) {
      close();
      return err::InvalidFile;
    }
  }
  if (std::string why = sql_.foreignTable(disk_, enc_); !why.empty()) {
    close();
    return Status::described(err::BadFile, why);
  }
  char resolved[PATH_MAX];
  abs_ = ::realpath(disk.c_str(), resolved) ? resolved : disk;
  if (Status e = recover()) {
    close();
    return e;
  }
  if (enc_) {
    sqlite3_open_v2(":memory:", &work_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    addCollations(work_);
    if (Status e = schema(work_, false)) {
      close();
      return e;
    }
    if (Status e = reload()) {
      close();
      return e;
    }
  } else {
    work_ = disk_;
  }
  scratch_.assign(file_.layout().length, ' ');
  return 0;
}

Status SqlFile::close() {
  invalidate();
  prepared_.clear();
  cache_.clear();
  busy_.clear();
  if (work_ && work_ != disk_) sqlite3_close_v2(work_);
  Status e;
  if (disk_) {
    // The last connection to close folds the log back into the file, and
    // says nothing when the disk has no room for it: the records stay in
    // the log. Folded here first, as far as other holders let it, so that
    // such a failure is said (the records are not lost: the next open reads
    // them from the log).
    // A connection that wrote nothing folds no other program's log: a
    // command that only reads says what became of its own work alone.
    if (sqlite3_db_readonly(disk_, "main") == 0 && guardedWrote(disk_)) {
      const int rc = sqlite3_wal_checkpoint_v2(disk_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      if (rc != SQLITE_OK && rc != SQLITE_BUSY && isDiskResult(rc))
        e = logNotFolded(disk_, abs_, ", read from there when the file is next opened");
    }
    closeGuarded(opened_);
  }
  work_ = disk_ = nullptr;
  enc_ = false;
  dataVersion_ = -1;
  sodium_memzero(key_.data(), key_.size());
  return e;
}

// ---- the decrypted copy ----

long long SqlFile::dataVersion() {
  sqlite3_stmt* st = prepared(Verb::DataVersion);
  long long version = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -2;
  if (st) sqlite3_reset(st);
  return version;
}

Status SqlFile::sync() {
  if (!enc_) return 0;
  if (dataVersion() == dataVersion_) return 0;
  return reload();
}

// Rebuilds the decrypted copy. The records and the change counter are read in
// one read transaction, so the counter marked as seen is that of the records
// loaded: a commit landing in between is loaded by the next catch-up instead
// of being skipped for good.
Status SqlFile::reload() {
  invalidate();
  bool ownRead = sqlite3_get_autocommit(disk_);
  if (ownRead)
    if (Status e = exec(disk_, "BEGIN")) return e;
  bool own = sqlite3_get_autocommit(work_);
  if (own) exec(work_, "BEGIN");
  exec(work_, "DELETE FROM records");
  Stmt in = prepare(disk_, "SELECT rid, data FROM records");
  Stmt out = prepare(work_, sql_.insert(false));
  Status e;
  if (!in.get() || !out.get()) e = dbError(in.get() ? work_ : disk_);
  std::string plain;
  int rc = SQLITE_DONE;
  while (!e && (rc = sqlite3_step(in.get())) == SQLITE_ROW) {
    long long rid = sqlite3_column_int64(in.get(), 0);
    if (!unseal(key_, sqlite3_column_blob(in.get(), 1), static_cast<std::size_t>(sqlite3_column_bytes(in.get(), 1)),
                rid, plain) ||
        plain.size() != file_.layout().length) {
      e = Status::driver("decrypt", "a record does not decrypt");
      break;
    }
    bindAll(out.get(), plain.data());
    sqlite3_bind_int64(out.get(), static_cast<int>(cols().size()) + 1, rid);
    int w = sqlite3_step(out.get());
    sqlite3_reset(out.get());
    if (w != SQLITE_DONE) e = dbError(work_);
  }
  if (!e && rc != SQLITE_DONE) e = dbError(disk_);
  long long version = e ? -1 : dataVersion();
  in = Stmt();
  if (ownRead) exec(disk_, "COMMIT");
  if (own) exec(work_, e ? "ROLLBACK" : "COMMIT");
  dataVersion_ = version;
  return e;
}

// Writes a change of the decrypted copy through to the file, sealed. An added
// record takes a row id that must be free on disk: finding it taken means the
// copy missed another holder's record, which must fail rather than replace it.
Status SqlFile::mirror(long long rid, Change change) {
  if (!enc_) return 0;
  static const Verb verbs[] = {Verb::SealAdd, Verb::SealPut, Verb::SealRemove};
  sqlite3_stmt* st = prepared(verbs[static_cast<int>(change)]);
  if (!st) return dbError(disk_);
  sqlite3_bind_int64(st, 1, rid);
  std::string sealed;
  if (change != Change::Deleted) {
    sealed = seal(key_, file_.image(), rid);
    sqlite3_bind_blob(st, 2, sealed.data(), static_cast<int>(sealed.size()), SQLITE_STATIC);
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return dbError(disk_);
  if (sqlite3_changes(disk_) != 1) {
    return Status::driver("sync", "the record changed on disk under the decrypted copy");
  }
  note(change == Change::Deleted ? 'D' : 'S', rid, sealed);
  return 0;
}

// ---- transactions over several files ----
// A change is recorded as its kind ('S' a record's image set at a row id, 'D'
// a row id deleted, 'E' every record deleted), the row id, the length of the
// bytes and the bytes: the record image, or on an encrypted file the sealed
// image as the file holds it.

void SqlFile::note(char op, long long rid, std::string_view bytes) {
  if (!journaled_) return;
  auto len = static_cast<std::uint32_t>(bytes.size());
  redo_ += op;
  redo_.append(reinterpret_cast<const char*>(&rid), sizeof rid);
  redo_.append(reinterpret_cast<const char*>(&len), sizeof len);
  redo_.append(bytes);
}

Status SqlFile::replay(std::string_view ops) {
  Stmt set = prepare(disk_, enc_ ? "INSERT OR REPLACE INTO records(rid, data) VALUES(?1,?2)" : sql_.insert(true));
  Stmt del = prepare(disk_, "DELETE FROM records WHERE rid=?1");
  if (!set.get() || !del.get()) return dbError(disk_);
  std::size_t at = 0;
  constexpr std::size_t head = 1 + sizeof(long long) + sizeof(std::uint32_t);
  std::string image;
  while (at + head <= ops.size()) {
    char op = ops[at];
    long long rid;
    std::uint32_t len;
    std::memcpy(&rid, ops.data() + at + 1, sizeof rid);
    std::memcpy(&len, ops.data() + at + 1 + sizeof rid, sizeof len);
    at += head;
    if (at + len > ops.size()) break;
    std::string_view bytes = ops.substr(at, len);
    at += len;
    sqlite3_stmt* st = nullptr;
    if (op == 'E') {
      if (Status e = exec(disk_, "DELETE FROM records")) return e;
      continue;
    }
    if (op == 'D') {
      st = del.get();
      sqlite3_bind_int64(st, 1, rid);
    } else if (enc_) {
      st = set.get();
      sqlite3_bind_int64(st, 1, rid);
      sqlite3_bind_blob(st, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    } else {
      if (bytes.size() != file_.layout().length) break;
      image.assign(bytes);
      st = set.get();
      bindAll(st, image.data());
      sqlite3_bind_int64(st, static_cast<int>(cols().size()) + 1, rid);
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return dbError(disk_);
  }
  if (at != ops.size()) {
    return Status::driver("journal", "a transaction journal is damaged");
  }
  return 0;
}

Status SqlFile::setMeta(const char* key, const std::string& value) {
  Stmt st = prepare(disk_, "INSERT OR REPLACE INTO rt_meta VALUES(?1,?2)");
  if (!st.get()) return dbError(disk_);
  sqlite3_bind_text(st.get(), 1, key, -1, SQLITE_STATIC);
  sqlite3_bind_blob(st.get(), 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  return sqlite3_step(st.get()) == SQLITE_DONE ? 0 : dbError(disk_);
}

std::string SqlFile::readMeta(const char* key) {
  Stmt st = prepare(disk_, "SELECT value FROM rt_meta WHERE name=?1");
  if (!st.get()) return {};
  sqlite3_bind_text(st.get(), 1, key, -1, SQLITE_STATIC);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
  auto* v = static_cast<const char*>(sqlite3_column_blob(st.get(), 0));
  return std::string(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
}

Status SqlFile::recover() {
  if (abs_.empty() || ::access(txnMarkerPath(abs_).c_str(), F_OK) != 0) return 0;
  TxnLock lock(abs_ + "-lock");
  if (lock.status()) return lock.status();
  TxnMarker m = readTxnMarker(abs_);
  // Planted or damaged beside the file: left as it is, and nothing replayed.
  if (!m.refused.empty()) return Status::described(err::NoAccess, m.refused + ": it was left as it is");
  if (m.id.empty()) return 0;  // finished meanwhile
  if (Status e = exec(disk_, "BEGIN IMMEDIATE")) return e;
  Status e;
  if (readMeta("txn") != m.id) {
    // Not committed here: the journal decides whether the transaction counts.
    if (auto part = journalPart(m.journal, m.id, abs_)) {
      e = replay(*part);
      if (!e) e = setMeta("txn", m.id);
    }
  }
  if (e) {
    exec(disk_, "ROLLBACK");
    return e;
  }
  if (Status c = exec(disk_, "COMMIT")) return c;
  finishTxnMarker(abs_, m);
  dataVersion_ = -1;  // an encrypted copy reloads on its next read
  return 0;
}

// ---- transactions ----

Status SqlFile::begin() {
  invalidate();
  if (Status e = recover()) return e;
  if (Status e = exec(disk_, "BEGIN IMMEDIATE")) return e;
  // A transaction over several files may have been cut short while this one
  // waited for the file: finish it first.
  if (::access(txnMarkerPath(abs_).c_str(), F_OK) == 0) {
    exec(disk_, "ROLLBACK");
    if (Status e = recover()) return e;
    if (Status e = exec(disk_, "BEGIN IMMEDIATE")) return e;
  }
  if (enc_) {
    if (Status e = sync()) {
      exec(disk_, "ROLLBACK");
      return e;
    }
    exec(work_, "BEGIN");
  }
  return 0;
}

Status SqlFile::commit() {
  invalidate();
  Status e = exec(disk_, "COMMIT");
  if (enc_) {
    if (e) {
      exec(disk_, "ROLLBACK");
      exec(work_, "ROLLBACK");
      reload();
    } else {
      exec(work_, "COMMIT");
    }
  }
  return e;
}

Status SqlFile::rollback() {
  invalidate();
  Status e = exec(disk_, "ROLLBACK");
  if (enc_) exec(work_, "ROLLBACK");
  return e;
}

// A write outside STREAM and LOGOUT is its own transaction, begun as every
// transaction is: after a transaction over several files cut short has been
// finished, and on an encrypted file with the copy brought up to date.
Status SqlFile::writeOp(Status (SqlFile::*op)(long long), long long rid) {
  invalidate();
  bool own = depth == 0;
  if (own)
    if (Status e = begin()) return e;
  Status e = (this->*op)(rid);
  if (own) {
    if (e) rollback();
    else e = commit();
  }
  return e;
}

Status SqlFile::doAdd(long long) {
  sqlite3_stmt* st = prepared(Verb::Add);
  if (!st) return dbError(work_);
  bindAll(st, file_.record());
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return dbError(work_);
  long long rid = sqlite3_last_insert_rowid(work_);
  if (!enc_) note('S', rid, file_.image());
  if (Status e = mirror(rid, Change::Added)) return e;
  current = rid;
  return 0;
}

Status SqlFile::doPut(long long rid) {
  sqlite3_stmt* st = prepared(Verb::Put);
  if (!st) return dbError(work_);
  bindAll(st, file_.record());
  sqlite3_bind_int64(st, static_cast<int>(cols().size()) + 1, rid);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return dbError(work_);
  if (sqlite3_changes(work_) == 0) return err::BadRec;
  if (!enc_) note('S', rid, file_.image());
  return mirror(rid, Change::Changed);
}

Status SqlFile::doRemove(long long rid) {
  sqlite3_stmt* st = prepared(Verb::Remove);
  if (!st) return dbError(work_);
  sqlite3_bind_int64(st, 1, rid);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return dbError(work_);
  if (sqlite3_changes(work_) == 0) return err::BadRec;
  if (!enc_) note('D', rid, {});
  return mirror(rid, Change::Deleted);
}

Status SqlFile::add() { return writeOp(&SqlFile::doAdd, 0); }
Status SqlFile::put(long long rid) { return writeOp(&SqlFile::doPut, rid); }
Status SqlFile::remove(long long rid) { return writeOp(&SqlFile::doRemove, rid); }

Status SqlFile::empty() {
  invalidate();
  bool own = depth == 0;
  if (own)
    if (Status e = begin()) return e;
  Status e = exec(work_, "DELETE FROM records");
  if (!e && enc_) e = exec(disk_, "DELETE FROM records");
  if (!e) note('E', 0, {});
  if (own) {
    if (e) rollback();
    else e = commit();
  }
  return e;
}

Status SqlFile::build() {
  invalidate();
  return exec(work_, "REINDEX records");
}

// ---- reading ----

SqlCursor::SqlCursor(SqlFile& owner, sqlite3_stmt* st, int dir) : owner_(&owner), st_(st), dir_(dir) {
  owner.busy_.insert(st);
  owner.live_.push_back(this);
}

SqlCursor::~SqlCursor() {
  if (!owner_) return;
  auto& live = owner_->live_;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  drop();
}

void SqlCursor::drop() {
  if (!owner_) return;
  sqlite3_reset(st_);
  owner_->busy_.erase(st_);
  owner_ = nullptr;
  st_ = nullptr;
}

void SqlFile::invalidate() {
  auto live = std::move(live_);
  live_.clear();
  for (SqlCursor* c : live) c->drop();
}

Status SqlFile::step(Seq& s, int dir, const std::vector<int>* project) {
  if (Status e = sync()) return e;
  auto* cursor = dynamic_cast<SqlCursor*>(s.cursor.get());
  if (!cursor || !cursor->serves(this, dir)) {
    SqlSchema::Walk w = sql_.walk(s, dir);
    const std::string& sql = w.sql;
    sqlite3_stmt* st = cached(sql);
    if (!st) return dbError(work_);
    if (busy_.count(st)) {
      // Another walk is reading with this statement: give this one its own.
      std::string tagged = sql + " -- " + std::to_string(reinterpret_cast<std::uintptr_t>(&s));
      st = cached(tagged);
      if (!st || busy_.count(st)) return dbError(work_);
    }
    int n = 0;
    for (; n < w.parts; ++n) bindField(st, n + 1, sql_.columnOf(s.parts[n].field), s.image.data(), true);
    if (w.rid) sqlite3_bind_int64(st, ++n, s.rid);
    s.cursor.reset();
    auto fresh = std::make_unique<SqlCursor>(*this, st, dir);
    cursor = fresh.get();
    s.cursor = std::move(fresh);
  }
  sqlite3_stmt* st = cursor->statement();
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    s.cursor.reset();
    return rc == SQLITE_DONE ? err::BadRec : dbError(work_);
  }
  s.image.resize(file_.layout().length, ' ');
  decode(st, 1, s.image.data());
  s.rid = sqlite3_column_int64(st, 0);
  s.anchor = Seq::Record;
  s.inclusive = false;
  if (!project) {
    std::memcpy(file_.record(), s.image.data(), s.image.size());
  } else {
    for (int fi : *project) {
      const Field& f = file_.layout().fields[fi];
      std::memcpy(file_.record() + f.offset, s.image.data() + f.offset, f.size * f.dim);
    }
  }
  current = s.rid;
  return 0;
}

Status SqlFile::getKey(int key) {
  if (Status e = sync()) return e;
  int n = static_cast<int>(file_.keys()[key]->components().size());
  sqlite3_stmt* st = prepared(Verb::ByKey, key);
  if (!st) return dbError(work_);
  bindKey(st, key, n, file_.record());
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    current = sqlite3_column_int64(st, 0);
    decode(st, 1, scratch_.data());
  }
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return err::NoRec;
  if (rc != SQLITE_ROW) return dbError(work_);
  std::memcpy(file_.record(), scratch_.data(), scratch_.size());
  return 0;
}

Status SqlFile::getPointer(long long rid) {
  if (Status e = sync()) return e;
  sqlite3_stmt* st = prepared(Verb::ByRid);
  if (!st) return dbError(work_);
  sqlite3_bind_int64(st, 1, rid);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) decode(st, 1, file_.record());
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return err::NoRec;
  if (rc != SQLITE_ROW) return dbError(work_);
  current = rid;
  return 0;
}

long SqlFile::records(int key) {
  if (Status e = sync()) return e.report(name), -1;
  sqlite3_stmt* st = prepared(Verb::Count, key);
  if (!st) return dbError(work_).report(name), -1;
  long n = sqlite3_step(st) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(st, 0)) : -1;
  // A count the database could not make (a damaged index) is an error, not "no records".
  if (n < 0) dbError(work_).report(name);
  sqlite3_reset(st);
  return n;
}

bool SqlFile::duplicate(int key, long long exceptRid) {
  if (sync()) return false;
  const Key& k = *file_.keys()[key];
  if ((k.attrs() & Opt) && keyBlank(file_.layout(), k.components(), file_.record())) return false;
  int n = static_cast<int>(k.components().size());
  sqlite3_stmt* st = prepared(Verb::Duplicate, key);
  if (!st) return false;
  bindKey(st, key, n, file_.record());
  sqlite3_bind_int64(st, n + 1, exceptRid);
  bool dup = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_reset(st);
  return dup;
}

long long SqlFile::maxValue(int key, int component) {
  if (Status e = sync()) return e.report(name), -1;
  const Key& k = *file_.keys()[key];
  std::string col = quoted(sql_.columnOf(k.components()[component].field).name);
  std::string where;
  for (int n = 0; n < component; ++n)
    where += (n ? " AND " : " WHERE ") + sql_.componentExpr(key, k.components()[n]) + "=?" + std::to_string(n + 1);
  sqlite3_stmt* st = cached("SELECT coalesce(max(" + col + "),0) FROM records" + where);
  if (!st) return dbError(work_).report(name), -1;
  bindKey(st, key, component, file_.record());
  long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_reset(st);
  return v;
}

}  // namespace

std::unique_ptr<FileImpl> makeSqlFile(File& f) { return std::make_unique<SqlFile>(f); }

bool madeByLastOpen(const File& f, MadeFile& made) {
  if (lastMade.file != &f) return false;
  made = lastMade.made;
  return true;
}

}  // namespace rt
