#include "strmgr/data/vxlockct.h"

#include "platform/rt/error.h"

namespace lm {

void VXLOCKCT::INIT(long tries) {
  LOCKEDQ = std::make_unique<rt::Queue<VXLOCKCT_LOCKEDQ>>();
  TRIES = tries;
}

void VXLOCKCT::ADDFILE(rt::File& file) {
  if (!LOCKEDQ) return;
  auto& q = *LOCKEDQ;
  q.buffer() = VXLOCKCT_LOCKEDQ{&file, 0, 0, 0};
  q.ADD();
}

rt::BYTE VXLOCKCT::CLOSEFILES() {
  if (!LOCKEDQ) return 0;
  auto& q = *LOCKEDQ;
  for (long n = 1; n <= q.RECORDS(); ++n) {
    q.GET(n);
    if (!q.FILE) continue;
    // The state is read, not probed by opening: an open attempt would take a
    // missing file for an open one and create it at KILL.
    q.OPENED = q.FILE->isOpen() ? 1 : 0;
    q.OPENMODE = q.FILE->openMode();
    q.PUT();
    if (q.OPENED) rt::CLOSE(*q.FILE);
  }
  return 0;
}

long VXLOCKCT::LOCKFILES() {
  if (!LOCKEDQ) return rt::err::IsLocked;
  auto& q = *LOCKEDQ;
  for (long pass = 1; pass <= TRIES; ++pass) {
    long failed = 0;
    for (long n = 1; n <= q.RECORDS() && !failed; ++n) {
      q.GET(n);
      if (!q.FILE) continue;
      if (!rt::LOCK(*q.FILE, 1)) {
        failed = rt::ERRORCODE();
        break;
      }
      q.LOCKED = 1;
      q.PUT();
    }
    if (!failed) return 0;
    RESET();
    // Waiting again cannot help a file that is not open.
    if (failed != rt::err::IsLocked) return failed;
  }
  return rt::err::IsLocked;
}

void VXLOCKCT::RESET() {
  if (!LOCKEDQ) return;
  auto& q = *LOCKEDQ;
  for (long n = 1; n <= q.RECORDS(); ++n) {
    q.GET(n);
    if (!q.LOCKED) continue;
    if (q.FILE) rt::UNLOCK(*q.FILE);
    q.LOCKED = 0;
    q.PUT();
  }
}

void VXLOCKCT::KILL() {
  if (!LOCKEDQ) return;
  auto& q = *LOCKEDQ;
  RESET();
  for (long n = 1; n <= q.RECORDS(); ++n) {
    q.GET(n);
    if (q.FILE && q.OPENED && !q.FILE->isOpen()) rt::OPEN(*q.FILE, static_cast<int>(q.OPENMODE));
  }
  LOCKEDQ.reset();
}

}  // namespace lm
