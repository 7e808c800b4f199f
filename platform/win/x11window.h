#pragma once
// The desktop's top-level windows, for the window search of window.h,
// through X11 and the window manager's EWMH hints. Programs run under a
// Windows compatibility layer show their windows there too.
//
//   win::addWindowProvider(win::x11WindowProvider(), win::kX11WindowRank);
//
//   - a title maps to a window of _NET_CLIENT_LIST by _NET_WM_NAME (or WM_NAME);
//   - shown normally, restored or brought to the front: mapped, then
//     activated through _NET_ACTIVE_WINDOW; minimised: iconified; hidden:
//     withdrawn;
//   - a close request is _NET_CLOSE_WINDOW;
//   - ending the task ends the process _NET_WM_PID names, only when the
//     window's WM_CLIENT_MACHINE is this host (a number from another host
//     names some other process here);
//   - kept above the others through _NET_WM_STATE_ABOVE.
// Each call opens its own connection to the display, so no connection is held
// between commands and a display that went away is simply "not found". With no
// display (no DISPLAY, a Wayland session without XWayland) no title is found.
// Linked only by the programs that need it (the library winx11, on libX11).

#include <memory>
#include <string>

#include "platform/win/window.h"

namespace win {

inline constexpr int kX11WindowRank = 10;

// On the display named by displayName, or on $DISPLAY when it is empty.
std::shared_ptr<WindowProvider> x11WindowProvider(const std::string& displayName = {});

}  // namespace win
