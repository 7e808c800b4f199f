/*
 * Applies runtime locale settings for the loaded translation. Each SET method either writes a
 * fixed or Windows-derived value through LOCALE or, through setFromFile, copies the file's entry
 * named after the setting. INIT only records the translator and flags and reads the button list
 * into BUTTONS; SETENV then applies the flagged settings in a fixed order. SETBUTTON edits one
 * item of BUTTONS and hands the whole list to the runtime again. LMENVPICCT reads AM/PM and month
 * names from its picture translator's locale data, falling back to the base methods.
 */
#include "translation/lmenvct.h"

#include <array>
#include <vector>

#include "platform/rt/locale.h"
#include "platform/win/chars.h"

namespace lm {

namespace {

// Both the setting's name and the key of the button list's entry in the translation file.
constexpr std::string_view kButtonKey = "CLABUTTON";
// The untranslated list, whose item order matches buttonPlace's.
constexpr std::string_view kDefaultButtons = "OK,&Yes,&No,&Abort,&Retry,&Ignore,Cancel,&Help";

// A message-box button's place in the button list (1 to 8); 0 for any other value.
int buttonPlace(short button) {
  // Message-box button values, one bit each, in list order: 4 (No) is place 3.
  constexpr std::array<short, 8> kOrder = {1, 2, 4, 8, 16, 32, 64, 128};
  for (std::size_t k = 0; k < kOrder.size(); ++k)
    if (kOrder[k] == button) return static_cast<int>(k) + 1;
  return 0;
}

}  // namespace

// ---- set-up ----

void LMENVCT::INIT(LMSTRCT& sc, ULONG flags) {
  FLAGS = flags;
  SC = &sc;
  BUTTONS = SC->TRANSLATESTRING(kButtonKey);
  // A result equal to the key means the file has no entry for it, so the default list is
  // translated instead.
  if (rt::compareBlankPadded(BUTTONS.view(), kButtonKey) == 0) BUTTONS = SC->TRANSLATESTRING(kDefaultButtons);
}

void LMENVCT::SETFLAGS(ULONG flags) { FLAGS = flags; }

void LMENVCT::LOCALE(std::string_view setting, std::optional<std::string_view> value) {
  if (value)
    rt::LOCALE(setting, *value);
  else
    rt::LOCALE(setting);
}

void LMENVCT::setFromFile(std::string_view key, std::size_t max) {
  if (!SC) return;
  std::string t = SC->TRANSLATESTRING(key);
  // The translator hands back the key itself when the file has no entry; the runtime setting then
  // stays as it is.
  if (t == key) return;
  // Cut to max characters before clipping, so a 200-character month list keeps its first 168.
  t = rt::CLIP(t.substr(0, max));
  LOCALE(key, t);
}

// ---- the settings ----

void LMENVCT::SETENV() {
  if (FLAGS & envflag::CharSet) SETCHARSET();
  if (FLAGS & envflag::ColSeq) SETCOLSEQ();
  if (FLAGS & envflag::Digraph) SETDIGRAPH();
  if (FLAGS & envflag::AmPm) SETAMPM();
  if (FLAGS & envflag::Month) SETMONTH();
  if (FLAGS & envflag::Mon) SETMON();
  if (FLAGS & envflag::Case) SETCASE();
  if (FLAGS & envflag::Buttons) SETBUTTONS();
  // Messages 1 to 100, each from its own entry.
  if (FLAGS & envflag::Errors) SETERRORS(100);
}

void LMENVCT::SETCHARSET() {
  // WindowsCharSet wins over OemCharSet when both bits are set; with neither, the file's entry
  // decides.
  if (FLAGS & envflag::WindowsCharSet)
    LOCALE("CLACHARSET", "WINDOWS");
  else if (FLAGS & envflag::OemCharSet)
    LOCALE("CLACHARSET", "OEM");
  else
    setFromFile("CLACHARSET");
}

void LMENVCT::SETCOLSEQ() {
  if (FLAGS & envflag::WindowsColSeq)
    LOCALE("CLACOLSEQ", "WINDOWS");
  else if (FLAGS & envflag::WindowsCharSet)
    LOCALE("CLACOLSEQ", GETCOLSEQ());
  else
    setFromFile("CLACOLSEQ");
}

std::string LMENVCT::GETCOLSEQ() {
  // Insertion in code order: a character goes before the first one placed
  // that Windows sorts after it, so equal ones keep their code order.
  std::vector<char> seq;
  // Characters 32 to 255 are 224 in all.
  seq.reserve(224);
  for (int c = 32; c <= 255; ++c) {
    const char ch = static_cast<char>(c);
    auto at = seq.begin();
    while (at != seq.end() && win::lstrcmpA(std::string_view(&*at, 1), std::string_view(&ch, 1)) <= 0) ++at;
    seq.insert(at, ch);
  }
  return std::string(seq.begin(), seq.end());
}

void LMENVCT::SETDIGRAPH() { setFromFile("CLADIGRAPH"); }
void LMENVCT::SETAMPM() { setFromFile("CLAAMPM"); }
void LMENVCT::SETMONTH() { setFromFile("CLAMONTH", 168); }
void LMENVCT::SETMON() { setFromFile("CLAMON", 85); }

void LMENVCT::SETCASE() {
  if (FLAGS & envflag::WindowsCase)
    LOCALE("CLACASE", "WINDOWS");
  else if (FLAGS & envflag::ComputedCase)
    LOCALE("CLACASE", GETCASE());
  else
    setFromFile("CLACASE");
}

std::string LMENVCT::GETCASE() {
  std::string uppers, lowers;
  // Takes lower-case letters in code order, at most 65, each paired with its capital at the same
  // position; for the letters a to z alone the result would start "ABC" and its part after the
  // comma "abc".
  for (int c = 32; c <= 255 && lowers.size() < 65; ++c) {
    const char ch = static_cast<char>(c);
    if (!win::IsCharAlphaA(ch) || !win::IsCharLowerA(ch)) continue;
    lowers += ch;
    uppers += win::CharUpperA(std::string_view(&ch, 1));
  }
  return uppers + "," + lowers;
}

// ---- buttons and messages ----

void LMENVCT::SETBUTTONS() {
  if (!SC) return;
  BUTTONS = SC->TRANSLATESTRING(kButtonKey);
  // The same rule as INIT, then the list also goes to the runtime.
  if (rt::compareBlankPadded(BUTTONS.view(), kButtonKey) == 0) BUTTONS = SC->TRANSLATESTRING(kDefaultButtons);
  LOCALE(kButtonKey, BUTTONS.clip());
}

void LMENVCT::SETBUTTONS(std::string_view list) { LOCALE(kButtonKey, list); }

void LMENVCT::SETBUTTON(short button, std::string_view text) {
  // A comma in the text would split it into two items and shift every later button.
  if (text.find(',') != std::string_view::npos) return;
  const int k = buttonPlace(button);
  if (k == 0) return;
  std::string list = BUTTONS.clip();
  // Item k starts after the (k-1)-th comma.
  std::size_t start = 0;
  // For button 4 (place 3) in "OK,&Yes,&No,..." start ends just after the second comma, at "&No".
  for (int n = 1; n < k; ++n) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
  const std::string item = rt::CLIP(text);
  // Help is the last item, so everything from its start is replaced.
  if (k == 8) {
    BUTTONS = list.substr(0, start) + item;
  } else {
    // Without a comma after it the item is the list's last and stays.
    std::size_t end = list.find(',', start);
    if (end != std::string::npos) BUTTONS = list.substr(0, start) + item + list.substr(end);
  }
  LOCALE(kButtonKey, BUTTONS.clip());
}

void LMENVCT::SETERRORS(short count) {
  // Builds the keys CLAMSG1, CLAMSG2 and on; a message with no entry stays as the runtime has it.
  for (short n = 1; n <= count; ++n) setFromFile("CLAMSG" + std::to_string(n));
}

// ---- LMENVPICCT ----

void LMENVPICCT::INIT(LMSTRCT& sc, ULONG flags, LMPICCT& pc) {
  PC = &pc;
  LMENVCT::INIT(sc, flags);
}

void LMENVPICCT::SETAMPM() {
  if (!PC) {
    LMENVCT::SETAMPM();
    return;
  }
  // The locale's morning and afternoon texts, joined with a comma.
  LOCALE("CLAAMPM", std::string(PC->IG.S1159.view()) + "," + std::string(PC->IG.S2359.view()));
}

std::string LMENVPICCT::monthList(bool abbreviated, std::size_t max) const {
  if (!PC) return {};
  const NLSGT& g = PC->IG;
  std::string list;
  bool named = false;
  for (int m = 1; m <= 12; ++m) {
    std::string name = (abbreviated ? g.MONARRAY(m) : g.MONTHARRAY(m)).clip();
    // Any non-blank name makes the list usable; blank names still keep their place between commas.
    named = named || !name.empty();
    if (m > 1) list += ',';
    list += name;
  }
  // All twelve blank gives empty, which the callers take as no names and fall back to the file's
  // entries.
  return named ? list.substr(0, max) : std::string();
}

void LMENVPICCT::SETMONTH() {
  std::string list = monthList(false, 168);
  if (list.empty())
    LMENVCT::SETMONTH();
  else
    LOCALE("CLAMONTH", list);
}

void LMENVPICCT::SETMON() {
  std::string list = monthList(true, 85);
  if (list.empty())
    LMENVCT::SETMON();
  else
    LOCALE("CLAMON", list);
}

}  // namespace lm
