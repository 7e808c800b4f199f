#pragma once
// What every benchmark program shares: its clock, the median of rounds and
// the order of the sides.
//
// A benchmark runs ours and the reference in the same rounds, one after the
// other, the side that goes first alternating from round to round. A machine
// shared with other work slows whole stretches of time, so a ratio is taken
// as the median of the rounds' own ratios: a round counts only against the
// reference measured beside it. The lowest and highest of those ratios are
// printed beside it, so a reader sees how much the machine moved.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The rounds' ratios of one side to the other.
struct Ratios {
  double median = 0, min = 0, max = 0;
  int rounds = 0;
};

// One phase's figure in each round.
struct Samples {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double median() const { return bench::median(v); }
  // This side's ratios to `other`, round by round.
  Ratios ratios(const Samples& other) const {
    std::vector<double> r;
    for (std::size_t i = 0; i < v.size() && i < other.v.size(); ++i) r.push_back(v[i] / other.v[i]);
    if (r.empty()) return {};
    auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    return {bench::median(r), *lo, *hi, static_cast<int>(r.size())};
  }
  double ratioTo(const Samples& other) const { return ratios(other).median; }
};

// The closing line of one figure: `ratio NAME: X.XX`, the rounds' range after it.
inline void printRatio(const char* name, const Ratios& r) {
  std::printf("ratio %s: %.2f   (rounds %.2f-%.2f, %d rounds)\n", name, r.median, r.min, r.max, r.rounds);
}

// Runs both sides of a round: `ours` first in even rounds, `ref` first in odd ones.
template <class Ours, class Ref>
void alternate(int round, Ours&& ours, Ref&& ref) {
  if (round % 2 == 0) {
    ours();
    ref();
  } else {
    ref();
    ours();
  }
}

}  // namespace bench
