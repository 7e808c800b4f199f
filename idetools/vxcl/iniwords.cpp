/*
 * Decides whether text can be written into an INI file and read back unchanged.
 */
#include "idetools/vxcl/iniwords.h"

#include <algorithm>

#include "platform/rt/ini.h"

namespace vxcl {

bool iniValueAllowed(std::string_view value) {
  // DEL counts as a control character, as does everything below a space.
  return std::none_of(value.begin(), value.end(), [](unsigned char c) { return c < ' ' || c == 0x7F; });
}

bool iniWordAllowed(std::string_view name, bool section) {
  return iniValueAllowed(name) && rt::iniNameWritable(name, section) &&
         name.find_first_of(section ? "[]" : "[]=;") == std::string_view::npos;
}

}  // namespace vxcl
