// The source import's line handling: the input is a 4GL source, one record
// per line. The first byte picks the import's switches. Each statement is
// joined as the import joins it and handed to the import; every entry must
// be a non-blank text within its field, with an accelerator of at most one
// character and the type of a label, and a joined line stays within its
// buffer.

#include <set>
#include <string>

#include "fuzz/support.h"
#include "strmgr/procs/processes/concatinate.h"
#include "strmgr/procs/processes/importsource.h"

namespace {

const std::set<std::string> kTypes = {"WinTitle", "Text",   "Picture", "String",  "HelpItem", "MenuItem",
                                      "Menu",     "Message", "ToolTip", "LBoxFmt", "Own"};

class Checked : public lm::SourceImport {
 public:
  using SourceImport::SourceImport;

 protected:
  void storeEntry(std::string_view lookup, std::string_view hotKey, std::string_view type) override {
    fuzz::check(lookup.size() <= lm::EntryTextLength, "an entry is longer than its field");
    fuzz::check(rt::clipLength(lookup) > 0, "a blank entry is stored");
    fuzz::check(hotKey.size() <= 1, "an accelerator is longer than one character");
    fuzz::check(kTypes.count(std::string(type)) == 1, "an entry has a type no label gives");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t switches = data[0];
  fuzz::Parts lines(fuzz::text(data + 1, size - 1));
  Checked import(static_cast<rt::Byte>(switches & 3));
  import.init();
  import.ExtractHotKeys = switches & 4;
  import.PictureFlag = switches & 8;
  import.ToolbarFile = switches & 16;
  if (switches & 32) import.takeUserLabel("OWNLABEL", 0, "Own");
  if (switches & 64) import.takeUserLabel("MSG", 1, "");
  import.applyPictureFlag();
  rt::String<lm::SourceRecordLength> record;
  auto next = [&] {
    if (lines.empty()) return false;
    record = lines.next();
    return true;
  };
  const std::size_t length = switches & 128 ? 2000 : lm::ImportLineLength;
  while (next()) {
    std::string line(record.view());
    lm::blankTabs(line);
    line = rt::LEFT(line);
    lm::joinSourceLines(line, length, record, next);
    fuzz::check(line.size() <= length, "a joined line is longer than its buffer");
    import.takeLine(std::string_view(line).substr(0, rt::clipLength(line)));
  }
  import.kill();
  return 0;
}
