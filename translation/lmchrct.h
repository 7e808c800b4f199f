#pragma once
// LMCHRCT: case conversion, letter tests and ANSI/OEM conversion through the
// Windows character functions, so that they follow the ANSI code page rather
// than plain ASCII.
//
// Each operation works on its own copy of the text and returns its result by
// value: texts of any length, with zero bytes inside, and calls from several
// threads at once are all safe.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rt/types.h"

namespace lm {

class LMCHRCT {
 public:
  using BYTE = rt::BYTE;

  LMCHRCT() = default;
  // Converted to the OEM code page, clipped.
  virtual std::string ANSITOASCII(std::string_view text);
  // Converted from the OEM code page, clipped.
  virtual std::string ASCIITOANSI(std::string_view text);
  // At the argument's length, trailing blanks kept.
  virtual std::string UPPER(std::string_view text);
  virtual std::string LOWER(std::string_view text);
  // 1 when every character of the clipped text is a letter (or a letter or
  // digit); blanks inside count against it. An empty text gives 1.
  virtual BYTE ISALLALPHA(std::string_view text);
  virtual BYTE ISALPHANUMERIC(std::string_view text);
  // Each word's first letter upper case, the rest lower case, at the
  // argument's length.
  virtual std::string PROPER(std::string_view text);
  // 0 when a letter of the other case occurs; characters that are not
  // letters do not count.
  virtual BYTE ISALLLOWER(std::string_view text);
  virtual BYTE ISALLUPPER(std::string_view text);
  virtual ~LMCHRCT() = default;
};

}  // namespace lm
