#pragma once
// Finding other programs' top-level windows by title and acting on them
// (FindWindowA, ShowWindow, EndTask, SendMessageTimeoutA, SetWindowPos).
//
// Windows are seen through providers, asked in the order of their rank:
//   - the runtime registers one over the process's own windows (rank 0);
//   - the X11 provider (x11window.h, a library of its own so that only the
//     programs that need it link libX11) sees the desktop's windows through
//     the window manager's EWMH hints;
//   - with no provider that knows a title, every title is "not found".
//
//   win::HWND w = win::FindWindowA(nullptr, "Untitled - Notepad");
//   if (w && !win::EndTask(w, FALSE, FALSE))
//     report(win::GetLastError(), win::systemErrorText(win::GetLastError()));
//
// A handle names its provider and that provider's window; it is 0 for none.
// A blank title never matches. Messages between programs are limited to the
// close request: any other message fails with ERROR_NOT_SUPPORTED, because a
// message whose parameters are pointers cannot cross between processes here.
// Failures set GetLastError.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/win/lasterror.h"
#include "platform/win/shell.h"  // SW_SHOWNORMAL

namespace win {

using HWND = std::uintptr_t;
using UINT = unsigned int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// ShowWindow's states (SW_SHOWNORMAL, 1, is shell.h's).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr int SW_FORCEMINIMIZE = 11;

inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

inline const HWND HWND_TOPMOST = static_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;

inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_TIMEOUT = 1460;

// The windows one provider knows. Ids are the provider's own, never 0.
class WindowProvider {
 public:
  virtual ~WindowProvider() = default;
  // The top-level window whose title is exactly title (never blank); 0 when none.
  virtual std::uint64_t find(std::string_view title) = 0;
  // One of the SW_ states.
  virtual bool show(std::uint64_t window, int state) = 0;
  // Asks the window to close, as its close box would; waits at most timeout
  // for the request to be taken.
  virtual bool requestClose(std::uint64_t window, std::chrono::milliseconds timeout) = 0;
  // Ends the task that owns the window without asking it.
  virtual bool endTask(std::uint64_t window) = 0;
  // Keeps the window above all others (or no longer).
  virtual bool setTopmost(std::uint64_t window, bool on) = 0;
};

// Adds a provider; lower ranks are asked first. Gives a number for removing it.
int addWindowProvider(std::shared_ptr<WindowProvider> provider, int rank);
void removeWindowProvider(int number);

// className must be null: windows are found by title only.
HWND FindWindowA(const char* className, const char* title);
// TRUE when done (unlike Windows, not the previous visibility).
BOOL ShowWindow(HWND window, int state);
// Ends the window's task: with force, at once; without, by asking the window
// to close (as WM_CLOSE does). shutDown is ignored.
BOOL EndTask(HWND window, BOOL shutDown, BOOL force);
// Only WM_CLOSE is carried (its parameters are ignored); waits at most
// timeout milliseconds. Gives non-zero when the message was delivered.
LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            std::uintptr_t* result);
// Only the z-order is honoured: HWND_TOPMOST or HWND_NOTOPMOST.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

}  // namespace win
