#pragma once
// The string translator against gettext and a plain SQLite loader, on a
// String-layout file written in random order: strct_bench runs 50,000
// entries, strct500k_bench 500,000.
//
// Lookups, single thread: 200,000 TRANSLATESTRING calls for texts in the file
// (hits) and 200,000 for texts that are not (misses, spread over the key
// space), against dgettext on a catalog compiled by msgfmt from the same
// pairs. Misses are measured with the collection of unfound texts on (flags
// 3, as a program under translation runs) and off (flags 1). Threads: eight
// threads share one engine and each asks for 200,000 hits; the time until
// all are done is set against dgettext doing the same.
//
// Load: the first LOAD of a program, in a fresh engine (INIT with the load
// flag) on the real clock, so it waits for its progress window's first timer
// event as a program does; against a plain loader in a fresh connection that
// scans the same file and builds an std::unordered_map of source to
// replacement. Memory: the heap the loaded engine holds, against the size of
// the compiled catalog.
//
// Each phase runs seven rounds, ours and the reference side by side; the
// table shows each side's median and a ratio is the median of the rounds'
// ratios (bench.h). Both programs run run(n, threads) and print their own
// ratio lines from it.

#include <libintl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/translation_bench.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "translation/lmstr.h"
#include "translation/lmstrct.h"

extern char** environ;

namespace bench {

constexpr int kThreads = 8;

// A catalog for `domain` in language "fr" under folder, compiled by msgfmt; its path.
inline std::string writeCatalog(const std::filesystem::path& folder, const std::string& domain,
                         const std::vector<Pair>& pairs) {
  auto po = folder / (domain + ".po");
  {
    std::ofstream out(po);
    out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const auto& p : pairs) out << "msgid \"" << p.source << "\"\nmsgstr \"" << p.replacement << "\"\n\n";
  }
  auto dir = folder / "fr" / "LC_MESSAGES";
  std::filesystem::create_directories(dir);
  std::string mo = (dir / (domain + ".mo")).string();
  std::string poName = po.string();
  const char* argv[] = {"msgfmt", "-o", mo.c_str(), poName.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "msgfmt", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove(po);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? mo : std::string();
}

// The time `threads` threads take to run work(thread) each, started together.
template <class Work>
inline double onThreads(int threads, Work work) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i)
    pool.emplace_back([&, i] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      work(i);
    });
  while (ready.load() < threads) std::this_thread::yield();
  auto t0 = Clock::now();
  go = true;
  for (auto& t : pool) t.join();
  return since(t0);
}

template <class Lookup>
inline double timeLookups(const std::vector<std::string>& texts, Lookup lookup) {
  std::size_t sum = 0;
  auto t0 = Clock::now();
  for (const auto& s : texts) sum += lookup(s);
  double t = since(t0);
  if (sum == 0) std::abort();
  return t;
}

struct Figures {
  Samples hit, missExport, missPlain, threads, load, memory;
};

inline void lookups(const std::string& name, const std::string& domain, const std::vector<std::string>& hits,
             const std::vector<std::string>& misses, bool threads, Figures& a, Figures& b) {
  lm::LMSTRCT collecting, plain;
  collecting.INIT(name, std::nullopt, lm::flag::Load | lm::flag::Export);
  plain.INIT(name, std::nullopt, lm::flag::Load);
  auto ours = [](lm::LMSTRCT& e) { return [&e](const std::string& s) { return e.TRANSLATESTRING(s).size(); }; };
  auto ref = [&domain](const std::string& s) { return std::strlen(dgettext(domain.c_str(), s.c_str())); };
  for (int round = 0; round < kRounds; ++round) {
    a.hit.add(timeLookups(hits, ours(collecting)));
    b.hit.add(timeLookups(hits, ref));
    a.missExport.add(timeLookups(misses, ours(collecting)));
    a.missPlain.add(timeLookups(misses, ours(plain)));
    b.missExport.add(timeLookups(misses, ref));
    if (!threads) continue;
    // Each thread starts at its own place in the probes.
    auto rotated = [&](auto lookup) {
      return [&, lookup](int t) {
        std::size_t sum = 0;
        for (std::size_t i = 0; i < hits.size(); ++i) sum += lookup(hits[(i + t * hits.size() / kThreads) % hits.size()]);
        if (sum == 0) std::abort();
      };
    };
    a.threads.add(onThreads(kThreads, rotated(ours(collecting))));
    b.threads.add(onThreads(kThreads, rotated(ref)));
  }
  // The file stays as it is for the next run.
  collecting.SETFLAGS(lm::flag::Load);
  collecting.KILL();
  plain.KILL();
}

