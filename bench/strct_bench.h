#pragma once
// The string translator against gettext and a plain SQLite loader, on a
// String-layout file written in random order: strct_bench runs 50,000
// entries, strct500k_bench 500,000.
//
// Lookups, single thread, against dgettext on a catalog compiled by msgfmt
// from the same pairs. Per call, ours is TRANSLATESTRING, which returns the
// replacement as a new std::string; dgettext returns a pointer into its
// catalog. Hits: every text of the file once, then random ones up to
// 200,000. Misses: 50,000 texts never asked for before in each round, spread
// over the key space, with the collection of unfound texts on (flags 3, as a
// program under translation runs: each new text is added under the engine's
// lock) and off (flags 1); then the same texts once more (a repeated miss,
// already collected). Threads: eight threads share one engine and each asks
// for every hit probe; the time until all are done is set against dgettext
// doing the same. Each side first makes one untimed pass over the hits and
// over a set of misses.
//
// Load: the first LOAD of a fresh process (INIT with the load flag, on the
// real clock, so it waits for its progress window's first timer event as a
// program does), against a plain loader in a fresh process that scans the
// same file with SQLite into an std::unordered_map. Memory: what resident
// memory grew by over that first LOAD, and its peak, against the size of
// the compiled catalog that dgettext maps; the heap in use is shown beside.
//
// Every phase runs 15 rounds, the side that goes first alternating; the
// table shows each side's median and a ratio is the median of the rounds'
// ratios, their range beside it (bench.h). Both programs call main() below.

#include <libintl.h>
#include <sqlite3.h>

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

struct Figures {
  Samples hit, miss, missRepeated, missPlain, threads, load, resident, peak, heap;
};

inline void lookups(const std::string& name, const std::string& domain, std::size_t n,
                    const std::vector<std::string>& hits, bool threads, Figures& a, Figures& b) {
  lm::LMSTRCT collecting, plain;
  collecting.INIT(name, std::nullopt, lm::flag::Load | lm::flag::Export);
  plain.INIT(name, std::nullopt, lm::flag::Load);
  auto ours = [](lm::LMSTRCT& e) { return [&e](const std::string& s) { return e.TRANSLATESTRING(s).size(); }; };
  auto ref = [&domain](const std::string& s) { return std::strlen(dgettext(domain.c_str(), s.c_str())); };
  // Each thread starts at its own place in the probes.
  auto rotated = [&](auto lookup) {
    return [&, lookup](int t) {
      std::size_t sum = 0;
      for (std::size_t i = 0; i < hits.size(); ++i) sum += lookup(hits[(i + t * hits.size() / kThreads) % hits.size()]);
      if (sum == 0) std::abort();
    };
  };
  {
    const auto warm = makeMisses(n, 0);
    for (const auto* texts : {&hits, &warm}) {
      timeLookups(*texts, ours(collecting));
      timeLookups(*texts, ours(plain));
      timeLookups(*texts, ref);
    }
  }
  for (int round = 0; round < kRounds; ++round) {
    auto misses = makeMisses(n, static_cast<std::size_t>(round) + 1);
    alternate(round, [&] { a.hit.add(timeLookups(hits, ours(collecting))); },
              [&] { b.hit.add(timeLookups(hits, ref)); });
    alternate(round, [&] { a.miss.add(timeLookups(misses, ours(collecting))); },
              [&] { b.miss.add(timeLookups(misses, ref)); });
    alternate(round, [&] { a.missRepeated.add(timeLookups(misses, ours(collecting))); },
              [&] { b.missRepeated.add(timeLookups(misses, ref)); });
    alternate(round, [&] { a.missPlain.add(timeLookups(misses, ours(plain))); },
              [&] { b.missPlain.add(timeLookups(misses, ref)); });
    if (threads)
      alternate(round, [&] { a.threads.add(onThreads(kThreads, rotated(ours(collecting)))); },
                [&] { b.threads.add(onThreads(kThreads, rotated(ref))); });
  }
  // The file stays as it is for the loads.
  collecting.SETFLAGS(lm::flag::Load);
  collecting.KILL();
  plain.KILL();
}

