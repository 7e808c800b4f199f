/*
 * Tests the TRN group helpers on strings alone, without files. The writer functions return the
 * lines of a GROUP declaration: header, item count, one PSTRING line per entry, and END, each
 * keyword at a fixed column. trnDeclarations finds each declaration of a keyword in a line and
 * reports its joined literal text, whether the literal closed, whether it was cut, and where it
 * lies. trnContinuedLines splits a line longer than TrnLineWidth into continued lines.
 */
#include "strmgr/procs/processes/trngroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 22 blanks. The count line pads "Items" to the same 22, so PSTRING and USHORT both start in
// column 23, while GROUP and END start in column 21.
const std::string kIndent(22, ' ');

// A group name of 19 or 25 characters still gets exactly one blank before GROUP, so a long name
// pushes GROUP right rather than being cut.
TEST(TrnGroupWriter, LinesHaveTheirColumns) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {lm::trnGroupLine("MyGroup"), "MyGroup             GROUP"},
      {lm::trnGroupLine(std::string(19, 'G')), std::string(19, 'G') + " GROUP"},
      {lm::trnGroupLine(std::string(25, 'G')), std::string(25, 'G') + " GROUP"},
      {lm::trnCountLine(12), "Items                 USHORT(12)"},
      {lm::trnEndLine(), "                    END"},
      {lm::trnEntryLines("Save", false).at(0), kIndent + "PSTRING('Save')"},
      {lm::trnEntryLines("It's", false).at(0), kIndent + "PSTRING('It''s')"},
      // A blank replacement gets its comment in column 61; a filled one none.
      {lm::trnEntryLines("", true).at(0), (kIndent + "PSTRING('')").append(27, ' ') + " ! *** No replacement"},
      {lm::trnEntryLines("   ", true).at(0), (kIndent + "PSTRING('')").append(27, ' ') + " ! *** No replacement"},
      {lm::trnEntryLines("Sichern", true).at(0), kIndent + "PSTRING('Sichern')"},
      {lm::trnEntryLines(std::string(40, 'r'), true).at(0), kIndent + "PSTRING('" + std::string(40, 'r') + "')"},
  };
  // For a blank or all-blank replacement, the line "PSTRING('')" is padded to 60 characters, then
  // " ! *** No replacement" follows.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // A 255-character replacement may need more than one line. Its last line carries no '!' note,
  // because the replacement is filled.
  auto longOne = lm::trnEntryLines(std::string(255, 'r'), true);
  EXPECT_EQ(longOne.back().find('!'), std::string::npos);
}

// The keyword matches in any case and only as a whole word followed by a literal. Doubled quotes
// become one quote, and literals joined by & become one text. A keyword inside a literal is text,
// not a declaration.
TEST(TrnGroupReader, FindsEachDeclarationAsAWordOutsideLiterals) {
  struct Case {
    std::string line, keyword;
    std::vector<std::string> texts;
  } cases[] = {
      {"Msg  PSTRING('Please wait')  ", "PSTRING", {"Please wait"}},
      {"Flag EQUATE('Yes')", "EQUATE", {"Yes"}},
      {"X pstring('@d6')", "PSTRING", {"@d6"}},
      {"A PSTRING('One'); B PSTRING('Two')", "PSTRING", {"One", "Two"}},
      {"  PSTRING('It''s ''quoted''')", "PSTRING", {"It's 'quoted'"}},
      {"  PSTRING('')", "PSTRING", {""}},
      {"  PSTRING('a' & 'b')", "PSTRING", {"ab"}},
      // The keyword inside a literal, inside a longer name, or without a literal is no declaration.
      {"  S PSTRING('a pstring(''x'')')", "PSTRING", {"a pstring('x')"}},
      {"  STRING('a PSTRING(''x'')')", "PSTRING", {}},
      {"  MyPSTRING('x') PSTRINGS('y')", "PSTRING", {}},
      {"Name PSTRING(20)", "PSTRING", {}},
      {"Items                 USHORT(3)", "PSTRING", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    // These lines are all well formed, so every declaration found must be closed. The texts are
    // compared in the order they appear in the line.
    for (const auto& d : lm::trnDeclarations(c.line, c.keyword)) {
      EXPECT_TRUE(d.closed) << c.line;
      got.push_back(d.text);
    }
    EXPECT_EQ(got, c.texts) << c.line;
  }
}

TEST(TrnGroupReader, MarksWhatIsBrokenAndWhereTheLiteralsAre) {
  // A literal with no closing quote still yields a declaration, marked not closed.
  auto open = lm::trnDeclarations("  PSTRING('no end", "PSTRING");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_FALSE(open[0].closed);

  // 300 characters are cut to 255, and the declaration is flagged as cut.
  auto cut = lm::trnDeclarations("PSTRING('" + std::string(300, 'x') + "')", "PSTRING");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(cut[0].cut);
  EXPECT_EQ(cut[0].text.size(), 255u);

  const std::string line = "A PSTRING('One'); B PSTRING('Two') ";
  auto two = lm::trnDeclarations(line, "PSTRING");
  ASSERT_EQ(two.size(), 2u);
  // first and last are the 0-based offsets of the literal's opening and closing quotes, both
  // included. For the second declaration they span 'Two'.
  EXPECT_EQ(line.substr(two[1].first, two[1].last - two[1].first + 1), "'Two'");
}

TEST(TrnGroupWriter, ALongLineIsContinuedWithinTheWidth) {
  // A translated line: the literal is continued; the code before it is not broken.
  const std::string line = "   Caption PSTRING('" + std::string(300, 'x') + "''" + "') ! *** Replacement not found";
  auto lines = lm::trnContinuedLines(line);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_LE(l.size(), lm::TrnLineWidth);
  // The first line ends its part of the literal with a quote, then "& |", so the literal carries
  // on in the next line.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5), "' & |");
  // A line already within the width comes back unchanged as the only line.
  EXPECT_EQ(lm::trnContinuedLines("  short ! note"), std::vector<std::string>{"  short ! note"});
}

}  // namespace
