// The string translator against gettext and a plain SQLite loader at 50,000
// entries: single-thread hits and misses, eight threads, the first load and
// memory (see strct_bench.h; strct500k_bench runs 500,000 entries).

#include "bench/strct_bench.h"

int main() {
  bench::Run r;
  if (!bench::run(bench::kSmall, true, r)) return 1;
  bench::report(bench::kSmall, r, true);
  std::printf("ratio lookup-hit: %.2f\n", r.ours.hit.ratioTo(r.ref.hit));
  std::printf("ratio lookup-miss: %.2f\n", r.ours.missExport.ratioTo(r.ref.missExport));
  std::printf("ratio lookup-8threads: %.2f\n", r.ours.threads.ratioTo(r.ref.threads));
  std::printf("ratio load: %.2f\n", r.ours.load.ratioTo(r.ref.load));
  return 0;
}
