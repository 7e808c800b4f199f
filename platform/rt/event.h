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

// Whether the current EVENT:ScrollUp or EVENT:ScrollDown came from the mouse
// wheel over the list (which moves the list's rows, not its highlight) rather
// than from a key, the scroll bar or the program's own POST.
bool scrolledByWheel();

// SETKEYCODE: the key code KEYCODE() gives from now on in this event.
void SETKEYCODE(long keycode);
// Where the mouse was at the last click in the window of the current event,
// relative to its client area: in dialog units, in pixels while the
// window's PROP:Pixels is set.
long MOUSEX();
long MOUSEY();

// POST(event, feq, thread): queues an event for the window running on the
// thread (the calling thread when omitted or 0). An event posted to the
// calling thread keeps its KEYCODE(): the key stays the last one the user
// pressed, as a popup menu's item reports the right button that opened it.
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
