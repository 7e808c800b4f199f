#pragma once
// The form on the control record, where the user sets the data folder of the
// string manager's files. GLOBALREQUEST asks for insert, change or view; a
// delete is refused with the error manager's "cannot be deleted" message.
// OK refuses a blank folder. The host's [Paths] "LibSrc" value in
// <G:PROGRAMPATH>\LMSM.ini has no control here and is written back as it was
// read. A new data folder takes effect when UT_SETFILEPATHS runs again.

namespace lm {

void CTLF();

}  // namespace lm
