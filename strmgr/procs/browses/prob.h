#pragma once
// PROB, the browse of the string manager's projects (an MDI child of the
// host's frame) and the starting point of a project's work: its source-file
// list (FILELISTB), the import of its sources into its language file
// (PRO:FILELISTP, menu "&Create Language File" and "&Merge Source Files"),
// the language file's browse (BROWSELTF: "SH+F4 View" on this thread, the
// menu's "&Browse Language File" on a thread of its own, told the project
// by its number), a copy for a new language (PRO:COPYLANGFILE), the
// language file's keys rebuilt, and the picture defaults (UT:OPENPICFILE).
// Projects are added and edited through UT:PROF. "SH+F3 Merge" posts event
// 402h to thread 1, the host's frame, which decides what it opens.
//
// A project with no language file named starts no language-file browse:
// the user is told. A rebuild that fails is reported, and the file is
// closed afterwards either way, so it is never left held.

namespace lm {

void PROB();

// The event "SH+F3 Merge" posts to the host's thread.
inline constexpr long EVENT_ProjectMerge = 0x402;

}  // namespace lm
