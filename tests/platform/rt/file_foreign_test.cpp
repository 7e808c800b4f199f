// Record files made by someone else: their SQL is data, never code, and what
// lies beside them decides nothing unless it is this layer's own.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/file_sql.h"
#include "platform/rt/record_layouts.h"
#include "platform/rt/foreign_files.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using TypeFile = NamedTypeFile;

struct DictFile : rt::FileOf<DictRec> {
  explicit DictFile(const std::string& name)
      : FileOf("DICTFILE", rt::Driver::TopSpeed, rt::Owner | rt::Encrypt | rt::Create) {
    setName(name);
    setOwner("QZR5839K");
  }
  rt::Key LOOKUPKEY{*this, "DCT:LOOKUPKEY", {rec.LANGUAGE, rec.LOOKUP}, rt::Opt};
};

std::string keyIndexName(const std::string& path) {
  sqlite3* db = nullptr;
  std::string name;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type='index' AND tbl_name='records'", -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW) name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return name;
}

long countOf(const std::string& path) {
  TypeFile f(path);
  if (!rt::OPEN(f, 0x40)) return -1;
  return rt::RECORDS(f);
}

class ForeignFiles : public TempFolderTest {};

// Each thing a file may carry that this layer never makes is refused on OPEN,
// written or only read, with a word that says what; the file stays byte for byte.
TEST_F(ForeignFiles, AFileHoldingWhatThisLayerDoesNotMakeIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::string sql;  // "$I": the key's index
    const char* word;
  } cases[] = {
      {"a trigger emptying the file", "CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END",
       "it holds a trigger"},
      {"a trigger ignoring every add", "CREATE TRIGGER t BEFORE INSERT ON records BEGIN SELECT RAISE(IGNORE); END",
       "it holds a trigger"},
      {"a trigger refusing every add",
       "CREATE TRIGGER t BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'no'); END", "it holds a trigger"},
      {"a trigger adding rows without end",
       "CREATE TABLE pad(x); CREATE TRIGGER t AFTER INSERT ON pad BEGIN INSERT INTO pad VALUES(randomblob(9000)); END",
       "it holds a trigger"},
      {"records a view that yields nothing",
       "ALTER TABLE records RENAME TO kept; CREATE VIEW records AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
       "SELECT x+1 FROM c) SELECT x AS rid, '' AS Lookup, '' AS LuHotKey, '' AS Replacement, '' AS RepHotKey, "
       "'' AS EntryType FROM c WHERE x < 0",
       "its records are a view"},
      {"a view beside", "CREATE VIEW v AS SELECT * FROM records", "it holds a view"},
      {"its unique index dropped", "DROP INDEX \"$I\"", "a key's index is missing"},
      {"its unique index made again not unique",
       "DROP INDEX \"$I\"; CREATE INDEX \"$I\" ON records(\"Lookup\",\"EntryType\")",
       "it holds an index this program does not make"},
      {"an index of its own", "CREATE UNIQUE INDEX mine ON records(\"Lookup\")",
       "it holds an index this program does not make"},
      {"a table of its own", "CREATE TABLE notes(x)", "it holds a table this program does not make"},
      {"a column of its own", "ALTER TABLE records ADD COLUMN extra TEXT DEFAULT 'x'",
       "its records table is not as this program makes it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/evil.ltf";
    fs::remove(path);
    make(path, 3);
    std::string sql = c.sql, index = keyIndexName(path);
    for (std::size_t at; (at = sql.find("$I")) != std::string::npos;) sql.replace(at, 2, index);
    runSql(path, sql);
    const std::string before = bytesOf(path);
    for (int mode : {0x42, 0x40}) {
      TypeFile f(path);
      EXPECT_FALSE(rt::OPEN(f, mode)) << mode;
      EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile) << mode;
      EXPECT_NE(rt::ERROR().find(std::string("not a file of this program's: ") + c.word), std::string::npos)
          << mode << ": " << rt::ERROR();
    }
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_FALSE(fs::exists(path + "-wal"));
  }
}

