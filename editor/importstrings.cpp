// The import of TRANSLATESTRING literals: every call of a source file whose
// argument is one plain literal adds that literal to the loaded entries as a
// String entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/importstrings.h"

#include "editor/dictionary.h"
#include "editor/langfile.h"
#include "editor/lmta.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "translation/sourcetext.h"

namespace lmta {

namespace {

constexpr std::string_view kCall = "TRANSLATESTRING";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The literal of the call whose argument starts at `at` (just after its "("),
// when the argument is one plain literal closed on this line; `at` ends after
// the call's ")" or at the line's end.
//
// Quotes go by runs as the 4GL reads them: outside a literal the first quote
// opens it; inside, each doubled quote is one quote of the text and an odd
// one left over closes it. Blanks inside the literal are kept only when more
// text follows them, so trailing blanks are dropped and leading ones stay.
std::optional<std::string> callLiteral(std::string_view line, std::size_t& at) {
  std::string collected;
  std::size_t pending = 0;  // blanks of the literal not added yet
  bool plain = true, inQuote = false, quoted = false;
  long depth = 1;
  auto append = [&](char c) {
    if (depth == 1 && plain) {
      collected.append(pending, ' ');
      collected += c;
    } else {
      plain = false;
      collected.clear();
    }
    pending = 0;
  };
  while (at < line.size()) {
    char c = line[at++];
    if (c == '\'') {
      std::size_t run = 1;
      while (at < line.size() && line[at] == '\'') ++run, ++at;
      if (!inQuote) {
        inQuote = true;
        quoted = true;
        --run;  // the opening quote
      }
      for (std::size_t i = 0; i < run / 2; ++i) append('\'');
      if (run % 2) inQuote = false;
      continue;
    }
    if (inQuote) {
      if (c == ' ' && depth == 1) ++pending;
      else append(c);
      continue;
    }
    switch (c) {
      case '!':  // a comment: the call is not closed on this line
        at = line.size();
        return std::nullopt;
      case '(':
        if (++depth > 1) plain = false;
        break;
      case ')':
        if (--depth == 0) {
          // A call without a quoted literal (a variable) adds nothing.
          if (plain && quoted) return collected;
          return std::nullopt;
        }
        break;
      case '&':
        plain = false;
        break;
      default:
        break;
    }
  }
  return std::nullopt;  // continued on the next line: not taken
}

}  // namespace

std::vector<std::string> translateStringLiterals(std::string_view line) {
  std::vector<std::string> found;
  std::string upper = rt::UPPER(line);
  bool inQuote = false;
  std::size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (c == '\'') {
      inQuote = !inQuote;
      ++at;
      continue;
    }
    if (inQuote) {
      ++at;
      continue;
    }
    if (c == '!') break;
    if (upper.compare(at, kCall.size(), kCall) == 0) {
      std::size_t open = at + kCall.size();
      while (open < line.size() && isBlank(line[open])) ++open;
      if (open < line.size() && line[open] == '(') {
        at = open + 1;
        if (auto literal = callLiteral(line, at)) found.push_back(std::move(*literal));
        continue;
      }
    }
    ++at;
  }
  return found;
}

namespace {

// "%%" stands for one "%": each pair becomes one, so "%%%%" is "%%".
std::string singlePercents(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// Adds the literal as a String entry unless the file has it already.
void addLiteral(std::string_view literal) {
  // An entry holds the text as the running program shows it.
  std::string text = lm::decodeSourceText(singlePercents(literal));
  LFQ_RECORD& row = LangFileQueue.buffer();
  row = LFQ_RECORD{};
  row.Lookup = text;
  row.EntryType = "String";
  LangFileQueue.GET(byLookup());
  if (rt::ERRORCODE() != rt::err::NoEntry) return;
  row = LFQ_RECORD{};
  row.Lookup = text;
  row.EntryType = "String";
  row.Icon = EntryIcon("String");
  LangFileQueue.ADD(byLookup());
  if (rt::ERRORCODE()) {
    LMTrn.STOP(tr("Error adding to LangFileQueue:") + " " + std::to_string(rt::ERRORCODE()));
    return;
  }
  LangFileChanged = 1;
}

}  // namespace

void lmta_ImportTranslateString() {
  if (!LangFileLoaded) return;
  SourceFileName = "";
  std::string masks = tr("Source Files") + "|*.clw|" + tr("Template Class") + "|*.tpl|" + tr("Template Include") +
                      "|*.tpw|" + tr("Txa Files") + "|*.txa|" + tr("All Files") + "|*.*";
  if (!rt::FILEDIALOG(tr("Select Source File"), SourceFileName, masks, 0)) return;
  SOURCEFILE_FILE& source = *SourceFile;
  // Only read: a read-only source imports as well as any other, and a
  // missing one is not made by opening it.
  bool opened = rt::EXISTS(SourceFileName.clip()) ? rt::OPEN(source, rt::access::ReadOnly | rt::access::DenyNone)
                                                 : (rt::setError(rt::err::NoFile, SourceFileName.clip()), false);
  if (!opened) {
    long code = rt::ERRORCODE();
    if (code == 36 || code == 37 || code == 47)
      rt::MESSAGE("You attempted to open a file that|is not a Source file.", "Source File Open Error",
                  rt::ICON_None, rt::BUTTON_OK);
    else
      LMTrn.MESSAGE(rt::ERROR(), tr("Source Open Error") + ": " + std::to_string(code), rt::ICON_None,
                    rt::BUTTON_OK);
    return;
  }
  LangFileQueue.SORT(byLookup());
  rt::CLEAR(source);
  ProgressWindow progress;
  progress.open(tr("Reading Source File"), rt::BYTES(source));
  long done = 0;
  rt::SET(source);
  while (rt::NEXT(source)) {
    done += rt::BYTES(source);
    progress.step(done);
    for (const std::string& literal : translateStringLiterals(source.rec.STR.clip())) addLiteral(literal);
  }
  progress.close();
  rt::CLOSE(source);
}

}  // namespace lmta
