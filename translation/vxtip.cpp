/*
 * Builds tip tables and reads them back, having each engine kind translate one control's tip in
 * the current target window. tipTable writes a count byte, then for each tip the control's low
 * byte, its high byte, the text's length and the text. SETTIPS reads that layout back, sets each
 * tip and calls TRANSLATETIP, which hands the control to the translateTip for the string or the
 * typed engine.
 */
#include "translation/vxtip.h"

#include "platform/rt/window.h"

namespace lm {

std::string tipTable(abc::ToolbarTips tips) {
  std::string t(1, static_cast<char>(tips.size()));
  for (const auto& tip : tips) {
    // The text is cut at 255 characters so that its length fits the single length byte.
    std::string_view text = std::string_view(tip.Text).substr(0, 255);
    // For example, control 3001 (0x0BB9) is stored as the byte 0xB9 followed by 0x0B.
    t.push_back(static_cast<char>(tip.Control & 0xFF));
    t.push_back(static_cast<char>((tip.Control >> 8) & 0xFF));
    t.push_back(static_cast<char>(text.size()));
    t.append(text);
  }
  return t;
}

void translateTip(LMSTRCT& engine, long control) {
  rt::Window* w = rt::TARGET();
  // Nothing happens when there is no target window or when the engine is uninitialized or switched
  // off.
  if (!w || !engine.INITIALIZED || engine.OFFFLAG) return;
  engine.TRANSLATECONTROL(w, control);
  // When TRANSLATECONTROL does not reach this control, its current tip is translated as plain text
  // and set back.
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

}  // namespace lm
