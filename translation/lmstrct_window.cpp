// Window and control translation: the walk over a window's controls, the
// control/property table that says which properties carry text, and the
// turning of a string entry into a text control.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/string.h"
#include "translation/lmstrct.h"

namespace lm {

namespace {

// Controls at or above this equate in an ordinary window are its toolbar's.
constexpr long kLastTranslatedFeq = 2999;
// What CREATETEXT keeps of each carried property.
constexpr std::size_t kCarriedLength = 999;

// The properties CREATETEXT carries from an entry to its text control, as
// little-endian LONGs. Some appear twice and are carried twice.
std::string_view textPropList() {
  static const std::string list = [] {
    const long props[] = {
        rt::PROP_Xpos,   rt::PROP_Ypos,          rt::PROP_Width,             rt::PROP_Height, rt::PROP_Req,
        rt::PROP_Skip,   rt::PROP_Tip,           rt::PROP_Create,            rt::PROP_Color,  rt::PROP_Color,
        rt::PROP_SelectedColor, rt::PROP_SelectedFillColor, rt::PROP_Cursor, rt::PROP_Key,    rt::PROP_Msg,
        rt::PROP_Hlp,    rt::PROP_Skip,          rt::PROP_Alrt,              rt::PROP_ReadOnly, rt::PROP_DropID,
        rt::PROP_Follows, rt::PROP_Trn,          rt::PROP_Tip,               rt::PROP_Upr,    rt::PROP_Cap,
        rt::PROP_Ins,    rt::PROP_Ovr,           rt::PROP_Left,              rt::PROP_Right,  rt::PROP_Center,
    };
    std::string out;
    for (long v : props)
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((static_cast<unsigned long>(v) >> (8 * b)) & 0xFF));
    return out;
  }();
  return list;
}

// A little-endian unsigned number of `bytes` bytes at `at`.
unsigned long littleEndian(std::string_view s, std::size_t at, int bytes) {
  unsigned long v = 0;
  for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(b)]);
  return v;
}

rt::Window* targetOf(rt::Window* w) { return w ? w : rt::TARGET(); }

// Controls whose PROP:Text is the picture they show their variable through.
bool textIsPicture(long type) {
  return type == rt::CREATE_entry || type == rt::CREATE_sstring || type == rt::CREATE_spin ||
         type == rt::CREATE_combo;
}

}  // namespace

std::string LMSTRCT::TRANSLATETITLE(rt::Window* w) {
  rt::Window* target = targetOf(w);
  return target ? TRANSLATESTRING(target->get(0, rt::PROP_Text)) : std::string();
}

void LMSTRCT::TRANSLATE(rt::Window* w) {
  if (!INITIALIZED || OFFFLAG) return;
  rt::CriticalGuard lock(*CRITSECT);
  rt::Window* target = targetOf(w);
  if (!target) return;
  target->set(0, rt::PROP_Text, TRANSLATETITLE(target));
  // The window font replacement also becomes the runtime's default font.
  if (WINFONTG.FLAG) {
    std::string typeface = WINFONTG.TYPEFACE.clip();
    if (!typeface.empty()) rt::SYSTEM.set(rt::PROP_FontName, typeface);
    if (WINFONTG.CHARSET != 0) rt::SYSTEM.set(rt::PROP_CharSet, static_cast<long>(WINFONTG.CHARSET));
    rt::SYSTEM.set(rt::PROP_WindowFont, typeface.empty() ? rt::SYSTEM.get(rt::PROP_FontName) : typeface);
  }
  for (long feq = 0; (feq = target->getLong(0, rt::PROP_NextField, feq)) != 0;) {
    TRANSLATEPROPERTIES(target, feq);
    ASSIGNFONT(target, feq);
  }
}

void LMSTRCT::TRANSLATECONTROL(rt::Window* w, long feq) { TRANSLATEPROPERTIES(w, feq); }

void LMSTRCT::TRANSLATECONTROLS(rt::Window* w, long first, long last) {
  for (long feq = first; feq <= last; ++feq) TRANSLATEPROPERTIES(w, feq);
}

void LMSTRCT::TRANSLATEPROPERTIES(rt::Window* w, long feq) {
  if (!INITIALIZED || OFFFLAG) return;
  rt::CriticalGuard lock(*CRITSECT);
  rt::Window* target = targetOf(w);
  if (!target || !CONTROLSQ) return;
  long type = target->getLong(feq, rt::PROP_Type);
  auto entry = std::find_if(CONTROLSQ->begin(), CONTROLSQ->end(), [type](const ControlEntry& e) { return e.TYPE == type; });
  if (entry == CONTROLSQ->end()) return;
  // A copy: an override may reload the table while it translates.
  const std::vector<long> props = entry->PROPQ;
  for (long prop : props) TRANSLATEPROPERTY(target, feq, prop);
}

