#pragma once
// The runtime's LOCALE settings: what an environment (".env") file or a
// LOCALE(name, value) call sets, read by case conversion, month names in
// pictures, AM/PM texts, the standard button texts and error texts.

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// LOCALE(name, value): sets one setting (names are case-insensitive).
void LOCALE(std::string_view name, std::string_view value);
// LOCALE(file): reads NAME=value lines of an environment file. False (and the
// error state set) when the file cannot be read.
bool LOCALE(std::string_view envFile);
// The raw value of a setting; empty when not set.
std::string localeSetting(std::string_view name);
// Back to the runtime's defaults (English, Windows case table).
void resetLocale();

// The case table itself is reached through upperChar/lowerChar and UPPER/LOWER (string.h).
// Full (CLAMONTH) and short (CLAMON) month names, month 1..12.
std::string monthName(int month);
std::string monthAbbrev(int month);
// CLAAMPM.
std::string amText();
std::string pmText();

// The standard buttons in CLABUTTON order.
enum class StdButton { Ok, Yes, No, Abort, Retry, Ignore, Cancel, Help };
std::string buttonText(StdButton b);

// Splits a comma list whose items may be between double quotes (a doubled
// quote inside quotes stands for one).
std::vector<std::string> localeList(std::string_view list);

}  // namespace rt
