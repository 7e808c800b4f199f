// List-box FORMAT strings: the input is the format. Every header and picture
// the parser reports must lie where it says, so that a caller can rewrite it.

#include <string>

#include "fuzz/support.h"
#include "platform/rt/listformat.h"

namespace {

void at(std::string_view format, std::size_t pos, std::size_t len, std::string_view expected) {
  fuzz::check(pos <= format.size() && len <= format.size() - pos, "a position lies outside the format");
  fuzz::check(format.substr(pos, len) == expected, "a position does not hold its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view format = fuzz::text(data, size);
  rt::ListFormat f = rt::parseListFormat(format);
  for (const auto& c : f.columns) {
    fuzz::check(c.field >= 1 && c.width >= 0 && c.indent >= 0, "a column's numbers are out of range");
    if (c.hasHeader) at(format, c.headerPos, c.headerLen, c.header);
    if (!c.picture.empty()) at(format, c.picturePos, c.pictureLen, c.picture);
    fuzz::check(c.group >= 0 && static_cast<std::size_t>(c.group) <= f.groups.size(), "a column's group is unknown");
  }
  for (const auto& g : f.groups)
    if (g.headerPos != std::string::npos) at(format, g.headerPos, g.headerLen, g.header);
  return 0;
}
