// The collations extension: the sqlite3 tool's way into a record file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/rt/file.h"
#include "support/temp_folder.h"

namespace {

struct Rec {
  rt::String<10> NAME;
  template <class D>
  void describe(D& d) { d("NAME", NAME); }
};
struct Names : rt::FileOf<Rec> {
  Names() : FileOf("NAMES", rt::Driver::TopSpeed, rt::Create) { setName("names.tps"); }
  // BYNAME allows duplicates and ignores case, so "Alpha" and "ALPHA" may both be added, and its
  // order is the one the loaded collation must reproduce below.
  rt::Key BYNAME{*this, "N:BYNAME", {rec.NAME}, rt::Dup | rt::NoCase};
};

class Collations : public TempFolderTest {};

TEST_F(Collations, ALoadedExtensionQueriesARecordFileInItsKeysOrder) {
  {
    Names n;
    ASSERT_TRUE(rt::OPEN(n));
    for (const char* name : {"beta", "Alpha", "al", "ALPHA"}) {
      n.rec.NAME = name;
      ASSERT_TRUE(rt::ADD(n));
    }
    rt::CLOSE(n);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2("names.tps", &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Runs one statement and returns the first column of every row; if the statement fails to
  // prepare, SQLite's error message comes back as the only element, which is how the first query's
  // missing collation is seen.
  auto names = [&](const char* sql) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return std::vector<std::string>{sqlite3_errmsg(db)};
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  };
  // rid breaks ties between names equal under RTNOCASE, so "Alpha" and "ALPHA" keep the order in
  // which they were added.
  const char* query = "SELECT NAME FROM records ORDER BY NAME COLLATE RTNOCASE, rid";
  EXPECT_EQ(names(query), std::vector<std::string>{"no such collation sequence: RTNOCASE"});
  // Loading through the C API is refused until this switch is on for the connection.
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_load_extension(db, LM_COLLATIONS, nullptr, &error), SQLITE_OK) << (error ? error : "");
  EXPECT_EQ(names(query), (std::vector<std::string>{"al", "Alpha", "ALPHA", "beta"}));
  // The test expects 'al  ', with trailing spaces, to equal the stored "al" under RTPAD.
  EXPECT_EQ(names("SELECT NAME FROM records WHERE NAME = 'al  ' COLLATE RTPAD"), std::vector<std::string>{"al"});
  sqlite3_close(db);
}

}  // namespace
