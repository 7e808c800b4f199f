#pragma once
// The text a 4GL literal stands for. The string manager's import and every
// reader of its text formats decode through this, and so does the editor's
// import of TRANSLATESTRING literals, so that an entry holds what a running
// program looks up.

#include <cstddef>
#include <string>
#include <string_view>

namespace lm {

// The length of the entry fields (LTF:LOOKUP, STR:SOURCE).
inline constexpr std::size_t EntryTextLength = 255;

// A literal's text as the running program shows it, which is what a language
// file holds: character codes ("<13,10>") become characters, repeat counts
// ("-{20}") are expanded, and "<<" and "{{" become "<" and "{". Characters
// that came from a code or a doubled sign are never taken as a repeat count.
// The result is cut at the entry length (`cut`, when given, tells whether it
// was). Every reader of a text format decodes through this; encodeSourceText
// (strmgr/procs/processes/importsource.h) is its inverse.
std::string decodeSourceText(std::string_view text, bool* cut = nullptr);

}  // namespace lm
