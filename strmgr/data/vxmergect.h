#pragma once
// VXMERGECT: fills merge fields, token names in braces ("Dear {name},"),
// from a list of tokens each with an expression that EVALUATE computes.
//
//   lm::VXMERGECT m;
//   m.INIT();
//   rt::BIND("CUS:Name", customerName);
//   m.ADDEXPRESSION("name", "CUS:Name");
//   m.MERGE(letter);                         // 'Dear {name},' -> 'Dear Smith,'
//   m.SELECTTOKEN(window, BodyFeq, letter);  // the user picks a token; it goes in at the caret
//   m.KILL();
//
// The parser splits the text at the braces, so the text between two fields
// is a token too; only a token that stands between "{" and "}" is a field, so
// plain words never change. Token names are compared in upper case; a name
// added twice keeps its first expression.

#include <memory>
#include <string>
#include <string_view>

#include "platform/rt/anyref.h"
#include "platform/rt/queue.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "strmgr/data/parserct.h"

namespace lm {

struct VXMERGECT_EXPRESSIONQ {
  rt::String<255> TOKEN;
  rt::String<1000> EXPRESSION;
};
using MergeTokenQueue = rt::Queue<VXMERGECT_EXPRESSIONQ>;

class VXMERGECT : public PARSERCT {
 public:
  std::unique_ptr<MergeTokenQueue> EXPRESSIONQ;

  virtual void INIT();
  virtual void KILL();
  rt::Byte PUTTOKEN(long n, std::string_view value) override;
  // Shows the tokens in a picker; the chosen one goes into the text, in
  // braces, at the caret of the window's control, and the control shows it.
  virtual void SELECTTOKEN(rt::Window& window, long control, rt::AnyRef text);
  virtual void ADDEXPRESSION(std::string_view token, std::string_view expression);
  void MERGE(rt::AnyRef text);

 private:
  using PARSERCT::INIT;
  using PARSERCT::KILL;
  // A token with a brace on each side.
  bool isField(long n) const;
};

}  // namespace lm
