#include "translation/sourcetext.h"

#include <algorithm>
#include <vector>

namespace lm {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void cutToEntry(std::string& s) {
  if (s.size() > EntryTextLength) s.resize(EntryTextLength);
}

// The longest delimited character-code token examined, and the most
// characters it is replaced by.
constexpr std::size_t kCodeTokenMax = 39;
constexpr std::size_t kCodeResultMax = 79;

}  // namespace

std::string decodeSourceText(std::string_view text, bool* cut) {
  // First the codes and the doubled signs, each character marked when it
  // came from one of them (a literal character, not a sign).
  std::string s;
  std::vector<bool> literal;
  s.reserve(text.size());
  literal.reserve(text.size());
  auto put = [&](char c, bool lit) {
    s += c;
    literal.push_back(lit);
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const bool doubled = i + 1 < text.size() && text[i + 1] == c;
    if ((c == '<' || c == '{') && doubled) {
      put(c, true);
      i += 2;
      continue;
    }
    if (c == '<') {
      std::string chars;
      unsigned number = 0;
      bool digits = false, closed = false;
      std::size_t j = i + 1;
      for (; j < text.size() && j - i < kCodeTokenMax; ++j) {
        const char d = text[j];
        if (isDigit(d)) {
          // Only the low byte is kept, so any count of digits is harmless.
          number = (number * 10 + static_cast<unsigned>(d - '0')) & 0xFFu;
          digits = true;
        } else if (d == ',' || d == '>') {
          if (digits && chars.size() < kCodeResultMax) chars += static_cast<char>(number);
          number = 0;
          digits = false;
          if (d == '>') {
            closed = true;
            break;
          }
        } else {
          break;
        }
      }
      if (closed && !chars.empty()) {
        for (char x : chars) put(x, true);
        i = j + 1;
        continue;
      }
    }
    put(c, false);
    ++i;
  }
  // Then the repeat counts, from the right: a "{n}" repeats the character
  // before it n times, which may itself close an earlier count ('x{1}{3}'
  // is 'x}}').
  long closing = 0;  // 1-based position of the last "}" seen, 0 when none
  for (long p = static_cast<long>(s.size()); p >= 1; --p) {
    const std::size_t at = static_cast<std::size_t>(p - 1);
    if (literal[at]) continue;
    if (s[at] == '}') {
      closing = p;
      continue;
    }
    if (s[at] != '{') continue;
    const long close = closing;
    closing = 0;
    if (close == 0 || p == 1) continue;
    const auto from = static_cast<std::size_t>(p), to = static_cast<std::size_t>(close - 1);
    bool numeric = to > from;
    for (std::size_t k = from; k < to && numeric; ++k) numeric = isDigit(s[k]) && !literal[k];
    if (!numeric) continue;
    std::size_t count = 0;
    for (std::size_t k = from; k < to; ++k)
      count = std::min<std::size_t>(count * 10 + static_cast<std::size_t>(s[k] - '0'), EntryTextLength);
    const char repeated = s[at - 1];
    const bool lit = literal[at - 1];
    s.replace(at - 1, to + 1 - (at - 1), std::string(count, repeated));
    literal.erase(literal.begin() + static_cast<long>(at - 1), literal.begin() + static_cast<long>(to + 1));
    literal.insert(literal.begin() + static_cast<long>(at - 1), count, lit);
    // The scan goes on at the last copy, which may close an earlier count.
    p = static_cast<long>(at - 1 + count) + 1;
  }
  if (cut) *cut = s.size() > EntryTextLength;
  cutToEntry(s);
  return s;
}

}  // namespace lm
