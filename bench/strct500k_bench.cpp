// The string translator against gettext and a plain SQLite loader at 500,000
// entries: single-thread hits and misses, the first load and the memory the
// loaded table holds (see strct_bench.h).

#include "bench/strct_bench.h"

int main() {
  bench::Run r;
  if (!bench::run(bench::kLarge, false, r)) return 1;
  bench::report(bench::kLarge, r, false);
  std::printf("ratio lookup-hit-500k: %.2f\n", r.ours.hit.ratioTo(r.ref.hit));
  std::printf("ratio load-500k: %.2f\n", r.ours.load.ratioTo(r.ref.load));
  std::printf("ratio memory-500k: %.2f\n", r.ours.memory.median() / static_cast<double>(r.catalog));
  return 0;
}
