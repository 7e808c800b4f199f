// The typed translator against the string translator, on the same 50,000
// texts written in random order: once as a String-layout file, once as a
// typed language file in which every text is a button text ("&Text ...",
// type Text, its accelerator stored apart).
//
// Lookups of the marked texts, as Text with the accelerator convention on
// (flags 7) on the typed engine, as plain texts on the string engine (flags
// 3); both collect their misses. Per call, both build a std::string of the
// answer; on a hit the typed engine also takes the accelerator out of the
// text before its search and puts the replacement's in after it, so the
// ratio shows what typing costs. Hits: every text once, then random ones up
// to 200,000; misses: 50,000 texts new to both in each round, spread over
// the key space. Both engines stand loaded side by side and each makes an
// untimed pass first. Load: the first LOAD of a fresh process, real clock.
// Every phase runs 15 rounds, the side that goes first alternating; a ratio
// is the median of the rounds' ratios, their range beside it (bench.h).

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

// A fresh engine's first LOAD, for a child; the engine stays until the child ends.
template <class Engine, class Table>
void firstLoad(const std::string& file, std::size_t n, std::unique_ptr<Table> Engine::*table) {
  auto* e = new Engine;
  e->INIT(file, std::nullopt, lm::flag::Load);
  if (static_cast<std::size_t>((e->*table)->RECORDS()) != n) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  int status = childMain(argc, argv,
                         {{"typed", [](const std::string& f, std::size_t n) { firstLoad(f, n, &lm::LMTYPCT::REPLQ); }},
                          {"string", [](const std::string& f, std::size_t n) {
                             firstLoad(f, n, &lm::LMSTRCT::REPLACEMENTQ);
                           }}});
  if (status >= 0) return status;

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
  const auto hits = makeHits(pairs, "&");

  Figures typed, plain;
  {
    lm::LMTYPCT t;
    lm::LMSTRCT s;
    t.INIT("bench.typ", std::nullopt, lm::flag::Load | lm::flag::Export | lm::flag::HotKey);
    s.INIT("bench.STR", std::nullopt, lm::flag::Load | lm::flag::Export);
    auto typedLookup = [&t](const std::string& x) { return t.TRANSLATESTRING(x, lm::entrytype::Text).size(); };
    auto stringLookup = [&s](const std::string& x) { return s.TRANSLATESTRING(x).size(); };
    // Both engines give the same marked translation.
    std::string want = s.TRANSLATESTRING(hits[0]);
    if (want.rfind("&Traduction", 0) != 0 || t.TRANSLATESTRING(hits[0], lm::entrytype::Text) != want) std::abort();
    const auto warm = makeMisses(kSmall, 0, "&");
    for (const auto* texts : {&hits, &warm}) {
      timeLookups(*texts, typedLookup);
      timeLookups(*texts, stringLookup);
    }
    for (int round = 0; round < kRounds; ++round) {
      auto misses = makeMisses(kSmall, static_cast<std::size_t>(round) + 1, "&");
      alternate(round, [&] { typed.hit.add(timeLookups(hits, typedLookup)); },
                [&] { plain.hit.add(timeLookups(hits, stringLookup)); });
      alternate(round, [&] { typed.miss.add(timeLookups(misses, typedLookup)); },
                [&] { plain.miss.add(timeLookups(misses, stringLookup)); });
    }
    // The files stay as they are for the loads.
    t.SETFLAGS(lm::flag::Load);
    s.SETFLAGS(lm::flag::Load);
    t.KILL();
    s.KILL();
  }
  for (int round = 0; round < kRounds; ++round)
    alternate(round, [&] { typed.load.add(loadInChild("typed", dir.string(), "bench.typ", kSmall).seconds); },
              [&] { plain.load.add(loadInChild("string", dir.string(), "bench.STR", kSmall).seconds); });
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);

  std::printf("%-24s %10s %10s   (%zu entries; medians of %d rounds; %zu hit probes, every text among them, "
              "and %zu new miss probes per round)\n",
              "phase", "typed s", "string s", kSmall, kRounds, std::max(kSmall, kProbes), kMissProbes);
  std::printf("per call: both build a std::string; the typed engine also takes the accelerator out and puts one back\n");
  row("lookup-hit", typed.hit.median(), plain.hit.median(), "marked button texts of the file");
  row("lookup-miss", typed.miss.median(), plain.miss.median(), "texts new to both, both collecting");
  row("load", typed.load.median(), plain.load.median(), "first LOAD of a fresh process, real clock");
  printRatio("lookup-hit", typed.hit.ratios(plain.hit));
  printRatio("lookup-miss", typed.miss.ratios(plain.miss));
  printRatio("load", typed.load.ratios(plain.load));
  return 0;
}
