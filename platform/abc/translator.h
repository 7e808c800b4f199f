#pragma once
// The window translator: a table of texts and their replacements, applied to
// a window's title and its controls' texts, tips and messages. Translation
// engines derive from it and override the translate operations.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/window.h"

namespace abc {

// A group of translations added at once.
using TranslatorGroup = std::vector<std::pair<std::string, std::string>>;

class TranslatorClass {
 public:
  virtual ~TranslatorClass() = default;

  // The virtual operations, in the order derived translators rely on. An
  // omitted window is the thread's current target window.
  virtual void TranslateControl(long control, rt::Window* w = nullptr);
  virtual void TranslateControls(long first, long last, rt::Window* w = nullptr);
  // One text property of a control (PROP_Text, PROP_Tip, PROP_Msg).
  virtual void TranslateProperty(long control, long property, rt::Window* w = nullptr);
  virtual std::string TranslateString(std::string_view text);
  virtual void TranslateWindow(rt::Window* w = nullptr);

  // Not virtual: a derived translator hides it with its own.
  void Init() { table_.clear(); }
  void Kill() { table_.clear(); }
  void AddTranslation(std::string_view source, std::string_view replacement);
  void AddTranslation(const TranslatorGroup& group);

 private:
  std::map<std::string, std::string, std::less<>> table_;
};

}  // namespace abc
