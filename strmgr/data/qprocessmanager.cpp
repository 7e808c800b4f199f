/*
 * Runs a job on the window's timer: OPEN sets the progress range and starts the timer, TAKEEVENT
 * turns button presses into cancel or pause and each timer tick into ASK, and ASK takes up to
 * RECORDSPERCYCLE items through NEXT. When NEXT fails, the matching TAKECOMPLETED, TAKENORECORDS
 * or TAKECANCELLED hook runs, then end stops the timer and marks the job ended through
 * PROGRESSCANCELLED.
 */
#include "strmgr/data/qprocessmanager.h"

#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"

namespace lm {

void QPROCESSMANAGERCLASS::INIT() {
  PROGRESSPAUSED = 0;
  PROGRESSCANCELLED = 0;
}

void QPROCESSMANAGERCLASS::OPEN() {
  // Kept from OPEN; before it, refresh uses the thread's current target.
  window_ = rt::TARGET();
  if (!window_) return;
  if (CONTROLPROGRESS) {
    window_->set(CONTROLPROGRESS, rt::PROP_RangeLow, 1L);
    window_->set(CONTROLPROGRESS, rt::PROP_RangeHigh, 100L);
  }
  if (running()) setWindowTimer(TIMER);
}

void QPROCESSMANAGERCLASS::defaults() {
  // Only zero settings are replaced, so values set earlier survive.
  if (!RECORDSPERCYCLE) RECORDSPERCYCLE = 1;
  if (!LOW) LOW = 1;
  if (!HIGH) HIGH = 100;
  if (!TIMER) TIMER = 10;
  PROGRESSCANCELLED = 0;
  RECORDSPROCESSED = 0;
}

void QPROCESSMANAGERCLASS::SETDEFAULT() {
  defaults();
  RECORDSTOPROCESS = 0;
  CLOSEWINDOWATEND = 1;
}

void QPROCESSMANAGERCLASS::SETCONTROLS(std::string_view completedText, long progress, long cancel, long text,
                                       long pause) {
  SETCONTROLPROGRESS(progress);
  SETCONTROLCANCEL(cancel);
  SETCONTROLTEXT(text);
  SETCONTROLPAUSE(pause);
  SETCOMPLETEDTEXT(completedText);
}

void QPROCESSMANAGERCLASS::RESET() {
  defaults();
  refresh();
}

void QPROCESSMANAGERCLASS::RUN() {
  // SETDEFAULT sets CLOSEWINDOWATEND to 1, so SETCLOSEWINDOW has to follow RUN.
  SETDEFAULT();
  RECORDSTOPROCESS = GETRECORDSTOPROCESS();
  refresh();
}

void QPROCESSMANAGERCLASS::SETPROGRESSLIMITS(long timer, long perCycle) {
  TIMER = timer;
  RECORDSPERCYCLE = perCycle;
  LOW = 1;
  HIGH = 100;
}

long QPROCESSMANAGERCLASS::GETPORCENTILE() {
  if (RECORDSTOPROCESS == 0) return 0;
  // Widened before multiplying; the division truncates, so 2 of 3 items shows 66.
  return static_cast<long>(static_cast<long long>(RECORDSPROCESSED) * 100 / RECORDSTOPROCESS);
}

void QPROCESSMANAGERCLASS::refresh() {
  rt::Window* w = window_ ? window_ : rt::TARGET();
  if (!w) return;
  long pct = GETPORCENTILE();
  if (CONTROLPTEXT) {
    w->set(CONTROLPTEXT, rt::PROP_Text, std::to_string(pct) + "% " + COMPLETEDTEXT.clip());
    w->DISPLAY(CONTROLPTEXT);
  }
  if (CONTROLPROGRESS) {
    w->set(CONTROLPROGRESS, rt::PROP_Progress, pct);
    w->DISPLAY(CONTROLPROGRESS);
  }
}

long QPROCESSMANAGERCLASS::windowTimer() const { return window_ ? window_->getLong(0, rt::PROP_Timer) : 0; }

void QPROCESSMANAGERCLASS::setWindowTimer(long t) {
  if (window_ && window_->isOpen()) window_->set(0, rt::PROP_Timer, t);
}

void QPROCESSMANAGERCLASS::postCloseAtEnd() {
  if (CLOSEWINDOWATEND) rt::POST(rt::EVENT_CloseWindow);
}

void QPROCESSMANAGERCLASS::TAKENORECORDS() { postCloseAtEnd(); }
void QPROCESSMANAGERCLASS::TAKECANCELLED() { postCloseAtEnd(); }
void QPROCESSMANAGERCLASS::TAKECOMPLETED() { postCloseAtEnd(); }

void QPROCESSMANAGERCLASS::end() {
  CLOSE();
  PROGRESSCANCELLED = 1;
  setWindowTimer(0);
}

rt::BYTE QPROCESSMANAGERCLASS::TAKEEVENT() {
  long e = rt::EVENT();
  if (e == rt::EVENT_Accepted && CONTROLCANCEL && rt::FIELD() == CONTROLCANCEL && !PROGRESSCANCELLED) {
    PROGRESSCANCELLED = 1;
    TAKECANCELLED();
    end();
  } else if (e == rt::EVENT_Accepted && CONTROLPAUSE && rt::FIELD() == CONTROLPAUSE && !PROGRESSPAUSED &&
             !PROGRESSCANCELLED) {
    SETPAUSE(1);
    TAKEPAUSED();
    setWindowTimer(0);
  } else if (e == rt::EVENT_Timer && running()) {
    ASK();
  }
  // Runs after every event: this is where a cleared pause, or a timer stopped elsewhere, restarts
  // the timer.
  if (windowTimer() == 0 && running()) setWindowTimer(TIMER);
  return 0;
}

void QPROCESSMANAGERCLASS::ASK() {
  if (!running()) return;
  for (long n = 0; n < RECORDSPERCYCLE; ++n) {
    if (NEXT()) {
      RECORDSPROCESSED = RECORDSPROCESSED + 1;
      // A non-zero VALIDATERECORD skips TAKERECORD, but the item is still counted and shown.
      if (!VALIDATERECORD()) TAKERECORD();
      refresh();
      continue;
    }
    // Whether anything was taken counts over the whole job, not this tick.
    if (GETEOF()) {
      if (RECORDSPROCESSED > 0)
        TAKECOMPLETED();
      else
        TAKENORECORDS();
    } else {
      TAKECANCELLED();
    }
    end();
    return;
  }
}

rt::BYTE QUEUEPROCESSMANAGERCLASS::NEXT() {
  // Rows are read 1-based, the next one being RECORDSPROCESSED+1; a read error ends the job like
  // the end of the queue.
  if (!Q || RECORDSPROCESSED + 1 > Q->RECORDS()) return 0;
  Q->GET(RECORDSPROCESSED + 1);
  return rt::ERRORCODE() == 0 ? 1 : 0;
}

}  // namespace lm
