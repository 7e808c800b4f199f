#pragma once
// Pictures: the runtime's FORMAT and DEFORMAT.
//
// @S strings, @N numbers (sign, currency, grouping, decimals, blank-when-zero,
// fill), @E scientific, @D1..@D18 dates, @T1..@T8 times (and the 12-hour
// forms), @P patterns and @K key-in patterns. An unknown picture formats as the
// runtime would: the value as text.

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

// The value a formatted text stands for, as text (a number, a day number, a
// time). Without a picture the text's digits and sign are kept.
std::string DEFORMAT(std::string_view text, std::optional<std::string_view> picture = std::nullopt);

// The kind of a picture ('S', 'N', 'E', 'D', 'T', 'P', 'K'), or 0 when the text is not one.
char pictureKind(std::string_view picture);

}  // namespace rt
