/*
 * Replaces control texts through a lookup table. The translate methods call one another virtually,
 * from window to control to property to string, so an override at any level takes effect
 * throughout.
 */
#include "platform/abc/translator.h"

#include "platform/rt/string.h"

namespace abc {

void TranslatorClass::AddTranslation(std::string_view source, std::string_view replacement) {
  // Keys are stored clipped. A later translation of the same source replaces the earlier one.
  table_[rt::CLIP(source)] = std::string(replacement);
}

void TranslatorClass::AddTranslation(const TranslatorGroup& group) {
  for (const auto& [s, r] : group) AddTranslation(s, r);
}

std::string TranslatorClass::TranslateString(std::string_view text) {
  auto it = table_.find(rt::CLIP(text));
  // The lookup is clipped too. On a miss, the original text is returned unchanged.
  return it == table_.end() ? std::string(text) : it->second;
}

void TranslatorClass::TranslateProperty(long control, long property, rt::Window* w) {
  if (!w) w = rt::TARGET();
  if (!w || !w->exists(control)) return;
  std::string text = w->get(control, property);
  // Empty texts are skipped, and the property is written back only when the translation differs.
  if (text.empty()) return;
  std::string t = TranslateString(text);
  if (t != text) w->set(control, property, t);
}

void TranslatorClass::TranslateControl(long control, rt::Window* w) {
  for (long p : {rt::PROP_Text, rt::PROP_Tip, rt::PROP_Msg}) TranslateProperty(control, p, w);
}

void TranslatorClass::TranslateControls(long first, long last, rt::Window* w) {
  if (!w) w = rt::TARGET();
  if (!w) return;
  for (long feq : w->controlOrder())
    if (feq >= first && feq <= last) TranslateControl(feq, w);
}

void TranslatorClass::TranslateWindow(rt::Window* w) {
  if (!w) w = rt::TARGET();
  if (!w) return;
  // Control 0's text, the window title, comes first, then each control's text, tip and message.
  TranslateProperty(0, rt::PROP_Text, w);
  for (long feq : w->controlOrder()) TranslateControl(feq, w);
}

}  // namespace abc
