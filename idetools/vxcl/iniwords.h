#pragma once
// What both IDE tools accept as a parameter they write into an IDE's INI or
// redirection file. A parameter that fails is refused with the command's
// usage box and nothing is written: cut or passed on, it would make the file
// say something else than was asked (a line break in a menu text starts an
// entry of its own, a "[" a section).

#include <string_view>

namespace vxcl {

// A section (section true) or entry name: one the INI writer can write and
// read back (rt::iniNameWritable), with no "[" or "]", and for an entry no
// "=" or ";" either.
bool iniWordAllowed(std::string_view name, bool section);
// A value: no control character (CR, LF, NUL, tab ...).
bool iniValueAllowed(std::string_view value);

}  // namespace vxcl
