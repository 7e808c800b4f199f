#pragma once
// The notification area (system tray) and the desktop session, as the
// Windows functions a program calls for them.
//
//   win::NOTIFYICONDATA nid{};                 // one icon of one window
//   nid.cbSize = 88; nid.hWnd = handle; nid.uID = 1; nid.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
//   nid.uCallbackMessage = 0x660; nid.hIcon = win::LoadTrayIcon("APP_ICO");
//   if (!win::Shell_NotifyIcon(win::NIM_ADD, nid)) ...   // no tray: GetLastError() says why
//
// A click on the icon reaches the window as its callback message, the mouse
// message in lParam (WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK), through
// the message sink the runtime installs (its per-window message hooks).
//
// Where the icons show is a tray backend: the in-memory tray (the default:
// it holds the icons and a test clicks them with clickTrayIcon) or the
// desktop's, which a presentation backend installs; a desktop without a tray
// refuses NIM_ADD with ERROR_NOT_SUPPORTED.
//
// The session: SIGTERM, or the desktop saying the session ends, asks the
// session handler the runtime installs (the windows' answers to the end-of-
// session query); with no handler, or when no window takes part, SIGTERM
// ends the process as it would have.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/lasterror.h"

namespace win {

using HWND = std::uint64_t;  // the runtime's window number
using HICON = long;
using UINT = std::uint32_t;
using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;

inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;

inline constexpr DWORD NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4;

inline constexpr UINT WM_QUERYENDSESSION = 0x11, WM_ENDSESSION = 0x16, WM_ACTIVATEAPP = 0x1C;
inline constexpr UINT WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202, WM_LBUTTONDBLCLK = 0x203;
inline constexpr UINT WM_RBUTTONDOWN = 0x204, WM_RBUTTONUP = 0x205, WM_RBUTTONDBLCLK = 0x206;
inline constexpr int SW_RESTORE = 9;

// The record of Shell_NotifyIcon, field by field as the Windows one.
struct NOTIFYICONDATA {
  std::uint32_t cbSize = 0;
  HWND hWnd = 0;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = 0;
  std::string szTip;  // at most 63 characters are kept
};

// The icons the tray shows now.
struct TrayIcon {
  HWND hWnd = 0;
  UINT uID = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = 0;
  std::string tip;
};

class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  // False (with the reason in the last error) when the icon cannot be shown.
  virtual bool add(const TrayIcon& icon) = 0;
  virtual bool modify(const TrayIcon& icon) = 0;
  virtual void remove(HWND hWnd, UINT uID) = 0;
};

// The backend in force (the in-memory tray unless one was installed);
// nullptr puts the in-memory tray back.
void setTrayBackend(std::shared_ptr<TrayBackend> b);

// Shell_NotifyIcon: add, modify or delete the window's icon. Modify and
// delete of an icon the tray does not hold fail with ERROR_INVALID_PARAMETER.
bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data);
// The handle of the small icon of that resource name (an icon file's name
// with "." for its last "_" when it is a file), 0 when the name is blank.
HICON LoadTrayIcon(const std::string& name);
// The resource name an icon handle was loaded from.
std::string trayIconName(HICON icon);

// The in-memory tray: the icons shown, and a click on one of them (the mouse
// message the tray sends); false when there is no such icon.
std::vector<TrayIcon> trayIcons();
bool clickTrayIcon(HWND hWnd, UINT uID, UINT mouseMessage);

// Where the tray's and the session's messages go: the window's message
// procedure as the runtime keeps it. Without a sink they go nowhere (0).
using MessageSink = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
void setMessageSink(MessageSink sink);
LRESULT sendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The session's end: the handler answers whether any window took part; the
// first handler set also makes SIGTERM ask it. endSession() is what the
// desktop calls when its session ends.
void setSessionHandler(std::function<bool()> handler);
bool endSession();

}  // namespace win