bool LMSTRCT::reachesControl(const rt::Window& w, long feq) {
  // Toolbar buttons (3000 and above) and controls created at run time
  // (negative) keep their texts, except in an application frame.
  return w.getLong(0, rt::PROP_Type) == rt::CREATE_application || (feq >= 1 && feq <= kLastTranslatedFeq);
}

void LMSTRCT::TRANSLATEPROPERTY(rt::Window* w, long feq, long property) {
  rt::Window* target = targetOf(w);
  if (!target) return;
  if (!reachesControl(*target, feq)) return;
  std::string value = target->get(feq, property);
  if (property == rt::PROP_Format) {
    target->set(feq, property, TRANSLATEFORMAT(value));
  } else if (property == rt::PROP_From) {
    if (value.find('|') != std::string::npos && rt::clipLength(value) > 0)
      target->set(feq, property, TRANSLATEFROM(value));
  } else if (property == rt::PROP_Text && textIsPicture(target->getLong(feq, rt::PROP_Type))) {
    // A picture, which the runtime may give without its "@"; it is looked up
    // with its kind in capitals (@d6 as @D6), and string pictures not at all.
    std::string pic = value.substr(0, 40);
    if (pic.empty() || pic[0] != '@') pic = ("@" + pic).substr(0, 40);
    std::string kind = rt::UPPER(pic.substr(0, 2));
    if (kind == "@S") return;
    target->set(feq, property, TRANSLATESTRING(kind + pic.substr(std::min<std::size_t>(2, pic.size()))));
  } else {
    target->set(feq, property, TRANSLATESTRING(value));
  }
}

void LMSTRCT::LOADCONTROLSQ(std::string_view table) {
  rt::CriticalGuard lock(*CRITSECT);
  if (!CONTROLSQ) return;
  for (std::size_t at = 0; at + 4 <= table.size(); at += 4) {
    long type = static_cast<long>(littleEndian(table, at, 2));
    long prop = static_cast<long>(littleEndian(table, at + 2, 2));
    auto entry = std::find_if(CONTROLSQ->begin(), CONTROLSQ->end(), [type](const ControlEntry& e) { return e.TYPE == type; });
    if (entry == CONTROLSQ->end()) entry = CONTROLSQ->insert(CONTROLSQ->end(), ControlEntry{type, {}});
    auto place = std::lower_bound(entry->PROPQ.begin(), entry->PROPQ.end(), prop);
    if (place == entry->PROPQ.end() || *place != prop) entry->PROPQ.insert(place, prop);
  }
}

void LMSTRCT::LOADTEXTPROPQ(std::string_view list) {
  rt::CriticalGuard lock(*CRITSECT);
  if (!TEXTPROPQ) return;
  TEXTPROPQ->clear();
  std::size_t length = rt::clipLength(list);
  for (std::size_t at = 0; at < length && at + 4 <= list.size(); at += 4)
    TEXTPROPQ->push_back(static_cast<long>(static_cast<std::int32_t>(littleEndian(list, at, 4))));
}

// A string entry of the target window becomes a text control on the same
// variable, with the entry's place, size, colours, keys and flags; a
// multi-line translation then fits where a one-line entry stood.
void LMSTRCT::CREATETEXT(long feq, rt::AnyRef use, BYTE boxed) {
  if (CREATETEXTOFF) return;
  rt::CriticalGuard lock(*CRITSECT);
  if (!TEXTPROPQ) {
    TEXTPROPQ = std::make_unique<std::vector<long>>();
    LOADTEXTPROPQ(textPropList());
  }
  rt::Window* w = rt::TARGET();
  if (!w) return;
  if (w->getLong(feq, rt::PROP_Type) == rt::CREATE_entry) {
    if (w->getLong(feq, rt::PROP_Password)) return;
    std::string pic = w->get(feq, rt::PROP_Text);
    if (!pic.empty() && rt::upperChar(static_cast<unsigned char>(pic[0])) == 'S') {
      std::vector<std::pair<long, std::string>> carried;
      for (long prop : *TEXTPROPQ) carried.emplace_back(prop, w->get(feq, prop).substr(0, kCarriedLength));
      bool hidden = w->getLong(feq, rt::PROP_Hide) == 1;
      long parent = w->getLong(feq, rt::PROP_Parent);
      w->DESTROY(feq);
      w->CREATE(feq, rt::CREATE_text, parent);
      for (const auto& [prop, value] : carried)
        if (prop != rt::PROP_Hide && prop != rt::PROP_Parent) w->set(feq, prop, value);
      w->setUse(feq, use);
      w->set(feq, rt::PROP_Single, 1);
      w->set(feq, rt::PROP_Boxed, static_cast<long>(boxed));
      if (!hidden) w->UNHIDE(feq);
    }
  }
  w->UPDATE();
}

void LMSTRCT::BUTTONCREATETEXT(long feq) {
  if (!INITIALIZED || OFFFLAG || BUTTONCREATETEXTOFF || CREATETEXTOFF) return;
  if (rt::Window* w = rt::TARGET()) w->set(feq, rt::PROP_Trn, 1);
}

}  // namespace lm
