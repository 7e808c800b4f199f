#pragma once
// Cancel clicked on a walk's progress window at a known record: the walk is
// held after that record until the click is queued, and its slice ends there.
// From then on each slice is one record long, so however fast the machine the
// walk takes at most the one record of the slice already queued when the
// click is taken, before the window closes.
//
//   HeldWalk walk(100);                       // before the walk starts
//   ... start the procedure, wait for its "Processing Records" window w ...
//   ASSERT_TRUE(walk.cancelAtTheRecord(w));   // 100 records taken, or 101

#include "platform/abc/process.h"
#include "platform/rt/windowbackend.h"
#include "support/hold_point.h"

class HeldWalk {
 public:
  explicit HeldWalk(long record) {
    abc::ReportManager::SliceEndsForTest = [this, record](long taken) {
      if (taken < record) return false;
      if (taken == record) held_.reach();
      return true;
    };
  }
  ~HeldWalk() {
    held_.release();
    abc::ReportManager::SliceEndsForTest = nullptr;
  }
  // Whether the walk is held at the record (it stays held).
  bool heldAtTheRecord() { return held_.waitReached(); }
  bool cancelAtTheRecord(const rt::WindowRef& progress) {
    if (!held_.waitReached()) return false;
    rt::UserInput cancel;
    cancel.event = rt::EVENT_Accepted;
    cancel.feq = abc::ReportManager::Progress_Cancel;
    bool queued = rt::postInput(progress, cancel) != 0;
    held_.release();
    return queued;
  }

 private:
  HoldPoint held_;
};
