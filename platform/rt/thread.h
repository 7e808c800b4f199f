#pragma once
// Threads as the runtime numbers them, library thread hooks, and critical sections.

#include <chrono>
#include <functional>
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace rt {

using Procedure = std::function<void(const std::vector<std::string>&)>;

// START(procedure, stack size, arguments): runs the procedure on a new thread
// and gives its number. The new thread first runs every registered
// thread-start hook in registration order, and on its way out the thread-end
// hooks in reverse order. The stack size is honoured as a minimum.
long START(Procedure proc, long stackSize = 0, std::vector<std::string> args = {});

// THREAD(): this thread's number. Thread 1 is the program's main thread, the
// one runProgram (program.h) runs main on; every other thread, whether START
// made it or it first asks here, gets the lowest free number from 2 up, which
// is free again when it ends.
long THREAD();
// For runProgram: makes the calling thread number 1 (false when 1 belongs to
// another thread or START made this thread; `claimed` tells whether this call
// took it) and gives it back; or starts a procedure as thread 1 (0
// when 1 is taken).
bool becomeThreadOne(bool& claimed);
void leaveThreadOne();
long startThreadOne(std::function<void()> proc);
bool threadRunning(long number);
// Makes the calling thread one the runtime does not number (a presentation
// backend's GUI thread, a test's robot thread): THREAD() gives 0 there from
// now on, and a number the thread held is free again, so the program's first
// procedure can be thread 1 on another thread.
void leaveRuntime();
bool isRuntimeThread();
// Waits for a started thread to end; false on time-out.
bool joinThread(long number, std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
// Numbers of the threads alive now, in order.
std::vector<long> liveThreads();

// A library's per-thread steps. Registration order is library order.
int registerThreadHooks(std::string library, std::function<void()> onStart, std::function<void()> onEnd);
void unregisterThreadHooks(int id);
// Runs the start hooks for the calling thread (thread 1 runs them when its
// libraries have loaded) and the end hooks. Start hooks run once until the end
// hooks have run; end hooks only after start hooks.
void runThreadStartHooks();
void runThreadEndHooks();

// HALT unwinds the calling thread by this exception; the thread's top level
// passes the code to the halt handler (by default the process exits with it).
struct Halt {
  int code;
};
void setHaltHandler(std::function<void(int)> handler);
void haltProgram(int code);

// A recursive critical section with the runtime's Wait/Release and C++ locking.
// Taking it again on the thread that holds it only counts: engines re-enter
// their lock once per record or text inside a held load or walk.
class CriticalSection {
 public:
  void Wait() { lock(); }
  void Release() { unlock(); }
  void lock() {
    auto self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a match cannot be stale.
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    mu_.lock();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
  }
  void unlock() {
    if (--depth_ == 0) {
      owner_.store(std::thread::id(), std::memory_order_relaxed);
      mu_.unlock();
    }
  }
  bool try_lock() {
    auto self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    if (!mu_.try_lock()) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }
  // Whether the calling thread holds the section: code that must run under
  // the lock checks it with requireHeld.
  bool heldByCurrentThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
  // Throws std::logic_error naming `what` when the calling thread does not hold it.
  void requireHeld(const char* what) const;

 private:
  std::mutex mu_;
  std::atomic<std::thread::id> owner_{};
  unsigned depth_ = 0;  // touched only by the holder
};
using CriticalGuard = std::lock_guard<CriticalSection>;

}  // namespace rt
