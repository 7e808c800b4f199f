// The typed translator against the string translator, on the same 50,000
// texts written in random order: once as a String-layout file, once as a
// typed language file in which every text is a button text ("&Text ...",
// type Text, its accelerator stored apart).
//
// Lookups: 200,000 hits and 200,000 misses (spread over the key space) of the
// marked texts, as Text with the accelerator convention on (flags 7) on the
// typed engine, as plain texts on the string engine (flags 3); both collect
// their misses. The typed engine takes each accelerator out and puts the
// replacement's in on every hit, so the ratio shows what typing costs. Load:
// the first LOAD of a fresh engine on the real clock. Each phase runs seven
// rounds; the median of each side is reported.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/translation_bench.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "translation/lmstr.h"
#include "translation/lmstrct.h"
#include "translation/lmtyp.h"
#include "translation/lmtypct.h"

namespace {

using namespace bench;

struct Figures {
  Samples hit, miss, load;
};

template <class Lookup>
double timeLookups(const std::vector<std::string>& texts, Lookup lookup) {
  std::size_t sum = 0;
  auto t0 = Clock::now();
  for (const auto& s : texts) sum += lookup(s).size();
  double t = since(t0);
  if (sum == 0) std::abort();
  return t;
}

// Rounds on one kind of engine; lookup(e, text) asks for one text.
template <class Engine, class Lookup>
void run(const std::string& name, lm::BYTE flags, const std::vector<std::string>& hits,
         const std::vector<std::string>& misses, Lookup lookup, Figures& t) {
  {
    Engine e;
    e.INIT(name, std::nullopt, flags);
    for (int round = 0; round < kRounds; ++round) {
      t.hit.add(timeLookups(hits, [&](const std::string& s) { return lookup(e, s); }));
      t.miss.add(timeLookups(misses, [&](const std::string& s) { return lookup(e, s); }));
    }
    e.SETFLAGS(lm::flag::Load);  // the file stays as it is for the loads
    e.KILL();
  }
  for (int round = 0; round < kRounds; ++round) {
    auto e = std::make_unique<Engine>();
    auto t0 = Clock::now();
    e->INIT(name, std::nullopt, lm::flag::Load);
    t.load.add(since(t0));
    e->KILL();
  }
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("lm_typct_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  rt::SETPATH(dir.string());

  auto pairs = makePairs(kSmall);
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
  auto hits = makeHits(pairs, "&");
  auto misses = makeMisses(kSmall, "&");

  {
    // Both engines give the same marked translation.
    lm::LMTYPCT t;
    lm::LMSTRCT s;
    t.INIT("bench.typ", std::nullopt, lm::flag::Load | lm::flag::HotKey);
    s.INIT("bench.STR", std::nullopt, lm::flag::Load);
    std::string want = s.TRANSLATESTRING(hits[0]);
    if (want.rfind("&Traduction", 0) != 0 || t.TRANSLATESTRING(hits[0], lm::entrytype::Text) != want) std::abort();
  }
  Figures typed, plain;
  run<lm::LMTYPCT>("bench.typ", 7, hits, misses,
                   [](lm::LMTYPCT& e, const std::string& s) { return e.TRANSLATESTRING(s, lm::entrytype::Text); },
                   typed);
  run<lm::LMSTRCT>("bench.STR", 3, hits, misses,
                   [](lm::LMSTRCT& e, const std::string& x) { return e.TRANSLATESTRING(x); }, plain);
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);

  std::printf("%-24s %10s %10s   (medians of %d rounds, %zu entries, %zu lookups)\n", "phase", "typed s",
              "string s", kRounds, kSmall, kProbes);
  row("lookup-hit", typed.hit.median(), plain.hit.median(), "");
  row("lookup-miss", typed.miss.median(), plain.miss.median(), "spread over the key space, both collecting");
  row("load", typed.load.median(), plain.load.median(), "first LOAD of a fresh engine, real clock");
  std::printf("ratio lookup-hit: %.2f\n", typed.hit.median() / plain.hit.median());
  std::printf("ratio lookup-miss: %.2f\n", typed.miss.median() / plain.miss.median());
  std::printf("ratio load: %.2f\n", typed.load.median() / plain.load.median());
  return 0;
}
