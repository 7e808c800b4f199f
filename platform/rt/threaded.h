#pragma once
// THREAD: one instance of a declaration per thread.
//
//   rt::Threaded<LangFile> LANGFILE;   // each thread reaches its own LangFile
//   rt::OPEN(*LANGFILE);
//
// A thread's instance is created when a runtime thread starts (or on its first
// use on any other thread) and destroyed when the thread ends, in reverse
// order of creation. An object shared by all threads reaches the calling
// thread's instance on each use.

namespace rt {

class ThreadedBase {
 protected:
  ThreadedBase(void* (*make)(), void (*destroy)(void*));
  ~ThreadedBase();
  ThreadedBase(const ThreadedBase&) = delete;
  ThreadedBase& operator=(const ThreadedBase&) = delete;
  void* instance();

 private:
  friend struct ThreadInstances;
  void* (*make_)();
  void (*destroy_)(void*);
};

template <class T>
class Threaded : public ThreadedBase {
 public:
  Threaded() : ThreadedBase([]() -> void* { return new T(); }, [](void* p) { delete static_cast<T*>(p); }) {}
  T& operator*() { return *static_cast<T*>(instance()); }
  T* operator->() { return static_cast<T*>(instance()); }
  T& get() { return **this; }
};

}  // namespace rt
