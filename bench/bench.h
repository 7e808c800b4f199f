#pragma once
// What every benchmark program shares: its clock and the median of rounds.
//
// A benchmark runs ours and the reference in the same rounds, one after the
// other. A machine shared with other work slows whole stretches of time, so
// a ratio is taken as the median of the rounds' own ratios: a round counts
// only against the reference measured beside it.

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One phase's time in each round.
struct Samples {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double median() const { return bench::median(v); }
  // The median of this side's ratio to `other` round by round.
  double ratioTo(const Samples& other) const {
    std::vector<double> r;
    for (std::size_t i = 0; i < v.size() && i < other.v.size(); ++i) r.push_back(v[i] / other.v[i]);
    return bench::median(r);
  }
};

}  // namespace bench
