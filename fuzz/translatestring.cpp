// The editor's scan of TRANSLATESTRING calls: the input is a 4GL source, one
// record per line. A literal comes from between quotes of its line, so it is
// never longer than the line, holds no more quotes than half of the line's,
// and a line without the name gives none.

#include <algorithm>
#include <string>

#include "editor/importstrings.h"
#include "fuzz/support.h"
#include "platform/rt/string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts lines(fuzz::text(data, size));
  while (!lines.empty()) {
    std::string line(lines.next());
    auto literals = lmta::translateStringLiterals(line);
    if (rt::UPPER(line).find("TRANSLATESTRING") == std::string::npos)
      fuzz::check(literals.empty(), "a literal without a call");
    const auto quotes = std::count(line.begin(), line.end(), '\'');
    long found = 0;
    for (const auto& l : literals) {
      fuzz::check(l.size() <= line.size(), "a literal longer than its line");
      found += std::count(l.begin(), l.end(), '\'');
    }
    fuzz::check(found * 2 <= quotes, "more quotes in the literals than the line holds");
  }
  return 0;
}
