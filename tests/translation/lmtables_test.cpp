#include "translation/lmtables.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

// A bulk load of many chunks, out of order and with sources repeated across
// chunks (some differing only in trailing blanks or beyond the prefix), must
// end as the ordered table of the last replacement of each source, whether
// the rows stayed in place (reserved) or had to move while being appended.
TEST(ReplacementQueue, BulkLoadKeepsTheLastOfEqualSourcesInOrder) {
  for (bool reserved : {true, false}) {
    lm::ReplacementQueue q;
    std::map<std::string, std::string> expected;
    auto add = [&](const std::string& source, const std::string& replacement, bool bulk) {
      q.buffer.SOURCE = source;
      q.buffer.REPLACEMENT = replacement;
      q.add(bulk);
      expected[source] = replacement;
    };
    add("zz before the load", "kept", false);
    add("Text 0", "replaced by the load", false);
    const int n = 30000;
    if (reserved) q.reserve(static_cast<std::size_t>(q.RECORDS() + n));
    std::mt19937 rng(5);
    for (int i = 0; i < n; ++i) {
      // About 3,000 distinct sources, the same 24-character beginning for many.
      std::string source = "Text " + std::to_string(rng() % 3000);
      if (i % 7 == 0) source = "A long shared beginning of text " + std::to_string(rng() % 50);
      add(source, "r" + std::to_string(i), true);
    }
    q.sort();
    ASSERT_EQ(q.RECORDS(), static_cast<long>(expected.size())) << reserved;
    long row = 1;
    for (const auto& [source, replacement] : expected) {
      EXPECT_EQ(q.entry(row).SOURCE(), source) << reserved;
      EXPECT_EQ(q.entry(row).REPLACEMENT(), replacement) << reserved << " " << source;
      ++row;
    }
    EXPECT_EQ(q.find("Text 0"), q.find("Text 0   ")) << reserved;
  }
}

}  // namespace
