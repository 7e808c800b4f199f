#pragma once
// Pictures: the runtime's FORMAT and DEFORMAT.
//
// @Sn strings (cut or padded to n). @N numbers, right-justified in their size,
// which is the width of the whole field: currency ($ or ~text~, before or
// after), sign ("-" before or after, "(" ")"; a negative number in a picture
// without a sign shows its digits alone), fill (0 zeros, * asterisks, _
// blanks), size, grouping ("." "-" "_" after the size; comma by default, none
// with 0 or _ fill), places after "." or "`" (decimal comma) or "v" (implied
// point), "B" blank when zero; a value that does not fit shows as "#"
// characters. @En.p scientific. @D1..@D18 dates and @T1..@T8 times, with a
// leading-zero "0" before the number, a separator after it (". ` - _"), a
// ">nn"/"<nn" century window for two-digit years and "B"; month names and
// AM/PM texts come from the LOCALE settings. @P...P patterns ("#" digit, "<"
// digit shown blank while leading zero, other characters as they are) and
// @K...K key-in patterns (also "@" "?" "^" "_" for characters, "|" where the
// text may stop: it takes no place, and what follows it shows only when the
// text goes on; "\" before a literal). An unknown or malformed picture formats
// as the runtime would: the value as text.

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The value as a picture shows it. Text values are read as numbers for the
// numeric, date and time pictures.
std::string FORMAT(double value, std::string_view picture);
std::string FORMAT(std::string_view value, std::string_view picture);
inline std::string FORMAT(const char* value, std::string_view picture) { return FORMAT(std::string_view(value), picture); }
inline std::string FORMAT(long value, std::string_view picture) { return FORMAT(static_cast<double>(value), picture); }
inline std::string FORMAT(int value, std::string_view picture) { return FORMAT(static_cast<double>(value), picture); }

// The value a formatted text stands for, as text: a number without grouping
// or currency, a day number, a time, a pattern's digits ("0" for a text that
// is not a date or time). Without a picture the text's digits, minus signs and
// decimal points are kept.
std::string DEFORMAT(std::string_view text, std::optional<std::string_view> picture = std::nullopt);

// The kind of a picture ('S', 'N', 'E', 'D', 'T', 'P', 'K'), or 0 when the text is not one.
char pictureKind(std::string_view picture);

}  // namespace rt
