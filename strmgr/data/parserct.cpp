/*
 * Splits TEXT into tokens recorded as 1-based LEFT and RIGHT positions in TOKENQ, then reads and
 * rewrites those spans. SETSTRING pads the text, walks it two characters at a time through
 * ISDELIMITER and closes each run of non-delimiters with ADDTOKEN; the get and put methods go
 * through tokenAt, textAt and replace. INIT must come first: without a queue, tokens are found but
 * none is recorded.
 */
#include "strmgr/data/parserct.h"

#include "platform/rt/trace.h"

namespace lm {

namespace {
// The number of blanks SETSTRING adds behind the text.
constexpr std::size_t kSlack = 100;
// The longest line DEBUG sends.
constexpr std::size_t kDebugMax = 2399;
}  // namespace

void PARSERCT::INIT(rt::Byte delimEqual) {
  DELIMEQUAL = delimEqual;
  TOKENQ = std::make_unique<TokenQueue>();
}

void PARSERCT::KILL() {
  TOKENQ.reset();
  TEXT.reset();
}

void PARSERCT::SETDELIMITER(std::string_view characters) {
  // Filled first, so earlier delimiters and pair characters are dropped.
  DELIMITERS.fill(Ordinary);
  for (char c : characters) DELIMITERS[static_cast<unsigned char>(c)] = Delimiter;
}

void PARSERCT::ADDDELIMITPAIR(std::string_view pair) {
  if (!pair.empty()) DELIMITERS[static_cast<unsigned char>(pair[0])] = PairCharacter;
}

void PARSERCT::DEBUG(std::string_view message) {
  if (!DEBUGON) return;
  std::string line = "`vxParser-";
  line += message;
  if (line.size() > kDebugMax) line.resize(kDebugMax);
  rt::debugOutput(line);
}

rt::Byte PARSERCT::ISDELIMITER(std::string_view pair) {
  if (pair.empty()) return 0;
  unsigned char c1 = static_cast<unsigned char>(pair[0]);
  unsigned char c2 = pair.size() > 1 ? static_cast<unsigned char>(pair[1]) : ' ';
  rt::Byte m = DELIMITERS[c1];
  auto enclose = [&] {
    // Toggles the open delimiter before ADDTOKEN is called: with ' a delimiter, "'ab'" opens at
    // position 1 and closes at 4, so ADDTOKEN(2,3) sees LASTTOKEN 0 and keeps ab.
    if (DELIMEQUAL) LASTTOKEN = LASTTOKEN == c1 ? 0 : c1;
  };
  if (m == Delimiter) {
    enclose();
    return 1;
  }
  if (m == PairCharacter && c2 == c1) {
    enclose();
    return 2;
  }
  return 0;
}

std::string PARSERCT::GETSTRING() {
  if (!TEXT) return {};
  return std::string(std::string_view(*TEXT).substr(0, rt::clipLength(*TEXT)));
}

long PARSERCT::GETTOKENCOUNT() { return TOKENQ ? TOKENQ->RECORDS() : 0; }

bool PARSERCT::tokenAt(long n, TOKENROW& row) const {
  if (!TOKENQ || !TEXT || n < 1 || n > TOKENQ->RECORDS()) return false;
  row = TOKENQ->entry(n);
  return true;
}

std::string PARSERCT::textAt(long from, long to) const {
  if (!TEXT) return {};
  long len = static_cast<long>(TEXT->size());
  // Clamped to TEXT: GETDELIMTOKEN on a token at 1..3 asks for 0..4 and gets 1..4.
  from = std::max(from, 1L);
  to = std::min(to, len);
  if (to < from) return {};
  return TEXT->substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

std::string PARSERCT::GETTOKEN(long n) {
  TOKENROW t;
  if (!tokenAt(n, t)) return {};
  return textAt(t.LEFT, t.RIGHT);
}

std::string PARSERCT::GETDELIMTOKEN(long n) {
  TOKENROW t;
  if (!tokenAt(n, t)) return {};
  return textAt(t.LEFT - 1, t.RIGHT + 1);
}

void PARSERCT::replace(long from, long to, std::string_view text) {
  std::size_t len = TEXT->size();
  std::string rebuilt = textAt(1, from - 1);
  rebuilt += text;
  rebuilt += textAt(to + 1, static_cast<long>(len));
  // Back to the old length, so recorded positions stay in range, but a longer text cuts off the
  // end: length 105 with 2..3 replaced by three characters gives 106, cut to 105.
  rebuilt.resize(len, ' ');
  *TEXT = std::move(rebuilt);
}

rt::Byte PARSERCT::PUTTOKEN(long n, std::string_view text) {
  TOKENROW t;
  if (!tokenAt(n, t)) return 0;
  replace(t.LEFT, t.RIGHT, text);
  return 1;
}

rt::Byte PARSERCT::PUTDELIMITEDTOKEN(long n, std::string_view text) {
  TOKENROW t;
  if (!tokenAt(n, t)) return 0;
  replace(std::max(t.LEFT - 1, 1L), std::min(t.RIGHT + 1, static_cast<long>(TEXT->size())), text);
  return 1;
}

void PARSERCT::RESET() {
  TEXT.reset();
  LASTTOKEN = 0;
  // FREE empties the queue but keeps it; only KILL destroys it.
  if (TOKENQ) TOKENQ->FREE();
}

void PARSERCT::SETSTRING(std::string_view text) {
  RESET();
  TEXT = std::make_unique<std::string>(text);
  TEXT->append(kSlack, ' ');
  const long last = static_cast<long>(TEXT->size());
  long start = 0;
  // Stops at last-1 so each two-character window stays inside TEXT; a doubled pair skips its
  // second character.
  for (long i = 1; i <= last - 1; ++i) {
    walkPosition = i;
    switch (ISDELIMITER(std::string_view(*TEXT).substr(static_cast<std::size_t>(i - 1), 2))) {
      case 1:
        if (start != 0) ADDTOKEN(start, i - 1);
        break;
      case 2:
        if (start != 0) ADDTOKEN(start, i - 1);
        ++i;
        break;
      default:
        if (start == 0) start = i;
    }
  }
  walkPosition = 0;
  // A run still open at the end closes at last-1, the padding included.
  ADDTOKEN(start, last - 1);
}

void PARSERCT::ADDTOKEN(long& start, long end) {
  if (start == 0) return;
  bool keep = true;
  if (DELIMEQUAL) {
    // Enclosed mode: the characters at positions start-1 and end+1 must match and no enclosure may
    // be open; start>1 keeps the index from going below 0.
    keep = start > 1 && LASTTOKEN == 0 && (*TEXT)[static_cast<std::size_t>(start - 2)] ==
                                              (*TEXT)[static_cast<std::size_t>(end)];
  }
  if (keep && TOKENQ) {
    TOKENQ->LEFT = start;
    TOKENQ->RIGHT = end;
    TOKENQ->ADD();
  }
  start = 0;
}

}  // namespace lm
