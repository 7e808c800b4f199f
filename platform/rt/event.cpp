/*
 * Keeps one event queue per runtime thread number in a process-wide map under one mutex; each
 * queue has its own mutex and condition variable. post numbers each event from a global sequence
 * and records it as unfinished, and finish removes the number and wakes waiters, so waitFinished
 * lets a sender block until the receiver has handled it. threadQueue makes queues on demand and,
 * for the calling thread, arms a releaser that drops its queue when the thread ends. The rt
 * functions read and change the current event in the thread's ThreadUi.
 */
#include "platform/rt/event.h"

#include <atomic>
#include <cmath>

#include "platform/rt/equates.h"
#include "platform/rt/thread.h"
#include "platform/rt/window_detail.h"

namespace rt::detail {
namespace {

struct Queues {
  std::mutex mu;
  std::map<long, std::shared_ptr<ThreadQueue>> byThread;
};
Queues& queues() {
  static Queues* q = new Queues;  // outlives threads that end during exit
  return *q;
}
// One counter for all queues, so numbers are unique across threads and start at 1, leaving 0 to
// mean nothing was queued.
std::atomic<std::uint64_t> gSeq{0};

// A thread's queue goes when the thread ends, so that its number starts clean
// when it is given out again.
struct QueueReleaser {
  long thread = 0;
  ~QueueReleaser() { release(); }
  // Zeroing thread first makes a second call, from releaseThreadQueue and then the destructor, do
  // nothing.
  void release() {
    if (!thread) return;
    long n = thread;
    thread = 0;
    std::shared_ptr<ThreadQueue> q;
    {
      std::lock_guard lock(queues().mu);
      auto it = queues().byThread.find(n);
      if (it == queues().byThread.end()) return;
      q = it->second;
      queues().byThread.erase(it);
    }
    // Emptied under its own lock after leaving the map, so waiters still holding the queue wake
    // and find no unfinished events.
    std::lock_guard lock(q->mu);
    q->events.clear();
    q->unfinished.clear();
    q->cv.notify_all();
  }
};
thread_local QueueReleaser tReleaser;

}  // namespace

void releaseThreadQueue() { tReleaser.release(); }

void clearThreadQueue(long thread) {
  std::shared_ptr<ThreadQueue> stale;
  {
    std::lock_guard lock(queues().mu);
    auto it = queues().byThread.find(thread);
    if (it == queues().byThread.end()) return;
    stale = std::move(it->second);
    queues().byThread.erase(it);
  }
  // Whoever still waits on the old queue is told its events are gone.
  std::lock_guard lock(stale->mu);
  stale->events.clear();
  stale->unfinished.clear();
  stale->cv.notify_all();
}

std::shared_ptr<ThreadQueue> threadQueue(long thread) {
  // Only the calling thread's own queue is tied to its releaser; queues made for other threads are
  // not.
  if (thread == THREAD()) tReleaser.thread = thread;
  std::lock_guard lock(queues().mu);
  auto& q = queues().byThread[thread];
  if (!q) q = std::make_shared<ThreadQueue>();
  return q;
}

namespace {
// Numbers the event and queues it; the queue's lock is held.
std::uint64_t enqueue(ThreadQueue& q, PostedEvent&& e, bool front) {
  // gSeq is atomic because posts to different queues hold different locks.
  const std::uint64_t seq = e.seq = ++gSeq;
  q.unfinished.insert(seq);
  if (front) q.events.push_front(std::move(e));
  else q.events.push_back(std::move(e));
  return seq;
}
}  // namespace

std::uint64_t post(long thread, PostedEvent e, bool front) {
  if (!thread) thread = THREAD();
  if (!thread) return 0;  // a thread the runtime does not number has no queue
  auto q = threadQueue(thread);
  std::lock_guard lock(q->mu);
  const std::uint64_t seq = enqueue(*q, std::move(e), front);
  q->cv.notify_all();
  return seq;
}

std::uint64_t post(long thread, std::vector<PostedEvent> events) {
  if (!thread) thread = THREAD();
  if (!thread || events.empty()) return 0;
  auto q = threadQueue(thread);
  std::lock_guard lock(q->mu);
  std::uint64_t seq = 0;
  // All events go in under one lock, in order, and the last one's number is returned.
  for (auto& e : events) seq = enqueue(*q, std::move(e), false);
  q->cv.notify_all();
  return seq;
}

void finish(ThreadQueue& q, std::uint64_t seq) {
  if (!seq) return;
  std::lock_guard lock(q.mu);
  auto it = q.unfinished.find(seq);
  if (it == q.unfinished.end()) return;
  q.unfinished.erase(it);
  if (!q.unfinished.count(seq)) q.cv.notify_all();
}

bool waitFinished(long thread, std::uint64_t seq, std::chrono::milliseconds timeout) {
  auto q = threadQueue(thread);
  std::unique_lock lock(q->mu);
  // Also ends when the thread stops running, so a sender is not held by a receiver that is gone;
  // false means the timeout passed.
  return q->cv.wait_for(lock, timeout, [&] { return !q->unfinished.count(seq) || !threadRunning(thread); });
}

void abandonThread(long thread) {
  auto q = threadQueue(thread);
  std::lock_guard lock(q->mu);
  q->abandoned = true;
  q->cv.notify_all();
}

ThreadUi& ui() {
  thread_local ThreadUi u;
  return u;
}

}  // namespace rt::detail

