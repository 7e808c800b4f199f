#include "platform/rt/date.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/rt/clock.h"

namespace rt {
namespace {

// Any long may reach DATE (a typed year of twenty digits, a day counted far
// past its month), so the day count runs in 128 bits, where it cannot
// overflow; only its result is checked against the calendar.
using Wide = __int128;

// Days since 1970-01-01 of a proleptic Gregorian date.
Wide daysFromCivil(Wide y, Wide m, Wide d) {
  y -= m <= 2;
  const Wide era = (y >= 0 ? y : y - 399) / 400;
  const Wide yoe = y - era * 400;
  const Wide doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const Wide doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(Wide z, long& y, long& m, long& d) {
  z += 719468;
  const Wide era = (z >= 0 ? z : z - 146096) / 146097;
  const Wide doe = z - era * 146097;
  const Wide yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  Wide yy = yoe + era * 400;
  const Wide doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const Wide mp = (5 * doy + 2) / 153;
  d = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<long>(yy + (m <= 2));
}

const long long kEpoch = static_cast<long long>(daysFromCivil(1800, 12, 28));  // day number 0
constexpr long kMaxDate = 2994626;                       // 31 December 9999

std::mutex gClockMu;
std::shared_ptr<Clock> gClock;

}  // namespace

std::int64_t SystemClock::nowMs() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&t, &lt);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  return ms + static_cast<std::int64_t>(lt.tm_gmtoff) * 1000;
}

std::int64_t ManualClock::nowMs() { return now_; }
void ManualClock::advanceMs(std::int64_t ms) { now_ += ms; }
void ManualClock::setMs(std::int64_t ms) { now_ = ms; }

Clock& clock() {
  std::lock_guard lock(gClockMu);
  if (!gClock) gClock = std::make_shared<SystemClock>();
  return *gClock;
}

void setClock(std::shared_ptr<Clock> c) {
  std::lock_guard lock(gClockMu);
  gClock = std::move(c);
}

std::int64_t msFromDateTime(long date, long time) {
  long long days = date + kEpoch;
  return static_cast<std::int64_t>(days) * 86400000LL + (time > 0 ? (time - 1) * 10LL : 0);
}

bool isLeapYear(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long daysInMonth(long m, long y) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return kDays[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0);
}

long expandYear(long yy) {
  long thisYear = YEAR(TODAY());
  if (thisYear <= 0) thisYear = 2000;
  long century = thisYear - thisYear % 100;
  long y = century + yy;
  if (y > thisYear + 20) y -= 100;
  else if (y <= thisYear - 80) y += 100;
  return y;
}

long DATE(long month, long day, long year) {
  if (year >= 0 && year < 100) year = expandYear(year);
  // Months outside 1..12 carry into the year; days carry through daysFromCivil.
  Wide m0 = Wide{month} - 1;
  Wide y = Wide{year} + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
  m0 = ((m0 % 12) + 12) % 12;
  Wide n = daysFromCivil(y, m0 + 1, 1) + (Wide{day} - 1) - kEpoch;
  if (n < 4 || n > kMaxDate) return 0;
  return static_cast<long>(n);
}

long DAY(long date) {
  if (date <= 0) return 0;
  long y, m, d;
  civilFromDays(Wide{date} + kEpoch, y, m, d);
  return d;
}

long MONTH(long date) {
  if (date <= 0) return 0;
  long y, m, d;
  civilFromDays(Wide{date} + kEpoch, y, m, d);
  return m;
}

long YEAR(long date) {
  if (date <= 0) return 0;
  long y, m, d;
  civilFromDays(Wide{date} + kEpoch, y, m, d);
  return y;
}

long dayOfWeek(long date) { return ((date % 7) + 7) % 7; }

long TODAY() {
  std::int64_t ms = clock().nowMs();
  long long days = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
  return static_cast<long>(days - kEpoch);
}

long CLOCK() {
  std::int64_t ms = clock().nowMs();
  long long inDay = ((ms % 86400000LL) + 86400000LL) % 86400000LL;
  return static_cast<long>(inDay / 10 + 1);
}

}  // namespace rt
