#pragma once
// The conversions between the translation file formats and the text-list
// import, as the steps their process procedures take: Open (the files, before
// the walk), TakeRecord (the walked file's record in its buffer) and Close
// (what is written at the end, and the closing). Each works on the calling
// thread's data files, named by the G_ settings, and refuses, before it
// writes anything, a target that is its own source or a source that is not
// there. Sources are opened read-only; every write is checked, and a failed
// one stops the work and leaves the targets as they were (safewrite.h).
//
//   TypToWork work("MyGroup", "3");           // TYP to TRN
//   if (work.Open(view) == abc::Level_Benign) { ... walk LANGFILE ... }
//   work.Close();

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/process.h"
#include "platform/rt/view.h"
#include "strmgr/data/datafiles.h"
#include "strmgr/procs/processes/safewrite.h"
#include "strmgr/procs/processes/trngroup.h"

namespace lm {

// Are two names the same file on this disk?
bool sameFile(std::string_view a, std::string_view b);
// The box that refuses a conversion of a file into itself.
void refuseOwnTarget(std::string_view name);
// Opens a data file that is only read, read-only, through its relation manager.
long openReadOnly(DataFile f);

// What the calling thread's last conversion did, for a caller's summary: the
// entries it read from its source; those it added to (or wrote into) its
// target; those it skipped because the target held their key before; those
// it dropped because an entry of the same key had just been added from this
// source (a string file keeps one text of a language file's several
// entries with that lookup); those a merge deleted from its source, and
// those a merge kept in its source because the target does not hold the
// same replacement (KeptOverNone of them: the target holds none). Cleared
// when a conversion starts.
struct ConversionCounts {
  long Read = 0, Added = 0, Present = 0, Dropped = 0, Deleted = 0, Kept = 0, KeptOverNone = 0;
};
ConversionCounts& conversionCounts();

// A second file of the language-file layout: the target of a merge.
class TARGETLANGFILE_FILE : public rt::FileOf<LTF_RECORD> {
 public:
  TARGETLANGFILE_FILE();
  rt::Key LOOKUPKEY{*this, "TAR:LOOKUPKEY", {rec.LOOKUP, rec.ENTRYTYPE}};
  rt::String<256> Name;
};

// A language file to a TYP file (kind "1", a merge into `name`), to the string
// file G_STRINGS (kind "2") or to the TRN group `name` in G_SOU (kind "3").
class TypToWork {
 public:
  TypToWork(std::string_view name, std::string_view kind);
  // The walk is over LANGFILE through `view`; a duplicate removed in a merge
  // is deleted through it.
  long Open(rt::View& view);
  // Kind "1": asks whether duplicates are to be removed from the source. A
  // batch run asks nobody and takes BatchRemovesDuplicates as the answer.
  void AskRemoveDuplicates();
  long TakeRecord();
  // Gives false when a write failed (what it wrote is then rolled back).
  bool Close();
  // The walk stopped on a record it could not read: Close keeps nothing.
  void ReadFailed() { check_.stop(); }

  // The answer of a batch merge to the question above: No unless its command
  // line asks for the duplicates' removal.
  static bool BatchRemovesDuplicates;

 private:
  std::string name_;
  int kind_;
  rt::View* view_ = nullptr;
  bool opened_ = false;
  bool removeDuplicates_ = false;
  TARGETLANGFILE_FILE target_;
  WriteCheck check_;
  TextTarget trn_;
  bool ready_ = false;  // Open went through: the work may write its text target
};

// A string file to the language file G_LANGFILE (kind "1"), into the string
// file `name` (kind "2", a merge) or to the TRN group `name` in G_SOU (kind
// "3"). The pairs are collected in order of their source texts and written
// at Close.
class StrToWork {
 public:
  StrToWork(std::string_view name, std::string_view kind);
  long Open();
  long TakeRecord();
  bool Close();
  void ReadFailed() { check_.stop(); }
  std::size_t pairCount() const { return pairs_.size(); }

 private:
  std::string name_;
  int kind_;
  bool opened_ = false;
  std::map<std::string, std::string> pairs_;
  WriteCheck check_;
  TextTarget trn_;
  bool ready_ = false;  // Open went through: the work may write its text target
};

// A TRN group G_SOU to the language file (kind "1"), to the string file
// (kind "2"), or translated through the dictionary into the TRN file
// `targetPath` (kind "3"). TRN type "1": every literal is a source text; "2":
// sources and replacements alternate.
class GrpToWork {
 public:
  GrpToWork(std::string_view targetPath, std::string_view trnType, std::string_view kind);
  long Open();
  // Builds the logical line from the record in SOURCEFILE's buffer, reading
  // its continuation lines through `process`.
  long TakeRecord(abc::ProcessClass& process);
  // One logical line, first read at physical line `lineNo`.
  void TakeLine(const std::string& line, long lineNo);
  bool Close();
  void ReadFailed() { check_.stop(); }
  const std::vector<ReadProblem>& problems() const { return problems_; }

 private:
  void store(const std::string& text, int lineType, long lineNo);
  // A line that begins, counts or ends a group.
  void takeStructure(const TrnStructure& s, long lineNo);
  // The group read so far ends: a source text left without its replacement
  // is stored without one, and the entries are checked against the count.
  void endGroup();
  void insert(const std::string& source, const std::string& replacement);
  void translate(const std::string& line, const std::vector<TrnDeclaration>& found, int lineType);

  std::string targetPath_;
  int trnType_;
  int kind_;
  bool opened_ = false;
  bool pending_ = false;  // a source text waits for its replacement
  std::string pendingSource_;
  long pendingLine_ = 0;
  long groupEntries_ = 0;   // the entries of the group being read
  long declaredCount_ = -1;  // its count, when a valid one was read
  long countLine_ = 0;       // the line of its count; 0: none read yet
  std::vector<std::string> output_;
  std::vector<ReadProblem> problems_;
  WriteCheck check_;
  TextTarget trn_;
  bool ready_ = false;  // Open went through: the work may write its text target
};

// A text list (FIL:FILENAME) into the project's language file (PRO:RESOURCEFILENAME).
class SouPWork {
 public:
  long Open();
  // The line of the text list at `lineNo` in SOURCEFILE's buffer.
  long TakeRecord(long lineNo);
  bool Close();
  void ReadFailed() { check_.stop(); }
  const std::string& fileName() const { return fileName_; }
  const std::vector<ReadProblem>& problems() const { return problems_; }

 private:
  bool opened_ = false;
  WriteCheck check_;
  std::string fileName_;
  std::vector<ReadProblem> problems_;
};

// The procedures: each walks its source on a progress window and does the
// work above; the response is left in GLOBALRESPONSE.
void PRO_TypTo(std::string_view name, std::string_view kind);
void PRO_StrTo(std::string_view name, std::string_view kind);
void PRO_GRPTO(std::string_view targetPath, std::string_view trnType, std::string_view kind);
void PRO_SouP();

}  // namespace lm
