/*
 * Does the work behind the conversion procedures: TYP, STR and TRN sources are converted into TYP,
 * STR or TRN targets, and text lists are imported into the resource file. Each Work is built, then
 * Open, then TakeRecord for each source record, then Close; Close also handles a work whose Open
 * stopped before the source was open. Targets that are record files are written streamed, as one
 * transaction that WriteCheck finishes or rolls back. TRN targets are built in a side file by
 * trn_, then committed or abandoned. Counts and added keys are thread_local and reset by each
 * constructor, so each conversion thread counts only its own run.
 */
#include "strmgr/procs/processes/converters.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "platform/abc/equates.h"
#include "platform/abc/errors.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/file_text.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/concatinate.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/processes/safewrite.h"
#include "strmgr/procs/processes/textlist.h"
#include "strmgr/procs/utilities/fileselector.h"

namespace lm {

namespace {

// The longest statement, in characters, that PRO_Concatinate may build from continued TRN lines.
constexpr std::size_t kTrnLine = 2000;  // the logical line of a TRN group

// Takes a single digit after trimming: " 3 " gives 3. Anything else, such as "", "12" or "x",
// gives 0, which matches no conversion branch.
int kindOf(std::string_view kind) {
  std::string k = rt::CLIP(rt::LEFT(kind));
  return k.size() == 1 && k[0] >= '0' && k[0] <= '9' ? k[0] - '0' : 0;
}

// Adds lines to the text file SOURCEFILE is writing, whose name for the user
// is `path`; false once a write failed.
bool addLines(WriteCheck& check, const std::vector<std::string>& lines, std::string_view path) {
  for (const auto& l : lines) {
    if (check.failed()) return false;
    SOURCEFILE->rec.STR = l;
    check.written(rt::ADD(*SOURCEFILE), path);
  }
  return !check.failed();
}

// A text starting with '@' is a picture: "@n10" gives "Picture", while "" and "Open" give
// "String".
std::string entryTypeOf(const std::string& text) { return !text.empty() && text[0] == '@' ? "Picture" : "String"; }

// The keys a conversion added to its target, so that a duplicate is told
// apart: one the target held before, or one this source gave twice.
thread_local std::set<std::string> addedKeys;

// Counts an insert of the entry of `key` (its key fields, clipped) through
// an access manager, as TryInsert gave `level`.
void countInsert(long level, std::string key) {
  // A successful insert counts as Added and remembers its key. A duplicate key counts as Dropped
  // when this run added the key itself, meaning the source gave it twice. Otherwise it counts as
  // Present, meaning the target already held it. Other failures are left to WriteCheck and are not
  // counted.
  ConversionCounts& c = conversionCounts();
  if (level == abc::Level_Benign) {
    ++c.Added;
    addedKeys.insert(std::move(key));
  } else if (rt::ERRORCODE() == rt::err::DupKey) {
    ++(addedKeys.count(key) ? c.Dropped : c.Present);
  }
}

// The NUL separator keeps the pair unambiguous: "ab" with "c" and "a" with "bc" give different
// keys.
std::string ltfKey(const LTF_RECORD& r) { return r.LOOKUP.clip() + '\0' + r.ENTRYTYPE.clip(); }

// Opens a file that the conversion writes through its relation manager, its
// writes streamed: one transaction, which an interruption or a failure
// leaves unwritten. A STREAM refused is a write failed, before any write.
long openStreamed(DataFile f, WriteCheck& check) {
  // The relation is opened first. A refused STREAM then counts as a failed write, so the open
  // returns fatal before any record is written.
  if (long r = RelateRef{f}->Open()) return r;
  AccessRef{f}->InUseFile = true;
  return check.written(rt::STREAM(*AccessRef{f}->File), *AccessRef{f}->File) ? abc::Level_Benign : abc::Level_Fatal;
}

}  // namespace

// The source is opened read-only and shared. The file's own open mode is put back afterwards, so
// later opens through the same manager use their usual mode.
long openReadOnly(DataFile f) {
  AccessRef access{f};
  const int mode = access->OpenMode;
  access->OpenMode = rt::access::ReadOnly | rt::access::DenyNone;
  long r = RelateRef{f}->Open();
  access->OpenMode = mode;
  return r;
}

ConversionCounts& conversionCounts() {
  thread_local ConversionCounts counts;
  return counts;
}

// Called by each Work constructor, so a new conversion on this thread starts from zero counts and
// no remembered keys.
static void startCounting() {
  conversionCounts() = {};
  addedKeys.clear();
}

// An empty name never matches. When both files exist, the filesystem decides, so different
// spellings of one file match. Otherwise absolute, normalized paths are compared, so "x\..\a.tps"
// and "a.tps" in the same folder match. Filesystem errors go into ec and are not thrown.
bool sameFile(std::string_view a, std::string_view b) {
  std::string ca = rt::CLIP(a), cb = rt::CLIP(b);
  if (ca.empty() || cb.empty()) return false;
  namespace fs = std::filesystem;
  fs::path pa = rt::diskPath(ca), pb = rt::diskPath(cb);
  std::error_code ec;
  if (fs::exists(pa, ec) && fs::exists(pb, ec)) return fs::equivalent(pa, pb, ec);
  return fs::absolute(pa, ec).lexically_normal() == fs::absolute(pb, ec).lexically_normal();
}

void refuseOwnTarget(std::string_view name) {
  rt::MESSAGE("The target file is the source file " + rt::CLIP(name) + ".||Nothing was converted.", "File Error",
              rt::ICON_Exclamation, rt::BUTTON_OK);
}

// The file is bound to its Name field, which TypToWork::Open sets to the merge target before
// anything opens it.
TARGETLANGFILE_FILE::TARGETLANGFILE_FILE() : FileOf("TARGETLANGFILE", rt::Driver::TopSpeed, rt::Create) {
  bindName(Name);
}

// ---- TYP ----

TypToWork::TypToWork(std::string_view name, std::string_view kind) : name_(rt::CLIP(name)), kind_(kindOf(kind)) {
  // Resets this thread's counts before any record is read.
  startCounting();
}

// A batch merge deletes source duplicates only when this is set; interactive runs ask the user
// instead.
bool TypToWork::BatchRemovesDuplicates = false;

long TypToWork::Open(rt::View& view) {
  view_ = &view;
  // Record files by the names the runtime opens (a name without an
  // extension gets ".tps"), so that the file checked is the file read.
  target_.Name = name_;
  const std::string source = LANGFILE->currentName();
  // Kind 1 merges into target_, kind 2 writes STRINGS, and kind 3 writes the TRN file named by
  // G_SOU.
  const std::string target =
      kind_ == 1 ? target_.currentName() : kind_ == 2 ? STRINGS->currentName() : G_SOU.clip();
  if (sameFile(source, target)) {
    refuseOwnTarget(target);
    return abc::Level_Fatal;
  }
  if (!inputThere(source)) return abc::Level_Fatal;
  // The source is only read, unless a merge may remove its duplicates.
  const bool mayDelete = kind_ == 1 && (!G_ISBATCH || BatchRemovesDuplicates);
  if (long r = mayDelete ? RELATE_LANGFILE->Open() : openReadOnly(DataFile::LANGFILE)) return r;
  // Set as soon as the source is open, so Close closes it even when the target then fails to open.
  opened_ = true;
  if (kind_ == 2) {
    if (long r = openStreamed(DataFile::STRINGS, check_)) return r;
  } else if (kind_ == 3) {
    if (!trn_.begin(target)) return abc::Level_Fatal;
    // G_SOU is pointed at the side file being built, so SOURCEFILE writes there. Close points it
    // back at trn_.path().
    G_SOU = trn_.building();
    if (long r = openStreamed(DataFile::SOURCEFILE, check_)) return r;
    // The group header carries the group name and the number of records in the source.
    if (!addLines(check_, {trnGroupLine(name_), trnCountLine(rt::RECORDS(*LANGFILE))}, trn_.path()))
      return abc::Level_Fatal;
  } else if (kind_ == 1) {
    // A missing target is created, then opened shared and read-write, and streamed like the other
    // targets.
    if (!rt::EXISTS(target)) rt::CREATE(target_);
    if (!rt::OPEN(target_, rt::access::ReadWrite | rt::access::DenyNone)) {
      ACCESS_LANGFILE->errors().ThrowFile(abc::Msg::OpenFailed, name_);
      return abc::Level_Fatal;
    }
    if (!check_.written(rt::STREAM(target_), target_)) return abc::Level_Fatal;
  }
  rt::SEND(*LANGFILE, "QUICKSCAN=on");
  // Set only when every file is open. Close abandons the TRN file of a conversion that never
  // became ready.
  ready_ = true;
  return abc::Level_Benign;
}

void TypToWork::AskRemoveDuplicates() {
  if (kind_ != 1 || !opened_) return;
  // A batch run asks nobody: entries are deleted only when its command line says so.
  if (G_ISBATCH) {
    removeDuplicates_ = BatchRemovesDuplicates;
    // Streaming the source makes the deletions one transaction, which Close finishes.
    if (removeDuplicates_) check_.written(rt::STREAM(*LANGFILE), *LANGFILE);
    return;
  }
  if (rt::MESSAGE("Would you like to remove duplicates from the source file", "Remove Duplicates",
                  rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO) == rt::BUTTON_YES) {
    removeDuplicates_ = true;
    check_.written(rt::STREAM(*LANGFILE), *LANGFILE);
  }
}

// Once a write has failed, a fatal level stops the walk at the next record.
long TypToWork::TakeRecord() {
  LTF_RECORD& ltf = LANGFILE->rec;
  if (check_.failed()) return abc::Level_Fatal;
  ++conversionCounts().Read;
  if (kind_ == 1) {
    target_.rec = ltf;
    if (rt::ADD(target_)) {
      ++conversionCounts().Added;
      return abc::Level_Benign;
    }
    if (rt::ERRORCODE() == rt::err::DupKey) {
      ++conversionCounts().Present;
      if (!removeDuplicates_) return abc::Level_Benign;
      // The target keeps its own record. The source's goes only when the
      // target holds its translation already: a replacement the target never
      // took stays where it is.
      const std::string replacement = ltf.REPLACEMENT.clip(), hotKey = ltf.REPHOTKEY.clip();
      if (!replacement.empty()) {
        // GET reads the target's record into target_.rec, over the source copy made before ADD.
        // For example, a source pair "Open"/"Abrir" against a target holding "Open"/"Öffnen" is
        // kept and counted as Kept. Against a target with an empty replacement it also counts as
        // KeptOverNone. A source with an empty replacement is deleted at once.
        const bool held = rt::GET(target_, target_.LOOKUPKEY);
        const std::string theirs = held ? target_.rec.REPLACEMENT.clip() : std::string();
        if (theirs != replacement || target_.rec.REPHOTKEY.clip() != hotKey) {
          ++conversionCounts().Kept;
          if (theirs.empty()) ++conversionCounts().KeptOverNone;
          return abc::Level_Benign;
        }
      }
      // The view's current record is the source record just read, so this deletes exactly the
      // duplicate.
      if (!rt::DELETE(*view_)) {
        ACCESS_LANGFILE->errors().ThrowFile(abc::Msg::DeleteFailed, "Process:View");
        return abc::Level_Fatal;
      }
      ++conversionCounts().Deleted;
      return abc::Level_Benign;
    }
    // Any other failure (a full disk) stops the merge: nothing of it is kept.
    check_.written(false, name_);
    return abc::Level_Fatal;
  }
  // Only kinds 2 and 3 reach this point, since a merge has already returned. Hot keys are
  // registered with LMTrn before the texts are written.
  if (!ltf.LUHOTKEY.clip().empty()) {
    LMTrn.ADDHOTKEY(ltf.LOOKUP, ltf.LUHOTKEY);
    if (!ltf.REPHOTKEY.clip().empty()) LMTrn.ADDHOTKEY(ltf.REPLACEMENT, ltf.REPHOTKEY);
  }
  if (kind_ == 2) {
    rt::CLEAR(*STRINGS);
    STRINGS->rec.SOURCE = ltf.LOOKUP;
    STRINGS->rec.REPLACEMENT = ltf.REPLACEMENT;
    const long level = ACCESS_STRINGS->TryInsert();
    // Counted only when WriteCheck accepts the level.
    if (check_.inserted(level, *STRINGS)) countInsert(level, STRINGS->rec.SOURCE.clip());
  } else if (kind_ == 3) {
    addLines(check_, trnEntryLines(ltf.LOOKUP.str(), false), trn_.path());
    // An entry counts as Added only once its replacement lines are written as well as its source
    // lines.
    if (addLines(check_, trnEntryLines(ltf.REPLACEMENT.str(), true), trn_.path())) ++conversionCounts().Added;
  }
  return check_.failed() ? abc::Level_Fatal : abc::Level_Benign;
}

bool TypToWork::Close() {
  // The source never opened, so there is nothing to close. A TRN file begun is dropped, and any
  // failure is still reported.
  if (!opened_) {
    trn_.abandon();
    check_.report();
    return !check_.failed();
  }
  opened_ = false;
  if (kind_ == 2) {
    check_.finish(*STRINGS);
    RELATE_STRINGS->Close();
  } else if (kind_ == 3) {
    // The end line and finishing happen only if the side file opened.
    if (SOURCEFILE->isOpen()) {
      addLines(check_, {trnEndLine()}, trn_.path());
      check_.finishBeside(*SOURCEFILE);
    }
    RELATE_SOURCEFILE->Close();
    // A conversion that never started (a source it could not open) replaces nothing.
    if (check_.failed() || !ready_) trn_.abandon();
    else check_.written(trn_.commit(), trn_.path());
    // G_SOU goes back from the side file to the TRN path, whether the file was committed or
    // abandoned.
    G_SOU = trn_.path();
  } else if (kind_ == 1 && target_.isOpen()) {
    check_.finish(target_);
    rt::CLOSE(target_);
  }
  // Ends the transaction that the duplicate removal started on the source.
  if (removeDuplicates_) check_.finish(*LANGFILE);
  RELATE_LANGFILE->Close();
  check_.report();
  return !check_.failed();
}

// ---- STR ----

StrToWork::StrToWork(std::string_view name, std::string_view kind) : name_(rt::CLIP(name)), kind_(kindOf(kind)) {
  // Resets this thread's counts before any record is read.
  startCounting();
}

long StrToWork::Open() {
  // Record files by the names the runtime opens, as TypToWork's.
  const std::string source = STRINGS->currentName();
  std::string target = kind_ == 1 ? LANGFILE->currentName() : G_SOU.clip();
  if (kind_ == 2) {
    // For a kind 2 merge the target is a STRINGS file named name_. G_STRINGS is switched to name_
    // just long enough to learn the name the runtime would open, then restored so that the source
    // opens by its own name.
    const std::string given = G_STRINGS.clip();
    G_STRINGS = name_;
    target = STRINGS->currentName();
    G_STRINGS = given;
  }
  if (sameFile(source, target)) {
    refuseOwnTarget(target);
    return abc::Level_Fatal;
  }
  if (!inputThere(source)) return abc::Level_Fatal;
  // The source is always read-only. Every target is written at Close, from the collected pairs.
  if (long r = openReadOnly(DataFile::STRINGS)) return r;
  opened_ = true;
  if (kind_ == 1) {
    if (long r = openStreamed(DataFile::LANGFILE, check_)) return r;
  } else if (kind_ == 3) {
    if (!trn_.begin(target)) return abc::Level_Fatal;
    G_SOU = trn_.building();
    if (long r = openStreamed(DataFile::SOURCEFILE, check_)) return r;
  }
  rt::SEND(*STRINGS, "QUICKSCAN=on");
  ready_ = true;
  return abc::Level_Benign;
}

long StrToWork::TakeRecord() {
  ++conversionCounts().Read;
  // Only collects the clipped pair. Nothing is written here.
  pairs_.emplace(STRINGS->rec.SOURCE.clip(), STRINGS->rec.REPLACEMENT.clip());
  return abc::Level_Benign;
}

bool StrToWork::Close() {
  if (!opened_) {
    trn_.abandon();
    check_.report();
    return !check_.failed();
  }
  opened_ = false;
  if (kind_ == 2) {
    // The source is closed first so that STRINGS can be reopened as the target, with G_STRINGS
    // naming it.
    RELATE_STRINGS->Close();
    G_STRINGS = name_;
    if (openStreamed(DataFile::STRINGS, check_) == abc::Level_Benign) {
      for (const auto& [source, replacement] : pairs_) {
        rt::CLEAR(*STRINGS);
        STRINGS->rec.SOURCE = source;
        STRINGS->rec.REPLACEMENT = replacement;
        const long level = ACCESS_STRINGS->TryInsert();
        // The first failed insert ends the loop, and finish then settles the target's transaction.
        if (!check_.inserted(level, *STRINGS)) break;
        countInsert(level, source);
      }
      check_.finish(*STRINGS);
    } else {
      // A target that cannot be opened (another layout, held open) was
      // reported by its open: the merge did not happen.
      check_.stop();
    }
  } else if (kind_ == 3) {
    // With no pairs, no group is written at all.
    if (!pairs_.empty()) {
      const std::string& path = trn_.path();
      // The header counts the collected pairs, which are written next, source lines before
      // replacement lines.
      addLines(check_, {trnGroupLine(name_), trnCountLine(static_cast<long>(pairs_.size()))}, path);
      for (const auto& [source, replacement] : pairs_) {
        if (!addLines(check_, trnEntryLines(source, false), path)) break;
        if (addLines(check_, trnEntryLines(replacement, true), path)) ++conversionCounts().Added;
      }
      addLines(check_, {trnEndLine()}, path);
    }
    if (SOURCEFILE->isOpen()) check_.finishBeside(*SOURCEFILE);
    RELATE_SOURCEFILE->Close();
    // A conversion that never started (a source it could not open) replaces nothing.
    if (check_.failed() || !ready_) trn_.abandon();
    else check_.written(trn_.commit(), trn_.path());
    G_SOU = trn_.path();
  } else if (kind_ == 1) {
    for (const auto& [source, replacement] : pairs_) {
      rt::CLEAR(*LANGFILE);
      LANGFILE->rec.LOOKUP = source;
      LANGFILE->rec.REPLACEMENT = replacement;
      // The entry type follows the source text, as in entryTypeOf.
      LANGFILE->rec.ENTRYTYPE = entryTypeOf(source);
      const long level = ACCESS_LANGFILE->TryInsert();
      if (!check_.inserted(level, *LANGFILE)) break;
      countInsert(level, ltfKey(LANGFILE->rec));
    }
    check_.finish(*LANGFILE);
    RELATE_LANGFILE->Close();
  }
  // Closes STRINGS for every kind. For kind 2 that is the target just written.
  RELATE_STRINGS->Close();
  check_.report();
  return !check_.failed();
}

// ---- TRN ----

GrpToWork::GrpToWork(std::string_view targetPath, std::string_view trnType, std::string_view kind)
    : targetPath_(rt::CLIP(targetPath)), trnType_(kindOf(trnType)), kind_(kindOf(kind)) {
  // Resets this thread's counts before any line is read.
  startCounting();
}

long GrpToWork::Open() {
  // A TRN to TRN conversion needs a target path, and a dictionary that exists.
  if (kind_ == 3 && targetPath_.empty()) {
    rt::MESSAGE("Target file path omitted", "File Error", rt::ICON_Exclamation, rt::BUTTON_OK);
    return abc::Level_Fatal;
  }
  const std::string target =
      kind_ == 1 ? LANGFILE->currentName() : kind_ == 2 ? STRINGS->currentName() : targetPath_;
  if (sameFile(G_SOU.clip(), target)) {
    refuseOwnTarget(target);
    return abc::Level_Fatal;
  }
  if (!inputThere(G_SOU.clip()) || (kind_ == 3 && !inputThere(DICTFILE->currentName()))) return abc::Level_Fatal;
  // The side file is begun before any file is opened.
  if (kind_ == 3 && !trn_.begin(targetPath_)) return abc::Level_Fatal;
  if (long r = openReadOnly(DataFile::SOURCEFILE)) return r;
  opened_ = true;
  if (kind_ == 1) {
    if (long r = openStreamed(DataFile::LANGFILE, check_)) return r;
  } else if (kind_ == 2) {
    if (long r = openStreamed(DataFile::STRINGS, check_)) return r;
  } else if (kind_ == 3) {
    // The dictionary is only read, by TryFetch in translate.
    if (long r = openReadOnly(DataFile::DICTFILE)) return r;
    ACCESS_DICTFILE->InUseFile = true;
  }
  rt::SEND(*SOURCEFILE, "QUICKSCAN=on");
  ready_ = true;
  return abc::Level_Benign;
}

long GrpToWork::TakeRecord(abc::ProcessClass& process) {
  if (check_.failed()) return abc::Level_Fatal;
  // The line number is taken before concatenation, so problems point at a statement's first line.
  const long first = process.RecordsProcessed;
  if (rt::lastLineCut(*SOURCEFILE))
    problems_.push_back({first, "the line is longer than 275 characters and its end was lost"});
  rt::String<SourceRecordLength>& record = SOURCEFILE->rec.STR;
  if (record.clip().empty()) return abc::Level_Benign;
  std::string line = record.str();
  // PRO_Concatinate joins continued lines into `line`, up to kTrnLine characters, and returns true
  // when it had to cut the end.
  if (PRO_Concatinate(process, record, line, kTrnLine))
    problems_.push_back({first, "the statement is longer than " + std::to_string(kTrnLine) +
                                    " characters and its end was lost"});
  if (rt::CLIP(line).empty()) return abc::Level_Benign;
  TakeLine(line, first);
  return check_.failed() ? abc::Level_Fatal : abc::Level_Benign;
}

void GrpToWork::TakeLine(const std::string& line, long lineNo) {
  // PSTRING declarations take the file's TRN type. A line with none is tried for EQUATE
  // declarations, which always count as type 1.
  int lineType = trnType_;
  auto found = trnDeclarations(line, "PSTRING");
  if (found.empty()) {
    lineType = 1;
    found = trnDeclarations(line, "EQUATE");
  }
  if (found.empty()) {
    // A line without declarations is copied unchanged into a TRN target. Otherwise it may be a
    // group, count or end line.
    if (kind_ == 3) output_.push_back(rt::CLIP(line));
    else takeStructure(trnStructure(line), lineNo);
    return;
  }
  for (const auto& d : found) {
    if (!d.closed) problems_.push_back({lineNo, "a text is not closed by a quote and was left out"});
    else if (d.cut) problems_.push_back({lineNo, "a text is longer than 255 characters and was cut"});
  }
  // Unclosed texts were reported above and are skipped in both paths.
  if (kind_ == 3) return translate(line, found, lineType);
  for (const auto& d : found)
    if (d.closed) store(d.text, lineType, lineNo);
}

void GrpToWork::store(const std::string& text, int lineType, long lineNo) {
  // A type 1 text is stored alone, with an empty replacement. In type 2 the texts pair up: for
  // example PSTRING('Open') followed by PSTRING('Öffnen') makes one entry, the first held pending
  // until the second arrives.
  if (lineType == 1) return insert(text, "");
  if (!pending_) {
    pending_ = true;
    pendingSource_ = text;
    pendingLine_ = lineNo;
    return;
  }
  pending_ = false;
  ++groupEntries_;
  insert(pendingSource_, text);
}

void GrpToWork::takeStructure(const TrnStructure& s, long lineNo) {
  // A group or end line closes the group before it.
  if (s.kind == TrnStructure::Group || s.kind == TrnStructure::End) return endGroup();
  // Only a group's first count line is used. A negative count means it was not a whole number.
  if (s.kind != TrnStructure::Count || countLine_ != 0) return;
  countLine_ = lineNo;
  declaredCount_ = s.count;
  if (s.count < 0) problems_.push_back({lineNo, "the group's count is not a whole number of entries"});
}

void GrpToWork::endGroup() {
  // A source still waiting for its replacement is stored with an empty one.
  if (pending_ && !check_.failed()) {
    // A batch run keeps nothing of a file with problems (see Close).
    problems_.push_back({pendingLine_, G_ISBATCH ? "the source text has no replacement after it"
                                                 : "the source text has no replacement after it; it was stored without one"});
    pending_ = false;
    ++groupEntries_;
    insert(pendingSource_, "");
  }
  // Only type 2 groups with a declared count are checked: a count of 3 over two pairs is reported
  // at the count line.
  if (trnType_ == 2 && declaredCount_ >= 0 && declaredCount_ != groupEntries_)
    problems_.push_back({countLine_, "the group declares " + std::to_string(declaredCount_) + " items but holds " +
                                         std::to_string(groupEntries_)});
  groupEntries_ = 0;
  // -1 means no count was declared, and 0 means no count line was seen.
  declaredCount_ = -1;
  countLine_ = 0;
}

// Reached only for kinds 1 and 2; TRN to TRN output goes through translate instead.
void GrpToWork::insert(const std::string& source, const std::string& replacement) {
  ++conversionCounts().Read;
  if (kind_ == 1) {
    rt::CLEAR(*LANGFILE);
    LANGFILE->rec.LOOKUP = source;
    LANGFILE->rec.REPLACEMENT = replacement;
    LANGFILE->rec.ENTRYTYPE = entryTypeOf(source);
    const long level = ACCESS_LANGFILE->TryInsert();
    if (check_.inserted(level, *LANGFILE)) countInsert(level, ltfKey(LANGFILE->rec));
  } else if (kind_ == 2) {
    rt::CLEAR(*STRINGS);
    STRINGS->rec.SOURCE = source;
    STRINGS->rec.REPLACEMENT = replacement;
    const long level = ACCESS_STRINGS->TryInsert();
    if (check_.inserted(level, *STRINGS)) countInsert(level, STRINGS->rec.SOURCE.clip());
  }
}

void GrpToWork::translate(const std::string& line, const std::vector<TrnDeclaration>& found, int lineType) {
  std::string out = rt::CLIP(line);
  bool missing = false;
  // Declarations are replaced from last to first, so a replacement's length never shifts the first
  // and last positions of those still ahead.
  for (auto d = found.rbegin(); d != found.rend(); ++d) {
    if (!d->closed) continue;
    ++conversionCounts().Read;
    rt::CLEAR(*DICTFILE);
    DICTFILE->rec.LANGUAGE = G_LANGUAGE;
    DICTFILE->rec.LOOKUP = d->text;
    std::string replacement;
    if (ACCESS_DICTFILE->TryFetch(DICTFILE->LOOKUPKEY) == abc::Level_Benign)
      replacement = DICTFILE->rec.REPLACEMENT.clip();
    if (!replacement.empty()) {
      ++conversionCounts().Added;
      // The inclusive span from first to last, quotes included, becomes the encoded translation in
      // quotes.
      out.replace(d->first, d->last - d->first + 1, "'" + quoteLiteral(encodeSourceText(replacement)) + "'");
    } else {
      missing = true;
      // A type 2 text with no translation is emptied to ''. A type 1 text keeps its original.
      if (lineType == 2) out.replace(d->first, d->last - d->first + 1, "''");
    }
  }
  // A type 2 line goes out twice: the original line first, then its translated line.
  if (lineType == 2) output_.push_back(rt::CLIP(line));
  if (missing) out = rt::CLIP(out) + " ! *** Replacement not found";
  output_.push_back(std::move(out));
}

bool GrpToWork::Close() {
  if (!opened_) {
    trn_.abandon();
    check_.report();
    return !check_.failed();
  }
  opened_ = false;
  // Flushes the last group of the file.
  if (kind_ != 3) endGroup();
  // A batch run fails on the box that shows these problems, and a failed
  // command keeps nothing: the targets are rolled back. Someone at the window
  // is warned and keeps what could be read.
  if (G_ISBATCH && !problems_.empty()) check_.stop();
  // The source name is taken before a TRN to TRN close changes G_SOU, so problems are shown
  // against the file that was read.
  const std::string source = G_SOU.clip();
  if (kind_ == 1) {
    check_.finish(*LANGFILE);
    RELATE_LANGFILE->Close();
  } else if (kind_ == 2) {
    check_.finish(*STRINGS);
    RELATE_STRINGS->Close();
  } else if (kind_ == 3) {
    RELATE_DICTFILE->Close();
    RELATE_SOURCEFILE->Close();
    // The translated rows are written only after the source is closed, through SOURCEFILE pointed
    // at the side file.
    if (!check_.failed() && ready_) {
      G_SOU = trn_.building();
      if (openStreamed(DataFile::SOURCEFILE, check_) == abc::Level_Benign) {
        for (const auto& row : output_)
          if (!addLines(check_, trnContinuedLines(row), targetPath_)) break;
        check_.finishBeside(*SOURCEFILE);
      } else {
        check_.written(false, targetPath_);
      }
      RELATE_SOURCEFILE->Close();
    }
    if (check_.failed() || !ready_) trn_.abandon();
    else check_.written(trn_.commit(), targetPath_);
    // G_SOU ends up naming the target, whether it was committed or abandoned.
    G_SOU = targetPath_;
    output_.clear();
  }
  // Closed for every kind, since the source is SOURCEFILE throughout.
  RELATE_SOURCEFILE->Close();
  check_.report();
  showReadProblems(problems_, fileNamePart(source), G_ISBATCH ? "Nothing was written." : "");
  return !check_.failed();
}

// ---- text list ----

long SouPWork::Open() {
  // Any SOURCEFILE access left open is closed before G_SOU changes to the list's file name.
  ACCESS_SOURCEFILE->Close();
  G_SOU = FILELIST->rec.FILENAME;
  G_LANGFILE = PROJECTS->rec.RESOURCEFILENAME;
  fileName_ = fileNamePart(G_SOU.clip());
  if (sameFile(G_SOU.clip(), G_LANGFILE.clip())) {
    refuseOwnTarget(G_LANGFILE.clip());
    return abc::Level_Fatal;
  }
  // Set before the three relations open, so Close closes them even if one of them fails.
  opened_ = true;
  for (RelateRef r : {RELATE_CODES, RELATE_LANGFILE, RELATE_SOURCEFILE})
    if (long level = r->Open()) return level;
  // The imports go into LANGFILE as one transaction, which Close finishes.
  rt::STREAM(*LANGFILE);
  return abc::Level_Benign;
}

long SouPWork::TakeRecord(long lineNo) {
  TextListLine parsed = parseTextListLine(SOURCEFILE->rec.STR.str(), rt::lastLineCut(*SOURCEFILE));
  // A line's problem is kept even when the line still gives an entry.
  if (!parsed.problem.empty()) problems_.push_back({lineNo, parsed.problem});
  if (parsed.kind != TextListLine::Entry) return abc::Level_Benign;
  LTF_RECORD& ltf = LANGFILE->rec;
  rt::CLEAR(*LANGFILE);
  ltf.ENTRYTYPE = parsed.type;
  ltf.LOOKUP = parsed.text;
  // The hot key is taken out of the text only for types that carry one, before the duplicate
  // check.
  if (carriesHotKey(parsed.type)) UT_EXTRACTHOTKEY(ltf.LOOKUP, ltf.LUHOTKEY);
  // An entry already in the resource file is skipped. A duplicate key that Insert reports is
  // passed over in the same way.
  if (rt::DUPLICATE(LANGFILE->LOOKUPKEY)) return abc::Level_Benign;
  if (ACCESS_LANGFILE->Insert() != abc::Level_Benign && rt::ERRORCODE() != rt::err::DupKey) {
    // The failure was reported; the text list is not imported in part.
    check_.written(false, *LANGFILE);
    return abc::Level_Fatal;
  }
  return abc::Level_Benign;
}

bool SouPWork::Close() {
  if (!opened_) return !check_.failed();
  opened_ = false;
  // Finishes the transaction only if LANGFILE opened.
  if (LANGFILE->isOpen()) check_.finish(*LANGFILE);
  for (RelateRef r : {RELATE_CODES, RELATE_LANGFILE, RELATE_SOURCEFILE}) r->Close();
  showReadProblems(problems_, fileName_);
  return !check_.failed();
}

}  // namespace lm
