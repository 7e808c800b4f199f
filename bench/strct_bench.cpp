// The string translator against gettext and a plain SQLite loader, on
// String-layout files of 50,000 and 500,000 entries written in random order.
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
// Each phase runs seven rounds; the median of each side is reported.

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

namespace {

using namespace bench;

constexpr int kThreads = 8;

// A catalog for `domain` in language "fr" under folder, compiled by msgfmt; its path.
std::string writeCatalog(const std::filesystem::path& folder, const std::string& domain,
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
double onThreads(int threads, Work work) {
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
double timeLookups(const std::vector<std::string>& texts, Lookup lookup) {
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

void lookups(const std::string& name, const std::string& domain, const std::vector<std::string>& hits,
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
void ourLoad(const std::string& name, std::size_t n, Figures& a) {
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
void plainLoad(const std::string& disk, std::size_t n, Figures& b) {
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

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("lm_strct_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  rt::SETPATH(dir.string());
  setenv("LANGUAGE", "fr", 1);
  if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C.utf8");

  Figures ours[2], ref[2];
  std::size_t catalog[2] = {0, 0};
  const std::size_t sizes[2] = {kSmall, kLarge};
  for (int s = 0; s < 2; ++s) {
    std::size_t n = sizes[s];
    auto pairs = makePairs(n);
    std::string name = "bench" + std::to_string(n) + ".STR";
    writeFile<lm::LMStr::File>(name, pairs, [](lm::LMStr::Record& r, const Pair& p) {
      r.SOURCE = p.source;
      r.REPLACEMENT = p.replacement;
    });
    std::string domain = "strct_bench_" + std::to_string(n);
    std::string mo = writeCatalog(dir, domain, pairs);
    if (mo.empty()) {
      std::fprintf(stderr, "msgfmt (package gettext) is needed to build the reference catalog\n");
      std::filesystem::remove_all(dir);
      return 1;
    }
    catalog[s] = std::filesystem::file_size(mo);
    bindtextdomain(domain.c_str(), dir.c_str());
    if (std::strcmp(dgettext(domain.c_str(), pairs[0].source.c_str()), pairs[0].replacement.c_str()) != 0) {
      std::fprintf(stderr, "gettext does not translate with this catalog; the reference would be void\n");
      std::filesystem::remove_all(dir);
      return 1;
    }
    lookups(name, domain, makeHits(pairs), makeMisses(n), s == 0, ours[s], ref[s]);
    for (int round = 0; round < kRounds; ++round) {
      ourLoad(name, n, ours[s]);
      plainLoad(rt::diskPath(name), n, ref[s]);
    }
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);

  std::printf("%-24s %10s %10s   (medians of %d rounds, %zu lookups per round and thread)\n", "phase", "ours s",
              "ref s", kRounds, kProbes);
  for (int s = 0; s < 2; ++s) {
    std::string at = "-" + std::to_string(sizes[s] / 1000) + "k";
    auto phase = [&](const char* p) { return p + at; };
    row(phase("lookup-hit").c_str(), ours[s].hit.median(), ref[s].hit.median(), "dgettext");
    row(phase("lookup-miss").c_str(), ours[s].missExport.median(), ref[s].missExport.median(),
        "dgettext; ours collecting unfound texts");
    row(phase("lookup-miss-noexport").c_str(), ours[s].missPlain.median(), ref[s].missExport.median(),
        "dgettext; ours not collecting");
    if (s == 0)
      row(phase("lookup-8threads").c_str(), ours[s].threads.median(), ref[s].threads.median(),
          "dgettext, 8 threads, all hits");
    row(phase("load").c_str(), ours[s].load.median(), ref[s].load.median(),
        "first LOAD, real clock / SQLite scan into unordered_map");
    std::printf("%-24s %10.1f %10.1f   MB: heap held after LOAD / compiled catalog\n", phase("memory").c_str(),
                ours[s].memory.median() / 1e6, static_cast<double>(catalog[s]) / 1e6);
  }
  std::printf("ratio lookup-hit: %.2f\n", ours[0].hit.median() / ref[0].hit.median());
  std::printf("ratio lookup-miss: %.2f\n", ours[0].missExport.median() / ref[0].missExport.median());
  std::printf("ratio lookup-hit-500k: %.2f\n", ours[1].hit.median() / ref[1].hit.median());
  std::printf("ratio lookup-8threads: %.2f\n", ours[0].threads.median() / ref[0].threads.median());
  std::printf("ratio load-500k: %.2f\n", ours[1].load.median() / ref[1].load.median());
  std::printf("ratio memory-500k: %.2f\n", ours[1].memory.median() / static_cast<double>(catalog[1]));
  return 0;
}
