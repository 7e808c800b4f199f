/*
 * Numbers threads from one process-wide registry. A number is taken from the set of used numbers,
 * either the lowest free from 2 up or exactly 1. It is held while its thread lives, then erased,
 * and each erase wakes the joinThread waiters. START and startThreadOne hand a heap StartArgs to a
 * detached pthread that runs the start hooks, the procedure and the end hooks, then gives its
 * number back. A thread the runtime did not start is numbered lazily by THREAD through a
 * thread_local slot, whose destructor releases the number when the thread exits.
 */
#include "platform/rt/thread.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/rt/threaded.h"
#include "platform/rt/window_detail.h"

namespace rt {
namespace {

// One library's registration. The id is what unregisterThreadHooks matches, and an empty onStart
// or onEnd is skipped when hooks run.
struct Hook {
  int id;
  std::string library;
  std::function<void()> onStart, onEnd;
};

// used holds every number taken now, and ended is notified on each release. hooks stay in
// registration order, which the start and end hooks follow forwards and backwards.
struct Registry {
  std::mutex mu;
  std::condition_variable ended;
  std::set<long> used;
  std::vector<Hook> hooks;
  int nextHookId = 1;
  std::function<void(int)> haltHandler;
};

Registry& reg() {
  static Registry* r = new Registry;  // outlives every thread, including late thread exits
  return *r;
}

// Number 1 is only ever given by runProgram.
long takeNumber() {
  auto& r = reg();
  // Takes the lowest number not in used: with 1, 2 and 4 taken, n moves from 2 to 3, and 3 is
  // inserted and returned.
  long n = 2;
  {
    std::lock_guard lock(r.mu);
    while (r.used.count(n)) ++n;
    r.used.insert(n);
  }
  // The number's thread queue is cleared after the registry lock is dropped and before the number
  // is handed out.
  detail::clearThreadQueue(n);
  return n;
}

void releaseNumber(long n) {
  auto& r = reg();
  {
    std::lock_guard lock(r.mu);
    r.used.erase(n);
  }
  // Notified after the lock is released; each joinThread waiter wakes and re-tests whether its own
  // number is gone.
  r.ended.notify_all();
}

// The number of a thread the runtime did not start is taken on first use and
// given back when the thread ends.
struct ThreadSlot {
  long number = 0;
  bool started = false;  // start hooks ran, end hooks not yet
  bool owned = false;    // number released by the destructor
  bool foreign = false;  // not a runtime thread: never numbered
  // Only a number taken on this thread's behalf (owned) is released here. A runtime thread's
  // number is released by threadMain instead.
  ~ThreadSlot() {
    if (owned && number) releaseNumber(number);
  }
};

thread_local ThreadSlot tSlot;

struct StartArgs {
  Procedure proc;
  std::vector<std::string> args;
  long number;
};

void* threadMain(void* p) {
  // Takes ownership of the arguments allocated by startNumbered and frees them when the thread
  // returns.
  std::unique_ptr<StartArgs> a(static_cast<StartArgs*>(p));
  tSlot.number = a->number;
  runThreadStartHooks();
  // -1 means no Halt was thrown. A halt code is kept and acted on only after the end hooks have
  // run.
  int haltCode = -1;
  try {
    a->proc(a->args);
  } catch (const Halt& h) {
    haltCode = h.code;
  }
  runThreadEndHooks();
  // When no halt handler is installed, std::exit ends the process here, before the queue and the
  // number are released.
  if (haltCode >= 0) haltProgram(haltCode);
  detail::releaseThreadQueue();
  // Zeroed before the number is freed, so this thread no longer reports a number that another
  // thread may now take.
  tSlot.number = 0;
  releaseNumber(a->number);
  return nullptr;
}

// Claims one exact number. It returns false when that number is already used, which is how a
// second thread 1 is refused.
bool takeNumber(long n) {
  auto& r = reg();
  {
    std::lock_guard lock(r.mu);
    if (!r.used.insert(n).second) return false;
  }
  detail::clearThreadQueue(n);
  return true;
}

// When pthread_create fails, the arguments are freed, the number is given back and 0 is returned.
// Otherwise the number is returned at once, possibly before the new thread has run.
long startNumbered(long n, Procedure proc, long stackSize, std::vector<std::string> args) {
  auto* a = new StartArgs{std::move(proc), std::move(args), n};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The runtime's stack sizes are small; never go below the platform's default.
  std::size_t deflt = 0;
  pthread_attr_getstacksize(&attr, &deflt);
  // A request only ever raises the size. For example, with a default of 8388608 bytes, a request
  // of 65536 leaves the attribute unchanged.
  if (stackSize > 0 && static_cast<std::size_t>(stackSize) > deflt)
    pthread_attr_setstacksize(&attr, static_cast<std::size_t>(stackSize));
  // No one joins the pthread; joinThread waits on the number registry instead.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t t;
  int rc = pthread_create(&t, &attr, threadMain, a);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete a;
    releaseNumber(n);
    return 0;
  }
  return n;
}

}  // namespace

