/*
 * Turns the 4GL source's logical lines into stored entries. takeLine splits a line with
 * LabelParser into labels and their literal tokens, and sends FROM tokens to takeFromList, FORMAT
 * tokens to takeFormat and the rest straight to addEntry. Each path ends in addEntry, which drops
 * blank texts and hands the rest to storeEntry for LANGFILE or STRINGS. init must run before any
 * line and kill after it. In between, takeUserLabel records and applyPictureFlag shape the label
 * map. The free functions are the text rules those steps share.
 */
#include "strmgr/procs/processes/importsource.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/abc/process.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/rt/view.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/vxdebuger.h"
#include "strmgr/procs/processes/concatinate.h"

namespace lm {

namespace {

struct LabelPair {
  std::string_view label, type;
};
// The 29 must stay the number of pairs listed: packLabels writes the array's size as the count,
// and an unfilled slot would add an empty pair.
constexpr std::array<LabelPair, 29> kBuiltInLabels{{
    {"APPLICATION", "WinTitle"}, {"BUTTON", "Text"},      {"CHECK", "Text"},          {"COMBO", "Picture"},
    {"ENTRY", "Picture"},        {"EQUATE", "String"},    {"FORMAT", "String"},       {"FROM", "String"},
    {"GROUP", "Text"},           {"HLP", "HelpItem"},     {"ICON", "String"},         {"IMAGE", "String"},
    {"ITEM", "MenuItem"},        {"MENU", "Menu"},        {"MERGE", "String"},        {"MERGESTRING", "String"},
    {"MESSAGE", "String"},       {"MSG", "Message"},      {"OPTION", "String"},       {"PROMPT", "Text"},
    {"PSTRING", "String"},       {"RADIO", "Text"},       {"SPIN", "Picture"},        {"STRING", "String"},
    {"TAB", "Text"},             {"TIP", "ToolTip"},      {"TRANSLATESTRING", "String"}, {"WALLPAPER", "String"},
    {"WINDOW", "WinTitle"},
}};

// Two count bytes, low first, then each text as a length byte and its characters: 29 pairs begin
// with bytes 29, 0, and BUTTON adds 6 "BUTTON" 4 "Text".
std::string packLabels() {
  std::string map;
  map += static_cast<char>(kBuiltInLabels.size() & 0xFF);
  map += static_cast<char>(kBuiltInLabels.size() >> 8);
  for (const auto& p : kBuiltInLabels) {
    for (std::string_view s : {p.label, p.type}) {
      map += static_cast<char>(s.size());
      map += s;
    }
  }
  return map;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string clipped(std::string_view s) { return std::string(s.substr(0, rt::clipLength(s))); }

void cutToEntry(std::string& s) {
  if (s.size() > EntryTextLength) s.resize(EntryTextLength);
}


}  // namespace

std::string_view builtInLabelMap() {
  static const std::string map = packLabels();
  return map;
}

// Don''t gives Don't and '''' gives '', while a lone apostrophe stays as it is.
std::string undoubleQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
  }
  return out;
}

std::string expandRepeatCounts(std::string_view text) {
  std::string s(text);
  cutToEntry(s);
  long closing = 0;  // 1-based position of the last "}" seen, 0 when none
  for (long p = static_cast<long>(rt::clipLength(s)); p >= 1; --p) {
    const char c = s[static_cast<std::size_t>(p - 1)];
    if (c == '}') {
      closing = p;
      continue;
    }
    if (c != '{') continue;
    const long close = closing;
    closing = 0;
    // Not a count: a '{' with no '}' after it, one at the start, or the second of "{{". closing is
    // cleared in every case, so an earlier '{' cannot reuse this '}'.
    if (close == 0 || p == 1 || s[static_cast<std::size_t>(p - 2)] == '{') continue;
    const std::string_view digits = std::string_view(s).substr(static_cast<std::size_t>(p), close - p - 1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) continue;
    std::size_t count = 0;
    for (char d : digits) count = std::min<std::size_t>(count * 10 + static_cast<std::size_t>(d - '0'), EntryTextLength);
    // For A{3}B, p is 2 and close is 4, the digits are "3" and the repeated character is A at
    // index 0. The rebuilt text is "" + "AAA" + "B". For -{0} the dash is dropped.
    const char repeated = s[static_cast<std::size_t>(p - 2)];
    std::string rebuilt = s.substr(0, static_cast<std::size_t>(p - 2));
    rebuilt.append(count, repeated);
    rebuilt += s.substr(static_cast<std::size_t>(close));
    cutToEntry(rebuilt);
    s = std::move(rebuilt);
    // The scan goes on at the repeated character, which may close an earlier count.
  }
  return clipped(s);
}