// The loads a child runs: ours, a fresh engine's first LOAD; the reference,
// a plain loader that scans the file and keeps every pair in a hash map.
// What they build stays until the child ends, so that it is counted.
inline std::map<std::string, LoadKind> loadKinds() {
  return {
      {"ours",
       [](const std::string& file, std::size_t n) {
         auto* e = new lm::LMSTRCT;
         e->INIT(file, std::nullopt, lm::flag::Load);
         if (static_cast<std::size_t>(e->REPLACEMENTQ->RECORDS()) != n) std::abort();
       }},
      {"ref",
       [](const std::string& file, std::size_t n) {
         sqlite3* db = nullptr;
         if (sqlite3_open_v2(rt::diskPath(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
           std::abort();
         sqlite3_exec(db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
         sqlite3_stmt* st = nullptr;
         if (sqlite3_prepare_v2(db, "SELECT * FROM records", -1, &st, nullptr) != SQLITE_OK) std::abort();
         auto text = [&](int col) {
           return std::string(static_cast<const char*>(sqlite3_column_blob(st, col)),
                              static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
         };
         auto* table = new std::unordered_map<std::string, std::string>;
         while (sqlite3_step(st) == SQLITE_ROW) (*table)[text(1)] = text(2);
         sqlite3_finalize(st);
         sqlite3_close(db);
         if (table->size() != n) std::abort();
       }},
  };
}

// Both sides' figures for one size, with the compiled catalog's size.
struct Run {
  Figures ours, ref;
  double catalog = 0;
};

// Builds the file and the catalog and runs every phase; false when the
// reference cannot be built.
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
  out.catalog = static_cast<double>(std::filesystem::file_size(mo));
  bindtextdomain(domain.c_str(), dir.c_str());
  if (std::strcmp(dgettext(domain.c_str(), pairs[0].source.c_str()), pairs[0].replacement.c_str()) != 0) {
    std::fprintf(stderr, "gettext does not translate with this catalog; the reference would be void\n");
    return done(false);
  }
  lookups(name, domain, n, makeHits(pairs), threads, out.ours, out.ref);
  for (int round = 0; round < kRounds; ++round)
    alternate(
        round,
        [&] {
          LoadFigures f = loadInChild("ours", dir.string(), name, n);
          out.ours.load.add(f.seconds);
          out.ours.resident.add(f.resident);
          out.ours.peak.add(f.peak);
          out.ours.heap.add(f.heap);
          out.ref.resident.add(out.catalog);
          out.ref.peak.add(out.catalog);
          out.ref.heap.add(out.catalog);
        },
        [&] { out.ref.load.add(loadInChild("ref", dir.string(), name, n).seconds); });
  return done(true);
}

// The table of both sides' medians and the ratio lines; `suffix` names the size in them.
inline void report(std::size_t n, const Run& r, bool threads, const char* suffix) {
  std::printf("%-24s %10s %10s   (%zu entries; medians of %d rounds; %zu hit probes, every text among them, "
              "and %zu new miss probes per round and thread)\n",
              "phase", "ours s", "ref s", n, kRounds, std::max(n, kProbes), kMissProbes);
  std::printf("per call: ours TRANSLATESTRING builds a std::string; dgettext returns a pointer into its catalog\n");
  row("lookup-hit", r.ours.hit.median(), r.ref.hit.median(), "texts of the file");
  row("lookup-miss", r.ours.miss.median(), r.ref.miss.median(),
      "texts new to both; ours collects each one under its lock");
  row("lookup-miss-repeated", r.ours.missRepeated.median(), r.ref.missRepeated.median(),
      "the same texts again; ours finds them collected");
  row("lookup-miss-noexport", r.ours.missPlain.median(), r.ref.missPlain.median(), "ours not collecting");
  if (threads)
    row("lookup-8threads", r.ours.threads.median(), r.ref.threads.median(), "8 threads on one engine, all hits");
  row("load", r.ours.load.median(), r.ref.load.median(),
      "first LOAD of a fresh process, real clock / SQLite scan into unordered_map in a fresh process");
  std::printf("%-24s %10.1f %10.1f   MB: resident growth over the first LOAD / compiled catalog (mapped)\n",
              "memory", r.ours.resident.median() / 1e6, r.catalog / 1e6);
  std::printf("%-24s %10.1f %10.1f   MB: peak resident growth during it / compiled catalog\n", "memory-peak",
              r.ours.peak.median() / 1e6, r.catalog / 1e6);
  std::printf("%-24s %10.1f %10.1f   MB: heap in use after it / compiled catalog\n", "memory-heap",
              r.ours.heap.median() / 1e6, r.catalog / 1e6);
  auto ratio = [suffix](const char* name, const Samples& ours, const Samples& ref) {
    printRatio((std::string(name) + suffix).c_str(), ours.ratios(ref));
  };
  ratio("lookup-hit", r.ours.hit, r.ref.hit);
  ratio("lookup-miss", r.ours.miss, r.ref.miss);
  ratio("lookup-miss-repeated", r.ours.missRepeated, r.ref.missRepeated);
  ratio("lookup-miss-noexport", r.ours.missPlain, r.ref.missPlain);
  if (threads) ratio("lookup-8threads", r.ours.threads, r.ref.threads);
  ratio("load", r.ours.load, r.ref.load);
  ratio("memory", r.ours.resident, r.ref.resident);
}

// A benchmark program for n entries; a child when started as one.
inline int main(int argc, char** argv, std::size_t n, bool threads, const char* suffix) {
  if (int status = childMain(argc, argv, loadKinds()); status >= 0) return status;
  Run r;
  if (!run(n, threads, r)) return 1;
  report(n, r, threads, suffix);
  return 0;
}

}  // namespace bench
