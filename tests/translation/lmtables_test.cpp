#include "translation/lmtables.h"
#include "translation/lmtypct_tables.h"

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

// Additions and removals between loads renumber the rows that the hash
// index points at: after any mix of them, every source is found at its row,
// in order, and removed ones are not found. The typed Detail keeps equal
// sources of different types apart.
TEST(ReplacementQueue, ChangesBetweenLoadsKeepOrderAndIndex) {
  lm::TypedReplacementQueue q;
  std::map<std::pair<std::string, int>, std::string> expected;
  std::mt19937 rng(9);
  auto key = [](unsigned n) { return "Text " + std::to_string(n % 300); };
  auto detail = [](int type) {
    lm::TypedDetail d;
    d.TYPE = static_cast<std::uint8_t>(type);
    return d;
  };
  for (int step = 0; step < 3000; ++step) {
    std::string source = key(rng());
    int type = 1 + static_cast<int>(rng() % 3);
    long row = q.find(source, detail(type));
    ASSERT_EQ(row != 0, expected.count({source, type}) == 1) << step << " " << source;
    if (row && rng() % 3 == 0) {
      q.remove(row);
      expected.erase({source, type});
      continue;
    }
    if (row) q.remove(row);
    q.buffer.SOURCE = source;
    q.buffer.TYPE = static_cast<std::uint8_t>(type);
    q.buffer.REPLACEMENT = "r" + std::to_string(step);
    q.add(step % 500 < 100);  // some of them as a bulk load
    if (step % 500 == 99) q.sort();
    expected[{source, type}] = q.buffer.REPLACEMENT;
  }
  ASSERT_EQ(q.RECORDS(), static_cast<long>(expected.size()));
  long row = 1;
  for (const auto& [k, replacement] : expected) {
    EXPECT_EQ(q.entry(row).SOURCE(), k.first);
    EXPECT_EQ(q.entry(row).TYPE, k.second);
    EXPECT_EQ(q.entry(row).REPLACEMENT(), replacement);
    EXPECT_EQ(q.find(k.first, detail(k.second)), row) << k.first;
    ++row;
  }
}

// A record keeps a replacement's length in two bytes up to a mark and in
// four more beyond it: texts on either side of it, and a source of the full
// 255 characters, read back whole from the table and from its lookup.
TEST(ReplacementQueue, TextsOfEveryLengthReadBackWhole) {
  lm::Published<lm::StringTable> published;
  lm::ReplacementQueue q(published);
  std::map<std::string, std::string> expected;
  for (std::size_t length : {1u, 255u, 0xFFFEu, 0xFFFFu, 70000u}) {
    std::string source = std::string(length % 200 + 1, 'a') + std::to_string(length);
    if (length == 255) source = std::string(255, 's');
    q.buffer.SOURCE = source;
    q.buffer.REPLACEMENT = std::string(length, 'r');
    q.add(length % 2 == 0);
    expected[source] = q.buffer.REPLACEMENT;
  }
  q.sort();
  ASSERT_EQ(q.RECORDS(), static_cast<long>(expected.size()));
  long row = 1;
  for (const auto& pair : expected) {
    // Named apart: a lambda may not capture a structured binding in every compiler.
    const std::string& source = pair.first;
    const std::string& replacement = pair.second;
    EXPECT_EQ(q.entry(row).SOURCE(), source);
    EXPECT_EQ(q.entry(row).REPLACEMENT().size(), replacement.size());
    published.read([&](const lm::StringTable* t) {
      auto found = t->find(source, lm::NoDetail{});
      EXPECT_TRUE(found && found.REPLACEMENT() == replacement) << replacement.size();
      return 0;
    });
    ++row;
  }
}

// The not-found queue grows as texts come: each (text, type) pair is kept
// once, with the letter it first came with, and read back in order.
TEST(NotFoundQueue, KeepsEachPairOnceInOrderAsItGrows) {
  lm::TypedNotFoundQueue q;
  std::map<std::pair<std::string, int>, std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    lm::NotFoundDetail d;
    d.TYPE = static_cast<std::uint8_t>(1 + (i + i / 1000) % 2);
    d.HOTKEY = std::string(1, static_cast<char>('a' + i % 26));
    std::string text = "Text " + std::to_string(i * 7 % 1000);
    bool added = expected.emplace(std::pair{text, int(d.TYPE)}, d.HOTKEY.clip()).second;
    EXPECT_EQ(q.add(text, d), added) << text;
  }
  ASSERT_EQ(q.RECORDS(), static_cast<long>(expected.size()));
  long row = 1;
  for (const auto& [k, letter] : expected) {
    q.GET(row++);
    EXPECT_EQ(q.SOURCE.clip(), k.first);
    EXPECT_EQ(q.TYPE, k.second);
    EXPECT_EQ(q.HOTKEY.clip(), letter) << k.first;
  }
  lm::NotFoundDetail other;
  other.TYPE = 3;
  EXPECT_FALSE(q.contains("Text 7", other));
  q.free();
  EXPECT_EQ(q.RECORDS(), 0);
  EXPECT_TRUE(q.add("Text 7", other));
}

// The entry type is folded into a key's hash, so it decides between two
// entries only when their hashes meet. Details that hash every type alike
// make every pair of types of one text meet: the table and the not-found
// queue must still tell them apart by the type itself.
struct CollidingTyped : lm::TypedDetail {
  static std::size_t hash(const CollidingTyped&) { return 0; }
};
struct CollidingNotFound : lm::NotFoundDetail {
  static std::size_t hash(const CollidingNotFound&) { return 0; }
};
template <class D>
D ofType(std::uint8_t type) {
  D d;
  d.TYPE = type;
  return d;
}

TEST(TypedTables, EntriesWhoseHashesMeetAreToldApartByTheirType) {
  using namespace lm::entrytype;
  lm::BasicReplacementQueue<CollidingTyped> table;
  for (auto [type, replacement] : {std::pair{Text, "Ouvrir"}, std::pair{Menu, "&Fichier"}}) {
    table.buffer.SOURCE = "Open";
    table.buffer.TYPE = type;
    table.buffer.REPLACEMENT = replacement;
    table.add(false);
  }
  ASSERT_EQ(table.RECORDS(), 2);
  for (auto [type, replacement] : {std::pair{Text, "Ouvrir"}, std::pair{Menu, "&Fichier"}}) {
    long row = table.find("Open", ofType<CollidingTyped>(type));
    ASSERT_NE(row, 0) << int(type);
    EXPECT_EQ(table.entry(row).REPLACEMENT(), replacement);
  }
  EXPECT_EQ(table.find("Open", ofType<CollidingTyped>(String)), 0);

  lm::BasicNotFoundQueue<CollidingNotFound> notFound;
  EXPECT_TRUE(notFound.add("Open", ofType<CollidingNotFound>(Text)));
  EXPECT_TRUE(notFound.add("Open", ofType<CollidingNotFound>(Menu)));
  EXPECT_FALSE(notFound.add("Open", ofType<CollidingNotFound>(Menu)));
  EXPECT_FALSE(notFound.contains("Open", ofType<CollidingNotFound>(String)));
  EXPECT_EQ(notFound.RECORDS(), 2);
}

}  // namespace
