#pragma once
// The source-file list of the current project (the PROJECTS record in the
// calling thread's buffer, where the project browse leaves it): FILELISTB
// browses it, adds files from a folder (GetFromDirectory) and edits one
// entry (FileListF). Its first column is the file's tag (FIL:TAG, kept in
// the file, so the project import can take the tagged files only): set one
// at a time from the buttons, the popup menu or a click in the column, or
// for every listed file at once; "Next Tag" and "Prev Tag" find the next
// tagged file. A tag is shown set only once it was written.
//
// DELETETAGGEDFILELIST deletes the tagged rows of the current project, in a
// progress window.

namespace lm {

void FILELISTB();
void DELETETAGGEDFILELIST();

}  // namespace lm
