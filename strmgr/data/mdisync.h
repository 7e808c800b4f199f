#pragma once
// MDISYNCHRONIZATION: MDI children opened from several threads take turns:
// a procedure with one of these does not handle its window's open-window and
// gain-focus events until its window is really active (or minimised), and no
// other procedure gets through the same stage meanwhile. A deferred event
// goes back to the procedure's own thread as a notification and is posted
// again once the window is ready.
//
//   lm::MDISYNCHRONIZATION sync;          // before the window opens
//   w.OPEN();
//   while (w.ACCEPT()) {
//     if (sync.TAKEEVENT()) continue;     // taken over: skip it
//     ...
//   }
//
// Nothing here waits inside the event loop: the shared lock is only tried
// there, and a window that will not become ready, or a lock another window
// keeps, is given up after a bounded number of turns through the event
// queue, so the event is handled late rather than never. The constructor
// waits for the lock a bounded time too.

#include "platform/rt/types.h"

namespace lm {

class MDISYNCHRONIZATION {
 public:
  MDISYNCHRONIZATION();
  ~MDISYNCHRONIZATION();
  MDISYNCHRONIZATION(const MDISYNCHRONIZATION&) = delete;
  MDISYNCHRONIZATION& operator=(const MDISYNCHRONIZATION&) = delete;

  rt::BYTE CLOSEFLAG = 0;
  rt::BYTE OPENFLAG = 0;
  rt::BYTE GAINFLAG = 0;
  rt::BYTE LOCKED = 0;

  // Takes the shared lock when this object does not hold it; false when it
  // stayed with another holder (waiting at most `ms` milliseconds).
  bool WAIT(long ms = kWaitMs);
  void RELEASE();
  // 1: the event was taken over and the procedure skips it.
  rt::BYTE TAKEEVENT();

  // How long the constructor waits for the lock, and how many turns through
  // the event queue a deferred event may take.
  static constexpr long kWaitMs = 5000;
  static constexpr int kTurns = 200;

 private:
  bool ready() const;
  int openTurns_ = 0, gainTurns_ = 0;
};

}  // namespace lm
