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
// create or open failure shows the error and offers Retry. Gives 1 (also into
// opened) when a file was chosen and opened, 0 when the user gave up; the
// file stays open and the current folder is as it was. With bit 2 (4) of
// create set the file is only named: the dialog, and with bit 0 the question
// before an existing file is emptied, but nothing is created, emptied or
// opened (the caller does that when its work starts); opened is left alone.
//
// UT_EXTRACTHOTKEY(text, hotKey): with the preference "Hot Keys" on, the
// accelerator letter moves out of text into hotKey; 1 when there was one.

#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "translation/lmtypct.h"

namespace lm {

rt::BYTE UT_SELECTFILE(rt::BYTE kind, rt::String<255>& fileName, rt::BYTE create, rt::BYTE* opened = nullptr);
rt::BYTE UT_EXTRACTHOTKEY(StringRef text, StringRef hotKey);

}  // namespace lm
