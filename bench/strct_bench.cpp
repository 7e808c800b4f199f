// The string translator against gettext and a plain SQLite loader at 50,000
// entries: single-thread hits and misses, eight threads, the first load and
// memory (see strct_bench.h; strct500k_bench runs 500,000 entries).

#include "bench/strct_bench.h"

int main(int argc, char** argv) { return bench::main(argc, argv, bench::kSmall, true, ""); }
