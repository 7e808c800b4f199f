// Every read of a person's record file goes through one guarded open: the
// copy and the change check refuse what OPEN refuses, with the same words;
// nothing beside the file is read or waited on unless this layer could have
// made it; a damaged file is an invalid data file wherever it is met; a
// read folds no other program's log back, and leaves nothing it made.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/foreign_files.h"
#include "platform/rt/record_layouts.h"
#include "support/damaged_page.h"
#include "support/ends_in_time.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using TypeFile = NamedTypeFile;

class GuardedReads : public TempFolderTest {
 protected:
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }
};

// The file rebuilt as the sqlite3 tool would, with the layer's exact schema
// and records, its texts kept in `encoding`.
void rebuildIn(const std::string& path, const std::string& encoding) {
  const std::string built = path + ".built";
  sqlite3 *from = nullptr, *to = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &from), SQLITE_OK);
  ASSERT_EQ(sqlite3_open(built.c_str(), &to), SQLITE_OK);
  rt::addCollations(from);
  rt::addCollations(to);
  auto exec = [&](const std::string& sql) {
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(to, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
    sqlite3_free(msg);
  };
  exec("PRAGMA encoding='" + encoding + "'");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(from, "SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY type='index'", -1, &st,
                     nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) exec(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const std::string table : {"records", "rt_meta"}) {
    sqlite3_prepare_v2(from, ("SELECT * FROM " + table).c_str(), -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    std::string sql = "INSERT INTO " + table + " VALUES(?";
    for (int c = 1; c < n; ++c) sql += ",?";
    sqlite3_stmt* in = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(to, (sql + ")").c_str(), -1, &in, nullptr), SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < n; ++c) sqlite3_bind_value(in, c + 1, sqlite3_column_value(st, c));
      EXPECT_EQ(sqlite3_step(in), SQLITE_DONE);
      sqlite3_reset(in);
    }
    sqlite3_finalize(in);
    sqlite3_finalize(st);
  }
  exec("PRAGMA journal_mode=WAL");
  sqlite3_close(from);
  sqlite3_close(to);
  fs::rename(built, path);
}

// What the host's OPEN refuses in a file's schema or encoding, the copy
// refuses with the same code and words, naming the source, and the change
// check cannot stamp; the file stays byte for byte, nothing is copied or
// left beside it.
TEST_F(GuardedReads, WhatOpenRefusesTheCopyAndTheChangeCheckRefuseAlike) {
  const std::string source = dir + "/app.ltf", copy = dir + "/copy.ltf";
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* word;
  } cases[] = {
      {"a trigger", [&] { runSql(source, "CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END"); },
       "it holds a trigger"},
      {"a view", [&] { runSql(source, "CREATE VIEW v AS SELECT * FROM records"); }, "it holds a view"},
      {"a table of its own", [&] { runSql(source, "CREATE TABLE notes(x)"); },
       "it holds a table this program does not make"},
      {"a full-text table", [&] { runSql(source, "CREATE VIRTUAL TABLE ft USING fts5(x)"); },
       "it holds a table this program does not make"},
      {"texts in UTF-16le", [&] { rebuildIn(source, "UTF-16le"); }, "its texts are kept in UTF-16le"},
      {"texts in UTF-16be", [&] { rebuildIn(source, "UTF-16be"); }, "its texts are kept in UTF-16be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    make(source, 3);
    c.change();
    const std::string before = bytesOf(source);
    std::string said;
    {
      TypeFile f(source);
      EXPECT_FALSE(rt::OPEN(f, 0x40));
      EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile);
      said = rt::ERROR();
      EXPECT_NE(said.find(c.word), std::string::npos) << said;
    }
    EXPECT_FALSE(rt::copyDataFile(source, copy));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile);
    EXPECT_EQ(rt::ERROR(), said);
    EXPECT_EQ(rt::ERRORFILE(), source);
    EXPECT_EQ(rt::contentStamp(source), "");
    EXPECT_EQ(bytesOf(source), before);
    EXPECT_EQ(names(), std::set<std::string>{"app.ltf"});
  }
}

// A writer that ended without closing the file: its last `n` records are
// committed, still only in the log, with the log's index beside it.
void leaveLog(const std::string& path, int from, int n) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    TypeFile f(path);
    if (!rt::OPEN(f, 0x42)) ::_exit(1);
    for (int i = from; i < from + n; ++i) {
      rt::CLEAR(f);
      f.rec.Lookup = "logged " + std::to_string(i);
      if (!rt::ADD(f)) ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(fs::file_size(path + "-wal"), 32u);
}