long START(Procedure proc, long stackSize, std::vector<std::string> args) {
  // The number is taken before the thread exists, so the caller gets it even when the procedure
  // ends at once. The result is 0 when creation fails.
  return startNumbered(takeNumber(), std::move(proc), stackSize, std::move(args));
}

long startThreadOne(std::function<void()> proc) {
  if (!takeNumber(1)) return 0;
  // Wraps the argument-less procedure to fit Procedure, with no arguments and the default stack.
  return startNumbered(1, [proc = std::move(proc)](const std::vector<std::string>&) { proc(); }, 0, {});
}

bool becomeThreadOne(bool& claimed) {
  claimed = false;
  // Already thread 1: success, and claimed stays false because nothing was taken by this call.
  if (tSlot.number == 1) return true;
  // A runtime thread keeps its number; a number taken on first use is given up.
  if ((tSlot.number != 0 && !tSlot.owned) || !takeNumber(1)) return false;
  // The old number is released only after 1 is secured, so a failed claim leaves the thread's
  // number as it was.
  if (tSlot.number != 0) releaseNumber(tSlot.number);
  tSlot.number = 1;
  tSlot.owned = true;
  claimed = true;
  return true;
}

void leaveThreadOne() {
  // Only a thread that claimed 1 through becomeThreadOne gives it back here. A thread started as 1
  // keeps it until threadMain ends.
  if (tSlot.number != 1 || !tSlot.owned) return;
  tSlot.number = 0;
  tSlot.owned = false;
  releaseNumber(1);
}

long THREAD() {
  if (tSlot.foreign) return 0;
  if (tSlot.number == 0) {
    tSlot.number = takeNumber();
    tSlot.owned = true;
  }
  return tSlot.number;
}

void leaveRuntime() {
  // A thread the runtime started (or runProgram made thread 1) keeps its number.
  if (tSlot.foreign || (tSlot.number && !tSlot.owned)) return;
  // Set before the release, so a later THREAD() on this thread gives 0 instead of taking a fresh
  // number.
  tSlot.foreign = true;
  if (tSlot.number) releaseNumber(tSlot.number);
  tSlot.number = 0;
  tSlot.owned = false;
}

bool isRuntimeThread() { return !tSlot.foreign; }

bool threadRunning(long number) {
  auto& r = reg();
  std::lock_guard lock(r.mu);
  return r.used.count(number) > 0;
}

bool joinThread(long number, std::chrono::milliseconds timeout) {
  auto& r = reg();
  std::unique_lock lock(r.mu);
  // Returns true at once when the number is already free. Otherwise it re-checks on each release
  // until the timeout.
  return r.ended.wait_for(lock, timeout, [&] { return r.used.count(number) == 0; });
}

std::vector<long> liveThreads() {
  auto& r = reg();
  std::lock_guard lock(r.mu);
  // std::set iterates in ascending order, so the list is sorted by number.
  return {r.used.begin(), r.used.end()};
}

int registerThreadHooks(std::string library, std::function<void()> onStart, std::function<void()> onEnd) {
  auto& r = reg();
  std::lock_guard lock(r.mu);
  // Ids start at 1 and are never reused within the process.
  int id = r.nextHookId++;
  r.hooks.push_back(Hook{id, std::move(library), std::move(onStart), std::move(onEnd)});
  return id;
}

void unregisterThreadHooks(int id) {
  auto& r = reg();
  std::lock_guard lock(r.mu);
  r.hooks.erase(std::remove_if(r.hooks.begin(), r.hooks.end(), [id](const Hook& h) { return h.id == id; }),
                r.hooks.end());
}

void runThreadStartHooks() {
  // A second call before runThreadEndHooks does nothing, so start hooks run once per start/end
  // pair.
  if (tSlot.started) return;
  tSlot.started = true;
  // The hooks are copied under the lock and run outside it. A hook may therefore register or
  // unregister hooks without taking the registry mutex twice. Such changes do not affect the copy
  // being run.
  std::vector<Hook> hooks;
  {
    std::lock_guard lock(reg().mu);
    hooks = reg().hooks;
  }
  for (auto& h : hooks)
    if (h.onStart) h.onStart();
}

void runThreadEndHooks() {
  if (!tSlot.started) return;
  tSlot.started = false;
  std::vector<Hook> hooks;
  {
    std::lock_guard lock(reg().mu);
    hooks = reg().hooks;
  }
  // Reverse registration order: the last registered library's end step runs first.
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->onEnd) it->onEnd();
  // THREAD declarations no library step released die with the thread.
  releaseThreadInstances();
}

void CriticalSection::requireHeld(const char* what) const {
  if (!heldByCurrentThread()) throw std::logic_error(std::string(what) + " needs the lock held");
}

void setHaltHandler(std::function<void(int)> handler) {
  std::lock_guard lock(reg().mu);
  reg().haltHandler = std::move(handler);
}

// The handler is copied under the lock and called without it, so the handler may itself call
// setHaltHandler.
void haltProgram(int code) {
  std::function<void(int)> h;
  {
    std::lock_guard lock(reg().mu);
    h = reg().haltHandler;
  }
  if (h) h(code);
  else std::exit(code);
}

}  // namespace rt
