// Record files of the DOS driver (raw fixed-length records): the input is the file.

#include "fuzz/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::PlainFile f(rt::Driver::DOS);
  fuzz::exercise(f, "fuzz.dos", fuzz::text(data, size), {});
  return 0;
}