// For example, "a\r\nb" becomes "a<13,10>b" and "<" becomes "<<".
std::string encodeSourceText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32) {
      // At most ten codes a group, so that a group stays within the longest
      // code the decoder reads.
      out += '<';
      for (int n = 0; n < 10 && i < text.size() && static_cast<unsigned char>(text[i]) < 32; ++i, ++n) {
        if (n) out += ',';
        out += std::to_string(static_cast<unsigned char>(text[i]));
      }
      out += '>';
      continue;
    }
    out += text[i];
    if (c == '<' || c == '{') out += text[i];
    ++i;
  }
  return out;
}

std::string fileNamePart(std::string_view path) {
  // C:\src\a.clw and C:a.clw both give a.clw; a path with no separator is returned whole.
  const auto cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool readsAsUtf8(std::string_view line, bool cut) {
  // Most lines are ASCII: eight bytes at a time up to the first that is not.
  std::size_t i = 0;
  // memcpy avoids an unaligned load. On the first word with a high bit, i stays at that word's
  // start, so the byte loop checks it from its first byte.
  for (std::uint64_t word; i + 8 <= line.size(); i += 8) {
    std::memcpy(&word, line.data() + i, 8);
    if (word & 0x8080808080808080u) break;
  }
  bool beyondAscii = false;
  while (i < line.size()) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    beyondAscii = true;
    // The length of the sequence and the range of its second byte, which
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // E0 needs A0..BF next, ED needs 80..9F and F4 needs 80..8F. C0, C1, F5..FF and a stray 80..BF
    // lead byte fail.
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    for (std::size_t k = 1; k < length; ++k) {
      // A sequence running past the line's end passes only when the line was cut there.
      if (i + k == line.size()) return cut;
      const auto next = static_cast<unsigned char>(line[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return beyondAscii;
}

// ---- SourceImport ----

void SourceImport::init() {
  LabelParser.INIT(0);
  LabelParser.ADDLABELS(builtInLabelMap());
  LabelParser.SETDELIMITER(" .=&,;");
  // The FORMAT parser takes no quote pair: a doubled apostrophe inside a
  // FORMAT string is part of a header ("Don''t"), not a place to split it.
  FormatParser.INIT(1);
  FormatParser.SETDELIMITER("~@");
  LabelParser.DEBUGON = FormatParser.DEBUGON = 1;
}

void SourceImport::kill() {
  LabelParser.KILL();
  FormatParser.KILL();
}

void SourceImport::takeUserLabel(std::string_view label, rt::ULONG flags, std::string_view type) {
  // A record for a label already in the map gives it the record's type.
  LabelParser.DELETELABEL(rt::CLIP(label));
  if ((flags & 1u) == 0) LabelParser.ADDLABEL(label, rt::CLIP(type));
}

void SourceImport::applyPictureFlag() {
  if (!PictureFlag) LabelParser.DELETETYPE("Picture");
}

void SourceImport::takeLine(std::string_view line) {
  LabelParser.RESET();
  LabelParser.SETSTRING(line);
  const long labels = LabelParser.GETLABELCOUNT();
  for (long i = 1; i <= labels; ++i) {
    const std::string label = rt::CLIP(LabelParser.GETLABEL(i));
    // GETLABELTOKENCOUNT and GETLABELTOKEN take no label index, so they read the label GETLABEL
    // last selected, and GETLABEL(i) is called again before each token.
    const long tokens = LabelParser.GETLABELTOKENCOUNT();
    if (tokens == 0) continue;
    const std::string type = rt::CLIP(LabelParser.GETLABELTYPE(i));
    for (long j = 1; j <= tokens; ++j) {
      LabelParser.GETLABEL(i);
      const std::string token = undoubleQuotes(LabelParser.GETLABELTOKEN(j));
      if (label == "FROM")
        takeFromList(token, type);
      else if (label == "FORMAT")
        takeFormat(token);
      else
        addEntry(token, type);
    }
  }
}

// The scan runs right to left: "Red|Green|#2" adds Green, then Red. A text with no bar adds
// nothing.
void SourceImport::takeFromList(std::string_view token, std::string_view type) {
  if (token.find('|') == std::string_view::npos) return;
  auto add = [&](std::size_t from, std::size_t to) {
    std::string_view item = token.substr(from, to - from);
    if (rt::clipLength(item) == 0) return;
    DB.DEBUGOUT("Add TranslationFrom: " + std::string(item), "Pro:ImportSource", 0, 1);
    addEntry(item, type);
  };
  std::size_t end = token.size();
  for (std::size_t i = token.size(); i-- > 0;) {
    if (token[i] != '|') continue;
    if (i > 0 && token[i - 1] == '|') {
      --i;  // "||" stays inside the item
      continue;
    }
    // "|#" starts the value of the item before it; end moves to that bar so the value is not
    // added.
    if (i + 1 < token.size() && token[i + 1] == '#') {
      end = i;  // a value, not an item
      continue;
    }
    add(i + 1, end);
    end = i;
  }
  add(0, end);
}

void SourceImport::takeFormat(std::string_view token) {
  FormatParser.RESET();
  FormatParser.SETSTRING(token);
  const long count = FormatParser.GETTOKENCOUNT();
  for (long k = 1; k <= count; ++k) {
    const std::string delimited = FormatParser.GETDELIMTOKEN(k);
    if (delimited.empty()) continue;
    if (delimited[0] == '@') {
      // Pictures starting @S or @s are left out; others are stored as "@" followed by GETTOKEN's
      // text.
      if (PictureFlag && rt::UPPER(delimited.substr(0, 2)) != "@S") addEntry("@" + FormatParser.GETTOKEN(k), "Picture");
    } else if (delimited[0] == '~') {
      addEntry(FormatParser.GETTOKEN(k), "LBoxFmt");
    }
  }
}

void SourceImport::addEntry(std::string_view text, std::string_view type) {
  // Blank is judged on the text the program shows: '<32>' and '-{0}' are blank too.
  if (Target == 1) {
    const std::string entryType = ToolbarFile ? std::string("ToolTip") : std::string(type);
    rt::String<EntryTextLength> lookup;
    // The entry's field holds the literal first, then it is decoded.
    lookup = decodeSourceText(text.substr(0, std::min(text.size(), EntryTextLength)));
    if (rt::clipLength(lookup.view()) == 0) return;
    rt::String<1> hotKey;
    if (ExtractHotKeys) {
      // rt::LEFT drops leading blanks before the compare, so only Text, Menu and MenuItem types,
      // in any case, get a hot key taken.
      const std::string slot = rt::UPPER(rt::CLIP(rt::LEFT(entryType)));
      if (slot == "TEXT" || slot == "MENU" || slot == "MENUITEM") LMTrn.GETHOTKEY(lookup, hotKey);
    }
    // Checked again, because GETHOTKEY is handed lookup and may leave it blank.
    if (rt::clipLength(lookup.view()) == 0) return;
    storeEntry(lookup.clip(), hotKey.view(), entryType);
  } else if (Target == 2) {
    std::string source = expandRepeatCounts(text.substr(0, std::min(text.size(), EntryTextLength)));
    if (rt::clipLength(source) == 0) return;
    storeEntry(source, " ", type);
  }
}

void SourceImport::storeEntry(std::string_view lookup, std::string_view hotKey, std::string_view type) {
  // Once Check has noted a failure, no further insert is tried and Offered stops growing.
  if (Check && Check->failed()) return;
  long level = abc::Level_Notify;
  rt::File* file = nullptr;
  if (Target == 1) {
    auto& ltf = LANGFILE->rec;
    rt::CLEAR(*LANGFILE);
    ltf.ENTRYTYPE = type;
    ltf.LOOKUP = lookup;
    ltf.LUHOTKEY = hotKey;
    level = ACCESS_LANGFILE->TryInsert();
    file = &*LANGFILE;
  } else if (Target == 2) {
    rt::CLEAR(*STRINGS);
    STRINGS->rec.SOURCE = lookup;
    level = ACCESS_STRINGS->TryInsert();
    file = &*STRINGS;
  }
  if (!file) return;
  ++Offered;
  // Offered counts every insert tried; only Level_Benign counts as added, and any other level goes
  // to Check when one is set.
  if (level == abc::Level_Benign) ++Added;
  else if (Check) Check->inserted(level, *file);
}

}  // namespace lm
