#pragma once
// Events: each thread has its own queue; a window's ACCEPT takes the next
// event from it. The numbers are the runtime's (equates.h).

#include <optional>

namespace rt {

// The event the thread's current ACCEPT returned, the control it is for (0
// for a window event) and the key that caused it.
long EVENT();
long FIELD();
long KEYCODE();
// The character the key typed (what KEYCODE codes as a letter's upper-case
// code, +100h with Shift): 'a' for A, 'A' for Shift+A; 0 when the event came
// from no key or the key types nothing.
long KEYCHAR();

// POST(event, feq, thread): queues an event for the window running on the
// thread (the calling thread when omitted or 0).
void POST(long event, long feq = 0, long thread = 0);

// CYCLE for an EVENT:CloseWindow or EVENT:CloseDown: the window stays open.
// (Continue the loop as usual; for other events CYCLE changes nothing.)
void CYCLE();

// NOTIFY(code, thread, parameter): sends EVENT:Notify to a thread's window;
// the receiver reads the code, the sender's thread and the parameter with
// NOTIFICATION, which is false when the current event is not a notification.
void NOTIFY(long code, long thread = 0, long parameter = 0);
bool NOTIFICATION(long& code, long* thread = nullptr, long* parameter = nullptr);

}  // namespace rt
