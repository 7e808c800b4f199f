// The string translator against gettext and raw SQLite, on one String-layout
// file of 50,000 entries written in random order.
//
// Lookups: 200,000 TRANSLATESTRING calls for texts in the file (hits) and
// 200,000 for texts that are not (misses), against dgettext on a catalog
// compiled by msgfmt from the same 50,000 pairs. The engine collects unfound
// texts (flags 3, as a program under translation runs), so each miss also
// records its text once. Load: FREE and LOAD of the whole file, as a program
// switching language does, against a raw SQLite scan of it (open, read every
// row into a record, close).
//
// A load paces itself on its progress window's timer. The benchmark installs
// a manual clock, on which the window's event loop moves time on instead of
// waiting for the first timer event, so LOAD is timed without idle waits.
// Each phase runs three times; the best time of each side is kept.

#include <libintl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "translation/lmstr.h"
#include "translation/lmstrct.h"
#include "bench/translation_bench.h"

extern char** environ;

namespace {

using namespace bench;


// A catalog for `domain` in language "fr" under folder, compiled by msgfmt.
bool writeCatalog(const std::filesystem::path& folder, const char* domain, const std::vector<Pair>& pairs) {
  auto po = folder / "bench.po";
  {
    std::ofstream out(po);
    out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const auto& p : pairs) out << "msgid \"" << p.source << "\"\nmsgstr \"" << p.replacement << "\"\n\n";
  }
  auto dir = folder / "fr" / "LC_MESSAGES";
  std::filesystem::create_directories(dir);
  std::string mo = (dir / (std::string(domain) + ".mo")).string();
  std::string poName = po.string();
  const char* argv[] = {"msgfmt", "-o", mo.c_str(), poName.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "msgfmt", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


void ours(const std::string& name, const std::vector<std::string>& hits, const std::vector<std::string>& misses,
          Times& t) {
  lm::LMSTRCT e;
  e.INIT(name, std::nullopt, lm::flag::Load | lm::flag::Export);
  if (e.REPLACEMENTQ->RECORDS() != kEntries) std::abort();
  std::size_t sum = 0;
  auto t0 = Clock::now();
  for (const auto& h : hits) sum += e.TRANSLATESTRING(h).size();
  t.hit = std::min(t.hit, since(t0));
  t0 = Clock::now();
  for (const auto& m : misses) sum += e.TRANSLATESTRING(m).size();
  t.miss = std::min(t.miss, since(t0));
  e.FREE();
  t0 = Clock::now();
  e.LOAD();
  t.load = std::min(t.load, since(t0));
  if (sum == 0 || e.REPLACEMENTQ->RECORDS() != kEntries) std::abort();
  e.NOTFOUNDQ->free();  // the file stays as it is for the next round
  e.KILL();
}

void reference(const char* domain, const std::string& disk, const std::vector<std::string>& hits,
               const std::vector<std::string>& misses, Times& t) {
  std::size_t sum = 0;
  auto t0 = Clock::now();
  for (const auto& h : hits) sum += std::strlen(dgettext(domain, h.c_str()));
  t.hit = std::min(t.hit, since(t0));
  t0 = Clock::now();
  for (const auto& m : misses) sum += std::strlen(dgettext(domain, m.c_str()));
  t.miss = std::min(t.miss, since(t0));

  t0 = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(disk.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM records", -1, &st, nullptr) != SQLITE_OK) std::abort();
  lm::LMStr::Record rec;
  long rows = 0;
  auto copy = [&](int col, rt::String<255>& to) {
    auto n = std::min<std::size_t>(static_cast<std::size_t>(sqlite3_column_bytes(st, col)), 255);
    if (n) std::memcpy(to.data(), sqlite3_column_blob(st, col), n);  // an empty value comes back as a null pointer
    std::memset(to.data() + n, ' ', 255 - n);
  };
  while (sqlite3_step(st) == SQLITE_ROW) {
    copy(1, rec.SOURCE);
    copy(2, rec.REPLACEMENT);
    sum += static_cast<unsigned char>(rec.SOURCE[1]);
    ++rows;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  t.load = std::min(t.load, since(t0));
  if (sum == 0 || rows != kEntries) std::abort();
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("lm_strct_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  rt::SETPATH(dir.string());
  rt::setClock(std::make_shared<rt::ManualClock>(36000000));

  auto pairs = makePairs();
  writeFile<lm::LMStr::File>("bench.STR", pairs, [](lm::LMStr::Record& r, const Pair& p) {
    r.SOURCE = p.source;
    r.REPLACEMENT = p.replacement;
  });
  const char* domain = "strct_bench";
  if (!writeCatalog(dir, domain, pairs)) {
    std::fprintf(stderr, "msgfmt (package gettext) is needed to build the reference catalog\n");
    std::filesystem::remove_all(dir);
    return 1;
  }
  setenv("LANGUAGE", "fr", 1);
  if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C.utf8");
  bindtextdomain(domain, dir.c_str());
  if (std::strcmp(dgettext(domain, pairs[0].source.c_str()), pairs[0].replacement.c_str()) != 0) {
    std::fprintf(stderr, "gettext does not translate with this catalog; the reference would be void\n");
    std::filesystem::remove_all(dir);
    return 1;
  }

  std::mt19937 rng(7);
  std::vector<std::string> hits(kProbes), misses(kProbes);
  for (auto& h : hits) h = pairs[rng() % kEntries].source;
  for (int i = 0; i < kProbes; ++i) misses[i] = "Missing text " + std::to_string(rng() % kEntries) + "yy";

  Times a, b;
  for (int round = 0; round < kRounds; ++round) {
    ours("bench.STR", hits, misses, a);
    reference(domain, rt::diskPath("bench.STR"), hits, misses, b);
  }
  rt::setClock(nullptr);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);

  report("ours s", "ref s", a, b, "gettext dgettext", "raw SQLite scan");
  return 0;
}
