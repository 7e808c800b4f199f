#pragma once
// The project import, "Create Language File": after the project form, every
// source file of the project is imported into the project's language file,
// one after the other in batch mode, 4GL sources through PRO_IMPORTSOURCE and
// text lists through PRO_SouP. The project is the one in the calling thread's
// PROJECTS buffer, where the project browse that starts it leaves it.

namespace lm {

void PRO_FILELISTP();
// The older variant: it passes missing files on to the import, opens
// SOURCEFILE itself, and logs each file to ".\VXSMLog.txt".
void PRO_FILELISTP040705();

}  // namespace lm
