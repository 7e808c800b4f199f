#pragma once
// LABELPARSERCT: finds the translatable literals of a line of 4GL source.
//
// It holds a map from labels (the words that introduce translatable text,
// such as a control keyword) to entry types. While it splits a line it
// recognises those labels, follows the parentheses after each one and collects
// the contents of the quoted literals inside them under the label. The caller
// then reads, label by label, the literals the line gave it.
//
// The delimiter map (SETDELIMITER) marks the characters that separate words;
// the apostrophe and both parentheses follow fixed rules whatever the map
// says. Inside a literal a doubled apostrophe is one apostrophe and never opens
// or closes it, wherever it stands; two apostrophes outside a literal (an empty
// literal) are ordinary characters.

#include <memory>
#include <string>
#include <string_view>

#include "strmgr/data/parserct.h"

namespace lm {

// A row of the label map: the label (upper case), its entry type and the
// literals collected for it from the current line.
struct LABELROW {
  rt::String<80> LABEL;
  rt::String<10> TYPE;
  std::shared_ptr<TokenQueue> TOKENQ;
};
using LabelQueue = rt::Queue<LABELROW>;

class LABELPARSERCT : public PARSERCT {
 public:
  // The label map, kept in LABEL order; null before INIT and after KILL.
  std::unique_ptr<LabelQueue> LABELSQ;
  rt::Byte LITERAL = 0;         // inside a quoted literal
  rt::Byte PARENS = 0;          // depth of open parentheses after the current label
  rt::Byte PAIR = 0;            // the first apostrophe of a doubled one has been seen
  rt::Byte TRANSLATE = 0;       // a label was recognised; its parameters are being collected
  rt::Byte ADDTRANSLATION = 0;  // a literal just closed: the token ending now is its content

  void INIT(rt::Byte delimEqual);
  void KILL();
  // Adds the label (clipped, upper-cased, cut to 80) with the type (cut to
  // 10); a label already in the map keeps its type.
  void ADDLABEL(std::string_view label, std::string_view type);
  // A packed label map (LABELMAP): a count of pairs (two bytes, low byte
  // first), then per pair the label and the type, each a length byte followed
  // by that many characters (a length of 0 is an empty text). A map that ends
  // early is read as far as it is whole.
  void ADDLABELS(std::string_view map);
  void DELETELABEL(std::string_view label);
  // Removes every label of this type (compared in upper case).
  void DELETETYPE(std::string_view type);
  long GETLABELCOUNT();
  // Row n's label (80 characters) or type (10), making it the current row;
  // empty, with the current row kept, when there is no row n.
  std::string GETLABEL(long n);
  std::string GETLABELTYPE(long n);
  // The literals collected for the current row.
  long GETLABELTOKENCOUNT();
  std::string GETLABELTOKEN(long n);

  rt::Byte ISDELIMITER(std::string_view pair) override;
  void RESET() override;
  void ADDTOKEN(long& start, long end) override;

 private:
  bool readRow(long n);
  char at(long position) const;
};

}  // namespace lm
