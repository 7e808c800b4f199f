/*
 * Compiles a text expression into a tree of Expression::Node and evaluates it against values read
 * through the thread's bindings. BIND stores a reader function under the clipped, upper-cased name
 * in a thread-local map, and Name nodes call it at each evaluation, so results follow the
 * variables' current values. Parser descends from the loosest operators to the tightest: OR, AND,
 * NOT, comparison, &, + and -, * and /, unary sign, then primary. evaluate resets the unknown-name
 * flag, walks the tree, then sets error 801 or clears the error state.
 */
#include "platform/rt/evaluate.h"

#include <map>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/picture.h"

namespace rt {

double Value::asNumber() const { return isText ? toNumber(text) : number; }
std::string Value::asText() const { return isText ? text : numberText(number); }
// A text of only blanks is false, because CLIP removes them before the empty test.
bool Value::truth() const { return isText ? !CLIP(text).empty() : number != 0; }

namespace {

// Keys are stored clipped and upper-cased, so "loc:filter " and "LOC:Filter" are one binding.
thread_local std::map<std::string, std::function<Value()>, std::less<>> tBound;
// Set by a Name node that finds no binding; evaluate resets it before each walk and reads it
// afterwards.
thread_local bool tUnknown = false;

}  // namespace

void BIND(std::string_view name, std::function<Value()> read) { tBound[UPPER(CLIP(name))] = std::move(read); }
void UNBIND(std::string_view name) { tBound.erase(UPPER(CLIP(name))); }

struct Expression::Node {
  enum Kind { Constant, Name, Unary, Binary, Call } kind = Constant;
  std::string op;  // operator, function or name (upper case)
  Value value;
  std::vector<std::unique_ptr<Node>> args;

  Value eval() const;
};

namespace {

Value boolean(bool b) { return Value::ofNumber(b ? 1 : 0); }

// Two texts compare blank-padded, so 'AB' equals 'AB  '; when either side is a number both become
// doubles, so '10' against 9 compares 10 with 9.
int compare(const Value& a, const Value& b) {
  if (a.isText && b.isText) return compareBlankPadded(a.text, b.text);
  double x = a.asNumber(), y = b.asNumber();
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

Value Expression::Node::eval() const {
  switch (kind) {
    case Constant: return value;
    case Name: {
      auto it = tBound.find(op);
      // An unbound name gives an empty text instead of stopping, so the walk goes on and the flag
      // reports it at the end.
      if (it == tBound.end()) {
        tUnknown = true;
        return Value::ofText({});
      }
      return it->second();
    }
    case Unary: {
      Value v = args[0]->eval();
      if (op == "NOT") return boolean(!v.truth());
      return Value::ofNumber(-v.asNumber());
    }
    case Binary: {
      // AND and OR short-circuit: when the left side decides, the right side is not evaluated and
      // its names are not read.
      if (op == "AND") return boolean(args[0]->eval().truth() && args[1]->eval().truth());
      if (op == "OR") return boolean(args[0]->eval().truth() || args[1]->eval().truth());
      Value a = args[0]->eval(), b = args[1]->eval();
      if (op == "&") return Value::ofText(a.asText() + b.asText());
      if (op == "+") return Value::ofNumber(a.asNumber() + b.asNumber());
      if (op == "-") return Value::ofNumber(a.asNumber() - b.asNumber());
      if (op == "*") return Value::ofNumber(a.asNumber() * b.asNumber());
      // Division by zero gives 0.
      if (op == "/") return b.asNumber() == 0 ? Value::ofNumber(0) : Value::ofNumber(a.asNumber() / b.asNumber());
      // Only comparison operators get here; anything not matched below is taken as >=.
      int c = compare(a, b);
      if (op == "=") return boolean(c == 0);
      if (op == "<>") return boolean(c != 0);
      if (op == "<") return boolean(c < 0);
      if (op == ">") return boolean(c > 0);
      if (op == "<=") return boolean(c <= 0);
      return boolean(c >= 0);  // ">="
    }
    case Call: {
      std::vector<Value> v;
      for (const auto& a : args) v.push_back(a->eval());
      if (op == "UPPER") return Value::ofText(UPPER(v[0].asText()));
      if (op == "CLIP") return Value::ofText(CLIP(v[0].asText()));
      // The first argument's kind picks FORMAT's overload: a text is formatted as text, anything
      // else as a number.
      if (op == "FORMAT")
        return Value::ofText(v[0].isText ? FORMAT(std::string_view(v[0].text), v[1].asText())
                                         : FORMAT(v[0].number, v[1].asText()));
      // INSTRING
      std::optional<long> step;
      // Step is passed only when a third argument was given; start defaults to 1.
      if (v.size() > 2) step = static_cast<long>(v[2].asNumber());
      long start = v.size() > 3 ? static_cast<long>(v[3].asNumber()) : 1;
      return Value::ofNumber(static_cast<double>(INSTRING(v[0].asText(), v[1].asText(), step, start)));
    }
  }
  return {};
}

namespace {

// The colon counts as a name character, so a prefixed name such as LOC:Filter is read as one name.
bool nameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}
  using NodeP = std::unique_ptr<Expression::Node>;

  NodeP parse() {
    NodeP n = orExpr();
    skip();
    // Text left over after a whole expression is an error, reported 1-based: for "A B" the parser
    // stops after A and fails at 3.
    if (n && at_ < s_.size()) return fail("unexpected text at " + std::to_string(at_ + 1));
    return n;
  }
  std::string error;

 private:
  NodeP fail(std::string why) {
    // Keeps the first message, so callers returning null while unwinding do not replace the
    // precise reason.
    if (error.empty()) error = std::move(why);
    return nullptr;
  }
  void skip() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
  }
  // A keyword (AND, OR, NOT) at the current place, as a whole word.
  bool keyword(std::string_view w) {
    skip();
    if (at_ + w.size() > s_.size() || UPPER(s_.substr(at_, w.size())) != w) return false;
    // The word must not run into a name character, so ORDER is read as a name, not as OR followed
    // by DER.
    if (at_ + w.size() < s_.size() && nameChar(s_[at_ + w.size()])) return false;
    at_ += w.size();
    return true;
  }
  bool symbol(std::string_view sym) {
    skip();
    // substr stops at the end of the text, so a symbol longer than what remains simply does not
    // match.
    if (s_.substr(at_, sym.size()) != sym) return false;
    at_ += sym.size();
    return true;
  }
  static NodeP node(Expression::Node::Kind k, std::string op, std::vector<NodeP> args) {
    auto n = std::make_unique<Expression::Node>();
    n->kind = k;
    n->op = std::move(op);
    n->args = std::move(args);
    return n;
  }
  static NodeP binary(std::string op, NodeP a, NodeP b) {
    std::vector<NodeP> v;
    v.push_back(std::move(a));
    v.push_back(std::move(b));
    return node(Expression::Node::Binary, std::move(op), std::move(v));
  }

