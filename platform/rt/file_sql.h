#pragma once
// The SQL of the TopSpeed driver: the statement guard, the collations, and
// the schema of a declaration with every statement built from it. Building
// SQL touches no database, so a test can read what a walk would run.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/rt/file_impl.h"

namespace rt {

// Owns a prepared statement; finalizes it when it goes.
class Stmt {
 public:
  Stmt() = default;
  explicit Stmt(sqlite3_stmt* s) : s_(s) {}
  Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Stmt& operator=(Stmt&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s_); }
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// An empty guard when the SQL does not prepare.
Stmt prepare(sqlite3* db, const std::string& sql, unsigned flags = 0);

// RTPAD (blank-padded, by byte) and RTNOCASE (blank-padded, through the code
// page's upper case): the comparisons of the runtime's keys.
void addCollations(sqlite3* db);

std::string quoted(const std::string& name);

// A record file may come from anyone (a translator's, a download): its SQL is
// data, never code. Every connection to a person's record file is set so
// before it runs anything: SQLite's defensive mode, nothing of the file's
// schema trusted (no function of it run outside an innocuous one), no
// trigger and no view run, no extension loaded; and one statement's work is
// bounded by the file's size (workBound; a statement stopped there fails as
// interrupted). Nothing bounds the file's growth: with no trigger run, only
// statements of ours write it, and only as much as asked.
void guardConnection(sqlite3* db, const std::string& disk);
// The work one statement may do on a file of `bytes` (with its log), in
// SQLite's steps: many times what reading every record takes. Measured again
// when a statement reaches it, so a file that grew while open has the bound
// of its size then.
long long workBound(long long bytes);
// Whether a guarded connection committed a write of its own.
bool guardedWrote(sqlite3* db);
// Whether a failure on a guarded connection was its bound, not the disk's
// or the file's: the words that say so, or blank.
std::string boundReached(sqlite3* db);
// The first thing in a database's schema that no record file of this layer
// holds (a trigger, a view, a table or index of its own, texts in another
// encoding than UTF-8), as the words of a refusal; blank when there is none. Checked before anything of the file is read.
std::string foreignSchema(sqlite3* db);

// One column per leaf field element.
struct Column {
  const Field* field;
  std::size_t offset;
  std::string name;
  const char* coll = "";  // the column's own collation: that of the first key using it
};

class SqlSchema {
 public:
  explicit SqlSchema(const File& f);

  // Each text column compares as the first key on it does, so that statements
  // on that key need no COLLATE of their own (which lets SQLite seek on vectors).
  void assignCollations();
  std::vector<Column>& columns() { return cols_; }
  const std::vector<Column>& columns() const { return cols_; }
  const Column& columnOf(int field) const;

  // What every declaration of one file must agree on.
  std::string layoutSignature() const;
  std::string keySignature() const;
  // The table and its indexes; an encrypted file's table holds sealed images only.
  std::vector<std::string> create(bool encryptedDisk) const;
  // Whether the file's table and indexes are exactly those create() makes
  // for this declaration (or made in earlier versions: text columns without
  // a collation of their own, each key's naming it), the columns under the
  // names the file gives them (columns() once read from the file) and the
  // indexes under any name; blank when they are, else a refusal's words.
  std::string foreignTable(sqlite3* db, bool encryptedDisk) const;

  // "rid" and every column, in order.
  std::string selectList() const;
  // A key component as the key compares it.
  std::string componentExpr(int key, const Key::Component& c) const;
  // An OPT key's predicate (some component not blank or zero); blank otherwise.
  std::string optPredicate(int key) const;
  // The first `upto` components equal to ?1..?upto, with the OPT predicate.
  std::string keyEquals(int key, int upto) const;
  // Inserts (or replaces) a record: the columns' values as ?1..?n, the rid as ?n+1.
  std::string insert(bool replace) const;
  // Adds a record under a new rid: the columns' values as ?1..?n.
  std::string append() const;
  std::string update() const;
  // The record with rid ?1.
  std::string byRid() const;
  // The first record, in key order then rid, whose key equals ?1..?n; a unique
  // key has at most one, so it needs no order.
  std::string byKey(int key) const;
  // How many records the key holds (-1: the file).
  std::string count(int key) const;
  // Some record other than rid ?n+1 whose key equals ?1..?n.
  std::string otherWithKey(int key) const;

  // The statement that reads a sequence on in a direction (+1/-1): its SQL,
  // how many of the sequence's key values it binds first (?1...), and whether
  // the anchor's pointer follows them.
  struct Walk {
    std::string sql;
    int parts = 0;
    bool rid = false;
  };
  Walk walk(const Seq& s, int dir) const;

 private:
  // The table, and each key's index after its name, as create() makes them
  // (`legacy`: as made before text columns carried their collation).
  std::string tableSql(bool encryptedDisk, bool legacy) const;
  std::string indexHead(int key) const;
  std::string indexTail(int key, bool legacy) const;

  const File& file_;
  std::vector<Column> cols_;
};

}  // namespace rt
