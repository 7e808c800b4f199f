// Record files of the ASCII driver (text lines): the input is the file.

#include "fuzz/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::PlainFile f(rt::Driver::ASCII);
  fuzz::exercise(f, "fuzz.ascii", fuzz::text(data, size), {});
  return 0;
}
