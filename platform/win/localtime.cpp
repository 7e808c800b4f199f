/*
 * Gives local wall-clock milliseconds, shifted from UTC by the zone's offset, through a source
 * function that can be swapped atomically, and converts between day counts and proleptic Gregorian
 * dates. localToday chains these: the installed source (or the system clock) gives milliseconds,
 * floor division gives a day number, and civilFromDays turns it into a date.
 */
#include "platform/win/localtime.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace win {
namespace {

std::atomic<LocalTimeSource> gSource{nullptr};

// Rounds toward negative infinity, so a time before 1970 lands on the earlier day: floorDiv(-1,
// 86400000) is -1, not 0.
long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

std::int64_t systemLocalMs() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&t, &lt);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  // tm_gmtoff is in seconds east of UTC; at UTC+2 this adds 7200000.
  return ms + static_cast<std::int64_t>(lt.tm_gmtoff) * 1000;
}

std::int64_t localNowMs() {
  LocalTimeSource source = gSource.load(std::memory_order_acquire);
  return source ? source() : systemLocalMs();
}

void setLocalTimeSource(LocalTimeSource source) { gSource.store(source, std::memory_order_release); }

bool isLeapYear(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long daysInMonth(long m, long y) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return kDays[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0);
}

long long daysFromCivil(long long y, long long m, long long d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: era 4, yoe 369, doy 306, doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  CivilDate c;
  c.day = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
  c.year = static_cast<long>(yy + (c.month <= 2));
  return c;
}

CivilDate localToday() { return civilFromDays(floorDiv(localNowMs(), 86400000LL)); }

}  // namespace win
