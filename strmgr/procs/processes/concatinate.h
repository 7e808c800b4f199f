#pragma once
// PRO:Concatinate: turns the current source line into one logical line. It
// strips the comment, appends every continuation line (a line ending in "|")
// and fuses the two literals on either side of each break into one, reading
// the continuation lines through the caller's own process so that the caller
// never sees them as lines of their own.
//
// A TAB outside a literal counts as a blank: hand-written sources are often
// indented with TABs, and a TAB after the "|" or between the literals of a
// break must not hide the break.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/abc/process.h"
#include "platform/rt/string.h"

namespace lm {

// The length of a source record (SOU:STR).
inline constexpr std::size_t SourceRecordLength = 275;

// Replaces each TAB that stands outside a single-quoted literal by a blank.
void blankTabs(std::string& line);

// Cuts the line at a "!" outside a literal; a "!" at the first position
// leaves the line blank (empty).
void stripComment(std::string& line);

// The joiner itself. `line` is the caller's buffer of `length` characters
// (every assignment to it is cut there); `next` reads the next record into
// `record` and returns true when one was read. Gives true when the joined
// statement was cut at `length`, its end lost.
bool joinSourceLines(std::string& line, std::size_t length, const rt::String<SourceRecordLength>& record,
                     const std::function<bool()>& next);

// The procedure as the import and the group reader call it: the process's
// Next reads the next record of the file into `record`. Gives true when
// the statement was cut at `length`.
bool PRO_Concatinate(abc::ProcessClass& process, rt::String<SourceRecordLength>& record, std::string& line,
                     std::size_t length);

}  // namespace lm
