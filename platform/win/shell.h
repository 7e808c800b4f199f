#pragma once
// Starting programs and opening documents (ShellExecuteA).
//
// A program is started with posix_spawn and an argument vector, never
// through a shell; a document or a URL ("https://...", "mailto:...") is handed
// to the desktop's opener, xdg-open. The call does not wait for what it
// started.

#include <cstdint>

namespace win {

using HINSTANCE = std::intptr_t;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr HINSTANCE SE_ERR_FNF = 2;
inline constexpr HINSTANCE SE_ERR_NOASSOC = 31;

// Greater than 32 when started; SE_ERR_FNF for a missing file, SE_ERR_NOASSOC
// when nothing could open it. operation: nullptr or "open"; parameters are
// split at blanks for a program.
HINSTANCE ShellExecuteA(std::intptr_t window, const char* operation, const char* file, const char* parameters,
                        const char* directory, int show);

}  // namespace win
