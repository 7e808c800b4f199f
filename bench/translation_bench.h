#pragma once
// What the translator benchmarks share: the 50,000 texts in random order,
// writing them into a translation file, the best-of timing and the report.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/rt/file.h"

namespace bench {

constexpr int kEntries = 50000;
constexpr int kProbes = 200000;
constexpr int kRounds = 3;

struct Pair {
  std::string source, replacement;
};

inline std::vector<Pair> makePairs() {
  std::mt19937 rng(42);
  std::vector<Pair> out;
  for (int i = 0; i < kEntries; ++i) {
    std::string text = "Text number " + std::to_string(i * 7919 % 1000003) + std::string(rng() % 30, 'x');
    out.push_back({text, "Traduction de " + text});
  }
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A translation file of layout F holding the pairs, each record filled by fill(record, pair).
template <class F, class Fill>
void writeFile(const std::string& name, const std::vector<Pair>& pairs, Fill fill) {
  F f;
  f.setName(name);
  if (!rt::CREATE(f) || !rt::OPEN(f)) std::abort();
  rt::STREAM(f);
  for (const auto& p : pairs) {
    rt::CLEAR(f);
    fill(f.rec, p);
    if (!rt::ADD(f)) std::abort();
  }
  rt::FLUSH(f);
  rt::CLOSE(f);
}

// The best time of each phase over the rounds.
struct Times {
  double hit = 1e9, miss = 1e9, load = 1e9;
};

// The table of both sides' times, then one ratio line per phase (ours / reference).
inline void report(const char* ours, const char* ref, const Times& a, const Times& b, const char* lookupRef = "",
                   const char* loadRef = "") {
  std::printf("%-12s %10s %10s   (%d entries, %d lookups each)\n", "phase", ours, ref, kEntries, kProbes);
  std::printf("%-12s %10.4f %10.4f   %s\n", "lookup-hit", a.hit, b.hit, lookupRef);
  std::printf("%-12s %10.4f %10.4f   %s\n", "lookup-miss", a.miss, b.miss, lookupRef);
  std::printf("%-12s %10.4f %10.4f   %s\n", "load", a.load, b.load, loadRef);
  std::printf("ratio lookup-hit: %.2f\n", a.hit / b.hit);
  std::printf("ratio lookup-miss: %.2f\n", a.miss / b.miss);
  std::printf("ratio load: %.2f\n", a.load / b.load);
}

}  // namespace bench
