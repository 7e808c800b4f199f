#pragma once
// Threads racing a loader count their hits; on a busy machine they may not
// have run at all while a table was loaded. Once the final table stays, this
// gives them up to ten seconds to find it, so "some lookups hit" is checked
// against the code, not against the scheduler.

#include <atomic>
#include <chrono>
#include <thread>

inline void waitForHit(const std::atomic<long>& hits) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (hits.load() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
