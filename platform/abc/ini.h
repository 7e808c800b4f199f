#pragma once
// The INI manager: window positions kept under the procedure's name, and
// values by section and entry, in one INI file.

#include <string>
#include <string_view>

#include "platform/rt/window.h"

namespace abc {

class IniClass {
 public:
  // The file; a bare name is in the current folder. Writable after Init.
  std::string FileName;

  void Init(std::string_view fileName, long = 0, long = 0) { FileName = fileName; }
  void Kill() {}

  // Restores the window's position and size from the section named after
  // the procedure; nothing changes when none was saved.
  void Fetch(std::string_view procedure, rt::Window& w);
  // Saves the window's position and size under the procedure's name.
  void Update(std::string_view procedure, rt::Window& w);
  // The entry's value, or the default when it is missing.
  std::string Fetch(std::string_view section, std::string_view entry, std::string_view deflt = {});
  void Update(std::string_view section, std::string_view entry, std::string_view value);
  // Every value is written when it is updated: nothing is left to write.
  void Update() {}
};

}  // namespace abc
