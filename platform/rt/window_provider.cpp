// The process's own windows as the operating system's window search sees
// them: a title finds an open top-level window of the model (not an MDI
// child), and showing or closing it changes the model the way the user's
// actions on its frame would.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"
#include "platform/win/window.h"

namespace rt::detail {
namespace {

WindowRef byId(std::uint64_t id) {
  for (auto& w : openWindows())
    if (w.id() == id) return w;
  return {};
}

class ModelWindows : public win::WindowProvider {
 public:
  std::uint64_t find(std::string_view title) override {
    std::string wanted = CLIP(title);
    if (wanted.empty()) return 0;
    // The one opened last stands in front of the others of that title.
    auto windows = openWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      if (!it->frame() && CLIP(it->title()) == wanted) return it->id();
    return 0;
  }

  bool show(std::uint64_t id, int state) override {
    WindowRef w = byId(id);
    if (!w) return gone();
    auto& s = *w.state();
    {
      std::lock_guard lock(s.mu);
      switch (state) {
        case win::SW_HIDE:
          s.set(0, PROP_Hide, 0, "1");
          break;
        case win::SW_SHOWMINIMIZED: case win::SW_MINIMIZE: case win::SW_SHOWMINNOACTIVE:
        case win::SW_FORCEMINIMIZE:
          s.set(0, PROP_Hide, 0, "");
          s.set(0, PROP_Iconize, 0, "1");
          break;
        case win::SW_SHOWNOACTIVATE: case win::SW_SHOWNA:
          s.set(0, PROP_Hide, 0, "");
          break;
        default:  // shown normally, maximised, restored: in front and taking input
          s.set(0, PROP_Hide, 0, "");
          s.set(0, PROP_Active, 0, "1");
          break;
      }
    }
    if (auto b = backend()) b->changed(w, 0, PROP_Hide, 0);
    return true;
  }

  bool requestClose(std::uint64_t id, std::chrono::milliseconds timeout) override {
    WindowRef w = byId(id);
    if (!w) return gone();
    std::uint64_t n = postInput(w, UserInput::closeBox());
    if (n == 0) return gone();
    if (!waitHandled(w, n, timeout)) {
      win::SetLastError(win::ERROR_TIMEOUT);
      return false;
    }
    return true;
  }

  // The window's task is its thread: every event loop of it ends.
  bool endTask(std::uint64_t id) override {
    WindowRef w = byId(id);
    if (!w) return gone();
    abandonThread(w.thread());
    return true;
  }

  // The model keeps no stacking order; the backend places its windows.
  bool setTopmost(std::uint64_t id, bool /*on*/) override { return byId(id) ? true : gone(); }

 private:
  static bool gone() {
    win::SetLastError(win::ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
};

}  // namespace

void registerModelWindows() {
  static std::once_flag once;
  std::call_once(once, [] { win::addWindowProvider(std::make_shared<ModelWindows>(), 0); });
}

}  // namespace rt::detail
