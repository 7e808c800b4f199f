#include "strmgr/procs/processes/concatinate.h"

#include "platform/abc/equates.h"
#include "strmgr/data/vxdebuger.h"

namespace lm {

namespace {

constexpr std::string_view kProcedure = "PRO:Concatinate";

void trace(std::string_view label, std::string_view text) {
  std::string message(label);
  message += text.substr(0, rt::clipLength(text));
  // Forced: the joins reach the debugger output whether or not tracing is on.
  DB.DEBUGOUT(message, kProcedure, 0, 1);
}

bool skipped(char c) { return c == ' ' || c == '&'; }

}  // namespace

void blankTabs(std::string& line) {
  bool literal = false;
  for (char& c : line) {
    if (c == '\'')
      literal = !literal;
    else if (c == '\t' && !literal)
      c = ' ';
  }
}

void stripComment(std::string& line) {
  const std::size_t last = rt::clipLength(line);
  bool literal = false;
  for (std::size_t i = 0; i < last; ++i) {
    if (line[i] == '\'') {
      literal = !literal;
    } else if (line[i] == '!' && !literal) {
      line.resize(i);  // at the first position the line becomes blank
      return;
    }
  }
}

bool joinSourceLines(std::string& line, std::size_t length, const rt::String<SourceRecordLength>& record,
                     const std::function<bool()>& next) {
  // Only what is not blank counts as lost: the buffer is blank-padded.
  auto cutAt = [&] {
    if (line.size() <= length) return false;
    const bool lost = line.find_first_not_of(' ', length) != std::string::npos;
    line.resize(length);
    return lost;
  };
  bool cut = cutAt();
  blankTabs(line);
  stripComment(line);
  for (;;) {
    std::size_t end = rt::clipLength(line);
    if (end == 0 || line[end - 1] != '|') return cut;
    const std::size_t bar = end - 1;  // 0-based position of the "|" (L-1)
    if (!next()) return cut;          // the last line keeps its "|"
    trace("AddNextLine: ", record.view());
    std::string added(record.view());
    blankTabs(added);
    added = rt::LEFT(added);
    added.resize(SourceRecordLength, ' ');
    line.resize(bar);
    line += added;
    cut = cutAt() || cut;
    trace("Concatinated 1: ", line);
    // Fuse the literals across the break: the closing quote before it, the
    // blanks and "&" between, and the opening quote after it disappear.
    end = rt::clipLength(line);
    std::size_t q2 = bar;
    while (q2 < end && skipped(line[q2])) ++q2;
    if (q2 < end && line[q2] == '\'' && bar > 0) {
      std::size_t q1 = bar;  // one past the candidate
      while (q1 > 0 && skipped(line[q1 - 1])) --q1;
      if (q1 > 0 && line[q1 - 1] == '\'') line = line.substr(0, q1 - 1) + line.substr(q2 + 1, end - q2 - 1);
    }
    trace("Concatinated 2: ", line);
    stripComment(line);
  }
}

bool PRO_Concatinate(abc::ProcessClass& process, rt::String<SourceRecordLength>& record, std::string& line,
                     std::size_t length) {
  return joinSourceLines(line, length, record, [&process] { return process.Next() == abc::Level_Benign; });
}

}  // namespace lm
