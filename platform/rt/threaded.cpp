/*
 * Keeps each thread's instances of Threaded declarations in a thread_local list of (owner,
 * pointer) pairs. An instance is made by the owner's make function on the first instance() call on
 * that thread and destroyed through its destroy function. clear pops from the back, so instances
 * die in reverse order of creation. release destroys only the one entry of its owner.
 */
#include "platform/rt/threaded.h"

#include <utility>
#include <vector>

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
  void release(ThreadedBase* owner) {
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->first == owner) {
        void* p = it->second;
        items.erase(it);
        // The entry is erased before destroy runs, so code run by the destructor sees a list
        // without this instance.
        owner->destroy_(p);
        return;
      }
  }
  ~ThreadInstances() { clear(); }
};

namespace {
thread_local ThreadInstances tInstances;
}  // namespace

ThreadedBase::ThreadedBase(void* (*make)(), void (*destroy)(void*)) : make_(make), destroy_(destroy) {}

ThreadedBase::~ThreadedBase() { tInstances.release(this); }

void* ThreadedBase::instance() {
  for (auto& [owner, p] : tInstances.items)
    if (owner == this) return p;
  void* p = make_();
  tInstances.items.emplace_back(this, p);
  return p;
}

void ThreadedBase::release() { tInstances.release(this); }

void releaseThreadInstances() { tInstances.clear(); }

}  // namespace rt
