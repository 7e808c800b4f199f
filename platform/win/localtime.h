#pragma once
// Local time and calendar arithmetic for the operating-system layer.
//
// The layer keeps its own clock source so that it needs nothing above it: by
// default it reads the system's local time, and the runtime installs a source
// that follows its own (injectable) clock, so a test that sets the runtime's
// clock sees the same "today" here.

#include <cstdint>

namespace win {

// Local wall-clock milliseconds since 1970-01-01 00:00 local time.
using LocalTimeSource = std::int64_t (*)();

// The system's local time, whatever source is installed.
std::int64_t systemLocalMs();
// The local time from the installed source.
std::int64_t localNowMs();
// Installs a source; nullptr puts the system's local time back.
void setLocalTimeSource(LocalTimeSource source);

// Proleptic Gregorian calendar.
struct CivilDate {
  long year;
  long month;  // 1..12
  long day;    // 1..31
};
bool isLeapYear(long year);
long daysInMonth(long month, long year);  // 0 for a month outside 1..12
// Days since 1970-01-01 of a date, and back.
long long daysFromCivil(long long year, long long month, long long day);
CivilDate civilFromDays(long long days);
// The local date now.
CivilDate localToday();

}  // namespace win
