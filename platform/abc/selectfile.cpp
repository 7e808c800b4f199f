/*
 * Wraps the runtime file dialog, building its starting name, optional title and type list from
 * public fields and AddMask calls.
 */
#include "platform/abc/selectfile.h"

#include "platform/rt/message.h"
#include "platform/rt/path.h"

namespace abc {

void SelectFileClass::Init() {
  DefaultDirectory.clear();
  DefaultFile.clear();
  WindowTitle.clear();
  Flags = rt::FILE_LongName;
  masks_.clear();
}

void SelectFileClass::AddMask(std::string_view description, std::string_view pattern) {
  // Entries are joined with '|', so two masks give "Source files|*.clw|Text|*.txt".
  if (!masks_.empty()) masks_ += '|';
  masks_.append(description).append("|").append(pattern);
}

std::string SelectFileClass::Ask(bool keepFolder) {
  std::string name = DefaultFile;
  // Both folder and file give the joined path, a folder alone gives the folder, and a file alone
  // (or neither) gives DefaultFile.
  if (!DefaultDirectory.empty() && !DefaultFile.empty()) {
    name = rt::joinPath(DefaultDirectory, DefaultFile);
  } else if (DefaultFile.empty()) {
    name = DefaultDirectory;
  }
  long flags = Flags | (keepFolder ? rt::FILE_KeepDir : 0);
  std::optional<std::string_view> title;
  if (!WindowTitle.empty()) title = WindowTitle;
  std::optional<std::string_view> masks;
  if (!masks_.empty()) masks = masks_;
  // An empty title or mask list is passed as no value. A false dialog result gives an empty
  // string.
  return rt::FILEDIALOG(title, name, masks, flags) ? name : std::string();
}

}  // namespace abc
