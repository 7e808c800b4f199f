#pragma once
// QPROCESSMANAGERCLASS: a batch job run a few items per tick of the window's
// timer, so the window stays responsive; it shows a percentage in a text
// control and a progress bar and offers cancel and pause buttons. A derived
// class says what an item is (NEXT, GETRECORDSTOPROCESS) and what to do with
// it (TAKERECORD); QUEUEPROCESSMANAGERCLASS walks the rows of a queue.
//
//   lm::QUEUEPROCESSMANAGERCLASS job;          // with TAKERECORD overridden
//   job.INIT(rows);
//   job.SETCONTROLS("done", Progress, Cancel, Percent, Pause);
//   job.RUN();                                 // resets; counts the rows
//   job.SETPROGRESSLIMITS(10, 2);              // timer, items per tick
//   w.OPEN(); job.OPEN();                      // starts the window's timer
//   while (w.ACCEPT()) job.TAKEEVENT();
//   job.KILL();
//
// The percentage is truncated, so 100 shows only when every item is taken.
// Once the job has ended the timer is stopped; while it is paused the timer
// rests and TAKEEVENT starts it again when the caller clears the pause.

#include <string>

#include "platform/rt/queue.h"
#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"

namespace lm {

class QPROCESSMANAGERCLASS {
 public:
  QPROCESSMANAGERCLASS() = default;
  virtual ~QPROCESSMANAGERCLASS() = default;
  QPROCESSMANAGERCLASS(const QPROCESSMANAGERCLASS&) = delete;
  QPROCESSMANAGERCLASS& operator=(const QPROCESSMANAGERCLASS&) = delete;

  rt::LONG CONTROLPTEXT = 0;
  rt::LONG CONTROLCANCEL = 0;
  rt::LONG CONTROLPAUSE = 0;
  rt::LONG CONTROLPROGRESS = 0;
  rt::String<100> COMPLETEDTEXT;
  rt::LONG RECORDSPROCESSED = 0;
  rt::LONG RECORDSTOPROCESS = 0;
  rt::LONG RECORDSPERCYCLE = 0;
  rt::SHORT LOW = 1;
  rt::SHORT HIGH = 100;
  rt::LONG TIMER = 0;  // hundredths of a second
  rt::BYTE CLOSEWINDOWATEND = 0;
  rt::BYTE PROGRESSCANCELLED = 0;  // the job has ended
  rt::BYTE PROGRESSPAUSED = 0;

  virtual void INIT();
  // The window the job runs in is the thread's target window at OPEN.
  virtual void OPEN();
  virtual void CLOSE() {}
  virtual void SETDEFAULT();
  virtual rt::BYTE ISPAUSED() { return PROGRESSPAUSED; }
  virtual void SETPAUSE() { SETPAUSE(PROGRESSPAUSED ? 0 : 1); }
  virtual void SETPAUSE(rt::BYTE paused) { PROGRESSPAUSED = paused; }
  virtual void SETTIMER(long t) { TIMER = t; }
  virtual void SETCONTROLS(std::string_view completedText, long progress, long cancel, long text, long pause);
  virtual void SETCONTROLPROGRESS(long feq) { CONTROLPROGRESS = feq; }
  virtual void SETCONTROLCANCEL(long feq) { CONTROLCANCEL = feq; }
  virtual void SETCONTROLTEXT(long feq) { CONTROLPTEXT = feq; }
  virtual void SETCONTROLPAUSE(long feq) { CONTROLPAUSE = feq; }
  virtual void SETCOMPLETEDTEXT(std::string_view text) { COMPLETEDTEXT = text; }
  virtual void RESET();
  virtual void RUN();
  // One tick: up to RECORDSPERCYCLE items.
  virtual void ASK();
  virtual void KILL() {}
  // Every event of the window; always 0.
  virtual rt::BYTE TAKEEVENT();
  virtual void TAKERECORD() {}
  virtual rt::BYTE VALIDATERECORD() { return 0; }
  virtual long GETPORCENTILE();
  virtual void TAKENORECORDS();
  virtual void TAKECANCELLED();
  virtual void TAKEPAUSED() {}
  virtual void TAKECOMPLETED();
  virtual rt::BYTE NEXT() { return 0; }
  virtual long GETRECORDSTOPROCESS() { return 0; }
  virtual rt::BYTE GETEOF() { return RECORDSPROCESSED == RECORDSTOPROCESS ? 1 : 0; }

  void SETCLOSEWINDOW(rt::BYTE b) { CLOSEWINDOWATEND = b; }
  void SETPROGRESSLIMITS(long timer, long perCycle);

 protected:
  rt::Window* window_ = nullptr;

 private:
  void defaults();
  void refresh();
  void end();
  void postCloseAtEnd();
  long windowTimer() const;
  void setWindowTimer(long t);
  bool running() const { return !PROGRESSCANCELLED && !PROGRESSPAUSED; }
};

class QUEUEPROCESSMANAGERCLASS : public QPROCESSMANAGERCLASS {
 public:
  rt::QueueBase* Q = nullptr;
  using QPROCESSMANAGERCLASS::INIT;
  virtual void INIT(rt::QueueBase& q) {
    Q = &q;
    INIT();
  }
  rt::BYTE NEXT() override;
  long GETRECORDSTOPROCESS() override { return Q ? Q->RECORDS() : 0; }
};

}  // namespace lm
