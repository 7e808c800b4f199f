#pragma once
// VXLOCKCT: locks several data files together for a batch.
//
//   lm::VXLOCKCT locks;
//   locks.INIT(3);                       // three passes at most
//   locks.ADDFILE(*CODES); locks.ADDFILE(*LABELS);
//   locks.CLOSEFILES();                  // closes those open, remembering how
//   rt::OPEN(*CODES); rt::OPEN(*LABELS); // as the batch needs them
//   if (locks.LOCKFILES() == 0) { ...the batch... }
//   locks.KILL();                        // unlocks; reopens what was open before
//
// A pass locks the files in ADDFILE order, each waiting a second; when one
// stays locked by another holder the pass gives back what it took, so no
// file is ever left locked by a failed attempt. Only a LOCK that succeeded
// counts: a file the batch did not open cannot be locked, and LOCKFILES says
// so instead of reporting success.

#include <memory>

#include "platform/rt/file.h"
#include "platform/rt/queue.h"
#include "platform/rt/types.h"

namespace lm {

struct VXLOCKCT_LOCKEDQ {
  rt::File* FILE = nullptr;
  rt::BYTE LOCKED = 0;
  rt::BYTE OPENED = 0;     // open when CLOSEFILES ran
  rt::LONG OPENMODE = 0;   // the access mode it was open with
};

class VXLOCKCT {
 public:
  VXLOCKCT() = default;
  virtual ~VXLOCKCT() { KILL(); }
  VXLOCKCT(const VXLOCKCT&) = delete;
  VXLOCKCT& operator=(const VXLOCKCT&) = delete;

  rt::LONG TRIES = 0;
  std::unique_ptr<rt::Queue<VXLOCKCT_LOCKEDQ>> LOCKEDQ;

  void INIT(long tries);
  void ADDFILE(rt::File& file);
  // Closes every listed file that is open, noting its access mode. 0.
  rt::BYTE CLOSEFILES();
  // 0 when every file is locked; 32 when a file stayed locked by another
  // holder through every pass or there was no pass; another runtime error
  // (37: not open) at once when a file cannot be locked at all. Nothing stays
  // locked unless the result is 0.
  long LOCKFILES();
  // Unlocks what this object locked.
  virtual void RESET();
  // Reopens the files that were open before, with their own modes, then
  // RESET; nothing when already killed.
  void KILL();
};

}  // namespace lm
