#pragma once
// The text list: a generated plain text file that names each translatable
// text with its entry type, one per line:
//
//   MenuItem=&Open...;anything after the first semicolon is ignored
//
// The type is everything before the first "=", taken as written; it counts
// only when it is one of the ten entry types, whatever its case. The text is
// everything after the "=" up to the last non-blank character and before the
// first ";"; leading blanks stay; it is decoded as a 4GL literal is
// ("<13,10>", "{3}", "<<", "{{"), and a blank text is stored as it is.
// Lines without "=", and lines whose type is none of the ten, are free text
// and carry nothing.

#include <string>
#include <string_view>

namespace lm {

struct TextListLine {
  enum Kind { Entry, FreeText, Malformed } kind = FreeText;
  std::string type;     // as written, at most 8 characters
  std::string text;     // at most 255 characters
  std::string problem;  // why a line is malformed, or that an entry's text was cut
};

// `line` is one record, blank-padded; `cut` says the file's line was longer
// than the record and lost its end.
TextListLine parseTextListLine(std::string_view line, bool cut = false);

// Is the type, left-justified and in upper case, one of the ten entry types?
bool isEntryType(std::string_view type);
// Do entries of this type carry an accelerator key (Text, Menu, MenuItem)?
bool carriesHotKey(std::string_view type);

}  // namespace lm
