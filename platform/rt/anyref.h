#pragma once
// A reference to a variable of any of the runtime's value types, read and
// written as text: what a control's USE variable, a dialog's file name
// argument or a queue field is bound to. It does not own the variable.

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rt/string.h"

namespace rt {

class AnyRef {
 public:
  AnyRef() = default;
  template <std::size_t N>
  AnyRef(String<N>& s) : p_(&s), get_(&getFixed<String<N>>), set_(&setFixed<String<N>>) {}  // NOLINT
  template <std::size_t N>
  AnyRef(CString<N>& s) : p_(&s), get_(&getFixed<CString<N>>), set_(&setFixed<CString<N>>) {}  // NOLINT
  AnyRef(std::string& s) : p_(&s), get_(&getStd), set_(&setStd) {}  // NOLINT
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_const_v<T>)
  AnyRef(T& v) : p_(&v), get_(&getNum<T>), set_(&setNum<T>), numeric_(true) {}  // NOLINT
  // A record's number field (rt::Long and its kin): read as a long, assigned from one.
  template <class T>
    requires(!std::is_arithmetic_v<T> && std::is_convertible_v<const T&, long> && std::is_assignable_v<T&, long>)
  AnyRef(T& v) : p_(&v), get_(&getField<T>), set_(&setField<T>), numeric_(true) {}  // NOLINT

  bool bound() const { return p_ != nullptr; }
  bool numeric() const { return numeric_; }
  // The variable's value as text: a fixed string with its padding, a number in
  // the runtime's display form. Blank when unbound.
  std::string get() const { return p_ ? get_(p_) : std::string(); }
  // Assigns text as the runtime assigns it to the variable's type: fixed
  // strings cut or pad, numbers take the text's numeric value (integers
  // rounded).
  void set(std::string_view v) const {
    if (p_) set_(p_, v);
  }
  const void* address() const { return p_; }
  friend bool operator==(const AnyRef& a, const AnyRef& b) { return a.p_ == b.p_; }

 private:
  template <class S>
  static std::string getFixed(const void* p) { return static_cast<const S*>(p)->str(); }
  template <class S>
  static void setFixed(void* p, std::string_view v) { *static_cast<S*>(p) = v; }
  static std::string getStd(const void* p) { return *static_cast<const std::string*>(p); }
  static void setStd(void* p, std::string_view v) { static_cast<std::string*>(p)->assign(v); }
  template <class T>
  static std::string getNum(const void* p) { return numberText(static_cast<double>(*static_cast<const T*>(p))); }
  template <class T>
  static void setNum(void* p, std::string_view v) {
    double d = toNumber(v);
    if constexpr (std::is_integral_v<T>) *static_cast<T*>(p) = static_cast<T>(std::llround(d));
    else *static_cast<T*>(p) = static_cast<T>(d);
  }

  template <class T>
  static std::string getField(const void* p) { return numberText(static_cast<double>(static_cast<long>(*static_cast<const T*>(p)))); }
  template <class T>
  static void setField(void* p, std::string_view v) { *static_cast<T*>(p) = static_cast<long>(std::llround(toNumber(v))); }

  void* p_ = nullptr;
  std::string (*get_)(const void*) = nullptr;
  void (*set_)(void*, std::string_view) = nullptr;
  bool numeric_ = false;
};

}  // namespace rt