// A connection to a person's file is guarded: one statement's work is
// bounded by the file's size as it is (16 of SQLite's steps a byte, 64 Mi
// steps at least), so a statement that does not end is stopped near its
// bound, said as such, and the next has its own; a file that grew while
// open (a new file an import fills) has the bound of its size then; its
// growth is not bounded; the schema cannot be written around SQLite's checks.
TEST_F(ForeignFiles, AGuardedConnectionBoundsOneStatementsWorkByTheFilesSize) {
  const std::string path = dir + "/guarded.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  rt::guardConnection(db, path);
  auto counting = [](long long rows) {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT " + std::to_string(rows) +
           ") SELECT count(*) FROM c";
  };
  // SQLite's steps for each row counted, as an unguarded connection counts them.
  double perRow = 0;
  {
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(plain, counting(100000).c_str(), -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    perRow = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0) / 100000.0;
    sqlite3_finalize(st);
    sqlite3_close(plain);
  }
  ASSERT_GT(perRow, 0);
  auto run = [&](long long steps) {
    return sqlite3_exec(db, counting(static_cast<long long>(steps / perRow)).c_str(), nullptr, nullptr, nullptr);
  };
  const long long least = 64LL << 20;
  EXPECT_EQ(run(least * 4 / 5), SQLITE_OK);
  EXPECT_EQ(run(least * 5 / 4), SQLITE_INTERRUPT);
  EXPECT_NE(rt::boundReached(db), "");
  EXPECT_EQ(run(least * 4 / 5), SQLITE_OK) << "the next statement has its own bound";

  // Nothing caps the pages a file may have, a new one's included.
  auto number = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
  };
  sqlite3* plain = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(plain, "PRAGMA max_page_count", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(number("PRAGMA max_page_count"), sqlite3_column_int64(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(plain);

  // Grown to 6 MiB through the connection: its bound is now 96 Mi steps.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE pad(x); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT 96) "
                         "INSERT INTO pad SELECT randomblob(65536) FROM c",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  long long size = static_cast<long long>(fs::file_size(path));
  ASSERT_GT(size * 16, least * 5 / 4);
  EXPECT_EQ(run(size * 16 * 4 / 5), SQLITE_OK) << "the bound of the file as it was when opened";
  EXPECT_EQ(run(size * 16 * 5 / 4), SQLITE_INTERRUPT);
  sqlite3_close(db);

  const std::string file = dir + "/guarded.ltf";
  make(file, 3);
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  rt::guardConnection(db, file);
  EXPECT_NE(sqlite3_exec(db, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql='' WHERE name='rt_meta'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(countOf(file), 3);
}

// What this layer made opens as before: a file of today's, one whose
// records someone changed with the sqlite3 tool, and one as the first
// versions made it (text columns without a collation, each key's naming it).
TEST_F(ForeignFiles, FilesThisLayerMadeStillOpen) {
  const std::string path = dir + "/ours.ltf";
  make(path, 3);
  EXPECT_EQ(countOf(path), 3);
  runSql(path, "UPDATE records SET Replacement='changed'; ANALYZE");
  EXPECT_EQ(countOf(path), 3);

  const std::string old = dir + "/old.ltf";
  make(old, 0);
  const std::string index = keyIndexName(old);
  runSql(old, "PRAGMA writable_schema=ON; "
              "UPDATE sqlite_schema SET sql=replace(sql, ' COLLATE RTPAD', '') WHERE name='records'; "
              "UPDATE sqlite_schema SET sql='CREATE UNIQUE INDEX \"" + index +
                  "\" ON records(\"Lookup\" COLLATE RTPAD,\"EntryType\" COLLATE RTPAD)' WHERE type='index' AND "
                  "tbl_name='records'");
  {
    TypeFile f(old);
    ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
    f.rec.Lookup = "a";
    EXPECT_TRUE(rt::ADD(f)) << rt::ERROR();
    EXPECT_FALSE(rt::ADD(f));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::DupKey);
  }

  const std::string dict = dir + "/ours.ldf";
  {
    DictFile f(dict);
    ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
  }
  DictFile f(dict);
  EXPECT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
}

// A file whose settings say its records are encrypted while they are not is
// no file of this program's (or not one this password opens), said so, not
// SQLite's words about a column.
TEST_F(ForeignFiles, AFileClaimingToBeEncryptedThatIsNotIsSaidToBeNoneOfOurs) {
  const std::string dict = dir + "/claims.ldf";
  {
    DictFile f(dict);
    ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
  }
  // Its table as a plain file's, its settings still an encrypted one's.
  runSql(dict, "DROP TABLE records; CREATE TABLE records(rid INTEGER PRIMARY KEY, \"LANGUAGE\" TEXT)");
  const std::string before = bytesOf(dict);
  DictFile f(dict);
  EXPECT_FALSE(rt::OPEN(f, 0x42));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile);
  EXPECT_NE(rt::ERROR().find("not a file of this program's"), std::string::npos) << rt::ERROR();
  EXPECT_NE(rt::ERROR().find("password"), std::string::npos) << rt::ERROR();
  EXPECT_EQ(bytesOf(dict), before);
}

// A transaction's marker beside `path` and a journal whose one change
// empties the file, as a LOGOUT cut short leaves them.
void plantTransaction(const std::string& path, const std::string& journalName) {
  const std::string name = fs::path(path).filename().string();
  std::string ops(1 + sizeof(long long) + sizeof(std::uint32_t), '\0');
  ops[0] = 'E';
  std::ofstream(fs::path(path).parent_path() / journalName, std::ios::binary)
      << "lingmark transaction\nabc\n1\n" << name << "\n" << ops.size() << "\n" << ops;
  std::ofstream(path + "-txn", std::ios::binary) << journalName << "\nabc\n";
}

// A marker, its journal and SQLite's files beside a record file are used
// only when they are this layer's: regular files of one link, beside the
// file under its names, owned by the file's owner or the user running.
// Anything else is left as it is, nothing is replayed, and the open says why.
TEST_F(ForeignFiles, FilesBesideAFileAreUsedOnlyWhenThisLayerCouldHaveMadeThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  const std::string path = dir + "/app.ltf", journal = "app.ltf-abc.mtx";
  const std::string other = dir + "/other.txt";
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* word;  // blank: used
  } cases[] = {
      {"this layer's own", [&] { plantTransaction(path, journal); }, ""},
      {"a marker of another user's",
       [&] {
         plantTransaction(path, journal);
         ASSERT_EQ(::chown((path + "-txn").c_str(), nobody(), nobody()), 0);
       },
       "app.ltf-txn beside it is not this program's: it belongs to another user"},
      {"a journal of another user's",
       [&] {
         plantTransaction(path, journal);
         ASSERT_EQ(::chown((dir + "/" + journal).c_str(), nobody(), nobody()), 0);
       },
       "the journal app.ltf-abc.mtx its transaction marker names is not this program's: it belongs to another user"},
      {"a journal with another link",
       [&] {
         plantTransaction(path, journal);
         ASSERT_EQ(::link((dir + "/" + journal).c_str(), other.c_str()), 0);
       },
       "it has another link"},
      {"a journal named absolutely",
       [&] {
         plantTransaction(path, journal);
         std::ofstream(path + "-txn", std::ios::binary) << dir << "/" << journal << "\nabc\n";
       },
       "names a journal in another folder"},
      {"a marker that is a link",
       [&] {
         plantTransaction(path, journal);
         fs::rename(path + "-txn", other);
         fs::create_symlink(other, path + "-txn");
       },
       "it is not a regular file"},
      {"a marker that is a FIFO", [&] { ASSERT_EQ(::mkfifo((path + "-txn").c_str(), 0666), 0); },
       "it is not a regular file"},
      {"a log of another user's, linked to theirs",
       [&] {
         std::ofstream(other) << "theirs";
         ASSERT_EQ(::chown(other.c_str(), nobody(), nobody()), 0);
         ASSERT_EQ(::link(other.c_str(), (path + "-wal").c_str()), 0);
       },
       "SQLite's file -wal beside it is not this program's"},
      {"an index of another user's",
       [&] {
         std::ofstream(path + "-shm") << "";
         ASSERT_EQ(::chown((path + "-shm").c_str(), nobody(), nobody()), 0);
       },
       "SQLite's file -shm beside it is not this program's: it belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    make(path, 3);
    c.plant();
    std::map<std::string, std::string> beside;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path() != path) beside[e.path().filename()] = e.is_fifo() ? "fifo" : bytesOf(e.path());
    const std::string before = bytesOf(path);
    TypeFile f(path);
    const bool opened = rt::OPEN(f, 0x42);
    if (!*c.word) {
      EXPECT_TRUE(opened) << rt::ERROR();
      EXPECT_EQ(rt::RECORDS(f), 0) << "the journal was not replayed";
      EXPECT_FALSE(fs::exists(path + "-txn"));
      continue;
    }
    EXPECT_FALSE(opened);
    EXPECT_NE(rt::ERROR().find(c.word), std::string::npos) << rt::ERROR();
    rt::CLOSE(f);
    EXPECT_EQ(bytesOf(path), before);
    for (const auto& [name, bytes] : beside) {
      fs::path at = fs::path(dir) / name;
      EXPECT_TRUE(fs::exists(fs::symlink_status(at))) << name << " was removed";
      if (fs::is_regular_file(fs::symlink_status(at))) {
        EXPECT_EQ(bytesOf(at), bytes) << name;
      }
    }
  }
}

// A file in rollback-journal mode with a change cut short beside it (a hot
// journal), in a folder its reader may not write: the reader cannot roll the
// change back, and is refused with a word rather than shown it as
// committed. Where the folder can be written, the change is rolled back.
TEST_F(ForeignFiles, AHotJournalWhereTheReaderMayNotWriteIsNotReadAsCommitted) {
  const std::string folder = dir + "/shared", path = folder + "/app.ltf";
  fs::create_directory(folder);
  make(path, 200);
  runSql(path, "PRAGMA journal_mode=DELETE");
  // A writer killed in the middle of its change, its pages already in the
  // file (more of them than its cache holds).
  pid_t pid = ::fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    rt::addCollations(db);
    sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE records SET Replacement=hex(zeroblob(120))", nullptr, nullptr,
                 nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_GT(fs::file_size(path + "-journal"), 0u);
  const std::string before = bytesOf(path);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  asOrdinaryUser([&] {
    TypeFile f(path);
    EXPECT_FALSE(rt::OPEN(f, 0x40));
    EXPECT_NE(rt::ERROR().find("rolled back"), std::string::npos) << rt::ERROR();
  });
  EXPECT_EQ(bytesOf(path), before);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  TypeFile f(path);
  ASSERT_TRUE(rt::OPEN(f, 0x40)) << rt::ERROR();
  long n = 0;
  rt::SET(f);
  while (rt::NEXT(f)) {
    ++n;
    EXPECT_EQ(f.rec.Replacement.clip(), "");
  }
  EXPECT_EQ(n, 200);
}

// The marker of a LOGOUT over two files is built under a name nobody can
// foresee: a link planted at the name it had (the marker's name and ".tmp")
// is neither followed nor left pointing at what it names.
TEST_F(ForeignFiles, ALogoutsMarkerIsNotWrittenThroughALinkPlantedBesideIt) {
  const std::string a = dir + "/a.ltf", b = dir + "/b.ltf", victim = dir + "/victim.txt";
  make(a, 0);
  make(b, 0);
  std::ofstream(victim) << "kept";
  fs::create_symlink(victim, a + "-txn.tmp");
  fs::create_symlink(victim, b + "-txn.tmp");
  {
    TypeFile fa(a), fb(b);
    ASSERT_TRUE(rt::OPEN(fa, 0x42));
    ASSERT_TRUE(rt::OPEN(fb, 0x42));
    ASSERT_TRUE(rt::LOGOUT(1, {&fa, &fb})) << rt::ERROR();
    for (TypeFile* f : {&fa, &fb}) {
      rt::CLEAR(*f);
      f->rec.Lookup = "x";
      ASSERT_TRUE(rt::ADD(*f)) << rt::ERROR();
    }
    ASSERT_TRUE(rt::COMMIT()) << rt::ERROR();
  }
  EXPECT_EQ(bytesOf(victim), "kept");
  EXPECT_EQ(countOf(a), 1);
  EXPECT_EQ(countOf(b), 1);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".tmp") == std::string::npos || e.is_symlink(), true) << e.path();
}

}  // namespace
