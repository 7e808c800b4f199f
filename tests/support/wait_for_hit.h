#pragma once
// Threads racing a loader count their hits; on a busy machine they may not
// have run at all while a table was loaded. Once the final table stays, this
// gives them time to find it, so "some lookups hit" is checked against the
// code, not against the scheduler.

#include <atomic>

#include "support/wait_until.h"

inline void waitForHit(const std::atomic<long>& hits) {
  waitUntil([&] { return hits.load() != 0; });
}
