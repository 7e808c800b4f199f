#pragma once
// BIND and EVALUATE: expressions written as text (filters, ranges) over the
// variables a thread has bound by name.
//
//   rt::BIND("LOC:Filter", filterText);      // the text the user typed
//   rt::BIND("L:EntryType", LTF.EntryType);
//   rt::Expression f("INSTRING(UPPER(CLIP(LOC:Filter)), UPPER(L:EntryType), 1, 1)");
//   if (f.ok() && f.test()) ...               // reads the variables' current values
//
// What a user types is bound as a variable and named in the expression, never
// pasted into the expression's text, so quotes in it are plain characters.
//
// Expressions: numbers, 'texts' ('' for a quote), pictures (@D6, @N10.2) as
// FORMAT's second argument, bound names (letters, digits, _ and :, any case),
// + - * / and unary minus, & (concatenation), = <> ~= < > <= >= (texts compare
// as texts with trailing blanks ignored, anything else as numbers), NOT (or ~),
// AND, OR, parentheses, and the functions UPPER(text), CLIP(text),
// INSTRING(sub, text[, step[, start]]) and FORMAT(value, picture). A text is
// true when it is not blank, a number when it is not zero.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rt/file.h"
#include "platform/rt/string.h"

namespace rt {

struct Value {
  bool isText = false;
  double number = 0;
  std::string text;

  static Value ofNumber(double n) { return {false, n, {}}; }
  static Value ofText(std::string t) { return {true, 0, std::move(t)}; }
  double asNumber() const;
  std::string asText() const;
  bool truth() const;
};

// Binds a name (case ignored) for this thread's expressions to a way of reading a value.
void BIND(std::string_view name, std::function<Value()> read);
template <std::size_t N>
void BIND(std::string_view name, const String<N>& v) {
  BIND(name, [&v] { return Value::ofText(v.str()); });
}
template <std::size_t N>
void BIND(std::string_view name, const CString<N>& v) {
  BIND(name, [&v] { return Value::ofText(v.str()); });
}
inline void BIND(std::string_view name, const std::string& v) {
  BIND(name, [&v] { return Value::ofText(v); });
}
template <class T>
  requires(std::is_arithmetic_v<T>)
void BIND(std::string_view name, const T& v) {
  BIND(name, [&v] { return Value::ofNumber(static_cast<double>(v)); });
}
template <class T>
void BIND(std::string_view name, const Num<T>& v) {
  BIND(name, [&v] { return Value::ofNumber(static_cast<double>(static_cast<long>(v))); });
}
void UNBIND(std::string_view name);

class Expression {
 public:
  Expression();
  explicit Expression(std::string_view source);
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  // False, with error() saying why, when the text is not an expression.
  bool compile(std::string_view source);
  bool ok() const { return root_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& source() const { return source_; }
  // The value with the bound variables' current values; a name that is not
  // bound gives an empty text and sets error 801.
  Value evaluate() const;
  bool test() const { return evaluate().truth(); }

  struct Node;

 private:
  std::string source_, error_;
  std::unique_ptr<Node> root_;
};

// EVALUATE(expression): its value as text; on a bad expression an empty text
// with error 800 (801 for a name that is not bound).
std::string EVALUATE(std::string_view expression);

}  // namespace rt
