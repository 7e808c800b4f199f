#pragma once
// A module's THREAD file, declared once: each thread gets its own file
// instance (record buffer, open state, position) and a VIEW over it that
// reads every field in record order, with neither filter nor order.
//
//   rt::ThreadedFile<LangFile>& files();           // the module's one declaration
//   rt::OPEN(files().thread().FILE);               // the calling thread's file
//   Bound<rt::String<255>> s(files().field(&TypeRec::Lookup));
//
// FILE(), VIEW() and field() give references resolved anew on every use, so a
// binding made once on any thread reaches the calling thread's instance.

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/rt/file.h"
#include "platform/rt/threaded.h"
#include "platform/rt/view.h"

namespace rt {

template <class F>
class ThreadedFile {
 public:
  using Record = std::remove_reference_t<decltype(std::declval<F&>().rec)>;
  struct Instance {
    F FILE;
    View VIEW{FILE};
  };

  Instance& thread() { return *all_; }
  // Closes and drops the calling thread's instance (a library's thread-end step).
  void release() { all_.release(); }
  std::function<File&()> FILE() {
    return [this]() -> File& { return thread().FILE; };
  }
  std::function<View&()> VIEW() {
    return [this]() -> View& { return thread().VIEW; };
  }
  template <class T>
  std::function<T&()> field(T Record::*member) {
    return [this, member]() -> T& { return thread().FILE.rec.*member; };
  }

 private:
  Threaded<Instance> all_;
};

}  // namespace rt
