#include "platform/rt/threaded.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/rt/thread.h"

namespace rt {

struct ThreadInstances {
  std::vector<std::pair<ThreadedBase*, void*>> items;
  void clear() {
    while (!items.empty()) {
      auto [owner, p] = items.back();
      items.pop_back();
      owner->destroy_(p);
    }
  }
  ~ThreadInstances() { clear(); }
};

namespace {
thread_local ThreadInstances tInstances;

struct ThreadedRegistry {
  std::mutex mu;
  std::vector<ThreadedBase*> all;
};
ThreadedRegistry& threadedRegistry() {
  static auto* r = new ThreadedRegistry;
  return *r;
}
std::once_flag hooksOnce;
}  // namespace

ThreadedBase::ThreadedBase(void* (*make)(), void (*destroy)(void*)) : make_(make), destroy_(destroy) {
  {
    std::lock_guard lock(threadedRegistry().mu);
    threadedRegistry().all.push_back(this);
  }
  std::call_once(hooksOnce, [] {
    registerThreadHooks(
        "rt.threaded",
        [] {
          std::vector<ThreadedBase*> all;
          {
            std::lock_guard lock(threadedRegistry().mu);
            all = threadedRegistry().all;
          }
          for (auto* t : all) t->instance();
        },
        [] { tInstances.clear(); });
  });
}

ThreadedBase::~ThreadedBase() {
  auto& items = tInstances.items;
  for (auto it = items.begin(); it != items.end();) {
    if (it->first == this) {
      destroy_(it->second);
      it = items.erase(it);
    } else {
      ++it;
    }
  }
  std::lock_guard lock(threadedRegistry().mu);
  auto& all = threadedRegistry().all;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void* ThreadedBase::instance() {
  for (auto& [owner, p] : tInstances.items)
    if (owner == this) return p;
  void* p = make_();
  tInstances.items.emplace_back(this, p);
  return p;
}

}  // namespace rt
