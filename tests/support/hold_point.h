#pragma once
// A point where a worker stops until the test lets it go, so that the test
// acts while the worker is at a known place instead of racing it.
//
//   HoldPoint held;
//   ... on the worker:  held.reach();            // waits here until released
//   ASSERT_TRUE(held.waitReached());              // the test, once it is there
//   ... act ...
//   held.release();
//
// Reached once: later calls of reach() go straight on. The destructor
// releases the worker, so a test that fails early leaves nothing stuck.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/wait_until.h"

class HoldPoint {
 public:
  ~HoldPoint() { release(); }
  void reach() {
    std::unique_lock lock(mu_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }
  bool waitReached(std::chrono::milliseconds limit = kWaitLimit) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, limit, [&] { return reached_; });
  }
  void release() {
    std::lock_guard lock(mu_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool reached_ = false, released_ = false;
};
