/*
 * Fills brace-marked merge fields in a text from a queue of upper-cased token names and
 * expressions, and lets the user insert a token at a control's caret. INIT sets the parser's
 * delimiters to the braces and creates the queue, and ADDEXPRESSION fills it. MERGE parses the
 * text; for each field whose name is in the queue, it evaluates the expression and has PUTTOKEN
 * splice the result over the braces and name. KILL frees the queue, after which adding does
 * nothing and merging changes no field.
 */
#include "strmgr/data/vxmergect.h"

#include <algorithm>

#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/evaluate.h"
#include "platform/win/chars.h"

namespace lm {

namespace {
auto byToken() { return rt::by(&VXMERGECT_EXPRESSIONQ::TOKEN); }
std::string upper(std::string_view s) { return win::CharUpperA(s); }
}  // namespace

void VXMERGECT::INIT() {
  PARSERCT::INIT(0);
  SETDELIMITER("{}");
  EXPRESSIONQ = std::make_unique<MergeTokenQueue>(&VXMERGECT_EXPRESSIONQ::TOKEN, &VXMERGECT_EXPRESSIONQ::EXPRESSION);
}

void VXMERGECT::KILL() {
  DEBUG("Start Kill");
  EXPRESSIONQ.reset();
  PARSERCT::KILL();
  DEBUG("End Kill");
}

void VXMERGECT::ADDEXPRESSION(std::string_view token, std::string_view expression) {
  // Before INIT or after KILL there is no queue, so the call adds nothing.
  if (!EXPRESSIONQ) return;
  auto& q = *EXPRESSIONQ;
  q.TOKEN = upper(token);
  // A repeated name would leave MERGE's choice to chance: the first stays.
  if (!q.find(byToken())) {
    q.EXPRESSION = expression;
    q.ADD(byToken());
  }
  DEBUG("Token: " + rt::CLIP(token) + " Expression: " + rt::CLIP(expression) + " Error: " + rt::ERROR());
}

rt::Byte VXMERGECT::PUTTOKEN(long n, std::string_view value) {
  DEBUG("Start PutToken");
  TOKENROW t;
  rt::Byte done = 0;
  if (tokenAt(n, t)) {
    // In "Dear {name}," the name stands at 1-based positions 7 to 10, as isField reads '{' at
    // index LEFT-2 and '}' at index RIGHT. The kept text is positions 1 to 5 and 12 onward, giving
    // "Dear " + "Smith" + ",", which is 11 characters and is padded with a space to the old 12.
    long len = static_cast<long>(TEXT->size());
    // The braces go with the field; the text may grow past its slack.
    std::string rebuilt = textAt(1, t.LEFT - 2);
    rebuilt += rt::CLIP(value);
    rebuilt += textAt(t.RIGHT + 2, len);
    if (static_cast<long>(rebuilt.size()) < len) rebuilt.resize(static_cast<std::size_t>(len), ' ');
    *TEXT = std::move(rebuilt);
    done = 1;
  }
  DEBUG("End PutToken");
  return done;
}

bool VXMERGECT::isField(long n) const {
  TOKENROW t;
  // A token at the text's very start, or one running to its end, has no room for a brace on that
  // side; it is rejected before any indexing.
  if (!tokenAt(n, t) || t.LEFT < 2 || t.RIGHT >= static_cast<long>(TEXT->size())) return false;
  return (*TEXT)[static_cast<std::size_t>(t.LEFT - 2)] == '{' && (*TEXT)[static_cast<std::size_t>(t.RIGHT)] == '}';
}

void VXMERGECT::MERGE(rt::AnyRef text) {
  std::string value = text.get();
  DEBUG("p:Text: " + rt::CLIP(value));
  SETSTRING(value);
  DEBUG("Merge 2 Tokens: " + std::to_string(GETTOKENCOUNT()));
  // Runs from the last token to the first. A replacement moves only the text after it, so the
  // tokens still to be done keep their positions.
  for (long n = GETTOKENCOUNT(); n >= 1; --n) {
    DEBUG("GetToken A");
    if (!EXPRESSIONQ) break;
    std::string name = upper(GETTOKEN(n));
    DEBUG("GetToken B token: " + name);
    auto& q = *EXPRESSIONQ;
    q.TOKEN = name;
    if (isField(n) && q.find(byToken())) {
      q.GET(byToken());
      // A blank expression leaves the field, braces and name, as it is, and so does a name that is
      // not in the queue.
      if (!q.EXPRESSION.clip().empty()) {
        DEBUG("GetToken C put: " + q.EXPRESSION.clip());
        PUTTOKEN(n, rt::EVALUATE(q.EXPRESSION.clip()));
      }
    }
    DEBUG("GetToken D");
  }
  // A fixed-length variable cuts or pads; any other keeps its own length
  // unless the merged text is longer.
  std::string merged = TEXT ? rt::CLIP(*TEXT) : std::string();
  // For example, a 12-character text merged down to 11 characters is given back padded to 12.
  if (merged.size() < value.size()) merged.resize(value.size(), ' ');
  text.set(merged);
  DEBUG("End Merge");
}

void VXMERGECT::SELECTTOKEN(rt::Window& window, long control, rt::AnyRef text) {
  // Module VXMerge, window P7$TOKENWINDOW.
  enum { LIST = 1, SELECT, CLOSE };
  MergeTokenQueue empty;
  // Without a queue, the picker lists an empty one rather than none.
  MergeTokenQueue& q = EXPRESSIONQ ? *EXPRESSIONQ : empty;
  rt::Window picker(rt::WINDOW("Select Merge Token Field").at(0, 0, 300, 150).center().modal().controls({
      rt::LIST(LIST)
          .at(4, 4, 292, 122)
          .from(q)
          .format("160L(2)|M~Token~@s40@320L(2)|M~Expression~@s80@")
          .vscroll()
          .alrt(rt::EnterKey),
      rt::BUTTON(SELECT, "&Select").at(190, 130, 50, 14).isDefault(),
      rt::BUTTON(CLOSE, "Cl&ose").at(246, 130, 50, 14),
  }));
  // With no tokens the user is told so, yet the picker still opens.
  if (q.RECORDS() == 0)
    rt::MESSAGE("There are no tokens available", "No Records", rt::ICON_Asterisk, rt::BUTTON_OK);
  bool picked = false;
  picker.OPEN();
  picker.SELECT(LIST);
  while (picker.ACCEPT()) {
    long e = rt::EVENT(), f = rt::FIELD();
    if (e == rt::EVENT_Accepted && f == CLOSE) {
      rt::POST(rt::EVENT_CloseWindow);
    } else if ((e == rt::EVENT_Accepted && f == SELECT) || (e == rt::EVENT_AlertKey && f == LIST)) {
      long row = picker.CHOICE(LIST);
      if (row >= 1 && row <= q.RECORDS()) {
        // The number of characters before the caret.
        long p = window.getLong(control, rt::PROP_SelStart) - 1;
        std::string value = text.get();
        p = std::clamp(p, 0L, static_cast<long>(value.size()));
        // For example, a caret just before the comma of "Dear ," gives SelStart 6 and p 5, so the
        // text becomes "Dear {NAME},". The name is inserted as stored, in upper case.
        std::string inserted = value.substr(0, static_cast<std::size_t>(p)) + "{" + q.entry(row).TOKEN.clip() + "}" +
                               value.substr(static_cast<std::size_t>(p));
        text.set(inserted);  // a fixed-length variable cuts the end
      }
      // Select with no row chosen still closes the picker and redisplays the control, leaving the
      // text unchanged.
      picked = true;
      rt::POST(rt::EVENT_CloseWindow);
    }
  }
  picker.CLOSE();
  if (picked) window.DISPLAY(control);
}

}  // namespace lm
