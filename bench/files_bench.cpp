// Record files against raw SQLite: 100,000 Type-layout records added, walked
// in key order, then looked up by 100,000 random keys. Both sides run each
// phase as one transaction (STREAM/FLUSH against BEGIN/COMMIT) with the same
// page cache (16 MB, as the driver sets it); the raw side uses prepared
// statements and the same unique index, and copies each row into a record
// struct as a program would.
//
// A machine shared with other work makes single timings of a disk-bound phase
// vary by a third from one round to the next, so the two sides run as pairs:
// each round runs both, in alternating order (neither always follows the
// other's file being closed), each after the kernel has written out the dirty
// pages before it (so that one side's write-back is not billed to the other).
// The ratio reported is the median of the rounds' own ratios (bench.h); the
// times are each side's median.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "platform/rt/file.h"
#include "translation/lmtyp.h"

namespace {

// The Type layout of a translation file, as the typed translator declares it.
using TypeRec = lm::LMTyp::Record;
using TypeFile = lm::LMTyp::File;

constexpr int kCount = 100000;
const char* kTypes[] = {"STRING", "WINDOW", "PROMPT", "BUTTON", "MENU"};

struct Entry {
  std::string lookup, replacement, type;
};

std::vector<Entry> makeEntries() {
  std::mt19937_64 rng(42);
  std::vector<Entry> out;
  for (std::uint64_t i = 0; i < kCount; ++i) {
    std::string text = "Text number " + std::to_string(i * 7919 % 1000003) + std::string(rng() % 40, 'x');
    out.push_back({text, "Traduction de " + text, kTypes[i % 5]});
  }
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

using bench::Clock;
using bench::Samples;
using bench::since;

struct Times {
  Samples add, walk, get;
};

void ours(const std::string& path, const std::vector<Entry>& entries, const std::vector<int>& probes, Times& t) {
  std::filesystem::remove(path);
  TypeFile f;
  f.setName(path);
  if (!rt::CREATE(f) || !rt::OPEN(f, 0x12)) std::abort();
  auto t0 = Clock::now();
  rt::STREAM(f);
  for (const auto& e : entries) {
    rt::CLEAR(f);
    f.rec.SOURCE = e.lookup;
    f.rec.REPLACEMENT = e.replacement;
    f.rec.TYPE = e.type;
    if (!rt::ADD(f)) std::abort();
  }
  rt::FLUSH(f);
  t.add.add(since(t0));

  t0 = Clock::now();
  long n = 0;
  rt::STREAM(f);
  rt::SET(f.KSOURCE);
  while (rt::NEXT(f)) n += f.rec.SOURCE[1];
  rt::FLUSH(f);
  t.walk.add(since(t0));
  if (n == 0) std::abort();

  t0 = Clock::now();
  rt::STREAM(f);
  for (int i : probes) {
    f.rec.SOURCE = entries[i].lookup;
    f.rec.TYPE = entries[i].type;
    if (!rt::GET(f, f.KSOURCE)) std::abort();
  }
  rt::FLUSH(f);
  t.get.add(since(t0));
  rt::CLOSE(f);
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void copyText(sqlite3_stmt* st, int col, char* to, std::size_t size) {
  auto n = std::min<std::size_t>(static_cast<std::size_t>(sqlite3_column_bytes(st, col)), size);
  // An empty value comes back as a null pointer.
  if (n) std::memcpy(to, sqlite3_column_blob(st, col), n);
  std::memset(to + n, ' ', size - n);
}

void raw(const std::string& path, const std::vector<Entry>& entries, const std::vector<int>& probes, Times& t) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db);
  check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16384;"
                         "CREATE TABLE records(rid INTEGER PRIMARY KEY, Lookup TEXT, LuHotKey TEXT,"
                         " Replacement TEXT, RepHotKey TEXT, EntryType TEXT);"
                         "CREATE UNIQUE INDEX k ON records(Lookup, EntryType);",
                     nullptr, nullptr, nullptr),
        db);
  TypeRec rec;
  auto t0 = Clock::now();
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO records(Lookup,LuHotKey,Replacement,RepHotKey,EntryType) VALUES(?,?,?,?,?)",
                           -1, &ins, nullptr),
        db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  for (const auto& e : entries) {
    sqlite3_bind_text(ins, 1, e.lookup.data(), static_cast<int>(e.lookup.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, "", 0, SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, e.replacement.data(), static_cast<int>(e.replacement.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins, 4, "", 0, SQLITE_STATIC);
    sqlite3_bind_text(ins, 5, e.type.data(), static_cast<int>(e.type.size()), SQLITE_STATIC);
    check(sqlite3_step(ins), db);
    sqlite3_reset(ins);
  }
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_finalize(ins);
  t.add.add(since(t0));

  auto readRow = [&](sqlite3_stmt* st) {
    copyText(st, 1, rec.SOURCE.data(), 255);
    copyText(st, 2, rec.LUHOTKEY.data(), 1);
    copyText(st, 3, rec.REPLACEMENT.data(), 255);
    copyText(st, 4, rec.REPHOTKEY.data(), 1);
    copyText(st, 5, rec.TYPE.data(), 8);
  };
  t0 = Clock::now();
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* walk = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT rid,Lookup,LuHotKey,Replacement,RepHotKey,EntryType FROM records"
                               " ORDER BY Lookup, EntryType", -1, &walk, nullptr),
        db);
  long n = 0;
  while (sqlite3_step(walk) == SQLITE_ROW) {
    readRow(walk);
    n += rec.SOURCE[1];
  }
  sqlite3_finalize(walk);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  t.walk.add(since(t0));
  if (n == 0) std::abort();

  t0 = Clock::now();
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* get = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT rid,Lookup,LuHotKey,Replacement,RepHotKey,EntryType FROM records"
                               " WHERE Lookup=?1 AND EntryType=?2", -1, &get, nullptr),
        db);
  for (int i : probes) {
    sqlite3_bind_text(get, 1, entries[i].lookup.data(), static_cast<int>(entries[i].lookup.size()), SQLITE_STATIC);
    sqlite3_bind_text(get, 2, entries[i].type.data(), static_cast<int>(entries[i].type.size()), SQLITE_STATIC);
    if (sqlite3_step(get) != SQLITE_ROW) std::abort();
    readRow(get);
    sqlite3_reset(get);
  }
  sqlite3_finalize(get);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  t.get.add(since(t0));
  sqlite3_close(db);
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("lm_files_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto entries = makeEntries();
  std::mt19937 rng(7);
  std::vector<int> probes(kCount);
  for (auto& p : probes) p = static_cast<int>(rng() % kCount);
  Times a, b;
  constexpr int kRounds = 9;
  auto runOurs = [&] {
    ::sync();
    ours((dir / "ours.ltf").string(), entries, probes, a);
  };
  auto runRaw = [&] {
    ::sync();
    raw((dir / "raw.db").string(), entries, probes, b);
  };
  for (int round = 0; round < kRounds; ++round) bench::alternate(round, runOurs, runRaw);
  std::filesystem::remove_all(dir);
  std::printf("%-6s %10s %10s   (medians of %d rounds)\n", "phase", "ours s", "sqlite s", kRounds);
  std::printf("%-6s %10.3f %10.3f\n", "add", a.add.median(), b.add.median());
  std::printf("%-6s %10.3f %10.3f\n", "walk", a.walk.median(), b.walk.median());
  std::printf("%-6s %10.3f %10.3f\n", "get", a.get.median(), b.get.median());
  bench::printRatio("add", a.add.ratios(b.add));
  bench::printRatio("walk", a.walk.ratios(b.walk));
  bench::printRatio("get", a.get.ratios(b.get));
  return 0;
}
