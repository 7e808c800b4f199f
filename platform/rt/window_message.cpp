/*
 * Keeps one replacement message procedure per window handle in a map guarded by a single mutex,
 * and routes messages to it. SETWNDPROC installs or clears a procedure and, on first use, hooks
 * the message sink and session handler through connect(). SendMessage and the session and
 * activation calls find their windows among the open ones and go through CallWindowProc.
 */
#include "platform/rt/window_message.h"

#include <map>
#include <mutex>
#include <vector>

namespace rt {

namespace {

std::mutex mu;
std::map<win::HWND, WindowProc> procs;

// The open windows with a procedure of their own, with it.
std::vector<std::pair<win::HWND, WindowProc>> hooked() {
  std::vector<std::pair<win::HWND, WindowProc>> out;
  for (const WindowRef& w : openWindows()) {
    // The lock covers one lookup at a time and is released before any procedure runs, so a
    // procedure may itself call SETWNDPROC or WNDPROC.
    std::lock_guard lock(mu);
    auto it = procs.find(w.id());
    if (it != procs.end() && it->second) out.emplace_back(it->first, it->second);
  }
  return out;
}

void connect() {
  static std::once_flag once;
  std::call_once(once, [] {
    win::setMessageSink(SendMessage);
    win::setSessionHandler([] {
      // With no hooked window the handler reports false and sends nothing; otherwise each window
      // is queried, then told the combined outcome.
      if (hooked().empty()) return false;
      endSession(queryEndSession());
      return true;
    });
  });
}

}  // namespace

WindowProc SETWNDPROC(const WindowRef& w, WindowProc proc) {
  if (!w) return {};
  connect();
  std::lock_guard lock(mu);
  WindowProc& slot = procs[w.id()];
  WindowProc previous = std::move(slot);
  slot = std::move(proc);
  // Storing an empty procedure removes the entry, so WNDPROC and hooked() see the window as having
  // none.
  if (!slot) procs.erase(w.id());
  return previous;
}

WindowProc WNDPROC(const WindowRef& w) {
  std::lock_guard lock(mu);
  auto it = w ? procs.find(w.id()) : procs.end();
  return it == procs.end() ? WindowProc() : it->second;
}

win::LRESULT CallWindowProc(const WindowProc& proc, win::HWND h, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam) {
  if (proc) return proc(h, message, wParam, lParam);
  return message == win::WM_QUERYENDSESSION ? 1 : 0;
}

win::LRESULT SendMessage(win::HWND h, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  for (const WindowRef& w : openWindows())
    if (w.id() == h) return CallWindowProc(WNDPROC(w), h, message, wParam, lParam);
  return 0;
}

bool queryEndSession() {
  bool agreed = true;
  // agreed sits to the right of &&, so every window is still queried after one refuses.
  for (auto& [h, proc] : hooked()) agreed = CallWindowProc(proc, h, win::WM_QUERYENDSESSION, 0, 0) != 0 && agreed;
  return agreed;
}

bool endSession(bool ending) {
  auto windows = hooked();
  for (auto& [h, proc] : windows) CallWindowProc(proc, h, win::WM_ENDSESSION, ending ? 1 : 0, 0);
  return !windows.empty();
}

void activateApp(bool active) {
  for (auto& [h, proc] : hooked()) CallWindowProc(proc, h, win::WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

}  // namespace rt
