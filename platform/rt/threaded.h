#pragma once
// THREAD: one instance of a declaration per thread.
//
//   rt::Threaded<LangFile> LANGFILE;   // each thread reaches its own LangFile
//   rt::OPEN(*LANGFILE);
//
// A thread's instance is created on its first use on that thread (a library's
// thread-start step uses its module's instances to have them ready, see
// rt::Library) and destroyed by release() (a library's thread-end step) or,
// at the latest, when the thread ends: after the thread-end steps of a runtime
// thread, at thread exit on any other, in reverse order of creation. An object
// shared by all threads reaches the calling thread's instance on each use.

namespace rt {

class ThreadedBase {
 protected:
  ThreadedBase(void* (*make)(), void (*destroy)(void*));
  ~ThreadedBase();
  ThreadedBase(const ThreadedBase&) = delete;
  ThreadedBase& operator=(const ThreadedBase&) = delete;
  void* instance();
  void release();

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
  // Destroys the calling thread's instance now; the next use makes a new one.
  void release() { ThreadedBase::release(); }
};

// Destroys every instance of the calling thread (the runtime does this after a
// runtime thread's end steps).
void releaseThreadInstances();

}  // namespace rt
