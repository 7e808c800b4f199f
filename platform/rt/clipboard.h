#pragma once
// CLIPBOARD and SETCLIPBOARD: the desktop's clipboard when the installed
// backend has one, else one held in memory by the process (headless runs and
// tests). Text is bytes in the code page, as everywhere in the runtime.

#include <string>
#include <string_view>

namespace rt {

std::string CLIPBOARD();
void SETCLIPBOARD(std::string_view text);

}  // namespace rt
