/*
 * Makes windows opened from several threads take turns on one process-wide lock, held from
 * construction to destruction. TAKEEVENT holds back open-window and gain-focus: each is sent to
 * the procedure's own thread as a notification, sent round again until the target window is active
 * or minimised, then posted anew with OPENFLAG or GAINFLAG set so the reposted copy reaches the
 * procedure.
 */
#include "strmgr/data/mdisync.h"

#include <chrono>
#include <thread>

#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"

namespace lm {

namespace {
// Shared by every object of the process.
rt::CriticalSection& sharedLock() {
  static rt::CriticalSection lock;
  return lock;
}
}  // namespace

MDISYNCHRONIZATION::MDISYNCHRONIZATION() {
  WAIT();
  // The first gain-focus passes to the procedure untouched, whether or not the lock was got.
  GAINFLAG = 1;
}

MDISYNCHRONIZATION::~MDISYNCHRONIZATION() {
  std::this_thread::yield();
  RELEASE();
}

bool MDISYNCHRONIZATION::WAIT(long ms) {
  if (LOCKED) return true;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (sharedLock().try_lock()) {
      LOCKED = 1;
      return true;
    }
    // Polled every 2 ms; with ms 0 a failed first try returns false at once.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void MDISYNCHRONIZATION::RELEASE() {
  if (!LOCKED) return;
  LOCKED = 0;
  sharedLock().unlock();
}

bool MDISYNCHRONIZATION::ready() const {
  rt::Window* w = rt::TARGET();
  // No target window counts as ready.
  return !w || w->getLong(0, rt::PROP_Active) || w->getLong(0, rt::PROP_Iconize);
}

rt::BYTE MDISYNCHRONIZATION::TAKEEVENT() {
  // Once the close has come back, every later event goes to the procedure.
  if (CLOSEFLAG) return 0;
  const long self = rt::THREAD();
  switch (rt::EVENT()) {
    case rt::EVENT_OpenWindow:
      if (OPENFLAG) {
        OPENFLAG = 0;
        return 0;
      }
      openTurns_ = 0;
      rt::NOTIFY(rt::EVENT_OpenWindow, self, 0);
      return 1;
    case rt::EVENT_GainFocus:
      if (GAINFLAG) {
        GAINFLAG = 0;
        return 0;
      }
      // Only tried here: another window's opening must not stop this loop.
      WAIT(0);
      gainTurns_ = 0;
      rt::NOTIFY(rt::EVENT_GainFocus, self, 0);
      return 1;
    case rt::EVENT_CloseWindow:
      // Deferred: the window stays open until the close comes back.
      rt::CYCLE();
      rt::NOTIFY(rt::EVENT_CloseWindow, self, 0);
      return 1;
    case rt::EVENT_Notify: {
      long code = 0, sender = 0;
      if (!rt::NOTIFICATION(code, &sender)) return 0;
      rt::Window* w = rt::TARGET();
      switch (code) {
        case rt::EVENT_OpenWindow:
          // Turns are counted from 0: notifications 1 to 199 go round again, and the 200th gives
          // up and posts the event anyway; a ready window ends the turns at once.
          if (!ready() && ++openTurns_ < kTurns) {
            if (w) w->set(0, rt::PROP_Active, 1L);
            rt::NOTIFY(rt::EVENT_OpenWindow, sender, 0);
            return 1;
          }
          std::this_thread::yield();
          // The lock is let go at open; the gain-focus that follows tries for it again.
          RELEASE();
          rt::POST(rt::EVENT_OpenWindow, 0, sender);
          OPENFLAG = 1;
          return 0;
        case rt::EVENT_GainFocus:
          // Not ready, or the lock is still another window's: another turn.
          if ((!ready() || !WAIT(0)) && ++gainTurns_ < kTurns) {
            std::this_thread::yield();
            if (w) w->set(0, rt::PROP_Active, 1L);
            rt::NOTIFY(rt::EVENT_GainFocus, sender, 0);
            return 1;
          }
          RELEASE();
          GAINFLAG = 1;
          rt::POST(rt::EVENT_GainFocus, 0, sender);
          return 1;
        case rt::EVENT_CloseWindow:
          CLOSEFLAG = 1;
          rt::POST(rt::EVENT_CloseWindow, 0, sender);
          return 1;
        default:
          return 0;
      }
    }
    default:
      return 0;
  }
}

}  // namespace lm
