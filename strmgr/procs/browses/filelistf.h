#pragma once
// The source files of the current project (the PROJECTS record in the
// calling thread's buffer), added to its file list (FILELIST):
//
// GetFromDirectory lists the files of one folder that match a mask (the
// folder of the project's language file, else of G:LANGFILE, else the
// current one). The user marks rows (a click or the space bar) and
// "&Update File List" adds the marked ones, at most 25 a timer tick, with a
// progress bar. A file the project lists already, in any case, is not added
// again; a path longer than the file list's field is refused with a message
// rather than cut to another name. Exit during a run asks first.
//
// FileListF is the form of one FILELIST row, asked for by GLOBALREQUEST. On
// insert, a name typed or chosen through the file dialog is classified at
// once; on change the kind stays as the user set it.
//
// Both classify a file by the last extension of its name, through one table
// (sourceKind): the 4GL's sources are "Source", text lists (TLF) are read by
// the text-list import, anything else is taken as source ("[Source]").

#include <string_view>

#include "platform/rt/types.h"

namespace lm {

void GetFromDirectory();
void FileListF();

struct SourceKind {
  const char* type;        // as the picker shows it: "Source", "TLF" or "[Source]"
  rt::BYTE sourceFile;     // FIL:SOURCEFILE: 1 read by the source import, 0 a text list
};
SourceKind sourceKind(std::string_view fileName);

}  // namespace lm
