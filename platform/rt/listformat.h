#pragma once
// A list box's FORMAT string taken apart into its columns:
//   80L(2)|M~Name~@s20@60R(2)|M~Date~C(0)@d2@
// Each column: width, alignment and indent, modifiers, an optional header
// between tildes (with its own alignment), an optional picture between
// at-signs, an optional #field#. Columns may be grouped in [...] with a
// header of their own. The parser keeps where each header and picture sits in
// the string, so a caller can rewrite them and leave the rest alone.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct ListColumn {
  long width = 0;
  char align = 'L';  // L, R, C or D
  long indent = 0;
  std::string modifiers;  // the modifier characters as written, e.g. "|M" or "_MJ"
  bool hasHeader = false;
  std::string header;
  char headerAlign = 0;  // 0 when the header takes the column's alignment
  long headerIndent = 0;
  std::string picture;   // with its leading "@", without the closing one; empty when none
  long field = 0;        // the queue field shown (1-based)
  long group = 0;        // 1-based group the column belongs to, 0 when none
  // Where they sit in the format: header text between the tildes, picture
  // from its "@" up to the closing "@" (npos when absent).
  std::size_t headerPos = std::string::npos, headerLen = 0;
  std::size_t picturePos = std::string::npos, pictureLen = 0;
  // Where its width's digits sit, and where its modifiers begin (after the alignment).
  std::size_t widthPos = std::string::npos, widthLen = 0, modifiersPos = std::string::npos;

  bool has(char modifier) const { return modifiers.find(modifier) != std::string::npos; }
  // The queue fields the column takes: its own, four colours (*), an icon
  // (I or J), a tree level (T), a style (Y), a tip (P).
  long fieldsUsed() const;
};

struct ListGroup {
  std::string header;
  long firstColumn = 0, lastColumn = 0;
  std::size_t headerPos = std::string::npos, headerLen = 0;
};

struct ListFormat {
  std::vector<ListColumn> columns;
  std::vector<ListGroup> groups;
};

ListFormat parseListFormat(std::string_view format);

// A column changed at run time (1-based; the format comes back unchanged
// when there is no such column): its width, or one of its modifier letters
// switched on or off ('I' an icon, 'J' a transparent icon, '|' a right border).
std::string setColumnWidth(std::string_view format, long column, long width);
std::string setColumnModifier(std::string_view format, long column, char modifier, bool on);

}  // namespace rt
