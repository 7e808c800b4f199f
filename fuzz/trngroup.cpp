// TRN groups: each line of the input is read as a logical line of a group,
// and written back as a declaration. Every declaration found lies where the
// reader says, between quotes; and any text written as an entry fits the
// line width and reads back as itself once its continued lines are fused the
// way the source-line joiner fuses them.

#include <string>

#include "fuzz/support.h"
#include "strmgr/procs/processes/trngroup.h"

namespace {

// The lines of one declaration as one logical line: each "' & |" break and
// the next line's opening quote disappear.
std::string fused(const std::vector<std::string>& lines) {
  std::string line = lines.at(0);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    fuzz::check(line.size() >= 5 && line.compare(line.size() - 5, 5, "' & |") == 0, "a continued line has no break");
    line.resize(line.size() - 5);
    std::size_t q = lines[k].find_first_not_of(' ');
    fuzz::check(q != std::string::npos && lines[k][q] == '\'', "a continuation line does not start a literal");
    line += lines[k].substr(q + 1);
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts(fuzz::text(data, size));
  bool first = true;
  while (!parts.empty()) {
    std::string line(parts.next());
    for (const char* keyword : {"PSTRING", "EQUATE"}) {
      for (const auto& d : lm::trnDeclarations(line, keyword)) {
        fuzz::check(d.first <= d.last && d.last < line.size(), "a declaration lies outside its line");
        fuzz::check(line[d.first] == '\'', "a declaration does not start at a quote");
        fuzz::check(!d.closed || line[d.last] == '\'', "a closed declaration does not end at a quote");
        fuzz::check(d.text.size() <= 255, "a text is longer than 255 characters");
      }
    }
    for (const auto& l : lm::trnContinuedLines(line)) fuzz::check(l.size() <= 275, "a written line is too long");

    // The first part, as a text of at most 255 characters, is written and read back.
    if (!first) continue;
    first = false;
    std::string text = line.substr(0, 255);
    text.erase(text.find_last_not_of(' ') + 1);
    for (bool replacement : {false, true}) {
      auto lines = lm::trnEntryLines(text, replacement);
      for (const auto& l : lines) fuzz::check(l.size() <= 275, "an entry line is too long");
      auto back = lm::trnDeclarations(fused(lines), "PSTRING");
      fuzz::check(back.size() == 1 && back[0].closed && back[0].text == text, "an entry does not read back");
    }
  }
  return 0;
}
