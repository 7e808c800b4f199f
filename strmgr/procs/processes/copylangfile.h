#pragma once
// PRO:CopyLangFile: a new language file for a further language out of the
// project's language file (PRO:RESOURCEFILENAME in the calling thread's
// PROJECTS buffer). The new file gets every entry's lookup text, lookup
// accelerator and entry type, and no translation.
//
// After a confirmation box, the progress window reads the project's file into
// memory; then a save dialog names the target. The project's own file is
// refused (it would lose its translations), and so is a file another holder
// has open or one of another layout. The target is replaced in one
// transaction: until the last entry is written it keeps what it had, and a
// failed write leaves it so. A walk cancelled half-way asks, default No,
// before it writes a copy of only the entries read. The current folder is as
// it was. GLOBALRESPONSE is RequestCompleted when the new file was written;
// G_LANGFILE then names it, otherwise the project's file.

namespace lm {

void PRO_COPYLANGFILE();

}  // namespace lm
