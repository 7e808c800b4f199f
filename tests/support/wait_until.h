#pragma once
// Polls a condition until it holds, for up to a minute. The wait ends as soon
// as what it waits for has happened; the limit is long because a machine busy
// with other work can take many seconds to start a process, deliver a signal
// or run a thread, and only a hang should reach it. True when it held.

#include <chrono>
#include <thread>

inline constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

template <class Condition>
bool waitUntil(Condition holds, std::chrono::milliseconds limit = kWaitLimit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