  // The loop makes operators left-associative: "a OR b OR c" builds OR(OR(a, b), c).
  NodeP orExpr() {
    NodeP a = andExpr();
    while (a && keyword("OR")) {
      NodeP b = andExpr();
      if (!b) return nullptr;
      a = binary("OR", std::move(a), std::move(b));
    }
    return a;
  }
  NodeP andExpr() {
    NodeP a = notExpr();
    while (a && keyword("AND")) {
      NodeP b = notExpr();
      if (!b) return nullptr;
      a = binary("AND", std::move(a), std::move(b));
    }
    return a;
  }
  NodeP notExpr() {
    skip();
    // '~' means NOT unless it begins '~=', which comparison reads as <>.
    bool tilde = at_ < s_.size() && s_[at_] == '~' && s_.substr(at_, 2) != "~=";
    if (tilde) ++at_;
    if (tilde || keyword("NOT")) {
      NodeP a = notExpr();
      if (!a) return nullptr;
      std::vector<NodeP> v;
      v.push_back(std::move(a));
      return node(Expression::Node::Unary, "NOT", std::move(v));
    }
    return comparison();
  }
  NodeP comparison() {
    NodeP a = concat();
    if (!a) return nullptr;
    // Two-character symbols are tried before their one-character prefixes, so '<=' is not read as
    // '<'. Only one comparison is taken, so in "a = b = c" the text "= c" is left over and parse
    // fails.
    static const std::pair<std::string_view, std::string_view> ops[] = {
        {"<>", "<>"}, {"~=", "<>"}, {"<=", "<="}, {"=<", "<="}, {">=", ">="}, {"=>", ">="},
        {"<", "<"},   {">", ">"},   {"=", "="}};
    for (auto [sym, op] : ops)
      if (symbol(sym)) {
        NodeP b = concat();
        if (!b) return nullptr;
        return binary(std::string(op), std::move(a), std::move(b));
      }
    return a;
  }
  NodeP concat() {
    NodeP a = additive();
    while (a && symbol("&")) {
      NodeP b = additive();
      if (!b) return nullptr;
      a = binary("&", std::move(a), std::move(b));
    }
    return a;
  }
  NodeP additive() {
    NodeP a = multiplicative();
    while (a) {
      // A minus is taken as binary here; a second minus belongs to the right operand through
      // unary, so "1 - -2" gives 3.
      std::string op = symbol("+") ? "+" : symbol("-") ? "-" : "";
      if (op.empty()) break;
      NodeP b = multiplicative();
      if (!b) return nullptr;
      a = binary(op, std::move(a), std::move(b));
    }
    return a;
  }
  NodeP multiplicative() {
    NodeP a = unary();
    while (a) {
      std::string op = symbol("*") ? "*" : symbol("/") ? "/" : "";
      if (op.empty()) break;
      NodeP b = unary();
      if (!b) return nullptr;
      a = binary(op, std::move(a), std::move(b));
    }
    return a;
  }
  NodeP unary() {
    // Unary minus binds tighter than * and /, and unary plus is dropped.
    if (symbol("-")) {
      NodeP a = unary();
      if (!a) return nullptr;
      std::vector<NodeP> v;
      v.push_back(std::move(a));
      return node(Expression::Node::Unary, "-", std::move(v));
    }
    if (symbol("+")) return unary();
    return primary();
  }
  NodeP primary() {
    skip();
    if (at_ >= s_.size()) return fail("the expression ends too soon");
    char c = s_[at_];
    if (c == '(') {
      ++at_;
      NodeP a = orExpr();
      if (!a) return nullptr;
      if (!symbol(")")) return fail("a ')' is missing");
      return a;
    }
    if (c == '\'') {
      std::string text;
      for (++at_;; ++at_) {
        if (at_ >= s_.size()) return fail("a text is not closed");
        if (s_[at_] == '\'') {
          // Two quotes inside a text stand for one: 'it''s' gives it's.
          if (at_ + 1 < s_.size() && s_[at_ + 1] == '\'') {
            text += '\'';
            ++at_;
            continue;
          }
          ++at_;
          break;
        }
        text += s_[at_];
      }
      auto n = node(Expression::Node::Constant, {}, {});
      n->value = Value::ofText(std::move(text));
      return n;
    }
    // A picture such as @N10.2 runs up to a comma, ')' or blank and becomes a text constant for
    // FORMAT's second argument.
    if (c == '@') {
      std::size_t end = at_ + 1;
      while (end < s_.size() && s_[end] != ',' && s_[end] != ')' && s_[end] != ' ') ++end;
      auto n = node(Expression::Node::Constant, {}, {});
      n->value = Value::ofText(std::string(s_.substr(at_, end - at_)));
      at_ = end;
      return n;
    }
    // Digits and dots are collected and converted by toNumber, e.g. 12.5 gives 12.5.
    if ((c >= '0' && c <= '9') || c == '.') {
      std::size_t end = at_;
      while (end < s_.size() && ((s_[end] >= '0' && s_[end] <= '9') || s_[end] == '.')) ++end;
      auto n = node(Expression::Node::Constant, {}, {});
      n->value = Value::ofNumber(toNumber(s_.substr(at_, end - at_)));
      at_ = end;
      return n;
    }
    if (!nameChar(c)) return fail(std::string("unexpected '") + c + "'");
    std::size_t end = at_;
    while (end < s_.size() && nameChar(s_[end])) ++end;
    std::string name = UPPER(s_.substr(at_, end - at_));
    at_ = end;
    // A name without '(' is a variable looked up only at evaluation, so it may be bound after
    // compiling.
    if (!symbol("(")) return node(Expression::Node::Name, name, {});
    std::vector<NodeP> args;
    if (!symbol(")")) {
      do {
        NodeP a = orExpr();
        if (!a) return nullptr;
        args.push_back(std::move(a));
      } while (symbol(","));
      if (!symbol(")")) return fail("a ')' is missing after the arguments of " + name);
    }
    struct Arity {
      std::string_view name;
      std::size_t min, max;
    };
    // Argument counts are checked here, so eval can index its argument values without checking.
    static const Arity known[] = {{"UPPER", 1, 1}, {"CLIP", 1, 1}, {"INSTRING", 2, 4}, {"FORMAT", 2, 2}};
    for (const auto& k : known)
      if (k.name == name) {
        if (args.size() < k.min || args.size() > k.max) return fail("wrong number of arguments for " + name);
        return node(Expression::Node::Call, name, std::move(args));
      }
    return fail("unknown function " + name);
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

}  // namespace

Expression::Expression() = default;
Expression::Expression(std::string_view source) { compile(source); }
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// The source is kept even when compiling fails; on success error_ is emptied.
bool Expression::compile(std::string_view source) {
  source_ = source;
  Parser p(source);
  root_ = p.parse();
  error_ = root_ ? std::string() : p.error;
  return root_ != nullptr;
}

Value Expression::evaluate() const {
  // An expression that did not compile sets error 800 on each evaluation and gives an empty text.
  if (!root_) {
    setError(err::BadExpression);
    return Value::ofText({});
  }
  tUnknown = false;
  Value v = root_->eval();
  // A walk that meets no unbound name clears the thread's error state, replacing any earlier
  // error.
  if (tUnknown)
    setError(err::UnknownName);
  else
    clearError();
  return v;
}

std::string EVALUATE(std::string_view expression) {
  Expression e(expression);
  Value v = e.evaluate();
  // A compile failure or an unbound name gives an empty text, so callers tell those apart from an
  // empty value by ERRORCODE().
  return tUnknown || !e.ok() ? std::string() : v.asText();
}

}  // namespace rt
