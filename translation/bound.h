#pragma once
// References that a translation engine binds once and reads later.
//
// Bound<T> is the engine's reference to a file, a view or a record field. It
// resolves on every use, so that a binding to a THREAD declaration reaches the
// calling thread's instance: the engine is shared by all threads, but each
// thread reads and writes its own record buffer. Bound to a plain object it
// always gives that object.
//
// TextRef is a reference to a text: unbound, bound to a text the engine keeps,
// or bound to a shared string of a module (a later change of that string is
// seen through the reference).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rt/string.h"

namespace lm {

template <class T>
class Bound {
 public:
  Bound() = default;
  Bound(T& object) : get_([p = &object]() -> T& { return *p; }) {}  // NOLINT: binding takes any object
  // A reference resolved anew on each use (the calling thread's instance).
  Bound(std::function<T&()> resolve) : get_(std::move(resolve)) {}  // NOLINT: a resolver binds as its object

  explicit operator bool() const { return static_cast<bool>(get_); }
  T& operator*() const { return get_(); }
  T* operator->() const { return &get_(); }
  void reset() { get_ = nullptr; }

 private:
  std::function<T&()> get_;
};

class TextRef {
 public:
  TextRef() = default;
  // Binds to a copy of the text.
  TextRef& operator=(std::string_view text) {
    own_ = std::string(text);
    shared_ = nullptr;
    return *this;
  }
  // Binds to a shared fixed string.
  template <std::size_t N>
  void bind(rt::String<N>& shared) {
    own_.reset();
    shared_ = [&shared] { return shared.clip(); };
  }
  void reset() {
    own_.reset();
    shared_ = nullptr;
  }

  explicit operator bool() const { return own_.has_value() || static_cast<bool>(shared_); }
  // The text without trailing blanks; blank when unbound.
  std::string get() const { return shared_ ? shared_() : own_ ? rt::CLIP(*own_) : std::string(); }
  bool blank() const { return get().empty(); }

 private:
  std::optional<std::string> own_;
  std::function<std::string()> shared_;
};

}  // namespace lm
