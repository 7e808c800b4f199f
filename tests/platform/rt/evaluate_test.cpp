/*
 * Tests expression evaluation over variables registered with rt::BIND. rt::EVALUATE returns each
 * result as text and sets ERRORCODE. rt::Expression parses once and rereads the bound variables on
 * each test(). Bad syntax or an unbound name gives an empty string with BadExpression or
 * UnknownName.
 */
#include <gtest/gtest.h>

#include "platform/rt/error.h"
#include "platform/rt/evaluate.h"

namespace {

TEST(Evaluate, ExpressionsOverBoundNames) {
  rt::String<10> type("picture");
  rt::Long proId(7);
  long tag = 1;
  std::string typed = "it's";
  rt::String<30> text("Let's go");
  rt::BIND("L:EntryType", type);
  rt::BIND("Fil:ProID", proId);
  // One variable under two names, so Fil:ProID=Pro:ProID holds; the third case shows lookup
  // ignores case.
  rt::BIND("Pro:ProID", proId);
  rt::BIND("FIL:Tag", tag);
  rt::BIND("Loc:Filter", typed);
  rt::BIND("T:Text", text);
  struct Case {
    const char* expr;
    const char* value;
  } cases[] = {
      {"UPPER(L:EntryType)='PICTURE'", "1"},
      {"Fil:ProID=Pro:ProID AND FIL:Tag", "1"},
      {"fil:proid = 8 OR NOT fil:tag", "0"},
      {"~(1 = 2) AND 3 ~= 4", "1"},
      {"'ab' = 'ab   '", "1"},  // trailing blanks do not count
      {"'b' > 'abc' AND 10 > 9", "1"},  // texts compare as texts, numbers as numbers
      {"L:EntryType & '|'", "picture   |"},
      {"CLIP(L:EntryType) & '|' & -Fil:ProID * 2 + 1", "picture|-13"},
      {"INSTRING(UPPER(CLIP(Loc:Filter)), UPPER(T:Text), 1, 1)", "0"},
      {"INSTRING('''S', UPPER(T:Text), 1)", "4"},
      {"FORMAT(Fil:ProID, @n03) & FORMAT(4, @D1)", "007 1/01/01"},
      {"'It''s'", "It's"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::EVALUATE(c.expr), c.value) << c.expr;
    EXPECT_EQ(rt::ERRORCODE(), 0) << c.expr;
  }
  // The bound variables are read at each evaluation.
  rt::Expression f("INSTRING(UPPER(CLIP(Loc:Filter)), UPPER(T:Text), 1, 1)");
  ASSERT_TRUE(f.ok());
  // Loc:Filter "it's" uppercases to "IT'S", absent from "LET'S GO", so the search fails.
  EXPECT_FALSE(f.test());
  // "T'S" occurs in "LET'S GO" from position 4, so the test now succeeds.
  typed = "T'S";  // a quote typed by the user is just a character
  EXPECT_TRUE(f.test());
  // Bound text is only searched for, never parsed as expression syntax, so this string stays not
  // found.
  typed = "') OR 1=1 OR ('";
  EXPECT_FALSE(f.test());
}

TEST(Evaluate, BadExpressionsAndUnknownNames) {
  for (const char* bad : {"1 +", "'open", "(1", "NOSUCH(1)", "UPPER(1, 2)", "1 2", "#"}) {
    rt::Expression e(bad);
    EXPECT_FALSE(e.ok()) << bad;
    EXPECT_FALSE(e.error().empty()) << bad;
    EXPECT_EQ(rt::EVALUATE(bad), "") << bad;
    EXPECT_EQ(rt::ERRORCODE(), rt::err::BadExpression) << bad;
  }
  EXPECT_EQ(rt::EVALUATE("Not:Bound = 1"), "");
  EXPECT_EQ(rt::ERRORCODE(), rt::err::UnknownName);
  long v = 1;
  rt::BIND("X:V", v);
  // UNBIND ignores case too, so the lowercase name removes X:V.
  rt::UNBIND("x:v");
  EXPECT_EQ(rt::EVALUATE("X:V"), "");
  EXPECT_EQ(rt::ERRORCODE(), rt::err::UnknownName);
}

}  // namespace
