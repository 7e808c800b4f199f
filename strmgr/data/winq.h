#pragma once
// The open-window registry: every procedure window of the string manager's
// procedure libraries registers itself by procedure name in the process-wide
// queue VXWINQ, so that a procedure can refuse a second window of itself while
// one is open on any thread, and so that any code can post an event to the
// thread that shows a named procedure's window.
//
//   VXWINQCT winq;                                   // one per procedure run
//   if (winq.INIT(VXWINQ, window, "ProB")) return abc::Level_Notify;  // already open
//   ...                                              // the destructor removes the row
//
// A row is found again by its registration number, never by the window:
// runtime windows come and go, and a closing procedure must remove only its
// own row, never the row of a window that a later procedure opened.

#include <string>
#include <string_view>

#include "platform/rt/queue.h"
#include "platform/rt/thread.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"

namespace lm {

struct VXWINQT {
  long WHND = 0;    // the registration's number: unique in the process, never reused
  long THREAD = 0;  // runtime thread number of the thread that opened the window
  std::string PROCNAME;  // procedure name in upper case
  long FLAG = 0;         // not set by the registry
};

// Process-wide; rows in ascending order of WHND. Guarded by the registry's
// critical section (every VXWINQCT holds it around its work).
extern rt::Queue<VXWINQT> VXWINQ;

class VXWINQCT {
 public:
  // CONSTRUCT: binds CRITSECT to the registry's one critical section.
  VXWINQCT();
  // DESTRUCT: KILL.
  virtual ~VXWINQCT();
  VXWINQCT(const VXWINQCT&) = delete;
  VXWINQCT& operator=(const VXWINQCT&) = delete;

  rt::CriticalSection* CRITSECT = nullptr;
  rt::Queue<VXWINQT>* WINQ = nullptr;
  long WHND = 0;  // this object's registration number, 0 before INIT
  rt::Window* WIN = nullptr;
  std::string PROCNAME;

  // Registers the window under the upper-cased procedure name; 1 when a
  // window of that name was already registered (the row is added all the same,
  // and KILL removes it).
  virtual rt::BYTE INIT(rt::Queue<VXWINQT>& queue, rt::Window& window, std::string_view procName);
  // Removes this object's own row; nothing when it has none.
  virtual void KILL();
  // Level:Benign for every event.
  virtual rt::BYTE TAKEEVENT();
  // Posts the event (no control) to the thread of the registered window of that
  // name; 1 when one was found.
  rt::BYTE POST(std::string_view procName, long event);
};

}  // namespace lm
