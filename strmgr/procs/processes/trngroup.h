#pragma once
// The TRN group: translatable texts as a group of PSTRING declarations in 4GL
// source form, written and read one line at a time through SOURCEFILE.
//
//   MyGroup             GROUP
//   Items                 USHORT(1)
//                         PSTRING('Save')
//                         PSTRING('')                         ! *** No replacement
//                       END
//
// Texts are written as 4GL literals: control characters as codes ("<13,10>"),
// "<" and "{" doubled (encodeSourceText), a quote doubled, and a
// literal too long for one 275-character line is continued over lines as
// 'first part' & |  /  'next part', which the source-line joiner fuses back.
// The reader accepts what the joiner gives: every PSTRING (else EQUATE)
// declaration of a logical line, matched as a word outside literals, with the
// literals of its parameter concatenated and their doubled quotes undoubled,
// then decoded as the import decodes a literal, so every round trip is exact.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

inline constexpr std::size_t TrnLineWidth = 275;
inline constexpr std::size_t TrnTextWidth = 255;

// ---- writing ----
std::string trnGroupLine(std::string_view name);
std::string trnCountLine(long count);
std::string trnEndLine();
// The lines of one PSTRING declaration of `text`; a blank replacement's line
// carries the comment " ! *** No replacement", in column 61 when the line is
// short enough, else directly after its closing "')".
std::vector<std::string> trnEntryLines(std::string_view text, bool replacement);
// A logical source line as physical lines of at most 275 characters: a
// literal that crosses the width is continued on the next line; elsewhere the
// line breaks with "|" (after the blank, when it breaks at one). A comment
// that does not fit is cut.
std::vector<std::string> trnContinuedLines(std::string_view line);
// The text as the inside of a 4GL literal: quotes doubled.
std::string quoteLiteral(std::string_view text);

// ---- reading ----
struct TrnDeclaration {
  std::string text;          // the literals' text, quotes undoubled and decoded, at most 255
  std::size_t first = 0;     // 0-based position of the first opening quote
  std::size_t last = 0;      // 0-based position of the last closing quote
  bool closed = true;        // false: a literal runs to the end of the line
  bool cut = false;          // the text was longer than 255 characters
};
// Every declaration of `keyword` on the logical line, left to right, whose
// parameter holds a literal (PSTRING(20) holds none and is no entry).
std::vector<TrnDeclaration> trnDeclarations(std::string_view line, std::string_view keyword);

// What a line without texts says of the group it is in: a group begins
// ("NAME GROUP"), declares its count of entries ("Items USHORT(n)"; a pair
// of a pairs file is one entry) or ends ("END" or "."). A count is written
// as the writers above write it, a whole number in digits (a file of more
// entries than a USHORT holds is counted all the same); anything else in its
// parentheses ("-1", "nan", "") is no count, and `count` is -1.
struct TrnStructure {
  enum Kind { Other, Group, Count, End } kind = Other;
  long count = -1;
};
TrnStructure trnStructure(std::string_view line);

// A problem found while reading outside input, named by its line.
struct ReadProblem {
  long line = 0;
  std::string text;
};
// One message box listing the problems of a file (the first twenty of them),
// then `outcome` (what was done about them) when there is one.
void showReadProblems(const std::vector<ReadProblem>& problems, std::string_view fileName,
                      std::string_view outcome = {});

}  // namespace lm
