/*
 * Exercises the PARSERCT tokenizer through a subclass that calls INIT on construction and KILL on
 * destruction. SETDELIMITER and SETSTRING set up a parse. GETTOKENCOUNT and GETTOKEN then read
 * tokens by 1-based number, and each token's LEFT and RIGHT bounds are checked directly in TOKENQ.
 * The tests cover plain mode 0 and enclosed mode 1, doubled pair characters, delimited spans,
 * replacement that keeps the text's length, out-of-range numbers, use outside INIT and KILL, and
 * DEBUG tracing.
 */
#include "strmgr/data/parserct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/trace.h"

namespace {

// Token text with the LEFT and RIGHT positions stored in TOKENQ; the defaulted == lets a whole
// vector of tokens be compared in one EXPECT_EQ.
struct Tok {
  std::string text;
  long left, right;
  bool operator==(const Tok&) const = default;
};

// Numbers run from 1 to GETTOKENCOUNT inclusive, and TOKENQ entry n holds the bounds of the same
// token that GETTOKEN(n) returns.
std::vector<Tok> tokens(lm::PARSERCT& p) {
  std::vector<Tok> out;
  for (long n = 1; n <= p.GETTOKENCOUNT(); ++n)
    out.push_back({p.GETTOKEN(n), p.TOKENQ->entry(n).LEFT, p.TOKENQ->entry(n).RIGHT});
  return out;
}

std::vector<std::string> texts(lm::PARSERCT& p) {
  std::vector<std::string> out;
  for (long n = 1; n <= p.GETTOKENCOUNT(); ++n) out.push_back(p.GETTOKEN(n));
  return out;
}

// Ties INIT to construction and KILL to destruction, so KILL still runs when an ASSERT leaves a
// test early.
struct Parser : lm::PARSERCT {
  explicit Parser(rt::Byte mode) { INIT(mode); }
  ~Parser() override { KILL(); }
};

TEST(ParserCT, PlainModeSplitsAtDelimitersWithoutEmptyTokens) {
  Parser p(0);
  p.SETDELIMITER(" ,");
  p.SETSTRING("a,,b c");
  // Trace of "a,,b c" over positions 1..6: the run ",," at 2..3 yields no empty token, so b sits
  // at 4 and c at 6.
  EXPECT_EQ(tokens(p), (std::vector<Tok>{{"a", 1, 1}, {"b", 4, 4}, {"c", 6, 6}}));
  EXPECT_EQ(p.GETSTRING(), "a,,b c");
}

TEST(ParserCT, WithoutABlankDelimiterTheLastTokenRunsThroughThePadding) {
  Parser p(0);
  p.SETDELIMITER("{}");
  p.SETSTRING("x{A}");
  // Blanks are not delimiters here, so the trailing padding stays attached and forms a third
  // token.
  ASSERT_EQ(p.GETTOKENCOUNT(), 3);
  EXPECT_EQ(p.GETTOKEN(1), "x");
  EXPECT_EQ(p.GETTOKEN(2), "A");
  // Text of 4 characters plus 100 blanks: the last token is 5..103.
  EXPECT_EQ(p.TOKENQ->entry(3).LEFT, 5);
  EXPECT_EQ(p.TOKENQ->entry(3).RIGHT, 103);
  EXPECT_EQ(p.GETTOKEN(3), std::string(99, ' '));
}

TEST(ParserCT, PairCharacterSplitsOnlyWhenDoubled) {
  Parser p(0);
  p.SETDELIMITER(" ");
  p.ADDDELIMITPAIR("'x");  // only the first character counts
  // In "a''b" the doubled quote splits a from b, while the single quote in "don't" stays inside
  // its token.
  p.SETSTRING("a''b don't");
  EXPECT_EQ(texts(p), (std::vector<std::string>{"a", "b", "don't"}));
  // SETDELIMITER clears the pair too.
  p.SETDELIMITER(" ");
  p.SETSTRING("a''b");
  EXPECT_EQ(texts(p), (std::vector<std::string>{"a''b"}));
}

TEST(ParserCT, EnclosedModeKeepsOnlyTokensBetweenEqualDelimiters) {
  struct Case {
    const char* delimiters;
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"~", "~abc~", {"abc"}},
      {"~", "x~abc~", {"abc"}},  // a token at position 1 never counts
      {"~", "~a~b~", {"a"}},     // b stands between a closing and an opening delimiter
      {"~^", "~abc^", {}},
      {"~^", "^a^ ~b~", {"a", "b"}},
  };
  // Each case gets a fresh mode-1 parser, so no state carries over between cases; the text is
  // streamed into the failure message to name the failing case.
  for (const auto& c : cases) {
    Parser p(1);
    p.SETDELIMITER(c.delimiters);
    p.SETSTRING(c.text);
    EXPECT_EQ(texts(p), c.want) << c.text;
  }
}

