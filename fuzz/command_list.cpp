// Command lists: the input is the list's INI file. Every command read from it
// has an upper-case word and fields of at most 255 characters, whatever the
// file holds, and reading it again gives the same commands.

#include <algorithm>
#include <string>

#include "fuzz/support.h"
#include "idetools/zevrin/zevrin.h"
#include "platform/rt/string.h"

namespace {

constexpr const char* kFile = "fuzz.ini";

bool same(const zevrin::Command& a, const zevrin::Command& b) {
  return a.word == b.word && a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3 && a.p4 == b.p4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFile(kFile, fuzz::text(data, size));
  long n = zevrin::listLength(kFile);
  for (long i = 0; i <= std::min(n, 16L); ++i) {
    zevrin::Command c = zevrin::listCommand(kFile, i);
    fuzz::check(rt::UPPER(c.word) == c.word, "a word from a list is not upper-cased");
    for (const std::string* f : {&c.word, &c.p1, &c.p2, &c.p3, &c.p4})
      fuzz::check(f->size() <= 255, "a field longer than 255 characters");
    fuzz::check(same(c, zevrin::listCommand(kFile, i)), "reading a list twice gives other commands");
  }
  return 0;
}
