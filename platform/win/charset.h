#pragma once
// Character classes and case mapping of the Windows-1252 code page, as the
// system's ANSI character functions see them.

#include <string_view>

namespace win {

unsigned char cp1252Upper(unsigned char c);
unsigned char cp1252Lower(unsigned char c);
bool cp1252IsAlpha(unsigned char c);
bool cp1252IsUpper(unsigned char c);
bool cp1252IsLower(unsigned char c);
bool cp1252IsAlphaNumeric(unsigned char c);
// Equal but for letter case, by the code page's upper-casing (names, labels, INI keys).
bool cp1252EqualNoCase(std::string_view a, std::string_view b);

}  // namespace win
