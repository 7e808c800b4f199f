#include "strmgr/procs/processes/importsource.h"

#include <algorithm>
#include <array>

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

// The longest delimited character-code token examined, and the most
// characters it is replaced by.
constexpr std::size_t kCodeTokenMax = 39;
constexpr std::size_t kCodeResultMax = 79;

}  // namespace

std::string_view builtInLabelMap() {
  static const std::string map = packLabels();
  return map;
}

std::string undoubleQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
  }
  return out;
}

std::string expandCharacterCodes(PARSERCT& parser, std::string_view text) {
  parser.RESET();
  parser.SETSTRING(text);
  for (long k = parser.GETTOKENCOUNT(); k >= 1; --k) {
    std::string delimited = parser.GETDELIMTOKEN(k);
    if (delimited.size() > kCodeTokenMax) delimited.resize(kCodeTokenMax);
    if (delimited.size() < 2 || delimited[0] != '<') continue;
    // "<<" is a plain "<": the token opens a code only after an odd run of "<".
    const long left = parser.TOKENQ->entry(k).LEFT;
    const std::string& whole = *parser.TEXT;
    long run = 0;
    for (long p = left - 1; p >= 1 && whole[static_cast<std::size_t>(p - 1)] == '<'; --p) ++run;
    if (run % 2 == 0) continue;
    std::string chars;
    unsigned number = 0;
    bool digits = false, code = true;
    for (std::size_t i = 1; i < delimited.size() && code; ++i) {
      const char c = delimited[i];
      if (isDigit(c)) {
        // Only the low byte is kept, so any count of digits is harmless.
        number = (number * 10 + static_cast<unsigned>(c - '0')) & 0xFFu;
        digits = true;
      } else if (c == ',' || c == '>') {
        if (digits) chars += static_cast<char>(number);
        number = 0;
        digits = false;
      } else {
        code = false;
      }
    }
    if (!code || chars.empty()) continue;
    if (chars.size() > kCodeResultMax) chars.resize(kCodeResultMax);
    parser.PUTDELIMITEDTOKEN(k, chars);
  }
  std::string result = parser.GETSTRING();
  cutToEntry(result);
  return result;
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
    if (close == 0 || p == 1 || s[static_cast<std::size_t>(p - 2)] == '{') continue;
    const std::string_view digits = std::string_view(s).substr(static_cast<std::size_t>(p), close - p - 1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) continue;
    std::size_t count = 0;
    for (char d : digits) count = std::min<std::size_t>(count * 10 + static_cast<std::size_t>(d - '0'), EntryTextLength);
    const char repeated = s[static_cast<std::size_t>(p - 2)];
    std::string rebuilt = s.substr(0, static_cast<std::size_t>(p - 2));
    rebuilt.append(count, repeated);
    rebuilt += s.substr(static_cast<std::size_t>(close));
    cutToEntry(rebuilt);
    s = std::move(rebuilt);
    --p;  // the scan goes on before the repeated character
  }
  return clipped(s);
}

std::string fileNamePart(std::string_view path) {
  const auto cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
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
  CodeParser.INIT(0);
  CodeParser.SETDELIMITER("<>");
  LabelParser.DEBUGON = FormatParser.DEBUGON = CodeParser.DEBUGON = 1;
}

void SourceImport::kill() {
  LabelParser.KILL();
  FormatParser.KILL();
  CodeParser.KILL();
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
      if (PictureFlag && rt::UPPER(delimited.substr(0, 2)) != "@S") addEntry("@" + FormatParser.GETTOKEN(k), "Picture");
    } else if (delimited[0] == '~') {
      addEntry(FormatParser.GETTOKEN(k), "LBoxFmt");
    }
  }
}

void SourceImport::addEntry(std::string_view text, std::string_view type) {
  if (rt::clipLength(text) == 0) return;
  if (Target == 1) {
    const std::string entryType = ToolbarFile ? std::string("ToolTip") : std::string(type);
    rt::String<EntryTextLength> lookup;
    lookup = expandCharacterCodes(CodeParser, text.substr(0, std::min(text.size(), EntryTextLength)));
    rt::String<1> hotKey;
    if (ExtractHotKeys) {
      const std::string slot = rt::UPPER(rt::CLIP(rt::LEFT(entryType)));
      if (slot == "TEXT" || slot == "MENU" || slot == "MENUITEM") LMTrn.GETHOTKEY(lookup, hotKey);
    }
    storeEntry(expandRepeatCounts(lookup.view()), hotKey.view(), entryType);
  } else if (Target == 2) {
    std::string source(text.substr(0, std::min(text.size(), EntryTextLength)));
    storeEntry(expandRepeatCounts(source), " ", type);
  }
}

void SourceImport::storeEntry(std::string_view lookup, std::string_view hotKey, std::string_view type) {
  if (Target == 1) {
    auto& ltf = LANGFILE->rec;
    rt::CLEAR(*LANGFILE);
    ltf.ENTRYTYPE = type;
    ltf.LOOKUP = lookup;
    ltf.LUHOTKEY = hotKey;
    ACCESS_LANGFILE->TryInsert();
  } else if (Target == 2) {
    rt::CLEAR(*STRINGS);
    STRINGS->rec.SOURCE = lookup;
    ACCESS_STRINGS->TryInsert();
  }
}

}  // namespace lm
