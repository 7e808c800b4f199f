/*
 * Backs the Windows tray and session calls with an installable tray backend. Shell_NotifyIcon
 * checks each request against `shown`, its own record of added icons, and then forwards add,
 * modify or delete to the backend in force. The globals here are guarded by the file-wide mutex
 * `mu`. Backend, message sink and session handler are copied out under that lock and called
 * outside it. The first setSessionHandler also tries to set up a watcher thread that turns SIGTERM
 * into endSession.
 */
#include "platform/win/tray.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace win {

namespace {

std::mutex mu;

class MemoryTray : public TrayBackend {
 public:
  bool add(const TrayIcon& icon) override {
    std::lock_guard lock(mu_);
    icons_.push_back(icon);
    return true;
  }
  bool modify(const TrayIcon& icon) override {
    std::lock_guard lock(mu_);
    for (auto& i : icons_)
      if (i.hWnd == icon.hWnd && i.uID == icon.uID) {
        i.hIcon = icon.hIcon;
        i.tip = icon.tip;
        return true;
      }
    return false;
  }
  void remove(HWND hWnd, UINT uID) override {
    std::lock_guard lock(mu_);
    std::erase_if(icons_, [&](const TrayIcon& i) { return i.hWnd == hWnd && i.uID == uID; });
  }
  std::vector<TrayIcon> icons() {
    std::lock_guard lock(mu_);
    return icons_;
  }

 private:
  std::mutex mu_;
  std::vector<TrayIcon> icons_;
};

MemoryTray& memoryTray() {
  static MemoryTray tray;
  return tray;
}

std::shared_ptr<TrayBackend> installed;
// What Shell_NotifyIcon added and has not deleted, whatever the backend.
std::vector<TrayIcon> shown;
std::vector<std::string> iconNames;
MessageSink sink;
std::function<bool()> sessionHandler;

// The copy in `hold` keeps the installed backend alive for the whole call, even if setTrayBackend
// swaps it meanwhile; with none installed, the in-memory tray is used.
TrayBackend& backend(std::shared_ptr<TrayBackend>& hold) {
  std::lock_guard lock(mu);
  hold = installed;
  return hold ? *hold : static_cast<TrayBackend&>(memoryTray());
}

// SIGTERM is turned into a call of the session handler on a thread of its
// own: a signal handler may only write to a pipe.
int termPipe[2] = {-1, -1};
// Only write() runs in the signal handler; the watcher thread does the real work.
void onTerm(int) {
  char c = 't';
  (void)!::write(termPipe[1], &c, 1);
}
void watchTerm() {
  if (::pipe(termPipe) != 0) return;
  std::thread([] {
    char c;
    while (::read(termPipe[0], &c, 1) == 1) {
      // endSession is false with no handler or a false answer; default SIGTERM is then restored
      // and raised again, so the process still ends.
      if (!endSession()) {
        // Nobody takes part: SIGTERM does what it would have done.
        ::signal(SIGTERM, SIG_DFL);
        ::raise(SIGTERM);
      }
    }
  }).detach();
  struct sigaction sa {};
  sa.sa_handler = onTerm;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

void setTrayBackend(std::shared_ptr<TrayBackend> b) {
  std::lock_guard lock(mu);
  installed = std::move(b);
}

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data) {
  // A 70-character tip keeps only its first 63 characters.
  TrayIcon icon{data.hWnd, data.uID, data.uCallbackMessage, data.hIcon, data.szTip.substr(0, 63)};
  std::shared_ptr<TrayBackend> hold;
  TrayBackend& b = backend(hold);
  auto same = [&](const TrayIcon& i) { return i.hWnd == icon.hWnd && i.uID == icon.uID; };
  bool known;
  {
    std::lock_guard lock(mu);
    known = std::any_of(shown.begin(), shown.end(), same);
  }
  switch (message) {
    case NIM_ADD: {
      if (known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      // Cleared first so that a refused add reports the backend's own reason.
      SetLastError(ERROR_SUCCESS);
      // `shown` changes only after the backend accepts, so a refused add leaves no record behind.
      if (!b.add(icon)) return false;
      std::lock_guard lock(mu);
      shown.push_back(icon);
      return true;
    }
    case NIM_MODIFY: {
      // Modify needs the icon both in `shown` and in the backend.
      if (!known || !b.modify(icon)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      std::lock_guard lock(mu);
      for (auto& i : shown)
        if (same(i)) i = icon;
      return true;
    }
    case NIM_DELETE: {
      if (!known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      b.remove(icon.hWnd, icon.uID);
      std::lock_guard lock(mu);
      std::erase_if(shown, same);
      return true;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
  }
}

HICON LoadTrayIcon(const std::string& name) {
  if (name.find_first_not_of(' ') == std::string::npos) return 0;
  std::lock_guard lock(mu);
  auto it = std::find(iconNames.begin(), iconNames.end(), name);
  if (it == iconNames.end()) it = iconNames.insert(iconNames.end(), name);
  // Handles are list positions plus one: the first name gets 1, the second 2, and a repeated name
  // gets its earlier handle. 0 stays free for a blank name.
  return static_cast<HICON>(it - iconNames.begin()) + 1;
}

std::string trayIconName(HICON icon) {
  std::lock_guard lock(mu);
  // Any handle outside 1 through the number of names gives an empty name.
  if (icon < 1 || static_cast<std::size_t>(icon) > iconNames.size()) return {};
  return iconNames[static_cast<std::size_t>(icon - 1)];
}

// Reads the in-memory tray only, never an installed backend.
std::vector<TrayIcon> trayIcons() { return memoryTray().icons(); }

bool clickTrayIcon(HWND hWnd, UINT uID, UINT mouseMessage) {
  // icons() returns a copy, so the message is sent without the tray's lock held.
  for (const TrayIcon& i : memoryTray().icons())
    if (i.hWnd == hWnd && i.uID == uID) {
      sendMessage(hWnd, i.uCallbackMessage, uID, mouseMessage);
      return true;
    }
  return false;
}

void setMessageSink(MessageSink s) {
  std::lock_guard lock(mu);
  sink = std::move(s);
}

LRESULT sendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageSink s;
  {
    std::lock_guard lock(mu);
    s = sink;
  }
  // Called outside the lock, so the sink may call back into these functions; with no sink the
  // result is 0.
  return s ? s(hWnd, message, wParam, lParam) : 0;
}

void setSessionHandler(std::function<bool()> handler) {
  static std::once_flag watching;
  {
    std::lock_guard lock(mu);
    sessionHandler = std::move(handler);
  }
  // Each call replaces the handler, but the SIGTERM watcher is set up only once.
  std::call_once(watching, watchTerm);
}

bool endSession() {
  std::function<bool()> h;
  {
    std::lock_guard lock(mu);
    h = sessionHandler;
  }
  return h && h();
}

}  // namespace win
