/*
 * Tests the runtime's thread services: numbering of threads started inside runProgram, per-library
 * start and end hooks, a Halt thrown in a thread, the recursive critical section, a manual clock
 * behind TODAY and CLOCK, the trace sink and the record of beeps, and per-thread instances.
 * Several tests install process-wide hooks (thread hooks, halt handler, clock, trace sink) and
 * remove them before returning so later tests run without them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/date.h"
#include "platform/rt/program.h"
#include "platform/rt/thread.h"
#include "platform/rt/threaded.h"
#include "platform/rt/trace.h"

namespace {

TEST(Threads, NumberingTakesTheLowestFreeNumber) {
  EXPECT_NE(rt::THREAD(), 1);  // only the program's main thread is 1
  rt::runProgram(0, nullptr, {}, [] {
    EXPECT_EQ(rt::THREAD(), 1);
    std::atomic<bool> release{false};
    std::atomic<long> seen{0};
    // hold spins until release is set, so a and b are both alive when numbered and b cannot reuse
    // a's number.
    auto hold = [&](const std::vector<std::string>&) {
      while (!release) std::this_thread::yield();
    };
    long a = rt::START(hold);
    long b = rt::START(hold);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    release = true;
    EXPECT_TRUE(rt::joinThread(a));
    EXPECT_TRUE(rt::joinThread(b));
    // Both earlier threads are joined, so numbers 2 and 3 are free again; the argument list given
    // after 25000 reaches the body as args.
    long c = rt::START([&](const std::vector<std::string>& args) {
      seen = rt::THREAD();
      EXPECT_EQ(args, (std::vector<std::string>{"x", "y"}));
    }, 25000, {"x", "y"});
    EXPECT_EQ(c, 2);  // 2 is free again
    EXPECT_TRUE(rt::joinThread(c));
    // The body's own THREAD() matches the number START returned.
    EXPECT_EQ(seen, 2);
    return 0;
  });
}

TEST(Threads, HooksRunInLibraryOrderAndEndInReverse) {
  std::mutex mu;
  std::vector<std::string> log;
  auto note = [&](std::string s) {
    std::lock_guard lock(mu);
    log.push_back(std::move(s));
  };
  // f is registered before u, so start hooks run f then u and end hooks run in reverse, u then f,
  // around the body.
  int f = rt::registerThreadHooks("lmsmf", [&] { note("start f"); }, [&] { note("end f"); });
  int u = rt::registerThreadHooks("lmsmu", [&] { note("start u"); }, [&] { note("end u"); });
  long t = rt::START([&](const std::vector<std::string>&) { note("body"); });
  ASSERT_TRUE(rt::joinThread(t));
  // Unregistering keeps these hooks out of threads started by later tests.
  rt::unregisterThreadHooks(f);
  rt::unregisterThreadHooks(u);
  EXPECT_EQ(log, (std::vector<std::string>{"start f", "start u", "body", "end u", "end f"}));
}

TEST(Threads, HaltEndsTheThreadAndReachesTheHandler) {
  std::atomic<int> code{-1};
  rt::setHaltHandler([&](int c) { code = c; });
  // Throwing Halt ends only this thread: joinThread still succeeds and the handler receives the
  // code 3.
  long t = rt::START([](const std::vector<std::string>&) { throw rt::Halt{3}; });
  ASSERT_TRUE(rt::joinThread(t));
  EXPECT_EQ(code, 3);
  rt::setHaltHandler(nullptr);
}

TEST(Threads, CriticalSectionIsRecursiveAndKnowsItsHolder) {
  rt::CriticalSection cs;
  EXPECT_FALSE(cs.heldByCurrentThread());
  EXPECT_THROW(cs.requireHeld("step"), std::logic_error);
  cs.lock();
  // A second lock on the same thread does not block; one unlock then leaves one hold still in
  // place.
  cs.lock();
  cs.unlock();
  EXPECT_TRUE(cs.heldByCurrentThread());  // still held once
  EXPECT_NO_THROW(cs.requireHeld("step"));
  bool elsewhere = true;
  // The holder is tracked per thread, so another thread sees false while this one holds the
  // section.
  std::thread([&] { elsewhere = cs.heldByCurrentThread(); }).join();
  EXPECT_FALSE(elsewhere);
  cs.unlock();
  EXPECT_FALSE(cs.heldByCurrentThread());
}

TEST(Clock, ManualClockDrivesTodayAndClock) {
  // The clock starts at time 1; CLOCK counts hundredths of a second, so 90 250 ms later it reads 1
  // + 9025 = 9026.
  auto manual = std::make_shared<rt::ManualClock>(rt::msFromDateTime(rt::DATE(3, 15, 2024), 1));
  rt::setClock(manual);
  EXPECT_EQ(rt::TODAY(), rt::DATE(3, 15, 2024));
  EXPECT_EQ(rt::CLOCK(), 1);
  manual->advanceMs(90 * 1000 + 250);
  EXPECT_EQ(rt::CLOCK(), 9026);
  // A full day later TODAY moves on to the next date.
  manual->advanceMs(24LL * 3600 * 1000);
  EXPECT_EQ(rt::TODAY(), rt::DATE(3, 16, 2024));
  rt::setClock(nullptr);
}

TEST(Trace, SinkReceivesLinesAndBeepsAreRecorded) {
  std::vector<std::string> lines;
  rt::setTraceSink([&](std::string_view l) { lines.emplace_back(l); });
  rt::debugOutput("`lmsmf - Program Started -");
  rt::setTraceSink(nullptr);
  // With no sink set, this line is dropped, so only the first line was collected.
  rt::debugOutput("dropped");
  EXPECT_EQ(lines, (std::vector<std::string>{"`lmsmf - Program Started -"}));
  // Clearing first leaves only this BEEP(16) in the record.
  rt::clearBeeps();
  rt::BEEP(16);
  EXPECT_EQ(rt::beeps(), (std::vector<unsigned>{16}));
}

}  // namespace

namespace {

// Counts live Counted objects; atomic because the worker thread changes it while the test thread
// reads it.
std::atomic<int> gAlive{0};
struct Counted {
  Counted() { ++gAlive; }
  ~Counted() { --gAlive; }
};

// A THREAD declaration's instance lives from first use until release() or the
// end of the thread, after the thread's end steps (which may still use it).
TEST(Threads, ThreadInstancesLiveUntilReleasedOrTheThreadsEnd) {
  // Static so the capture-free thread body can reach them; each thread gets its own instance of
  // each.
  static rt::Threaded<Counted> one, two;
  std::atomic<int> aliveAtEndStep{-1};
  // The end hook reads gAlive during the thread's end steps, before its instances are destroyed.
  int hooks = rt::registerThreadHooks("lib", nullptr, [&] { aliveAtEndStep = gAlive.load(); });
  long t = rt::START([](const std::vector<std::string>&) {
    EXPECT_EQ(gAlive, 0);
    one.get();
    two.get();
    EXPECT_EQ(gAlive, 2);
    one.release();
    EXPECT_EQ(gAlive, 1);
    // get() after release() makes a fresh instance, so two instances are alive again when the end
    // step runs.
    one.get();
  });
  ASSERT_TRUE(rt::joinThread(t));
  rt::unregisterThreadHooks(hooks);
  EXPECT_EQ(aliveAtEndStep, 2);
  // Once the thread has ended, both of its instances are gone.
  EXPECT_EQ(gAlive, 0);
}

}  // namespace
