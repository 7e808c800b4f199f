#pragma once
// Makes one logical line of a source line: its comment stripped, every "|"
// continuation line appended through the caller's process, and the two
// literals on either side of each break fused into one.

#include <cstddef>
#include <string>

#include "platform/abc/process.h"
#include "platform/rt/string.h"

namespace lm {

void joinSourceLine(abc::ProcessClass& process, const rt::String<275>& record, std::string& line,
                    std::size_t capacity);

}  // namespace lm