TEST(ParserCT, DelimitedTokenTakesOneCharacterEachSide) {
  Parser p(0);
  p.SETDELIMITER(" ,");
  p.SETSTRING("ab,cd ef");
  EXPECT_EQ(p.GETDELIMTOKEN(1), "ab,");  // starts at position 1: nothing before it
  // Each span widens its token by one position on each side: "cd" at 4..5 becomes 3..6, and "ef"
  // at 7..8 becomes 6..9, with the padding blank at 9.
  EXPECT_EQ(p.GETDELIMTOKEN(2), ",cd ");
  EXPECT_EQ(p.GETDELIMTOKEN(3), " ef ");
  // There is no token 4, so the span is empty.
  EXPECT_EQ(p.GETDELIMTOKEN(4), "");
}

TEST(ParserCT, PutTokenRebuildsAtTheSameLengthAndLeavesLaterPositions) {
  Parser p(0);
  p.SETDELIMITER(" ");
  p.SETSTRING("one two six");
  const std::size_t len = p.TEXT->size();
  // "three" is two characters longer than "two", yet the text keeps its length, so token 3's old
  // bounds 9..11 now cover "e s".
  EXPECT_EQ(p.PUTTOKEN(2, "three"), 1);
  EXPECT_EQ(p.GETSTRING(), "one three six");
  EXPECT_EQ(p.TEXT->size(), len);
  EXPECT_EQ(p.GETTOKEN(3), "e s");  // old positions 9..11
  // A replacement longer than the whole text is cut at its length.
  EXPECT_EQ(p.PUTTOKEN(1, std::string(200, 'x')), 1);
  // The 200 x's overwrite every position, padding included, and stop at len.
  EXPECT_EQ(p.GETSTRING(), std::string(len, 'x'));
}

TEST(ParserCT, PutDelimitedTokenReplacesTheDelimitersToo) {
  Parser p(1);
  p.SETDELIMITER("~");
  p.SETSTRING("say ~hello~ now");
  ASSERT_EQ(p.GETTOKENCOUNT(), 1);
  EXPECT_EQ(p.GETDELIMTOKEN(1), "~hello~");
  EXPECT_EQ(p.PUTDELIMITEDTOKEN(1, "'hi'"), 1);
  EXPECT_EQ(p.GETSTRING(), "say 'hi' now");

  Parser q(0);
  q.SETDELIMITER(",");
  q.SETSTRING("ab,c");
  EXPECT_EQ(q.PUTDELIMITEDTOKEN(1, "X"), 1);  // the span starts at position 1
  EXPECT_EQ(q.GETSTRING(), "Xc");
}

TEST(ParserCT, MissingTokensReadEmptyAndChangeNothing) {
  Parser p(0);
  EXPECT_EQ(p.GETSTRING(), "");
  EXPECT_EQ(p.GETTOKEN(1), "");
  p.SETDELIMITER(" ");
  p.SETSTRING("a b");
  // 0, -1 and one past the last token are all out of range: reads give "" and writes return 0.
  for (long n : {0L, -1L, 3L}) {
    EXPECT_EQ(p.GETTOKEN(n), "") << n;
    EXPECT_EQ(p.GETDELIMTOKEN(n), "") << n;
    EXPECT_EQ(p.PUTTOKEN(n, "z"), 0) << n;
    EXPECT_EQ(p.PUTDELIMITEDTOKEN(n, "z"), 0) << n;
  }
  EXPECT_EQ(p.GETSTRING(), "a b");
  // RESET drops the text and its tokens together.
  p.RESET();
  EXPECT_EQ(p.GETSTRING(), "");
  EXPECT_EQ(p.GETTOKENCOUNT(), 0);
}

TEST(ParserCT, UsedBeforeInitOrAfterKillFindsNothingAndDoesNotFail) {
  // A bare PARSERCT before INIT accepts calls but finds no tokens.
  lm::PARSERCT p;
  p.SETDELIMITER(" ");
  p.SETSTRING("a b");
  EXPECT_EQ(p.GETTOKENCOUNT(), 0);
  p.INIT(0);
  p.SETSTRING("a b");
  EXPECT_EQ(p.GETTOKENCOUNT(), 2);
  p.KILL();
  EXPECT_EQ(p.TOKENQ, nullptr);
  EXPECT_EQ(p.GETSTRING(), "");
}

TEST(ParserCT, DebugWritesOnlyWhileSwitchedOn) {
  std::vector<std::string> lines;
  // The sink captures lines by reference, so it is removed before the assertions run.
  rt::setTraceSink([&](std::string_view l) { lines.emplace_back(l); });
  lm::PARSERCT p;
  p.DEBUG("quiet");
  p.DEBUGON = 1;
  p.DEBUG("loud");
  p.DEBUG(std::string(3000, 'x'));
  rt::setTraceSink({});
  ASSERT_EQ(lines.size(), 2u);
  // Traced lines carry the fixed prefix shown, and DEBUG caps the output: 3000 characters come out
  // as 2399.
  EXPECT_EQ(lines[0], "`vxParser-loud");
  EXPECT_EQ(lines[1].size(), 2399u);
}

}  // namespace
