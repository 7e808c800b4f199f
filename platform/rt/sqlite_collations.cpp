// A loadable SQLite extension that registers the collations the record files'
// keys use, so that the sqlite3 tool can read and query a record file:
//
//   sqlite3 app.ltf
//   sqlite> .load build/platform/rt/liblmcollations
//   sqlite> SELECT LOOKUP, REPLACEMENT FROM records ORDER BY LOOKUP COLLATE RTNOCASE;
//
// The comparisons are the driver's own (file_codec.h): RTPAD blank-padded by
// byte, RTNOCASE blank-padded through the code page's upper case.

#include <sqlite3ext.h>

#include <string_view>

#include "platform/rt/file_codec.h"
#include "platform/rt/string.h"

SQLITE_EXTENSION_INIT1

namespace {

int pad(void*, int na, const void* a, int nb, const void* b) {
  return rt::compareBlankPadded({static_cast<const char*>(a), static_cast<std::size_t>(na)},
                                {static_cast<const char*>(b), static_cast<std::size_t>(nb)});
}

int nocase(void*, int na, const void* a, int nb, const void* b) {
  return rt::compareNoCase({static_cast<const char*>(a), static_cast<std::size_t>(na)},
                           {static_cast<const char*>(b), static_cast<std::size_t>(nb)});
}

}  // namespace

extern "C" {

// The entry point SQLite looks for in a library named liblmcollations.
int sqlite3_lmcollations_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  (void)error;
  int rc = sqlite3_create_collation(db, "RTPAD", SQLITE_UTF8, nullptr, pad);
  if (rc == SQLITE_OK) rc = sqlite3_create_collation(db, "RTNOCASE", SQLITE_UTF8, nullptr, nocase);
  return rc;
}

// The default entry point, for a loader given no name.
int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  return sqlite3_lmcollations_init(db, error, api);
}

}
