#pragma once
// The clock behind TODAY, CLOCK and window timers. Tests install a manual
// clock so that time-driven code runs instantly and repeatably.

#include <cstdint>
#include <memory>

namespace rt {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local wall-clock time in milliseconds since 1970-01-01 00:00 local time.
  virtual std::int64_t nowMs() = 0;
  // A manual clock only moves when told to; waits on it never block.
  virtual bool manual() const { return false; }
  virtual void advanceMs(std::int64_t) {}
};

class SystemClock : public Clock {
 public:
  std::int64_t nowMs() override;
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(std::int64_t startMs = 0) : now_(startMs) {}
  std::int64_t nowMs() override;
  bool manual() const override { return true; }
  void advanceMs(std::int64_t ms) override;
  void setMs(std::int64_t ms);

 private:
  std::int64_t now_;
};

// The clock in force (the system clock unless one was installed).
Clock& clock();
// Installs a clock; nullptr puts the system clock back.
void setClock(std::shared_ptr<Clock> c);

// Milliseconds since 1970-01-01 local for a runtime date and time.
std::int64_t msFromDateTime(long date, long time);

}  // namespace rt
