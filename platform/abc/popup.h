#pragma once
// A right-click menu: items by name, "-" separators, items that mimic a
// button (its text and state shown, choosing it presses the button), and
// levels that indent an item under the one before. Texts go through the
// window's translator when the menu is shown.
//
// Ask shows it as the runtime's POPUP does (rt::choosePopup): a test's
// Chooser when one is set, else the responder, which answers it like a box
// (the desktop as a context menu, the test driver from its script).

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/message.h"

namespace rt {
class Window;
}

namespace abc {

class TranslatorClass;

class PopupClass {
 public:
  using Entry = rt::PopupEntry;  // text as shown: translated, "-" for a separator
  // Shows the entries, gives the one chosen (1-based) or 0; the runtime's own.
  using ChooserProc = rt::PopupChooser;
  static ChooserProc& Chooser() { return rt::popupChooser(); }

  void Init(rt::Window& w, TranslatorClass* translator = nullptr) {
    window_ = &w;
    translator_ = translator;
  }
  // An item (text "-" is a separator); gives its name (the text without '&' when none is given).
  std::string AddItem(std::string_view text, std::string_view name = "");
  // An item that shows the button's text and state and presses it when chosen.
  std::string AddItemMimic(std::string_view name, long buttonFeq);
  void SetLevel(std::string_view name, long level);
  // The menu as it would show now.
  std::vector<Entry> Entries() const;
  // Shows the menu; gives the name of the item chosen ("" when none). A mimic item presses its button.
  std::string Ask();

 private:
  struct Item {
    std::string name, text;
    long button = 0;
    long level = 0;
  };
  rt::Window* window_ = nullptr;
  TranslatorClass* translator_ = nullptr;
  std::vector<Item> items_;
};

}  // namespace abc
