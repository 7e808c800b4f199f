// Text lists: each line of the input is read as a line of a text list. An
// entry names one of the entry types and holds a text of at most 255
// characters that stands in its line after the "=", before any ";", as a
// 4GL literal writes it; a line with an "=" and an entry type that is not an
// entry is reported; any other line is free text.

#include <string>

#include "fuzz/support.h"
#include "platform/rt/string.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/processes/textlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts(fuzz::text(data, size));
  while (!parts.empty()) {
    std::string_view line = parts.next();
    lm::TextListLine r = lm::parseTextListLine(line, line.size() > 275);
    std::size_t eq = line.find('=');
    switch (r.kind) {
      case lm::TextListLine::FreeText:
        fuzz::check(eq == std::string_view::npos || rt::CLIP(line.substr(0, eq)).size() > 8 ||
                        !lm::isEntryType(line.substr(0, eq)),
                    "a line with an entry type was taken for free text");
        break;
      case lm::TextListLine::Malformed:
        fuzz::check(!r.problem.empty(), "a malformed line carries no reason");
        break;
      case lm::TextListLine::Entry: {
        fuzz::check(lm::isEntryType(r.type) && r.type.size() <= 8, "an entry's type is not an entry type");
        fuzz::check(r.text.size() <= 255, "an entry's text is too long");
        // The text stands after the "=" up to a ";", as a literal writes it.
        std::string_view raw = line.substr(eq + 1);
        raw = raw.substr(0, raw.find(';'));
        fuzz::check(rt::CLIP(lm::decodeSourceText(rt::CLIP(raw))) == r.text, "an entry's text is not where the line has it");
        break;
      }
    }
  }
  return 0;
}
