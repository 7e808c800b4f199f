#include "platform/rt/date.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/rt/clock.h"

namespace rt {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, long long m, long long d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, long& y, long& m, long& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long yy = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<long>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<long>(yy + (m <= 2));
}

const long long kEpoch = daysFromCivil(1800, 12, 28);  // day number 0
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
  long m0 = month - 1;
  year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  m0 = ((m0 % 12) + 12) % 12;
  long long n = daysFromCivil(year, m0 + 1, 1) + (day - 1) - kEpoch;
  if (n < 4 || n > kMaxDate) return 0;
  return static_cast<long>(n);
}

long DAY(long date) {
  if (date <= 0) return 0;
  long y, m, d;
  civilFromDays(date + kEpoch, y, m, d);
  return d;
}

long MONTH(long date) {
  if (date <= 0) return 0;
  long y, m, d;
  civilFromDays(date + kEpoch, y, m, d);
  return m;
}

long YEAR(long date) {
  if (date <= 0) return 0;
  long y, m, d;
  civilFromDays(date + kEpoch, y, m, d);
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
