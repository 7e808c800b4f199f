#pragma once
// What the translator benchmarks share: the texts in random order, probes
// that hit and probes that miss spread over the whole key space, writing the
// texts into a translation file, heap figures, and the median of the rounds.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "platform/rt/file.h"

namespace bench {

constexpr std::size_t kSmall = 50000;
constexpr std::size_t kLarge = 500000;
constexpr std::size_t kProbes = 200000;
constexpr int kRounds = 7;
// Sources are "Text number K" and some x's, K = i * kStep mod kModulus, a
// prime: distinct for every i below it.
constexpr std::uint64_t kStep = 7919;
constexpr std::uint64_t kModulus = 1000003;

struct Pair {
  std::string source, replacement;
};

inline std::string sourceText(std::uint64_t number, std::size_t xs) {
  return "Text number " + std::to_string(number) + std::string(xs, 'x');
}

inline std::vector<Pair> makePairs(std::size_t n) {
  std::mt19937_64 rng(42);
  std::vector<Pair> out;
  out.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    std::string text = sourceText(i * kStep % kModulus, rng() % 30);
    out.push_back({text, "Traduction de " + text});
  }
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

// Texts of the file, drawn at random.
inline std::vector<std::string> makeHits(const std::vector<Pair>& pairs, const std::string& prefix = "") {
  std::mt19937_64 rng(7);
  std::vector<std::string> out(kProbes);
  for (auto& h : out) h = prefix + pairs[rng() % pairs.size()].source;
  return out;
}

// Texts that are not in the file but sort among its texts, so that a search
// for them ends anywhere in the table ("Text number K" and a "y" where the
// file's texts have x's or nothing).
inline std::vector<std::string> makeMisses(std::size_t n, const std::string& prefix = "") {
  std::mt19937_64 rng(11);
  std::vector<std::string> out(kProbes);
  for (auto& m : out) m = prefix + sourceText(rng() % n * kStep % kModulus, rng() % 30) + "y";
  return out;
}

// The heap in use: small blocks and the large blocks the allocator maps apart.
inline std::size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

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

// One line of the table: a phase, both sides' medians in seconds, and what the reference is.
inline void row(const char* phase, double ours, double ref, const char* what) {
  std::printf("%-24s %10.4f %10.4f   %s\n", phase, ours, ref, what);
}

}  // namespace bench
