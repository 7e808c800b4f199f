#pragma once
// What the translator benchmarks share: the texts in random order, probes
// that hit every text of the file and fresh probes that miss, spread over the
// whole key space, writing the texts into a translation file, timing a pass
// of lookups, and measuring a first load in a fresh process.
//
// A load is measured in a child: this program started again with
// `--child KIND FOLDER FILE N`, which loads the file once as KIND says and
// prints its time and what the process's memory grew by. A first load in a
// process that has loaded nothing yet is what a program meets at start, and
// its resident growth counts every byte the load leaves held, freed memory
// kept by the allocator included.

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"

extern char** environ;

namespace bench {

constexpr std::size_t kSmall = 50000;
constexpr std::size_t kLarge = 500000;
constexpr std::size_t kProbes = 200000;      // hit probes at least; every text of the file among them
constexpr std::size_t kMissProbes = 50000;   // miss probes of one round
constexpr int kRounds = 15;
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

// Texts of the file: each once in random order, then drawn at random up to
// kProbes, so that a pass reads the whole table.
inline std::vector<std::string> makeHits(const std::vector<Pair>& pairs, const std::string& prefix = "") {
  std::mt19937_64 rng(7);
  std::vector<std::string> out;
  out.reserve(std::max(pairs.size(), kProbes));
  for (const auto& p : pairs) out.push_back(prefix + p.source);
  std::shuffle(out.begin(), out.end(), rng);
  while (out.size() < kProbes) out.push_back(prefix + pairs[rng() % pairs.size()].source);
  return out;
}

// Texts that are not in the file but sort among its texts, so that a search
// for them ends anywhere in the table ("Text number K" and a "y" where the
// file's texts have x's or nothing). Set s holds texts no other set holds:
// each round asks for texts never asked for before.
inline std::vector<std::string> makeMisses(std::size_t n, std::size_t set, const std::string& prefix = "") {
  std::mt19937_64 rng(11 + set);
  std::vector<std::string> out(kMissProbes);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = prefix + sourceText(rng() % n * kStep % kModulus, rng() % 30) + "y" + std::to_string(set * kMissProbes + i);
  return out;
}

// The time of one pass of lookup(text) over the texts; lookup returns the
// length of what it answered, summed so that no call is left out.
template <class Lookup>
double timeLookups(const std::vector<std::string>& texts, Lookup lookup) {
  std::size_t sum = 0;
  auto t0 = Clock::now();
  for (const auto& s : texts) sum += lookup(s);
  double t = since(t0);
  if (sum == 0) std::abort();
  return t;
}

// The heap in use: small blocks and the large blocks the allocator maps apart.
inline std::size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// This process's resident memory now and at its peak, in bytes.
struct Resident {
  double now = 0, peak = 0;
};
inline Resident resident() {
  Resident r;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) r.now = std::atof(line.c_str() + 6) * 1024;
    if (line.rfind("VmHWM:", 0) == 0) r.peak = std::atof(line.c_str() + 6) * 1024;
  }
  return r;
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

// One line of the table: a phase, both sides' medians, and what each side does.
inline void row(const char* phase, double ours, double ref, const char* what) {
  std::printf("%-24s %10.4f %10.4f   %s\n", phase, ours, ref, what);
}

// ---- a first load in a fresh process ----

// What a child measured: the load's time, and what resident memory, its
// peak and the heap in use grew by, in bytes.
struct LoadFigures {
  double seconds = 0, resident = 0, peak = 0, heap = 0;
};

// A kind of first load: loads `file` (in the current folder), which holds n entries.
using LoadKind = std::function<void(const std::string& file, std::size_t n)>;

// In a child (`--child KIND FOLDER FILE N`): runs the load of that kind and
// prints its figures; the program's exit status. Not a child: -1.
inline int childMain(int argc, char** argv, const std::map<std::string, LoadKind>& kinds) {
  if (argc != 6 || std::strcmp(argv[1], "--child") != 0) return -1;
  auto kind = kinds.find(argv[2]);
  if (kind == kinds.end()) return 2;
  rt::SETPATH(argv[3]);
  std::size_t n = std::strtoull(argv[5], nullptr, 10);
  Resident before = resident();
  std::size_t heap = heapInUse();
  auto t0 = Clock::now();
  kind->second(argv[4], n);
  double seconds = since(t0);
  Resident after = resident();
  std::printf("%.6f %.0f %.0f %.0f\n", seconds, after.now - before.now, after.peak - before.now,
              static_cast<double>(heapInUse()) - static_cast<double>(heap));
  return 0;
}

// Starts this program as a child for one load of `kind` and reads its figures.
inline LoadFigures loadInChild(const std::string& kind, const std::string& folder, const std::string& file,
                               std::size_t n) {
  int out[2];
  if (pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string count = std::to_string(n);
  const char* argv[] = {"/proc/self/exe", "--child", kind.c_str(), folder.c_str(), file.c_str(), count.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
    std::abort();
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  LoadFigures f;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%lf %lf %lf %lf", &f.seconds, &f.resident, &f.peak, &f.heap) != 4) {
    std::fprintf(stderr, "the %s load's child failed\n", kind.c_str());
    std::abort();
  }
  return f;
}

}  // namespace bench
