#pragma once
// Record files as someone else may leave them, for the tests of files from
// elsewhere: one this layer made, then changed with SQLite's own settings
// (the sqlite3 tool's), as a person or a download may have.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/file_sql.h"
#include "platform/rt/record_layouts.h"

inline std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file this layer made, with `n` records ("entry 0", ...).
inline void make(const std::string& path, int n) {
  NamedTypeFile f(path);
  ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
  for (int i = 0; i < n; ++i) {
    rt::CLEAR(f);
    f.rec.Lookup = "entry " + std::to_string(i);
    f.rec.EntryType = "T";
    ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
  }
  rt::CLOSE(f);
}

// Runs SQL on a file as the sqlite3 tool would (SQLite's own settings, none
// of ours), with the collations loaded.
inline void runSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  rt::addCollations(db);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
}

// Another user, to give files to.
inline uid_t nobody() {
  const passwd* p = ::getpwnam("nobody");
  return p ? p->pw_uid : 65534;
}
