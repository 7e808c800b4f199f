#pragma once
// The file picker of a "..." button: masks, a starting folder and file, a
// title and the dialog's flags, over the runtime's file dialog.

#include <string>
#include <string_view>

#include "platform/rt/equates.h"

namespace abc {

class SelectFileClass {
 public:
  std::string DefaultDirectory;
  std::string DefaultFile;
  std::string WindowTitle;
  long Flags = rt::FILE_LongName;  // add rt::FILE_Directory to pick a folder, rt::FILE_Save to name a new file

  void Init();
  void Kill() {}
  // One line of the dialog's type list ("Source files", "*.clw;*.inc").
  void AddMask(std::string_view description, std::string_view pattern);
  // The name chosen, or an empty name when the user cancelled. keepFolder:
  // the current folder stays what it was.
  std::string Ask(bool keepFolder = false);

 private:
  std::string masks_;
};

}  // namespace abc
