/*
 * Extends PARSERCT's walk over a line with a map of labels kept sorted by LABEL, each row holding
 * its own queue of collected literal spans. ISDELIMITER, called per character pair, tracks
 * apostrophes, literals and parentheses in the byte flags; ADDTOKEN, called per finished token,
 * starts collecting when a token matching a label is followed by a blank or "(", and while
 * ADDTRANSLATION is set files the token's span under that label. RESET clears the flags and every
 * label's literals, after which a line can be walked and the results read through GETLABEL and
 * GETLABELTOKEN.
 */
#include "strmgr/data/labelparserct.h"

namespace lm {

namespace {
// One key object, built on first use, serves both find and ADD so both use the same order.
const auto& byLabel() {
  static const auto key = rt::by(&LABELROW::LABEL);
  return key;
}
}  // namespace

// Any earlier label map is replaced by an empty one.
void LABELPARSERCT::INIT(rt::Byte delimEqual) {
  PARSERCT::INIT(delimEqual);
  LABELSQ = std::make_unique<LabelQueue>();
}

void LABELPARSERCT::KILL() {
  PARSERCT::KILL();
  LABELSQ.reset();
}

// find searches for the LABEL just stored; a nonzero row means the label exists, so its type and
// literals are kept. Each new label gets its own literal queue.
void LABELPARSERCT::ADDLABEL(std::string_view label, std::string_view type) {
  if (!LABELSQ) return;
  LABELSQ->LABEL = rt::UPPER(rt::CLIP(label));
  if (LABELSQ->find(byLabel()) != 0) return;
  LABELSQ->TYPE = type;
  LABELSQ->TOKENQ = std::make_shared<TokenQueue>();
  LABELSQ->ADD(byLabel());
}

void LABELPARSERCT::ADDLABELS(std::string_view map) {
  if (map.size() < 2) return;
  // Two bytes low first: bytes 3 and 1 give 3 | 1 << 8 = 259 pairs.
  const long count = static_cast<unsigned char>(map[0]) | static_cast<unsigned char>(map[1]) << 8;
  std::size_t at = 2;
  // Reads a length byte and that many characters; false when no length byte or too few characters
  // remain, which stops the loop with earlier pairs already added. Bytes 1,0,2,'A','B',0 give one
  // pair, label "AB" and an empty type.
  auto text = [&](std::string_view& out) {
    if (at >= map.size()) return false;
    std::size_t len = static_cast<unsigned char>(map[at++]);
    // Compared against the characters left rather than at + len, and at is below the size here, so
    // neither side can overflow.
    if (len > map.size() - at) return false;
    out = map.substr(at, len);
    at += len;
    return true;
  };
  for (long i = 0; i < count; ++i) {
    std::string_view label, type;
    if (!text(label) || !text(type)) return;
    ADDLABEL(label, type);
  }
}

void LABELPARSERCT::DELETELABEL(std::string_view label) {
  if (!LABELSQ) return;
  LABELSQ->LABEL = rt::UPPER(label);
  if (long row = LABELSQ->find(byLabel())) {
    LABELSQ->GET(row);
    LABELSQ->DELETE();
  }
}

void LABELPARSERCT::DELETETYPE(std::string_view type) {
  if (!LABELSQ) return;
  const std::string wanted = rt::UPPER(type);
  // Walks from the last row down so a DELETE never shifts a row not yet visited.
  for (long row = LABELSQ->RECORDS(); row >= 1; --row) {
    LABELSQ->GET(row);
    if (rt::compareBlankPadded(rt::UPPER(LABELSQ->TYPE.view()), wanted) == 0) LABELSQ->DELETE();
  }
}

long LABELPARSERCT::GETLABELCOUNT() { return LABELSQ ? LABELSQ->RECORDS() : 0; }

// Shared bounds check; GET makes row n the current row, which the token getters then read.
bool LABELPARSERCT::readRow(long n) {
  if (!LABELSQ || n < 1 || n > LABELSQ->RECORDS()) return false;
  LABELSQ->GET(n);
  return true;
}

std::string LABELPARSERCT::GETLABEL(long n) { return readRow(n) ? LABELSQ->LABEL.str() : std::string(); }

std::string LABELPARSERCT::GETLABELTYPE(long n) { return readRow(n) ? LABELSQ->TYPE.str() : std::string(); }

long LABELPARSERCT::GETLABELTOKENCOUNT() {
  return LABELSQ && LABELSQ->TOKENQ ? LABELSQ->TOKENQ->RECORDS() : 0;
}

std::string LABELPARSERCT::GETLABELTOKEN(long n) {
  if (!LABELSQ || !LABELSQ->TOKENQ || n < 1 || n > LABELSQ->TOKENQ->RECORDS()) return {};
  const TOKENROW& t = LABELSQ->TOKENQ->entry(n);
  return textAt(t.LEFT, t.RIGHT);
}

// Positions are 1-based; any position outside the text reads as a blank, so lookahead past the end
// acts like a trailing blank.
char LABELPARSERCT::at(long position) const {
  if (!TEXT || position < 1 || position > static_cast<long>(TEXT->size())) return ' ';
  return (*TEXT)[static_cast<std::size_t>(position - 1)];
}

// Returns 1 when the pair's first character separates tokens. For 'it''s': the first apostrophe
// opens the literal; at the doubled one PAIR is set and both apostrophes return 0; the last
// apostrophe, not followed by another, closes the literal.
rt::Byte LABELPARSERCT::ISDELIMITER(std::string_view pair) {
  if (pair.empty()) return 0;
  const char c1 = pair[0];
  const char c2 = pair.size() > 1 ? pair[1] : ' ';
  if (c1 == '\'') {
    // The second apostrophe of a doubled one is an ordinary character.
    if (PAIR) {
      PAIR = 0;
      return 0;
    }
    if (LITERAL) {
      if (c2 == '\'') {
        PAIR = 1;
        return 0;
      }
      LITERAL = 0;
      if (TRANSLATE) ADDTRANSLATION = 1;
      return 1;
    }
    // Outside a literal two apostrophes are an empty literal, unless a third
    // follows: then the first opens a literal that starts with a doubled one.
    if (c2 == '\'' && at(walkPosition + 2) != '\'') {
      PAIR = 1;
      return 0;
    }
    LITERAL = 1;
    return 1;
  }
  if (LITERAL) return 0;
  if (c1 == '(') {
    if (TRANSLATE) ++PARENS;
    return 1;
  }
  if (c1 == ')') {
    if (TRANSLATE) {
      if (PARENS > 0) --PARENS;
      if (PARENS == 0) {
        TRANSLATE = 0;
        ADDTRANSLATION = 0;
      }
    }
    return 1;
  }
  // Any character the map marks Ordinary is part of a word.
  if (DELIMITERS[static_cast<unsigned char>(c1)] == Ordinary) return 0;
  // A non-blank delimiter outside parentheses ends collection for the label; blanks keep it, so a
  // label followed by blanks and then "(" still collects.
  if (c1 != ' ' && PARENS == 0) TRANSLATE = 0;
  return 1;
}

void LABELPARSERCT::RESET() {
  PARSERCT::RESET();
  LITERAL = PARENS = PAIR = TRANSLATE = ADDTRANSLATION = 0;
  if (!LABELSQ) return;
  // Labels stay; only each label's literals from the previous line are dropped.
  for (long row = 1; row <= LABELSQ->RECORDS(); ++row) LABELSQ->entry(row).TOKENQ->FREE();
}

// start of 0 means no token is pending; every path leaves start at 0.
void LABELPARSERCT::ADDTOKEN(long& start, long end) {
  if (start == 0) return;
  if (!TOKENQ || !LABELSQ) {
    start = 0;
    return;
  }
  TOKENQ->LEFT = start;
  TOKENQ->RIGHT = end;
  LABELSQ->LABEL = rt::UPPER(textAt(start, end));
  const char next = at(end + 1);
  // A label counts only when not already collecting and when followed by a blank or "(".
  if (!TRANSLATE && (next == ' ' || next == '(')) {
    if (LABELSQ->find(byLabel()) != 0) {
      TRANSLATE = 1;
      ADDTRANSLATION = 0;
      TOKENQ->ADD();
      // A "(" right after the label was passed while no label was being
      // collected, so it is counted here; one after blanks is counted when
      // the walk reaches it.
      if (next == '(') ++PARENS;
    }
  } else if (ADDTRANSLATION && TOKENQ->RECORDS() > 0) {
    // The literal belongs to the label that opened the collection.
    const TOKENROW& label = TOKENQ->entry(TOKENQ->RECORDS());
    // The last recorded token is the label that started collection, so the literal is filed under
    // it.
    LABELSQ->LABEL = rt::UPPER(textAt(label.LEFT, label.RIGHT));
    if (long row = LABELSQ->find(byLabel())) {
      TokenQueue& literals = *LABELSQ->entry(row).TOKENQ;
      literals.LEFT = start;
      literals.RIGHT = end;
      literals.ADD();
    }
    ADDTRANSLATION = 0;
    LITERAL = 0;
  }
  start = 0;
}

}  // namespace lm
