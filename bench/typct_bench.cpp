// The typed translator against the string translator, on the same 50,000
// texts written in random order: once as a String-layout file, once as a
// typed language file in which every text is a button text ("&Text ...",
// type Text, its accelerator stored apart).
//
// Lookups: 200,000 hits and 200,000 misses of the marked texts, as Text with
// the accelerator convention on (flags 7) on the typed engine, as plain texts
// on the string engine (flags 3); both collect their misses. Load: FREE and
// LOAD of the whole file. The typed engine takes each accelerator out and
// puts the replacement's in on every hit, so the ratio shows what typing
// costs. Each phase runs three times; the best time of each side is kept.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "translation/lmstr.h"
#include "translation/lmstrct.h"
#include "translation/lmtyp.h"
#include "translation/lmtypct.h"
#include "bench/translation_bench.h"

namespace {

using namespace bench;

// One round on an engine; lookup(e, text) asks for one text.
template <class Engine, class Lookup>
void run(Engine& e, const std::string& name, lm::BYTE flags, const std::vector<std::string>& hits,
         const std::vector<std::string>& misses, Lookup lookup, Times& t) {
  e.INIT(name, std::nullopt, flags);
  std::size_t sum = 0;
  auto t0 = Clock::now();
  for (const auto& h : hits) sum += lookup(e, h).size();
  t.hit = std::min(t.hit, since(t0));
  t0 = Clock::now();
  for (const auto& m : misses) sum += lookup(e, m).size();
  t.miss = std::min(t.miss, since(t0));
  e.FREE();
  t0 = Clock::now();
  e.LOAD();
  t.load = std::min(t.load, since(t0));
  if (sum == 0) std::abort();
  e.SETFLAGS(lm::flag::Load);  // the file stays as it is for the next round
  e.KILL();
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("lm_typct_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  rt::SETPATH(dir.string());
  rt::setClock(std::make_shared<rt::ManualClock>(36000000));

  auto pairs = makePairs();
  writeFile<lm::LMStr::File>("bench.STR", pairs, [](lm::LMStr::Record& r, const Pair& p) {
    r.SOURCE = "&" + p.source;
    r.REPLACEMENT = "&" + p.replacement;
  });
  writeFile<lm::LMTyp::File>("bench.typ", pairs, [](lm::LMTyp::Record& r, const Pair& p) {
    r.SOURCE = p.source;
    r.LUHOTKEY = p.source.substr(0, 1);
    r.REPLACEMENT = p.replacement;
    r.REPHOTKEY = p.replacement.substr(0, 1);
    r.TYPE = "Text";
  });

  std::mt19937 rng(7);
  std::vector<std::string> hits(kProbes), misses(kProbes);
  for (auto& h : hits) h = "&" + pairs[rng() % kEntries].source;
  for (int i = 0; i < kProbes; ++i) misses[i] = "&Missing text " + std::to_string(rng() % kEntries) + "yy";

  {
    // Both engines give the same marked translation.
    lm::LMTYPCT t;
    lm::LMSTRCT s;
    t.INIT("bench.typ", std::nullopt, lm::flag::Load | lm::flag::HotKey);
    s.INIT("bench.STR", std::nullopt, lm::flag::Load);
    std::string want = s.TRANSLATESTRING(hits[0]);
    if (want.rfind("&Traduction", 0) != 0 || t.TRANSLATESTRING(hits[0], lm::entrytype::Text) != want) std::abort();
  }
  Times typed, plain;
  for (int round = 0; round < kRounds; ++round) {
    lm::LMTYPCT t;
    run(t, "bench.typ", 7, hits, misses,
        [](lm::LMTYPCT& e, const std::string& s) { return e.TRANSLATESTRING(s, lm::entrytype::Text); }, typed);
    lm::LMSTRCT s;
    run(s, "bench.STR", 3, hits, misses, [](lm::LMSTRCT& e, const std::string& x) { return e.TRANSLATESTRING(x); },
        plain);
  }
  rt::setClock(nullptr);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);

  report("typed s", "string s", typed, plain);
  return 0;
}
