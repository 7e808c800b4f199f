/*
 * Keeps the process-wide registry VXWINQ. INIT adds a row under a fresh registration number and
 * reports whether the name was already listed. KILL deletes only the row carrying its own number.
 * POST finds a row by name and posts to the thread recorded in it. All three work under the one
 * lock that every VXWINQCT shares.
 */
#include "strmgr/data/winq.h"

#include "platform/rt/event.h"
#include "platform/rt/string.h"

namespace lm {

rt::Queue<VXWINQT> VXWINQ;

namespace {

rt::CriticalSection& registryLock() {
  static rt::CriticalSection cs;
  return cs;
}

// Taken inside the registry's lock only.
long nextRegistration = 0;

const auto byName = rt::by(&VXWINQT::PROCNAME);
const auto byNumber = rt::by(&VXWINQT::WHND);

}  // namespace

VXWINQCT::VXWINQCT() : CRITSECT(&registryLock()) {}

VXWINQCT::~VXWINQCT() { VXWINQCT::KILL(); }

rt::BYTE VXWINQCT::INIT(rt::Queue<VXWINQT>& queue, rt::Window& window, std::string_view procName) {
  std::lock_guard lock(*CRITSECT);
  rt::BYTE result = 0;
  WINQ = &queue;
  std::string name = rt::UPPER(procName);
  queue.CLEAR();
  queue.PROCNAME = name;
  // The name is looked up before the new row goes in, so 1 means an earlier registration holds the
  // name.
  if (queue.find(byName) != 0) result = 1;
  WIN = &window;
  // Numbers are counted from 1 under the lock, so 0 keeps its meaning of not registered.
  WHND = ++nextRegistration;
  PROCNAME = name;
  queue.CLEAR();
  queue.WHND = WHND;
  queue.THREAD = rt::THREAD();
  queue.PROCNAME = name;
  queue.ADD(byNumber);
  return result;
}

void VXWINQCT::KILL() {
  if (!WINQ || WHND == 0) return;
  std::lock_guard lock(*CRITSECT);
  WINQ->CLEAR();
  WINQ->WHND = WHND;
  long row = WINQ->find(byNumber);
  if (row == 0) return;
  WINQ->GET(row);
  WINQ->DELETE();
}

rt::BYTE VXWINQCT::TAKEEVENT() { return 0; }

rt::BYTE VXWINQCT::POST(std::string_view procName, long event) {
  if (!WINQ) return 0;
  std::lock_guard lock(*CRITSECT);
  WINQ->CLEAR();
  WINQ->PROCNAME = rt::UPPER(procName);
  long row = WINQ->find(byName);
  if (row == 0) return 0;
  WINQ->GET(row);
  rt::POST(event, 0, WINQ->THREAD);
  return 1;
}

}  // namespace lm
