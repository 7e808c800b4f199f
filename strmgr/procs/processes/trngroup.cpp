/*
 * Writes and reads the text lines of a TRN group. The writers build the group header, the count
 * line, the END line and the PSTRING lines of one entry, quoting and encoding each text and
 * breaking a long literal over several lines. trnContinuedLines breaks any logical line that is
 * too long. The readers work on one joined logical line and skip what lies inside literals and
 * after a "!" comment: trnDeclarations collects the literal text of each declaration, and
 * trnStructure sorts lines that hold no texts into group, count or end.
 */
#include "strmgr/procs/processes/trngroup.h"

#include <algorithm>

#include "platform/rt/equates.h"
#include "platform/rt/message.h"
#include "platform/rt/string.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/processes/safewrite.h"

namespace lm {

namespace {

// addComment appends this to a line that has no replacement, so the line ends in a "!" comment.
constexpr std::string_view kNoReplacement = " ! *** No replacement";
constexpr std::size_t kIndent = 22;  // PSTRING starts in column 23
// What a continued literal may hold per line, so that the break ("' & |") or
// the end ("')" and the comment) always fits.
constexpr std::size_t kChunk = 200;

// A colon counts as part of a name, so a prefixed name such as "X:PSTRING" is not taken as the
// keyword.
bool identifierChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' || c == ':';
}

// Matches the keyword as a whole word, ignoring case. "mypstring(" does not match PSTRING because
// an identifier character comes before it.
bool keywordAt(std::string_view line, std::size_t at, std::string_view upperKeyword) {
  if (at + upperKeyword.size() > line.size()) return false;
  if (at > 0 && identifierChar(line[at - 1])) return false;
  if (at + upperKeyword.size() < line.size() && identifierChar(line[at + upperKeyword.size()])) return false;
  return rt::UPPER(line.substr(at, upperKeyword.size())) == upperKeyword;
}

// Only blanks are trimmed, and an all-blank input gives the empty string.
std::string rightTrimmed(std::string_view s) {
  std::size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

// A line of up to 58 characters is padded to 60, so the appended text starts in column 61. Longer
// lines get it directly at their end.
void addComment(std::string& line) {
  if (line.size() <= 58) line.resize(60, ' ');
  line += kNoReplacement;
}

}  // namespace

// Each quote is doubled: "it's" becomes "it''s".
std::string quoteLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// A name shorter than 19 characters is padded, which puts GROUP in column 21. A longer name is
// followed by a single blank.
std::string trnGroupLine(std::string_view name) {
  std::string n = rightTrimmed(name);
  if (n.size() <= 19) n.resize(19, ' ');
  return n + " GROUP";
}

// "Items" plus 17 blanks is 22 characters, so USHORT starts in column 23, in line with the PSTRING
// entries.
std::string trnCountLine(long count) { return "Items" + std::string(17, ' ') + "USHORT(" + std::to_string(count) + ")"; }

std::string trnEndLine() { return std::string(20, ' ') + "END"; }

std::vector<std::string> trnEntryLines(std::string_view text, bool replacement) {
  // Encoding comes before quoting, so quotes produced by the encoding are doubled as well.
  const std::string quoted = quoteLiteral(encodeSourceText(rightTrimmed(text)));
  const std::string head = std::string(kIndent, ' ') + "PSTRING('";
  // Only a blank replacement is marked: a translator reads the comment literally.
  const bool unreplaced = replacement && quoted.empty();
  std::string whole = head + quoted + "')";
  if (unreplaced) addComment(whole);
  if (whole.size() <= TrnLineWidth) return {whole};

  // Cut the literal into parts, never between the two quotes of a doubled one.
  std::vector<std::string> parts;
  std::string part;
  // quoteLiteral doubles every quote, so each quote found here starts a pair. The pair is taken as
  // one two-character unit.
  for (std::size_t i = 0; i < quoted.size();) {
    std::size_t unit = quoted[i] == '\'' ? 2 : 1;
    // Parts are at most kChunk characters long. A quoted text of 450 characters gives parts of
    // 200, 200 and 50, which become three lines.
    if (part.size() + unit > kChunk) parts.push_back(std::move(part)), part.clear();
    part.append(quoted, i, unit);
    i += unit;
  }
  parts.push_back(std::move(part));

  std::vector<std::string> lines;
  // The head is 22 blanks plus "PSTRING('", 31 characters in all. Thirty blanks plus a quote
  // therefore put each continuation's quote under the opening quote.
  const std::string cont(head.size() - 1, ' ');
  for (std::size_t k = 0; k < parts.size(); ++k) {
    std::string line = (k == 0 ? head : cont + "'") + parts[k];
    if (k + 1 < parts.size()) {
      line += "' & |";
    } else {
      line += "')";
      if (unreplaced) addComment(line);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> trnContinuedLines(std::string_view line) {
  std::string whole = rightTrimmed(line);
  if (whole.size() <= TrnLineWidth) return {whole};
  // Continuation lines are indented two more than the line's own first character, at most 40. A
  // line starting in column 23 continues after 24 blanks.
  const std::string cont(std::min<std::size_t>(whole.find_first_not_of(' ') + 2, 40), ' ');
  // kRoom leaves five columns free for the "' & |" that closes a broken literal.
  constexpr std::size_t kRoom = TrnLineWidth - 5;

  std::vector<std::string> lines;
  std::string cur;
  bool inLiteral = false;
  for (std::size_t i = 0; i < whole.size();) {
    char c = whole[i];
    if (!inLiteral && c == '!') {
      // The comment: kept as far as it fits.
      cur += whole.substr(i);
      if (cur.size() > TrnLineWidth) cur.resize(TrnLineWidth);
      break;
    }
    // Inside a literal a doubled quote counts as one unit, so a break never separates its two
    // quotes.
    std::size_t unit = inLiteral && c == '\'' && i + 1 < whole.size() && whole[i + 1] == '\'' ? 2 : 1;
    if (cur.size() + unit > kRoom) {
      // A break inside a literal closes the literal, joins it with "&", and reopens it with a
      // quote on the next line.
      if (inLiteral) {
        lines.push_back(cur + "' & |");
        cur = cont + "'";
      } else if (c == ' ') {
        // The blank stays before the break, so that the joined line keeps it.
        lines.push_back(cur + " |");
        cur = cont;
        ++i;
        continue;
      } else {
        lines.push_back(cur + "|");
        cur = cont;
      }
    }
    // Only a single quote opens or closes a literal. A doubled pair leaves the state unchanged.
    if (unit == 1 && c == '\'') inLiteral = !inLiteral;
    cur.append(whole, i, unit);
    i += unit;
  }
  // A line that holds only the continuation indent is dropped.
  if (cur.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(cur));
  return lines;
}

std::vector<TrnDeclaration> trnDeclarations(std::string_view line, std::string_view keyword) {
  const std::string upperKeyword = rt::UPPER(keyword);
  std::vector<TrnDeclaration> found;
  bool inLiteral = false;
  for (std::size_t i = 0; i < line.size();) {
    char c = line[i];
    // A doubled quote toggles the state twice, so the scan stays inside the literal.
    if (c == '\'') {
      inLiteral = !inLiteral;
      ++i;
      continue;
    }
    if (inLiteral) {
      ++i;
      continue;
    }
    if (c == '!') break;
    if (!keywordAt(line, i, upperKeyword)) {
      ++i;
      continue;
    }
    std::size_t j = line.find_first_not_of(' ', i + upperKeyword.size());
    // A keyword not followed, after any blanks, by "(" is no declaration, and the scan moves past
    // it.
    if (j == std::string_view::npos || line[j] != '(') {
      i += upperKeyword.size();
      continue;
    }
    TrnDeclaration d;
    bool any = false, open = false;
    // Inside a literal, "''" adds one quote and a lone quote closes the literal. Outside, a quote
    // opens a literal, and ")" or "!" ends the parameter. PSTRING('a' & 'b''c') gives the text
    // "ab'c".
    for (++j; j < line.size(); ++j) {
      char p = line[j];
      if (open) {
        if (p != '\'') {
          d.text += p;
        } else if (j + 1 < line.size() && line[j + 1] == '\'') {
          d.text += '\'';
          ++j;
        } else {
          open = false;
          d.last = j;
        }
      } else if (p == '\'') {
        if (!any) d.first = j;
        any = open = true;
      } else if (p == ')' || p == '!') {
        break;
      }
    }
    // A literal left open at the end of the line runs to the last character.
    if (open) {
      d.closed = false;
      d.last = line.size() - 1;
    }
    d.text = decodeSourceText(d.text, &d.cut);
    if (any) found.push_back(std::move(d));
    // The scan resumes after the closing ")", or where the parameter scan stopped.
    i = j < line.size() && line[j] == ')' ? j + 1 : j;
  }
  return found;
}

TrnStructure trnStructure(std::string_view line) {
  TrnStructure s;
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return s;
  // A lone "." must be followed by a blank or by the end of the line, so a word that merely starts
  // with "." is not an end.
  if (keywordAt(line, first, "END") || (line[first] == '.' && (first + 1 == line.size() || line[first + 1] == ' '))) {
    s.kind = TrnStructure::End;
    return s;
  }
  bool inLiteral = false;
  for (std::size_t i = first; i < line.size(); ++i) {
    if (line[i] == '\'') inLiteral = !inLiteral;
    if (inLiteral) continue;
    if (line[i] == '!') break;
    if (keywordAt(line, i, "GROUP")) {
      s.kind = TrnStructure::Group;
      return s;
    }
    if (!keywordAt(line, i, "USHORT")) continue;
    // Six is the length of "USHORT".
    const std::size_t open = line.find_first_not_of(' ', i + 6);
    if (open == std::string_view::npos || line[open] != '(') return s;
    s.kind = TrnStructure::Count;
    const std::size_t close = line.find(')', open);
    // Without a ")" the inside is empty, so no count is read.
    std::string_view inside = line.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1);
    inside.remove_prefix(std::min(inside.find_first_not_of(' '), inside.size()));
    inside = inside.substr(0, inside.find_last_not_of(' ') + 1);
    // Nine digits at most keep the value below 1,000,000,000, which std::stol converts even where
    // long is 32 bits.
    if (inside.empty() || inside.size() > 9 || inside.find_first_not_of("0123456789") != std::string_view::npos)
      return s;
    s.count = std::stol(std::string(inside));
    return s;
  }
  return s;
}

void showReadProblems(const std::vector<ReadProblem>& problems, std::string_view fileName, std::string_view outcome) {
  if (problems.empty()) return;
  constexpr std::size_t kShown = 20;
  std::string text = "Some lines of " + shownName(fileName) + " could not be read as they are:|";
  for (std::size_t k = 0; k < problems.size() && k < kShown; ++k)
    text += "|Line " + std::to_string(problems[k].line) + ": " + problems[k].text;
  // With 25 problems, the first 20 are listed, followed by "... and 5 more".
  if (problems.size() > kShown) text += "|... and " + std::to_string(problems.size() - kShown) + " more";
  if (!outcome.empty()) text += "||" + std::string(outcome);
  rt::MESSAGE(text, "File Read", rt::ICON_Exclamation, rt::BUTTON_OK);
}

}  // namespace lm
