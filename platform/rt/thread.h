#pragma once
// Threads as the runtime numbers them, library thread hooks, and critical sections.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

using Procedure = std::function<void(const std::vector<std::string>&)>;

// START(procedure, stack size, arguments): runs the procedure on a new thread
// and gives its number. The new thread first runs every registered
// thread-start hook in registration order, and on its way out the thread-end
// hooks in reverse order. The stack size is honoured as a minimum.
long START(Procedure proc, long stackSize = 0, std::vector<std::string> args = {});

// THREAD(): this thread's number. The process's first thread is 1; every
// other thread gets the lowest free number, which is free again when it ends.
long THREAD();
bool threadRunning(long number);
// Waits for a started thread to end; false on time-out.
bool joinThread(long number, std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
// Numbers of the threads alive now, in order.
std::vector<long> liveThreads();

// A library's per-thread steps. Registration order is library order.
int registerThreadHooks(std::string library, std::function<void()> onStart, std::function<void()> onEnd);
void unregisterThreadHooks(int id);
// Runs the start hooks for the calling thread (the main thread runs them when
// its libraries load) and the end hooks; each runs at most once per thread.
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
class CriticalSection {
 public:
  void Wait() { mu_.lock(); }
  void Release() { mu_.unlock(); }
  void lock() { mu_.lock(); }
  void unlock() { mu_.unlock(); }
  bool try_lock() { return mu_.try_lock(); }

 private:
  std::recursive_mutex mu_;
};
using CriticalGuard = std::lock_guard<CriticalSection>;

}  // namespace rt
