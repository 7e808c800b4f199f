// Record files of the TopSpeed driver: the input is the bytes of the SQLite database that holds the file.

#include "fuzz/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::KeyedFile f;
  fuzz::exercise(f, "fuzz.tps", fuzz::text(data, size), {&f.KNAME, &f.KCOUNT, &f.KCODE});
  return 0;
}
