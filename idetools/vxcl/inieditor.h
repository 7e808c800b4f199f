#pragma once
// EDIT: the IDE INI editor window's controls and its rows (vxcl.h's commandEdit).
//
// The window edits one section of the IDE's INI file at a time (user menus,
// file types, open and pick dialogs, the set-up menu) or VXCL's own
// translation file, in a list edited in place; "&Update File" writes the
// section back after copying the file to a dated backup.

#include <string>

#include "platform/rt/string.h"
#include "platform/rt/types.h"

namespace vxcl::inieditor {

enum {
  Sheet = 1,
  ListTab,
  List,
  AddButton,
  ChangeButton,
  DeleteButton,
  SortButton,
  UpButton,
  DownButton,
  DefaultButton,
  UpdateButton,
  CloseButton,
  RowCount,
  SectionList,
  IniName,
  NEXT,
  AboutTab,
  VersionText,
  HelpText,
  BACK,
  EditEntry,
  EditCombo,
};

// One row of the list (1125 bytes in the original layout).
struct Row {
  rt::CString<255> STR, P2, P3, P4;
  rt::CString<100> SORT;
  long NUM = 0;
  rt::BYTE ALLFLAG = 0;
};

// An AppRef names a built-in applet (which needs no command line) when it is
// one of the applet slots, in any case.
bool isApplet(const std::string& appRef);

}  // namespace vxcl::inieditor