// The files SQLite keeps beside a file are used by a copy only when this
// layer could have made them: a FIFO at the journal's name is not waited on,
// a log with another link or of another user's and another user's index are
// not read through. The copy is refused with OPEN's words, and the source,
// its log and its index stay as they were.
TEST_F(GuardedReads, TheCopyUsesNothingBesideTheFileThisLayerCouldNotHaveMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  const std::string source = dir + "/app.ltf", copy = dir + "/copy.ltf", other = dir + "/other";
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* word;
  } cases[] = {
      {"a FIFO at the journal's name", [&] { ASSERT_EQ(::mkfifo((source + "-journal").c_str(), 0666), 0); },
       "SQLite's file -journal beside it is not this program's: it is not a regular file"},
      {"a log with another link",
       [&] {
         leaveLog(source, 0, 4);
         ASSERT_EQ(::link((source + "-wal").c_str(), other.c_str()), 0);
       },
       "SQLite's file -wal beside it is not this program's: it has another link"},
      {"a log of another user's",
       [&] {
         leaveLog(source, 0, 4);
         ASSERT_EQ(::chown((source + "-wal").c_str(), nobody(), nobody()), 0);
       },
       "SQLite's file -wal beside it is not this program's: it belongs to another user"},
      {"an index of another user's",
       [&] {
         leaveLog(source, 0, 4);
         ASSERT_EQ(::chown((source + "-shm").c_str(), nobody(), nobody()), 0);
       },
       "SQLite's file -shm beside it is not this program's: it belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    make(source, 3);
    c.plant();
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(dir))
      before[e.path().filename()] = e.is_fifo() ? "fifo" : bytesOf(e.path());
    // In a child, so that a copy waiting on the FIFO for good fails the test instead of hanging it.
    const int status = exitStatusInTime([&] {
      const bool copied = rt::copyDataFile(source, copy);
      const std::string said = rt::ERROR();
      const bool stamped = !rt::contentStamp(source).empty();
      return copied ? 1 : said.find(c.word) == std::string::npos ? 2 : stamped ? 3 : 0;
    });
    EXPECT_EQ(status, 0) << "-1: it did not end; 1: copied; 2: other words; 3: stamped";
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(dir))
      after[e.path().filename()] = e.is_fifo() ? "fifo" : bytesOf(e.path());
    EXPECT_EQ(after, before);
  }
}

// A damaged page or a cut file is "Invalid Data File" (36) naming the file,
// whether a copy or a walk meets it.
TEST_F(GuardedReads, ADamagedOrCutFileIsAnInvalidDataFileWhereverItIsMet) {
  const std::string source = dir + "/app.ltf", copy = dir + "/copy.ltf";
  make(source, 400);
  damagePageHolding(source, "entry 1");
  {
    TypeFile f(source);
    ASSERT_TRUE(rt::OPEN(f, 0x40)) << rt::ERROR();
    rt::SET(f);
    while (rt::NEXT(f)) {
    }
    EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile) << rt::ERROR();
    EXPECT_EQ(rt::ERRORFILE(), source);
  }
  EXPECT_FALSE(rt::copyDataFile(source, copy));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile) << rt::ERROR();
  EXPECT_EQ(rt::ERRORFILE(), source);
  EXPECT_FALSE(fs::exists(copy));

  make(source + ".whole", 400);
  const std::string whole = bytesOf(source + ".whole");
  fs::remove(source);
  writeFile(source, whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(rt::copyDataFile(source, copy));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile) << rt::ERROR();
  EXPECT_EQ(rt::ERRORFILE(), source);
  EXPECT_FALSE(fs::exists(copy));
}

// A file whose last records another program left in its log (it ended
// without closing it): a read, a change check and a copy read them all and
// fold none of them back into the file, whatever the mode of the OPEN; the
// file and its log stay as they were.
TEST_F(GuardedReads, AReadFoldsNoOtherProgramsLogBack) {
  const std::string source = dir + "/app.ltf", copy = dir + "/copy.ltf";
  make(source, 3);
  leaveLog(source, 0, 5);
  const std::string file = bytesOf(source), log = bytesOf(source + "-wal");
  for (int mode : {0x40, 0x42}) {
    SCOPED_TRACE(mode);
    TypeFile f(source);
    ASSERT_TRUE(rt::OPEN(f, mode)) << rt::ERROR();
    EXPECT_EQ(rt::RECORDS(f), 8);
    rt::CLOSE(f);
    EXPECT_EQ(rt::ERRORCODE(), 0) << rt::ERROR();
  }
  EXPECT_NE(rt::contentStamp(source), "");
  ASSERT_TRUE(rt::copyDataFile(source, copy)) << rt::ERROR();
  EXPECT_EQ(bytesOf(source), file);
  EXPECT_EQ(bytesOf(source + "-wal"), log);
  TypeFile f(copy);
  ASSERT_TRUE(rt::OPEN(f, 0x40)) << rt::ERROR();
  EXPECT_EQ(rt::RECORDS(f), 8);
}

// Records still only in the log, with no index beside it (as a copy of the
// two files leaves them), where the reader may not write the folder (a
// read-only share) or the file: a read, a change check and a copy read them
// all (never "No such file"), and no index SQLite would make for the log is
// left beside the file.
TEST_F(GuardedReads, RecordsOnlyInTheLogAreReadWhereTheReaderMayNotWriteAndNothingIsLeft) {
  const std::string share = dir + "/share", source = share + "/app.ltf", copy = dir + "/copy.ltf";
  fs::create_directory(share);
  make(source, 3);
  leaveLog(source, 0, 5);
  fs::remove(source + "-shm");
  const std::string log = bytesOf(source + "-wal");
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a read-only folder" : "a read-only file");
    ASSERT_EQ(::chmod(share.c_str(), folder ? 0555 : 0755), 0);
    ASSERT_EQ(::chmod(source.c_str(), folder ? 0644 : 0444), 0);
    asOrdinaryUser([&] {
      {
        TypeFile f(source);
        ASSERT_TRUE(rt::OPEN(f, 0x40)) << rt::ERROR();
        EXPECT_EQ(rt::RECORDS(f), 8);
      }
      EXPECT_NE(rt::contentStamp(source), "");
      ASSERT_TRUE(rt::copyDataFile(source, copy)) << rt::ERROR();
      TypeFile f(copy);
      ASSERT_TRUE(rt::OPEN(f, 0x40)) << rt::ERROR();
      EXPECT_EQ(rt::RECORDS(f), 8);
    });
    fs::remove(copy);
    EXPECT_EQ(bytesOf(source + "-wal"), log);
    EXPECT_FALSE(fs::exists(source + "-shm"));
  }
  ASSERT_EQ(::chmod(share.c_str(), 0755), 0);
}

}  // namespace
