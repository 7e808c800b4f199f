#pragma once
// PARSERCT: splits one line of text into tokens by a table of delimiter
// characters and remembers where each token lies, so that a caller can read
// the tokens back, read them with the delimiters around them, or replace them
// in place.
//
// Two modes, chosen at INIT: plain (every run of non-delimiters is a token) and
// enclosed (a token counts only when the same delimiter stands on both sides
// of it). SETSTRING drives the split through the virtual ISDELIMITER and
// ADDTOKEN, so a derived class changes the tokenising by overriding those two
// and RESET.
//
// Positions are 1-based places in TEXT, the working copy of the text: the text
// followed by 100 blanks.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rt/file.h"
#include "platform/rt/queue.h"

namespace lm {

// A row of a token queue: the first and last position of a token in TEXT.
struct TOKENROW {
  long LEFT = 0;
  long RIGHT = 0;
};
using TokenQueue = rt::Queue<TOKENROW>;

class PARSERCT {
 public:
  // Map entries of DELIMITERS.
  enum : rt::Byte { Ordinary = 0, Delimiter = 1, PairCharacter = 2 };

  PARSERCT() = default;
  virtual ~PARSERCT() = default;
  PARSERCT(const PARSERCT&) = delete;
  PARSERCT& operator=(const PARSERCT&) = delete;

  // Tokens found, in the order in which they end; null before INIT and after KILL.
  std::unique_ptr<TokenQueue> TOKENQ;
  // Non-zero: DEBUG writes trace lines. Set only by users of the class.
  rt::Byte DEBUGON = 0;
  // The delimiter map, entry c for the character code c (0 ordinary,
  // 1 delimiter, 2 pair character: a delimiter only when doubled).
  std::array<rt::Byte, 257> DELIMITERS{};
  // The working copy of the text; null while no text is held.
  std::unique_ptr<std::string> TEXT;
  // Enclosed mode.
  rt::Byte DELIMEQUAL = 0;
  // Enclosed mode: the delimiter that opened the current enclosure, 0 when none is open.
  rt::Byte LASTTOKEN = 0;

  void INIT(rt::Byte delimEqual);
  void KILL();
  // Clears the whole map, then makes every character of the argument (at its
  // full length, blanks included) a delimiter.
  void SETDELIMITER(std::string_view characters);
  // Makes the first character of the argument a pair character.
  void ADDDELIMITPAIR(std::string_view pair);
  // "`vxParser-" and the message to the debugger output, while DEBUGON is set.
  void DEBUG(std::string_view message);

  // Classifies the first of two characters: 0 not a delimiter, 1 a delimiter
  // of one character, 2 a doubled pair character (two characters wide).
  virtual rt::Byte ISDELIMITER(std::string_view pair);
  // TEXT without trailing blanks; empty while no text is held.
  virtual std::string GETSTRING();
  virtual long GETTOKENCOUNT();
  // Token n (1-based); empty when there is no token n.
  virtual std::string GETTOKEN(long n);
  // Token n with one character on each side (none before a token at position 1).
  virtual std::string GETDELIMTOKEN(long n);
  // Replaces token n by the text; 0 without change when there is no token n.
  virtual rt::Byte PUTTOKEN(long n, std::string_view text);
  // Replaces token n and the character on each side of it.
  virtual rt::Byte PUTDELIMITEDTOKEN(long n, std::string_view text);
  virtual void RESET();
  virtual void SETSTRING(std::string_view text);
  // Records a finished token and sets start to 0.
  virtual void ADDTOKEN(long& start, long end);

 protected:
  // The position SETSTRING is classifying (the first of the two characters
  // given to ISDELIMITER); 0 outside a walk.
  long walkPosition = 0;
  // Row n of TOKENQ, false when there is none.
  bool tokenAt(long n, TOKENROW& row) const;
  // Positions from..to of TEXT (1-based, inclusive).
  std::string textAt(long from, long to) const;
  // Rebuilds TEXT with positions from..to replaced, keeping its length.
  void replace(long from, long to, std::string_view text);
};

}  // namespace lm
