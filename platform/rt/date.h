#pragma once
// The runtime's dates and times. A date is a day number: day 4 is 1 January
// 1801, and a day number modulo 7 gives the weekday with 0 for Sunday. A time
// is hundredths of a second since midnight plus one (1 is midnight).

namespace rt {

// DATE(month, day, year): months and days outside their range carry over; a
// two-digit year is put in the century window (Intellidate: 80 years back,
// 20 forward from today). 0 for dates before 1 January 1801.
long DATE(long month, long day, long year);
long DAY(long date);
long MONTH(long date);
long YEAR(long date);
// Day of the week, 0 = Sunday.
long dayOfWeek(long date);
long TODAY();
long CLOCK();
// A two-digit year in the century window around today's year.
long expandYear(long yy);
bool isLeapYear(long year);
long daysInMonth(long month, long year);

}  // namespace rt
