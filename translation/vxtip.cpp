#include "translation/vxtip.h"

#include <initializer_list>
#include <utility>

#include "platform/abc/equates.h"
#include "platform/rt/window.h"

namespace lm {

namespace {

// A tip table from its entries: the count, then per entry the control
// (two bytes, low first), the text's length and the text.
std::string encode(std::initializer_list<std::pair<unsigned, std::string_view>> entries) {
  std::string t(1, static_cast<char>(entries.size()));
  for (const auto& [control, text] : entries) {
    t.push_back(static_cast<char>(control & 0xFF));
    t.push_back(static_cast<char>(control >> 8));
    t.push_back(static_cast<char>(text.size()));
    t.append(text);
  }
  return t;
}

}  // namespace

namespace tiptable {

std::string_view changing() {
  static const std::string t = encode({
      {3005, "Save changes and go to last record"},
      {3006, "Save changes and go to first record"},
      {3007, "Save changes and page down to record"},
      {3008, "Save changes and page up to record"},
      {3009, "Save changes and go to next record"},
      {3010, "Save changes and go to previous record"},
      {3001, "Save this record and add a new one"},
  });
  return t;
}

std::string_view inserting() {
  static const std::string t = encode({
      {3001, "Save record and add another"},
      {3009, "Save record and add another"},
  });
  return t;
}

std::string_view relTree() {
  static const std::string t = encode({
      {3005, "Go to next parent record"},
      {3006, "Go to parent record"},
      {3007, "Go to next similar record"},
      {3008, "Go to previous similar record"},
      {3009, "Go to next record"},
      {3010, "Go to previous record"},
  });
  return t;
}

std::string_view listBox() {
  static const std::string t = encode({
      {3009, "Go to the Next Record"},
      {3005, "Go to the Last Page"},
      {3006, "Go to the First Page"},
      {3007, "Go to the Next Page"},
      {3008, "Go to the Prior Page"},
      {3009, "Go to the Next Record"},
      {3010, "Go to the Prior Record"},
      {3001, "Insert a new Record"},
  });
  return t;
}

}  // namespace tiptable

void translateTip(LMSTRCT& engine, long control) {
  rt::Window* w = rt::TARGET();
  if (!w || !engine.INITIALIZED || engine.OFFFLAG) return;
  engine.TRANSLATECONTROL(w, control);
  if (!LMSTRCT::reachesControl(*w, control))
    w->set(control, rt::PROP_Tip, engine.TRANSLATESTRING(w->get(control, rt::PROP_Tip)));
}

void translateTip(LMTYPCT& engine, long control) {
  // The typed engine translates every control, the toolbar's included.
  engine.TRANSLATECONTROL(rt::TARGET(), control);
}

void VXTIPCT::TRANSLATETIP(long control) {
  if (LMSTR) translateTip(*LMSTR, control);
}

void VXTIPCT::SETTIPS(std::string_view table) {
  if (!bound() || table.empty()) return;
  std::size_t count = static_cast<unsigned char>(table[0]), at = 1;
  for (std::size_t i = 0; i < count && at + 3 <= table.size(); ++i) {
    long control = static_cast<unsigned char>(table[at]) | (static_cast<unsigned char>(table[at + 1]) << 8);
    std::size_t length = static_cast<unsigned char>(table[at + 2]);
    at += 3;
    if (at + length > table.size()) break;
    std::string_view text = table.substr(at, length);
    at += length;
    if (rt::Window* w = rt::TARGET()) w->set(control, rt::PROP_Tip, text);
    TRANSLATETIP(control);
  }
}

std::string_view tipsFor(const abc::ToolbarUpdateClass& target) {
  switch (target.Request) {
    case abc::InsertRecord: return tiptable::inserting();
    case abc::ChangeRecord: return tiptable::changing();
    default: return {};
  }
}

std::string_view tipsFor(const abc::ToolbarReltreeClass&) { return tiptable::relTree(); }

std::string_view tipsFor(const abc::ToolbarListBoxClass&) { return tiptable::listBox(); }

}  // namespace lm
