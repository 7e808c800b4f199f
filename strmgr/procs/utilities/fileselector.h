#pragma once
// The file selector the wizard, the set-up window and the project form share,
// and the accelerator extraction of the text-list import.
//
// UT_SELECTFILE(kind, fileName, create, opened): the user picks a file of one
// kind (1 TYP into LANGFILE, 2 STR into STRINGS, 3 TRN into SOURCEFILE, 4 DCT
// into DICTFILE); fileName is the setting that names that file (G:LANGFILE,
// G:STRINGS, G:SOU, G:DCT), so the file opened is the one chosen. With bit 0
// of create set the file is created first; a file that exists already is
// emptied only when the user says so (No goes back to the dialog). Every
// create or open failure shows the error and offers Retry; without the create
// bit a file that does not exist is such a failure. Gives 1 (also into
// opened) when a file was chosen and opened, 0 when the user gave up; the
// file stays open, fileName names it by its full path and the current folder
// is as it was. With bit 2 (4) of create set the file is only named: the
// dialog, the question before an existing file is emptied (bit 0) or the
// refusal of a missing one (no bit 0), but nothing is created, emptied or
// opened (the caller does that when its work starts); opened is left alone.
//
// UT_EXTRACTHOTKEY(text, hotKey): with the preference "Hot Keys" on, the
// accelerator letter moves out of text into hotKey; 1 when there was one.

#include <string>

#include "platform/rt/file.h"
#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "translation/lmtypct.h"

namespace lm {

// What the file dialogs of the procedures share. A dialog shows the current
// folder, which the procedure makes the folder of the file it names and puts
// back afterwards, so that nothing the program keeps by a relative name (its
// INI files, its log) moves into the user's folders.
//
// The name chosen in a dialog, made to name the same file once the folder
// current during the dialog is current no more.
std::string chosenFileName(const std::string& chosen);
// Opens the file under its current name; a missing file is refused with
// error 2 (File Not Found) and nothing is created, although the layouts that
// may create their file would make an empty one of a mistyped name.
bool openExisting(rt::File& file, int mode);

rt::BYTE UT_SELECTFILE(rt::BYTE kind, rt::String<255>& fileName, rt::BYTE create, rt::BYTE* opened = nullptr);
rt::BYTE UT_EXTRACTHOTKEY(StringRef text, StringRef hotKey);

}  // namespace lm
