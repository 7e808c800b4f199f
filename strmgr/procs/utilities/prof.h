#pragma once
// The project form: one PROJECTS record (its name, its language file, which
// files to process, whether to empty the language file first, whether to
// take pictures out of list formats), asked for by GLOBALREQUEST (insert,
// change, view); the response is left in GLOBALRESPONSE, and a view always
// answers "cancelled".
//
// "&Select Existing File" and "&New Language File" choose the language file
// through UT_SELECTFILE on G:LANGFILE, which stays chosen and open whether or
// not the form is then confirmed (the project import relies on that). A
// chosen name longer than the record's field is refused with a message
// rather than cut. Confirming saves PRO:FLAGS as exactly 0 or 20h.

namespace lm {

void UT_PROF();

}  // namespace lm
