#include "strmgr/procs/processes/textlist.h"

#include "platform/rt/string.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/processes/trngroup.h"

namespace lm {

namespace {

constexpr std::string_view kEntryTypes = "STRING  TEXT    MESSAGE TOOLTIP MENU    MENUITEMWINTITLEHELPITEMLBOXFMT PICTURE ";

// The type left-justified, in upper case, as one 8-character slot; empty when it does not fit one.
std::string slotOf(std::string_view type) {
  std::string t = rt::CLIP(rt::LEFT(type));
  if (t.size() > 8) return {};
  t = rt::UPPER(t);
  t.resize(8, ' ');
  return t;
}

bool controlCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 32 && c != '\t';
}

}  // namespace

bool isEntryType(std::string_view type) {
  std::string slot = slotOf(type);
  if (slot.empty() || slot == std::string(8, ' ')) return false;
  for (std::size_t at = 0; at < kEntryTypes.size(); at += 8)
    if (kEntryTypes.substr(at, 8) == slot) return true;
  return false;
}

bool carriesHotKey(std::string_view type) {
  std::string slot = slotOf(type);
  return slot == "TEXT    " || slot == "MENU    " || slot == "MENUITEM";
}

TextListLine parseTextListLine(std::string_view line, bool cut) {
  TextListLine r;
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return r;
  for (char c : line)
    if (controlCharacter(c)) {
      r.kind = TextListLine::Malformed;
      r.problem = "the line holds control characters";
      return r;
    }
  // A type that is none of the ten makes the line free text, as a line
  // without "=" is: a list may carry lines for other tools.
  std::string_view type = line.substr(0, eq);
  if (rt::CLIP(type).size() > 8 || !isEntryType(type)) return r;
  r.type = rt::CLIP(type);
  std::string_view rest = line.substr(eq + 1);
  std::size_t semi = rest.find(';');
  if (semi != std::string_view::npos) {
    rest = rest.substr(0, semi);
  } else if (cut) {
    r.problem = "the line is longer than a record and its end was lost";
  }
  // The text is written as a literal writes it; stored as the program shows
  // it. A blank text is an entry too: the blank lookup of its type.
  bool longer = false;
  std::string text = rt::CLIP(decodeSourceText(rt::CLIP(rest), &longer));
  if (longer && r.problem.empty()) r.problem = "the text is longer than 255 characters and was cut";
  r.kind = TextListLine::Entry;
  r.text = std::move(text);
  return r;
}

}  // namespace lm
