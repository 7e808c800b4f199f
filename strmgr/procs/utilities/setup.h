#pragma once
// UT:SETUP, the string manager's set-up window: the interface language and
// its translation file, whether a language change restarts the host, the
// extension offered for language files, accelerator extraction and the
// dictionary file. A tree list beside a hidden tab sheet picks the page.
//
// It opens only when no other procedure window of the libraries is open (the
// registry is asked before anything is read), edits the G: settings, stores
// them with UT:SETPREFERENCES on OK, and gives them back as they were on
// Cancel. When OK changes the language or the interface file with "Apply
// Language Change" set, it closes the host's main frame (thread 1), which
// starts the host again in the new language.

namespace lm {

void UT_SETUP();

}  // namespace lm
