#pragma once
// WINDOWEXTENDERCLASS: a window that hides in the tray when it is minimised
// (or when the program loses the focus), reports clicks on its tray icon to
// overridable methods, and decides whether the session may end while it runs.
//
//   struct Main : lm::WINDOWEXTENDERCLASS {
//     void TRAYICONMOUSELEFT() override { RESTOREFROMTRAY(); }
//   } ext;
//   w.OPEN();
//   ext.INIT(w, 1, 1, "APP.ICO", "My program");
//   while (w.ACCEPT()) { ext.TAKEEVENT(); ... }
//
// It puts its own message procedure on the window, which turns the tray's
// clicks (660h) into notifications 661h (left click), 662h (right click),
// 663h (left double click) and 664h (right double click) to the window's
// thread, the end of the session into the close-down event, and the loss of
// the program's focus into 205h. Each extender is bound to its own window.
// Where no tray can show the icon, minimising the window asks it to
// maximise instead, so it never disappears. On this system the desktop
// reports no right double click, so 664h comes only from a program's own
// tray.

#include <atomic>
#include <optional>
#include <string_view>

#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"
#include "platform/rt/window_message.h"
#include "platform/win/tray.h"

namespace lm {

class WINDOWEXTENDERCLASS {
 public:
  WINDOWEXTENDERCLASS() = default;
  virtual ~WINDOWEXTENDERCLASS();
  WINDOWEXTENDERCLASS(const WINDOWEXTENDERCLASS&) = delete;
  WINDOWEXTENDERCLASS& operator=(const WINDOWEXTENDERCLASS&) = delete;

  rt::Window* MAINWINDOW = nullptr;
  WINDOWEXTENDERCLASS* PRVWINEXT = nullptr;
  rt::WindowProc ORIGWNDPROC;
  rt::BYTE ALLOWTRAYICON = 0;
  rt::BYTE TOTRAYONLOSEFOCUS = 0;
  rt::BYTE ALLOWSHUTDOWN = 0;
  rt::BYTE ONTRAY = 0;
  rt::BYTE ONSHUTDOWN = 0;
  struct {
    win::NOTIFYICONDATA NID;
  } X;
  rt::CString<128> ICONNAME;
  rt::LONG ICONHANDLE = 0;
  rt::CString<64> TOOLTIP;
  rt::LONG TOOLTIPHANDLE = 0;

  static constexpr win::UINT TrayMessage = 0x660;
  enum : long { TrayLeft = 0x661, TrayRight = 0x662, TrayLeft2 = 0x663, TrayRight2 = 0x664 };

  virtual void TRAYICONMOUSELEFT() {}
  virtual void TRAYICONMOUSERIGHT() {}
  virtual void TRAYICONMOUSELEFT2() {}
  virtual void TRAYICONMOUSERIGHT2() {}
  // The answer to the end-of-session query while shutdown is allowed.
  virtual rt::BYTE PROCESSSHUTDOWN() { return 1; }

  void INIT(rt::Window& w, rt::BYTE allowShutdown, rt::BYTE allowTrayIcon, std::string_view iconName,
            std::optional<std::string_view> toolTip = std::nullopt);
  void TAKEEVENT();
  rt::BYTE SENDTOTRAY();
  void RESTOREFROMTRAY();
  // 1 when the icon is in the tray.
  rt::BYTE ADDTRAYICON();
  void MODIFYTRAYICON();
  void DELETETRAYICON();
  void SETICONNAME(std::string_view name);
  void SETTOOLTIP(std::string_view text);
  rt::BYTE GETONTRAY() const { return ONTRAY; }
  rt::BYTE GETTOTRAYONLOSEFOCUS() const { return TOTRAYONLOSEFOCUS; }
  rt::BYTE GETALLOWSHUTDOWN() const { return ALLOWSHUTDOWN; }
  rt::BYTE GETALLOWTRAYICON() const { return ALLOWTRAYICON; }
  void SETTOTRAYONLOSEFOCUS(rt::BYTE b) { TOTRAYONLOSEFOCUS = b; }
  void SETALLOWSHUTDOWN(rt::BYTE b);
  void SETALLOWTRAYICON(rt::BYTE b);

  // The calling thread's current extender (the last one INIT on it).
  static WINDOWEXTENDERCLASS* current();

 private:
  struct Procedure;
  win::LRESULT windowProc(win::HWND h, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
  void notify(long code, long parameter);
  bool fromOwnThread(long code, long sender);
  void fillRecord(win::UINT flags);
  int slot(long code) const;

  rt::WindowRef ref_;
  long thread_ = 0;
  // Notifications this object's message procedure sent and TAKEEVENT has
  // not yet taken: the procedure runs on the sender's thread, so these are
  // the window's own even when their sending thread is another.
  std::atomic<int> pending_[6] = {};
};

}  // namespace lm
