#include "platform/rt/date.h"

#include <memory>
#include <mutex>

#include "platform/rt/clock.h"
#include "platform/win/localtime.h"

namespace rt {
namespace {

// Any long may reach DATE (a typed year of twenty digits, a day counted far
// past its month) or DAY, so whole 400-year cycles (146097 days each) are
// counted in 128 bits, where they cannot overflow, and the calendar
// arithmetic sees only the place within a cycle.
using Wide = __int128;
constexpr long long kCycleDays = 146097;

Wide floorDiv(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Days since 1970-01-01 of the first of a month.
Wide daysFromCivil(Wide year, long month) {
  Wide cycles = floorDiv(year, 400);
  return cycles * kCycleDays + win::daysFromCivil(static_cast<long long>(year - cycles * 400), month, 1);
}

void civilFromDays(Wide z, long& y, long& m, long& d) {
  Wide cycles = floorDiv(z, kCycleDays);
  const win::CivilDate c = win::civilFromDays(static_cast<long long>(z - cycles * kCycleDays));
  y = static_cast<long>(c.year + cycles * 400);
  m = c.month;
  d = c.day;
}

const long long kEpoch = win::daysFromCivil(1800, 12, 28);  // day number 0
constexpr long kMaxDate = 2994626;                       // 31 December 9999

std::mutex gClockMu;
std::shared_ptr<Clock> gClock;

}  // namespace

std::int64_t SystemClock::nowMs() { return win::systemLocalMs(); }

std::int64_t ManualClock::nowMs() { return now_; }
void ManualClock::advanceMs(std::int64_t ms) { now_ += ms; }
void ManualClock::setMs(std::int64_t ms) { now_ = ms; }

Clock& clock() {
  std::lock_guard lock(gClockMu);
  if (!gClock) gClock = std::make_shared<SystemClock>();
  return *gClock;
}

void setClock(std::shared_ptr<Clock> c) {
  {
    std::lock_guard lock(gClockMu);
    gClock = std::move(c);
  }
  // The operating-system layer's local time follows this clock from now on.
  win::setLocalTimeSource([] { return clock().nowMs(); });
}

std::int64_t msFromDateTime(long date, long time) {
  long long days = date + kEpoch;
  return static_cast<std::int64_t>(days) * 86400000LL + (time > 0 ? (time - 1) * 10LL : 0);
}

bool isLeapYear(long y) { return win::isLeapYear(y); }

long daysInMonth(long m, long y) { return win::daysInMonth(m, y); }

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
  // Months outside 1..12 carry into the year; days carry past the first of the month.
  Wide m0 = Wide{month} - 1;
  Wide years = floorDiv(m0, 12);
  Wide n = daysFromCivil(Wide{year} + years, static_cast<long>(m0 - years * 12) + 1) + (Wide{day} - 1) - kEpoch;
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
