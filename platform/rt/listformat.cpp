/*
 * Splits a list box format string into columns and groups in one forward pass of a small cursor
 * scanner. For each column it records the offsets of its width digits, modifiers, header and
 * picture in the original text. Field numbers are given out as columns are met: each column takes
 * the running field counter, which a #n# resets and fieldsUsed advances. The two setters reparse
 * the format and edit the copy at the recorded offsets, so the rest of the text keeps its exact
 * spelling.
 */
#include "platform/rt/listformat.h"

#include <algorithm>

#include "platform/rt/string.h"

namespace rt {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlign(char c) {
  // Letters are folded through the runtime's case table (upperChar), so lower-case l, r, c and d
  // count as alignments too.
  c = static_cast<char>(upperChar(static_cast<unsigned char>(c)));
  return c == 'L' || c == 'R' || c == 'C' || c == 'D';
}

struct Scanner {
  std::string_view s;
  std::size_t i = 0;
  bool done() const { return i >= s.size(); }
  // Returns '\0' past the end, so callers can test the next character without checking done()
  // first.
  char peek() const { return done() ? '\0' : s[i]; }
  // Every digit is read, but the value stops growing at the runtime's
  // largest LONG, so that a run of digits in a damaged format cannot overflow.
  long number() {
    constexpr long kMax = 2147483647;
    long n = 0;
    while (!done() && isDigit(s[i])) n = std::min(kMax, n * 10 + (s[i++] - '0'));
    return n;
  }
  // "(n)" when present.
  long paren() {
    // With no '(' the scanner stays put and 0 comes back; otherwise "(12x)" yields 12 and leaves
    // the scanner past the ')' (or at the end when it is missing).
    if (peek() != '(') return 0;
    ++i;
    long n = number();
    while (!done() && s[i] != ')') ++i;
    if (!done()) ++i;
    return n;
  }
  // Text up to the next `delim`; the scanner ends after it (or at the end).
  std::string_view until(char delim, std::size_t& pos) {
    // pos receives the text's start offset. With s = "~Name~C" and i = 1 this gives pos 1 and
    // "Name", and leaves i at 6 on the 'C'.
    pos = i;
    std::size_t e = s.find(delim, i);
    if (e == std::string_view::npos) e = s.size();
    std::string_view t = s.substr(i, e - i);
    i = e < s.size() ? e + 1 : e;
    return t;
  }
  void header(std::string& text, std::size_t& pos, std::size_t& len, char* align, long* indent) {
    ++i;  // opening tilde
    std::string_view t = until('~', pos);
    text = std::string(t);
    len = t.size();
    // Group headers pass no align pointer, so a letter after their closing tilde is left for the
    // group's modifier loop to skip.
    if (align && isAlign(peek())) {
      *align = static_cast<char>(upperChar(static_cast<unsigned char>(s[i++])));
      *indent = paren();
    }
  }
};

}  // namespace

long ListColumn::fieldsUsed() const {
  // For modifiers "*MJ" this gives 1 + 4 + 1 = 6 fields.
  long n = 1;
  if (has('*')) n += 4;
  if (has('I') || has('J')) n += 1;
  if (has('T')) n += 1;
  if (has('Y')) n += 1;
  if (has('P')) n += 1;
  return n;
}

