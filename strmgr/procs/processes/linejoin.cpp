/*
 * Builds one logical line from continued source lines. A comment after '!' outside a literal is
 * cut off. While the line ends with '|', the next record replaces the bar, the line being held to
 * capacity. Two literals that meet across the join are merged into one.
 */
#include "strmgr/procs/processes/linejoin.h"

namespace lm {

namespace {

std::size_t lastNonBlank(const std::string& s) {
  std::size_t n = s.find_last_not_of(' ');
  return n == std::string::npos ? 0 : n + 1;  // 1-based, 0 when blank
}

void stripComment(std::string& line) {
  bool inLiteral = false;
  std::size_t end = lastNonBlank(line);
  for (std::size_t i = 0; i < end; ++i) {
    // A doubled apostrophe toggles twice, so the scan stays inside the literal.
    if (line[i] == '\'') inLiteral = !inLiteral;
    if (line[i] == '!' && !inLiteral) {
      line.resize(i);
      return;
    }
  }
}

}  // namespace

void joinSourceLine(abc::ProcessClass& process, const rt::String<275>& record, std::string& line,
                    std::size_t capacity) {
  stripComment(line);
  if (lastNonBlank(line) == 0) return;
  for (std::size_t last = lastNonBlank(line); last > 0 && line[last - 1] == '|'; last = lastNonBlank(line)) {
    if (process.Next() != abc::Level_Benign) return;
    const std::size_t l = last;  // 1-based position of the "|"
    line = line.substr(0, l - 1) + rt::LEFT(record.str());
    if (line.size() > capacity) line.resize(capacity);
    const std::size_t end = lastNonBlank(line);
    std::size_t q2 = 0, q1 = 0;
    for (std::size_t i = l; i <= end; ++i) {
      char c = line[i - 1];
      if (c == ' ' || c == '&') continue;
      if (c == '\'') q2 = i;
      break;
    }
    if (q2) {
      for (std::size_t i = l - 1; i >= 1; --i) {
        char c = line[i - 1];
        if (c == ' ' || c == '&') continue;
        if (c == '\'') q1 = i;
        break;
      }
    }
    // For 'Hello ' & | followed by 'World', the joined line is 'Hello ' & 'World'. q1 is 8 and q2
    // is 12, so the line becomes 'Hello World'.
    if (q1 && q2) line = line.substr(0, q1 - 1) + line.substr(q2, end - q2);
    stripComment(line);
  }
}

}  // namespace lm
