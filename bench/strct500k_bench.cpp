// The string translator against gettext and a plain SQLite loader at 500,000
// entries: single-thread hits and misses, the first load and the memory the
// loaded table holds (see strct_bench.h).

#include "bench/strct_bench.h"

int main(int argc, char** argv) { return bench::main(argc, argv, bench::kLarge, false, "-500k"); }
