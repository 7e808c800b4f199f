#include "strmgr/procs/processes/concatinate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/command.h"
#include "platform/rt/trace.h"
#include "strmgr/data/vxdebuger.h"

namespace {

struct Joined {
  std::string line;
  std::size_t read;  // continuation records taken
  bool cut;          // the joiner said the statement was cut
};

// Joins the first of the lines, reading the others as continuation records.
Joined join(const std::vector<std::string>& lines, std::size_t length = 5000) {
  rt::String<lm::SourceRecordLength> record;
  std::size_t next = 1;
  std::string line = rt::LEFT(lines[0]);
  const bool cut = lm::joinSourceLines(line, length, record, [&] {
    if (next >= lines.size()) return false;
    record = lines[next++];
    return true;
  });
  return {rt::CLIP(line), next - 1, cut};
}

TEST(Concatinate, JoinsBreaksFusesLiteralsAndStripsComments) {
  struct Case {
    std::vector<std::string> lines;
    std::string line;
    std::size_t read;
  } cases[] = {
      {{"X('abc' & |", "   'def')"}, "X('abcdef')", 1},
      {{"'abc' |", "'def'"}, "'abcdef'", 1},
      {{"'abc' & |", "Name"}, "'abc' & Name", 1},
      {{"'Stop!' ! comment"}, "'Stop!'", 0},
      {{"! a comment line |", "'never read'"}, "", 0},
      {{"'last' & |"}, "'last' & |", 0},
      {{"A('x'), |", "! note", "B('y')"}, "A('x'),", 1},
      {{"'it''s' & |", "'fine'"}, "'it''sfine'", 1},
      {{"A('one' & |", "'two' & |", "'three')"}, "A('onetwothree')", 2},
      // TABs count as blanks outside literals, and stay inside them.
      {{"'abc'\t&\t|\t", "\t\t'def'"}, "'abcdef'", 1},
      {{"TIP('a\tb') |", "\tMSG('c')"}, "TIP('a\tb') MSG('c')", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    Joined j = join(c.lines);
    EXPECT_EQ(j.line, c.line);
    EXPECT_EQ(j.read, c.read);
    EXPECT_FALSE(j.cut);
  }
}

TEST(Concatinate, AJoinedLineIsCutAtTheBufferLength) {
  std::vector<std::string> lines(30, std::string(200, 'x') + ", |");
  Joined j = join(lines, 2000);
  EXPECT_EQ(j.line.size(), 2000u);
  EXPECT_EQ(j.line.find_first_not_of("x, "), std::string::npos);
  EXPECT_LT(j.read, 29u) << "a cut line that no longer ends in | reads no further";
  EXPECT_TRUE(j.cut);
  // Filled to the length exactly, or past it with blanks only, nothing is lost.
  EXPECT_FALSE(join({std::string(1500, 'x') + " |", std::string(199, 'y')}, 1700).cut);
  EXPECT_TRUE(join({std::string(1500, 'x') + " |", std::string(200, 'y')}, 1700).cut);
}

// Every join is traced, forced: with tracing off the lines still reach the
// debugger output.
TEST(Concatinate, EachJoinIsTracedEvenWithTracingOff) {
  std::vector<std::string> lines;
  std::string saved = rt::COMMAND();
  rt::setCommandLine("");
  rt::setTraceSink([&](std::string_view l) { lines.emplace_back(l); });
  lm::DB.INIT("lmsmf", 0, 50);
  join({"X('abc' & |", "   'def')"});
  lm::DB.KILL();
  rt::setTraceSink({});
  rt::setCommandLine(saved);
  EXPECT_EQ(lines, (std::vector<std::string>{"`lmsmf - PRO:Concatinate - AddNextLine:    'def')",
                                             "`lmsmf - PRO:Concatinate - Concatinated 1: X('abc' & 'def')",
                                             "`lmsmf - PRO:Concatinate - Concatinated 2: X('abcdef')"}));
}

}  // namespace
