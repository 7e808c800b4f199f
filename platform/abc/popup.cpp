/*
 * Keeps menu items in the order added. Entries builds their shown form on each call, reading a
 * mimic item's text and state from its button at that moment. Ask maps the 1-based choice back to
 * an item.
 */
#include "platform/abc/popup.h"

#include "platform/abc/translator.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"

namespace abc {

std::string PopupClass::AddItem(std::string_view text, std::string_view name) {
  std::string n(name);
  // With no name given, the name is the text with every '&' removed ("&Save" gives "Save"); a
  // separator keeps an empty name.
  if (n.empty() && text != "-")
    for (char c : text)
      if (c != '&') n += c;
  items_.push_back({n, std::string(text), 0, 0});
  return n;
}

std::string PopupClass::AddItemMimic(std::string_view name, long buttonFeq) {
  items_.push_back({std::string(name), "", buttonFeq, 0});
  return std::string(name);
}

void PopupClass::SetLevel(std::string_view name, long level) {
  for (auto& i : items_)
    if (i.name == name) i.level = level;
}

std::vector<PopupClass::Entry> PopupClass::Entries() const {
  std::vector<Entry> out;
  for (auto& i : items_) {
    Entry e;
    e.level = i.level;
    if (i.button && window_) {
      // The button's own text is already the window's translated text.
      e.text = window_->get(i.button, rt::PROP_Text);
      // Enabled only while the button is both enabled and visible.
      e.enabled = window_->getLong(i.button, rt::PROP_Enabled) != 0 && window_->getLong(i.button, rt::PROP_Visible) != 0;
    } else {
      e.text = i.text == "-" || !translator_ ? i.text : translator_->TranslateString(i.text);
      e.enabled = i.text != "-";
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::string PopupClass::Ask() {
  auto entries = Entries();
  long chosen = rt::choosePopup(entries);
  // 0 or any number beyond the items means nothing was chosen: no button is pressed and the name
  // is empty.
  if (chosen < 1 || chosen > static_cast<long>(items_.size())) return {};
  const Item& i = items_[static_cast<std::size_t>(chosen - 1)];
  if (i.button) rt::POST(rt::EVENT_Accepted, i.button);
  return i.name;
}

}  // namespace abc