namespace rt {

long EVENT() { return detail::ui().current.event; }
long FIELD() { return detail::ui().current.feq; }
long KEYCODE() { return detail::ui().current.keycode; }
long KEYCHAR() { return detail::ui().current.keychar; }
bool scrolledByWheel() { return detail::ui().current.wheel; }

void SETKEYCODE(long keycode) { detail::ui().current.keycode = keycode; }

namespace {
long mouseAt(bool x) {
  auto* w = detail::ui().accepting;
  if (!w) return 0;
  std::lock_guard lock(w->mu);
  double v = x ? w->mouseX : w->mouseY;
  // Under PROP:Pixels the stored position is scaled and then floored, e.g. 10.6 scaled by 1.5
  // gives 15.
  if (detail::flagOn(w->self, PROP_Pixels)) v *= x ? pixelScale().x : pixelScale().y;
  return static_cast<long>(std::floor(v));
}
}  // namespace

long MOUSEX() { return mouseAt(true); }
long MOUSEY() { return mouseAt(false); }

void POST(long event, long feq, long thread) {
  detail::PostedEvent e;
  e.event = event;
  e.feq = feq;
  // Only a post to the calling thread copies its current key code into the event.
  if (!thread || thread == THREAD()) e.keycode = detail::ui().current.keycode;
  detail::post(thread, std::move(e));
}

void CYCLE() {
  auto& u = detail::ui();
  if (!u.accepting) return;
  if (u.current.event == EVENT_CloseWindow || u.current.event == EVENT_CloseDown) {
    std::lock_guard lock(u.accepting->mu);
    u.accepting->pendingClose = false;
  }
}

void NOTIFY(long code, long thread, long parameter) {
  detail::PostedEvent e;
  e.event = EVENT_Notify;
  e.notifyCode = code;
  // The sender's thread number travels with the event so that NOTIFICATION can report it.
  e.notifyThread = THREAD();
  e.notifyParam = parameter;
  detail::post(thread, std::move(e));
}

bool NOTIFICATION(long& code, long* thread, long* parameter) {
  const auto& c = detail::ui().current;
  if (c.event != EVENT_Notify) return false;
  code = c.notifyCode;
  if (thread) *thread = c.notifyThread;
  if (parameter) *parameter = c.notifyParam;
  return true;
}

}  // namespace rt
