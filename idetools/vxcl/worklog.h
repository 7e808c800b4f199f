#pragma once
// The note/version log window's controls (vxcl::workLog(), vxcl.h).

namespace vxcl::worklog {

enum {
  Sheet = 1,
  FirstTab,
  PathText,
  VersionGroup,
  NotePrompt,
  VER_NOTE,
  VerPrompt,
  VER_VER,
  BuildPrompt,
  VER_BUILD,
  NEXT,
  SetupGroup,
  ONOFF,
  AUTOINCREMENT,
  FilePrompt,
  FILENAME,
  OKBUTTON,
  CANCELBUTTON,
  SecondTab,
  VERSION,
  BACK,
  OptionsGroup,
  OptionsText,
  NotesGroup,
  NotesText1,
  NotesText2,
};

}  // namespace vxcl::worklog
