#pragma once
// A window's message procedure (PROP:WndProc): where the messages of the
// operating-system services reach a window, the tray's clicks and the
// session's end among them. A program replaces it and passes on what it does
// not handle, as it would subclass a window:
//
//   rt::WindowProc previous = rt::SETWNDPROC(w.ref(), [&](auto h, auto m, auto wp, auto lp) {
//     if (m == 0x660) { rt::NOTIFY(0x661, w.ref().thread()); return win::LRESULT(0); }
//     return rt::CallWindowProc(previous, h, m, wp, lp);
//   });
//   ...
//   rt::SETWNDPROC(w.ref(), previous);   // before the window goes
//
// A window's handle is its number (WindowRef::id()). Messages are sent on
// the sender's thread, so a procedure only reads settings and notifies its
// window's thread. SIGTERM and the desktop's end of session query every
// window with a procedure of its own (WM_QUERYENDSESSION), then tell each
// whether the session ends (WM_ENDSESSION with 1 or 0); the program's
// activation changes arrive as WM_ACTIVATEAPP.

#include <functional>

#include "platform/rt/window.h"
#include "platform/win/tray.h"

namespace rt {

using WindowProc = std::function<win::LRESULT(win::HWND, win::UINT, win::WPARAM, win::LPARAM)>;

// Gives the procedure replaced; an empty procedure is the default one.
WindowProc SETWNDPROC(const WindowRef& w, WindowProc proc);
WindowProc WNDPROC(const WindowRef& w);
// The procedure, or the default one when it is empty (which answers 1 to
// WM_QUERYENDSESSION and 0 to everything else).
win::LRESULT CallWindowProc(const WindowProc& proc, win::HWND h, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);
// To the open window of that handle; 0 when there is none.
win::LRESULT SendMessage(win::HWND h, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// The end of the session: whether every window with a procedure of its own
// lets it end (true when there is none), then the outcome told to each
// (false when there is none). SIGTERM runs both.
bool queryEndSession();
bool endSession(bool ending);
void activateApp(bool active);

}  // namespace rt
