#pragma once
// PRO:IMPORTSOURCE: reads one source file of the 4GL line by line and stores
// every translatable literal it finds as an entry of the language file
// (LANGFILE, typed entries) or of the string file (STRINGS, plain texts). A
// literal is translatable when it is a parameter of a known label; the label
// decides the entry type.
//
// SourceImport holds the work done for each logical line, apart from any
// window or file walk, so that the line handling can be driven directly; the
// procedure walks SOURCEFILE on its progress window and hands it each line.

#include <atomic>
#include <cstddef>
#include <vector>
#include <string>
#include <string_view>

#include "platform/rt/types.h"
#include "translation/sourcetext.h"
#include "strmgr/data/labelparserct.h"
#include "strmgr/data/parserct.h"
#include "strmgr/procs/processes/safewrite.h"

namespace lm {

// The longest logical line the import builds from joined source lines.
inline constexpr std::size_t ImportLineLength = 5000;

// The built-in label map, packed as ADDLABELS takes it.
std::string_view builtInLabelMap();

// A literal's content as the running program sees it: each doubled
// apostrophe becomes one.
std::string undoubleQuotes(std::string_view text);

// Expands repeat counts: "A{3}B" becomes "AAAB", "-{0}" removes the "-";
// "{{" stands for a plain "{". The result is cut at the entry length, so a
// huge count costs no more than a full field.
std::string expandRepeatCounts(std::string_view text);

// A text as a 4GL literal writes it (without the quotes, which quoteLiteral
// doubles): control characters as codes ("<13,10>"), "<" and "{" doubled.
// decodeSourceText (translation/sourcetext.h) reads it back.
std::string encodeSourceText(std::string_view text);

// The file-name part of a path.
std::string fileNamePart(std::string_view path);

// Whether a source line is text in UTF-8 beyond ASCII (sources are read as
// Windows-1252): it holds a byte above 127 and every such byte is part of a
// well-formed UTF-8 sequence. `cut`: the line's end was not read, so a
// sequence cut there counts as whole.
bool readsAsUtf8(std::string_view line, bool cut = false);
// What is said of such a line, after its file and number.
inline constexpr std::string_view Utf8Warning =
    "the line reads as UTF-8; sources are read as Windows-1252, so its text is stored as read";

class SourceImport {
 public:
  // target: 1 the language file, 2 the string file, anything else stores nothing.
  explicit SourceImport(rt::Byte target = 1) : Target(target) {}
  virtual ~SourceImport() = default;
  SourceImport(const SourceImport&) = delete;
  SourceImport& operator=(const SourceImport&) = delete;

  rt::Byte Target;
  // A project run: the project's "Extract Pictures from Format Strings" flag
  // and whether the file is the class library's toolbar translation file.
  bool PictureFlag = false;
  bool ToolbarFile = false;
  // G:EXTRACTHOTKEYS at the start of the run.
  bool ExtractHotKeys = false;
  // Where the stores' failures are noted (none: not checked).
  WriteCheck* Check = nullptr;
  // The entries offered to the file (after the blank ones were dropped), and
  // those of them that were new.
  long Offered = 0, Added = 0;

  LABELPARSERCT LabelParser;
  PARSERCT FormatParser;

  // The parsers with their delimiters and the built-in label map.
  void init();
  void kill();
  // One record of the user's label map: bit 0 of flags removes the label,
  // otherwise the label is added with the type, replacing the type of a
  // label already in the map.
  void takeUserLabel(std::string_view label, rt::ULONG flags, std::string_view type);
  // Without the picture flag, every label of type "Picture" goes.
  void applyPictureFlag();
  // One logical line (joined and without its comment).
  void takeLine(std::string_view line);
  // One text of a FROM list: its items, last first.
  void takeFromList(std::string_view token, std::string_view type);
  // One FORMAT string: its column headers and, with the picture flag, its pictures.
  void takeFormat(std::string_view token);
  // Adds one entry (nothing for a blank text).
  void addEntry(std::string_view text, std::string_view type);

 protected:
  // Stores a finished entry: the lookup text (clipped to the field), its
  // accelerator letter (blank when none) and its type. Inserts into LANGFILE
  // or STRINGS through their access managers; a duplicate adds nothing.
  virtual void storeEntry(std::string_view lookup, std::string_view hotKey, std::string_view type);
};

// The procedure. Target as SourceImport's; leaves the outcome in GLOBALRESPONSE.
// startAnew (target 1): the language file G:LANGFILE names is created, an
// existing one emptied, once the source file is open; a run that ends before
// (no source chosen) leaves it as it was, or absent.
void PRO_IMPORTSOURCE(rt::Byte target, bool startAnew = false);

// What the calling thread's imports did, for a caller's summary: the source
// lines read (`Line`, while it runs), the entries offered and added, the
// lines longer than a record, whose ends were lost, and the statements
// joined from continued lines that were longer than ImportLineLength, whose
// ends were lost too (the numbers of their first lines).
struct ImportCounts {
  std::atomic<long> Line{0};
  long Offered = 0, Added = 0;
  std::vector<long> CutLines, CutStatements;
  // Why the log of the line reached was not written (a batch run says it; a
  // run on the desktop has shown it in a box); empty when it was.
  std::string LogRefused;
  // The first line whose text reads as UTF-8 (readsAsUtf8), 0 when none; a
  // batch run says it, a run on the desktop has shown it in a box.
  long Utf8Line = 0;
};
// The counts of the calling thread, cleared at the start of each import.
ImportCounts& importCounts();

}  // namespace lm