// A fresh engine's first load.
inline void ourLoad(const std::string& name, std::size_t n, Figures& a) {
  std::size_t before = heapInUse();
  auto e = std::make_unique<lm::LMSTRCT>();
  auto t0 = Clock::now();
  e->INIT(name, std::nullopt, lm::flag::Load);
  a.load.add(since(t0));
  a.memory.add(static_cast<double>(heapInUse() - before));
  if (static_cast<std::size_t>(e->REPLACEMENTQ->RECORDS()) != n) std::abort();
  e->KILL();
}

// What a plain loader does: scan the file, keep every pair in a hash map.
inline void plainLoad(const std::string& disk, std::size_t n, Figures& b) {
  auto t0 = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(disk.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM records", -1, &st, nullptr) != SQLITE_OK) std::abort();
  auto text = [&](int col) {
    return std::string(static_cast<const char*>(sqlite3_column_blob(st, col)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
  };
  std::unordered_map<std::string, std::string> table;
  while (sqlite3_step(st) == SQLITE_ROW) table[text(1)] = text(2);
  sqlite3_finalize(st);
  sqlite3_close(db);
  b.load.add(since(t0));
  if (table.size() != n) std::abort();
}

// Both sides' figures for one size, with the compiled catalog's size; false
// when the reference cannot be built.
struct Run {
  Figures ours, ref;
  std::size_t catalog = 0;
};

inline bool run(std::size_t n, bool threads, Run& out) {
  auto dir = std::filesystem::temp_directory_path() / ("lm_strct_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  rt::SETPATH(dir.string());
  setenv("LANGUAGE", "fr", 1);
  if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C.utf8");
  auto done = [&](bool ok) {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return ok;
  };
  auto pairs = makePairs(n);
  std::string name = "bench.STR";
  writeFile<lm::LMStr::File>(name, pairs, [](lm::LMStr::Record& r, const Pair& p) {
    r.SOURCE = p.source;
    r.REPLACEMENT = p.replacement;
  });
  std::string domain = "strct_bench_" + std::to_string(n);
  std::string mo = writeCatalog(dir, domain, pairs);
  if (mo.empty()) {
    std::fprintf(stderr, "msgfmt (package gettext) is needed to build the reference catalog\n");
    return done(false);
  }
  out.catalog = std::filesystem::file_size(mo);
  bindtextdomain(domain.c_str(), dir.c_str());
  if (std::strcmp(dgettext(domain.c_str(), pairs[0].source.c_str()), pairs[0].replacement.c_str()) != 0) {
    std::fprintf(stderr, "gettext does not translate with this catalog; the reference would be void\n");
    return done(false);
  }
  lookups(name, domain, makeHits(pairs), makeMisses(n), threads, out.ours, out.ref);
  for (int round = 0; round < kRounds; ++round) {
    ourLoad(name, n, out.ours);
    plainLoad(rt::diskPath(name), n, out.ref);
  }
  return done(true);
}

// The table of both sides' medians.
inline void report(std::size_t n, const Run& r, bool threads) {
  std::printf("%-24s %10s %10s   (%zu entries; medians of %d rounds, %zu lookups per round and thread)\n", "phase",
              "ours s", "ref s", n, kRounds, kProbes);
  row("lookup-hit", r.ours.hit.median(), r.ref.hit.median(), "dgettext");
  row("lookup-miss", r.ours.missExport.median(), r.ref.missExport.median(), "dgettext; ours collecting unfound texts");
  row("lookup-miss-noexport", r.ours.missPlain.median(), r.ref.missExport.median(), "dgettext; ours not collecting");
  if (threads)
    row("lookup-8threads", r.ours.threads.median(), r.ref.threads.median(), "dgettext, 8 threads, all hits");
  row("load", r.ours.load.median(), r.ref.load.median(), "first LOAD, real clock / SQLite scan into unordered_map");
  std::printf("%-24s %10.1f %10.1f   MB: heap held after LOAD / compiled catalog\n", "memory",
              r.ours.memory.median() / 1e6, static_cast<double>(r.catalog) / 1e6);
}

}  // namespace bench