ListFormat parseListFormat(std::string_view format) {
  ListFormat f;
  Scanner sc{format};
  // field is the running 1-based queue field; openGroup is the 1-based index of the group now
  // open, 0 when none.
  long field = 1;
  long openGroup = 0;
  while (!sc.done()) {
    char c = sc.peek();
    if (c == '[') {
      // firstColumn is the 1-based number the next column will get; a group closed with no columns
      // ends with lastColumn one below it.
      f.groups.push_back(ListGroup{{}, static_cast<long>(f.columns.size()) + 1, 0});
      openGroup = static_cast<long>(f.groups.size());
      ++sc.i;
      continue;
    }
    if (c == ']') {
      ++sc.i;
      sc.paren();
      if (openGroup) {
        ListGroup& g = f.groups[static_cast<std::size_t>(openGroup - 1)];
        g.lastColumn = static_cast<long>(f.columns.size());
        // The group's own modifiers and header follow its closing bracket.
        while (!sc.done() && !isDigit(sc.peek()) && sc.peek() != '[' && sc.peek() != ']') {
          if (sc.peek() == '~') {
            sc.header(g.header, g.headerPos, g.headerLen, nullptr, nullptr);
          } else {
            ++sc.i;
            sc.paren();  // a modifier's number, as S(2040) gives the group's scroll width: no column of its own
          }
        }
      }
      openGroup = 0;
      continue;
    }
    // Anything between columns that is not a digit or bracket is skipped.
    if (!isDigit(c)) {
      ++sc.i;
      continue;
    }
    ListColumn col;
    // For "80L(2)|M" this records widthPos 0 and widthLen 2, then align 'L' with indent 2, and
    // modifiers start at offset 6.
    col.widthPos = sc.i;
    col.width = sc.number();
    col.widthLen = sc.i - col.widthPos;
    if (isAlign(sc.peek())) {
      col.align = static_cast<char>(upperChar(static_cast<unsigned char>(format[sc.i++])));
      col.indent = sc.paren();
    }
    col.modifiersPos = sc.i;
    while (!sc.done()) {
      char m = sc.peek();
      // A digit starts the next column, so numbers belonging to this column must sit inside
      // parentheses, #...#, quotes, tildes or at-signs.
      if (isDigit(m) || m == '[' || m == ']') break;
      if (m == '~') {
        col.hasHeader = true;
        sc.header(col.header, col.headerPos, col.headerLen, &col.headerAlign, &col.headerIndent);
      } else if (m == '@') {
        std::size_t start = sc.i;
        ++sc.i;
        std::size_t pos;
        std::string_view p = sc.until('@', pos);
        col.picture = "@" + std::string(p);
        col.picturePos = start;
        // For "@s20@" the picture is "@s20" and pictureLen is 4, counting the leading '@' but not
        // the closing one.
        col.pictureLen = p.size() + 1;
      } else if (m == '#') {
        ++sc.i;
        long n = sc.number();
        if (sc.peek() == '#') ++sc.i;
        // The number applies to this column, and later columns count on from it; a missing or zero
        // number leaves the counter alone.
        if (n > 0) field = n;
      } else if (m == 'Q' || m == 'q') {
        // The Q letter and its quoted text are skipped, not added to modifiers.
        ++sc.i;  // a default tip in quotes
        if (sc.peek() == '\'') {
          ++sc.i;
          std::size_t pos;
          sc.until('\'', pos);
        }
      } else {
        char u = static_cast<char>(upperChar(static_cast<unsigned char>(m)));
        // Stored upper-cased, so has() must be asked with an upper-case letter.
        col.modifiers += u;
        ++sc.i;
        if (sc.peek() == '(') {  // arguments of T(...), Z(n), S(n), E(...), B(...)
          while (!sc.done() && sc.peek() != ')') ++sc.i;
          if (!sc.done()) ++sc.i;
        }
      }
    }
    col.field = field;
    col.group = openGroup;
    // The next column's field starts after every field this one consumes.
    field += col.fieldsUsed();
    f.columns.push_back(std::move(col));
  }
  return f;
}

// Reparses the format and replaces only the width digits, e.g. column 1 of "80L(2)|M" set to 120
// gives "120L(2)|M"; a bad column or a negative width returns the copy unchanged.
std::string setColumnWidth(std::string_view format, long column, long width) {
  std::string out(format);
  ListFormat f = parseListFormat(format);
  if (column < 1 || column > static_cast<long>(f.columns.size()) || width < 0) return out;
  const ListColumn& c = f.columns[static_cast<std::size_t>(column - 1)];
  return out.replace(c.widthPos, c.widthLen, std::to_string(width));
}

std::string setColumnModifier(std::string_view format, long column, char modifier, bool on) {
  std::string out(format);
  ListFormat f = parseListFormat(format);
  if (column < 1 || column > static_cast<long>(f.columns.size())) return out;
  const ListColumn& c = f.columns[static_cast<std::size_t>(column - 1)];
  // The modifier's place among the column's own letters, past its header,
  // picture, field number and arguments.
  std::size_t at = std::string::npos;
  // Returns the offset just past the next `close` after i, or the end of the string when there is
  // none.
  auto skipTo = [&](std::size_t i, char close) {
    std::size_t e = out.find(close, i + 1);
    return e == std::string::npos ? out.size() : e + 1;
  };
  // Walks the raw text the way the parser's modifier loop does; '#' closes on the next '#', so
  // "#3#" is skipped whole.
  for (std::size_t i = c.modifiersPos; i < out.size();) {
    char m = out[i];
    if (isDigit(m) || m == '[' || m == ']') break;
    if (m == '~' || m == '@' || m == '#') {
      i = skipTo(i, m);
    } else if (m == '(') {
      i = skipTo(i, ')');
    } else if ((m == 'Q' || m == 'q') && i + 1 < out.size() && out[i + 1] == '\'') {
      i = skipTo(i + 1, '\'');
    } else {
      // Compared through the case table, so asking for 'm' finds a written 'M'; a later match
      // overwrites an earlier one.
      if (upperChar(static_cast<unsigned char>(m)) == upperChar(static_cast<unsigned char>(modifier))) at = i;
      ++i;
    }
  }
  // The letter goes in as passed, right after the alignment: switching '|' on in "80L(2)M" gives
  // "80L(2)|M".
  if (on && at == std::string::npos) out.insert(c.modifiersPos, 1, modifier);
  if (!on && at != std::string::npos) out.erase(at, 1);
  return out;
}

}  // namespace rt
