/*
 * Extends a window with a tray icon, end-of-session handling and a reaction to the application
 * losing activation. It does this by putting its own message procedure in front of the window's
 * and passing everything it does not handle on to the procedure it replaced. That procedure does
 * no tray work itself: it sends a counted notification to the window's thread, where TAKEEVENT,
 * fed by the window's events, acts on it. The extenders of a thread form a chain from the latest
 * through PRVWINEXT, which the destructor uses so that extenders can end in any order.
 */
#include "strmgr/data/windowextender.h"

#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/thread.h"

namespace lm {

namespace {
// Head of the thread's chain; each INIT makes its extender the head.
thread_local WINDOWEXTENDERCLASS* currentExtender = nullptr;
// The notification codes that get a pending count; slot gives a code's index into pending_, or -1
// for any other code.
constexpr long kCodes[6] = {WINDOWEXTENDERCLASS::TrayLeft, WINDOWEXTENDERCLASS::TrayRight,
                            WINDOWEXTENDERCLASS::TrayLeft2, WINDOWEXTENDERCLASS::TrayRight2,
                            rt::EVENT_CloseDown, rt::EVENT_LoseFocus};
}  // namespace

// The extender's message procedure, recognisable on its window.
struct WINDOWEXTENDERCLASS::Procedure {
  WINDOWEXTENDERCLASS* owner;
  win::LRESULT operator()(win::HWND h, win::UINT m, win::WPARAM wp, win::LPARAM lp) const {
    return owner->windowProc(h, m, wp, lp);
  }
};

WINDOWEXTENDERCLASS* WINDOWEXTENDERCLASS::current() { return currentExtender; }

void WINDOWEXTENDERCLASS::INIT(rt::Window& w, rt::BYTE allowShutdown, rt::BYTE allowTrayIcon,
                               std::string_view iconName, std::optional<std::string_view> toolTip) {
  MAINWINDOW = &w;
  ref_ = w.ref();
  // Notifications go to the window's own thread, or to the thread running INIT when the window
  // reports none.
  thread_ = ref_.thread() ? ref_.thread() : rt::THREAD();
  ALLOWTRAYICON = allowTrayIcon;
  ALLOWSHUTDOWN = allowShutdown;
  TOTRAYONLOSEFOCUS = 0;
  PRVWINEXT = currentExtender;
  currentExtender = this;
  // ORIGWNDPROC keeps whatever procedure was in place, possibly another extender's, and every
  // unhandled message goes on to it.
  ORIGWNDPROC = rt::SETWNDPROC(ref_, Procedure{this});
  SETICONNAME(iconName);
  if (toolTip) SETTOOLTIP(*toolTip);
}

WINDOWEXTENDERCLASS::~WINDOWEXTENDERCLASS() {
  if (ref_) {
    rt::WindowProc now = rt::WNDPROC(ref_);
    // Only a procedure that is still this extender's own is put back. If a later extender has
    // replaced it, that one keeps its place and is re-pointed below.
    const Procedure* mine = now.target<Procedure>();
    if (mine && mine->owner == this) rt::SETWNDPROC(ref_, ORIGWNDPROC);
    if (ONTRAY) DELETETRAYICON();
  }
  // A later extender of the same window passes on to this one's procedure:
  // from now on it passes on to what this one passed on to.
  for (WINDOWEXTENDERCLASS* e = currentExtender; e; e = e->PRVWINEXT) {
    const Procedure* next = e->ORIGWNDPROC.target<Procedure>();
    if (next && next->owner == this) e->ORIGWNDPROC = ORIGWNDPROC;
  }
  // Taken out of the thread's chain wherever it stands in it, so that
  // extenders may end in any order.
  if (currentExtender == this) {
    currentExtender = PRVWINEXT;
  } else {
    for (WINDOWEXTENDERCLASS* e = currentExtender; e; e = e->PRVWINEXT)
      if (e->PRVWINEXT == this) {
        e->PRVWINEXT = PRVWINEXT;
        break;
      }
  }
}

int WINDOWEXTENDERCLASS::slot(long code) const {
  for (int i = 0; i < 6; ++i)
    if (kCodes[i] == code) return i;
  return -1;
}

void WINDOWEXTENDERCLASS::notify(long code, long parameter) {
  int i = slot(code);
  if (i >= 0) ++pending_[i];
  // Codes outside kCodes are still sent, just not counted.
  rt::NOTIFY(code, thread_, parameter);
}

bool WINDOWEXTENDERCLASS::fromOwnThread(long code, long sender) {
  int i = slot(code);
  if (i >= 0) {
    int n = pending_[i].load();
    // compare_exchange_weak reloads n on failure, so a decrement by another thread is seen. The
    // loop stops once a count is taken or none is left.
    while (n > 0 && !pending_[i].compare_exchange_weak(n, n - 1)) {
    }
    if (n > 0) return true;
  }
  // A notification that was not counted here is accepted only when it came from the window's
  // thread.
  return sender == thread_;
}

win::LRESULT WINDOWEXTENDERCLASS::windowProc(win::HWND h, win::UINT message, win::WPARAM wParam,
                                             win::LPARAM lParam) {
  switch (message) {
    case TrayMessage: {
      long code = 0;
      // The low word of lParam carries the mouse message on the icon. Any other mouse message maps
      // to no code and is dropped, and tray messages are never passed on.
      switch (lParam & 0xFFFF) {
        case win::WM_LBUTTONUP: code = TrayLeft; break;
        case win::WM_RBUTTONUP: code = TrayRight; break;
        case win::WM_LBUTTONDBLCLK: code = TrayLeft2; break;
        case win::WM_RBUTTONDBLCLK: code = TrayRight2; break;
      }
      if (code) notify(code, static_cast<long>(wParam));
      return 0;
    }
    case win::WM_QUERYENDSESSION:
      // Returning 0 refuses to let the session end. Otherwise PROCESSSHUTDOWN decides, and its
      // answer is kept in ONSHUTDOWN, which freezes SETALLOWSHUTDOWN.
      if (!ALLOWSHUTDOWN) return 0;
      ONSHUTDOWN = PROCESSSHUTDOWN();
      return ONSHUTDOWN;
    case win::WM_ENDSESSION:
      // wParam 0: the end was called off, and the program goes on.
      if (!ALLOWSHUTDOWN || !wParam) return 0;
      notify(rt::EVENT_CloseDown, static_cast<long>(wParam));
      return 1;
    case win::WM_ACTIVATEAPP:
      // wParam 0 means the application is losing activation; a gain of activation passes on to the
      // original procedure.
      if (wParam == 0) {
        notify(rt::EVENT_LoseFocus, 0);
        return 1;
      }
      break;
  }
  return rt::CallWindowProc(ORIGWNDPROC, h, message, wParam, lParam);
}

void WINDOWEXTENDERCLASS::TAKEEVENT() {
  if (!MAINWINDOW) return;
  rt::Window& w = *MAINWINDOW;
  switch (rt::EVENT()) {
    case rt::EVENT_CloseDown:
      break;
    case rt::EVENT_CloseWindow:
      // Closing from the tray takes the icon away and shows and activates the window first.
      if (ONTRAY) {
        DELETETRAYICON();
        w.set(0, rt::PROP_Hide, 0L);
        w.set(0, rt::PROP_Active, 1L);
        ONTRAY = 0;
      }
      break;
    case rt::EVENT_Maximize:
      if (ONTRAY) RESTOREFROMTRAY();
      break;
    case rt::EVENT_Iconized:
      if (!SENDTOTRAY()) rt::POST(rt::EVENT_Maximize);
      break;
    case rt::EVENT_Notify: {
      long code = 0, sender = 0;
      // Each counted notification is taken once; after its count is spent, a Notify with that code
      // is ignored unless the window's thread sent it.
      if (!rt::NOTIFICATION(code, &sender) || !fromOwnThread(code, sender)) break;
      // Tray clicks act only while the window is on the tray. LoseFocus sends the window there
      // only with TOTRAYONLOSEFOCUS set, which INIT clears.
      if (ONTRAY) {
        switch (code) {
          case TrayLeft: TRAYICONMOUSELEFT(); break;
          case TrayRight: TRAYICONMOUSERIGHT(); break;
          case TrayLeft2: TRAYICONMOUSELEFT2(); break;
          case TrayRight2: TRAYICONMOUSERIGHT2(); break;
        }
      } else if (code == rt::EVENT_LoseFocus && TOTRAYONLOSEFOCUS) {
        SENDTOTRAY();
      }
      // The session's end comes back as a CloseDown event for the window's own loop, and this
      // method does nothing more with it.
      if (code == rt::EVENT_CloseDown) rt::POST(rt::EVENT_CloseDown);
      break;
    }
  }
}

rt::BYTE WINDOWEXTENDERCLASS::SENDTOTRAY() {
  // When the window is already on the tray or tray icons are not allowed, nothing changes and the
  // current ONTRAY is returned.
  if (ALLOWTRAYICON && !ONTRAY && MAINWINDOW) {
    if (ADDTRAYICON()) {
      MAINWINDOW->set(0, rt::PROP_Hide, 1L);
      MAINWINDOW->set(0, rt::PROP_Active, 0L);
      ONTRAY = 1;
    } else {
      ONTRAY = 0;
    }
  }
  return ONTRAY;
}

void WINDOWEXTENDERCLASS::RESTOREFROMTRAY() {
  if (!ONTRAY || !MAINWINDOW) return;
  ONTRAY = 0;
  DELETETRAYICON();
  MAINWINDOW->set(0, rt::PROP_Hide, 0L);
  MAINWINDOW->set(0, rt::PROP_Active, 1L);
  // SW_RESTORE: no longer minimised.
  MAINWINDOW->set(0, rt::PROP_Iconize, 0L);
}

void WINDOWEXTENDERCLASS::fillRecord(win::UINT flags) {
  auto& n = X.NID;
  n.cbSize = 88;
  n.hWnd = ref_ ? ref_.id() : 0;
  // The same uID on add, modify and delete makes all three act on one icon.
  n.uID = 1;
  n.uFlags = flags;
  n.uCallbackMessage = TrayMessage;
  n.hIcon = ICONHANDLE;
  n.szTip = TOOLTIP.str();
}

rt::BYTE WINDOWEXTENDERCLASS::ADDTRAYICON() {
  fillRecord(win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP);
  // Only an icon that is really there counts: a refusal leaves the window shown.
  return win::Shell_NotifyIcon(win::NIM_ADD, X.NID) ? 1 : 0;
}

void WINDOWEXTENDERCLASS::MODIFYTRAYICON() {
  fillRecord(win::NIF_ICON | win::NIF_TIP);
  win::Shell_NotifyIcon(win::NIM_MODIFY, X.NID);
}

void WINDOWEXTENDERCLASS::DELETETRAYICON() {
  fillRecord(win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP);
  win::Shell_NotifyIcon(win::NIM_DELETE, X.NID);
}

void WINDOWEXTENDERCLASS::SETICONNAME(std::string_view name) {
  ICONNAME = name;
  std::string n = ICONNAME.str();
  // An icon file's name becomes the name of its linked resource.
  if (n.size() >= 4 && n[n.size() - 4] == '.') n[n.size() - 4] = '_';
  ICONNAME = n;
  ICONHANDLE = win::LoadTrayIcon(n);
  if (ONTRAY && ALLOWTRAYICON) MODIFYTRAYICON();
}

void WINDOWEXTENDERCLASS::SETTOOLTIP(std::string_view text) {
  TOOLTIP = text;
  if (ONTRAY && ALLOWTRAYICON) MODIFYTRAYICON();
}

void WINDOWEXTENDERCLASS::SETALLOWSHUTDOWN(rt::BYTE b) {
  // Ignored while a shutdown is in progress.
  if (!ONSHUTDOWN) ALLOWSHUTDOWN = b;
}

void WINDOWEXTENDERCLASS::SETALLOWTRAYICON(rt::BYTE b) {
  // Ignored while the window is on the tray.
  if (!ONTRAY) ALLOWTRAYICON = b;
}

}  // namespace lm
