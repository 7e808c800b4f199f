#pragma once
// A presentation backend shows windows and feeds the user's events into the
// same queues the program's ACCEPT loops read. The model never depends on
// one: with no backend installed windows simply live in memory.
//
// The observer calls come on the thread that changed the window, after the
// change; a backend must not call back into the window from them.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rt/window.h"

namespace rt {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void opened(const WindowRef&) {}
  virtual void closed(const WindowRef&) {}
  // A property of a control (feq 0: the window) was written, or a control was
  // created (PROP_Create) or destroyed (PROP_Type with the control gone).
  virtual void changed(const WindowRef&, long /*feq*/, long /*prop*/, long /*index*/) {}
};

void setBackend(std::shared_ptr<Backend> b);
std::shared_ptr<Backend> backend();

// The backend for tests and batch runs: nothing is drawn; it keeps a log of
// what a screen would have shown and feeds scripted user events.
class HeadlessBackend : public Backend {
 public:
  void opened(const WindowRef& w) override;
  void closed(const WindowRef& w) override;
  void changed(const WindowRef& w, long feq, long prop, long index) override;
  // "open <title>", "close <title>" and "set <feq> <property in hex>[,index]" lines.
  std::vector<std::string> log() const;
  void clear();
  // A user event for the window: queued for the window's thread.
  void feed(const WindowRef& w, long event, long feq = 0);

 private:
  mutable std::mutex mu_;
  std::vector<std::string> log_;
};

}  // namespace rt
