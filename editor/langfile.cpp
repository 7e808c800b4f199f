#include "editor/langfile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "editor/lmta.h"
#include "common/vxmsgs.h"
#include "platform/abc/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/system.h"
#include "platform/rt/window.h"
#include "translation/dictowner.h"

namespace lmta {

rt::String<255> TypFileName;
rt::String<255> StrFileName;
rt::CString<256> DictFileName;
rt::CString<256> SourceFileName;

TYPFILE_FILE::TYPFILE_FILE() : LangFileOf("TypFile", TypFileName) {}
STRFILE_FILE::STRFILE_FILE() : LangFileOf("StrFile", StrFileName) {}
DICTFILE_FILE::DICTFILE_FILE()
    : FileOf("DictFile", rt::Driver::TopSpeed, rt::Owner | rt::Encrypt | rt::Reclaim | rt::Thread) {
  bindName([] { return DictFileName.clip(); });
  bindOwner(lm::dictionaryOwner);
}
SOURCEFILE_FILE::SOURCEFILE_FILE() : FileOf("SourceFile", rt::Driver::ASCII, rt::Create | rt::Thread) {
  bindName([] { return SourceFileName.clip(); });
}

rt::Threaded<TYPFILE_FILE> TypFile;
rt::Threaded<STRFILE_FILE> StrFile;
rt::Threaded<DICTFILE_FILE> DictFile;
rt::Threaded<SOURCEFILE_FILE> SourceFile;

LangFileQueueType LangFileQueue;
LangFileQueueType LangFileBackupQueue;
std::atomic<rt::BYTE> FilterApplied{0};
LangFileBinding LangFile;

// ---- managers ----
namespace {

std::atomic<abc::ErrorClass*> gErrors{nullptr};

struct Managers {
  std::array<abc::FileManager, DataFileCount> access;
  std::array<abc::RelationManager, DataFileCount> relate;
};
thread_local std::unique_ptr<Managers> tManagers;

void setUp(abc::FileManager& m, rt::File& file, const char* display, rt::Key* key, const char* keyName) {
  m.Init(file, gErrors.load());
  m.FileNameValue = display;
  m.LockRecover = 10;
  if (key) m.AddKey(*key, keyName);
}

}  // namespace

abc::FileManager* threadManager(DataFile f, abc::FileManager*) {
  return tManagers ? &tManagers->access[static_cast<std::size_t>(f)] : nullptr;
}
abc::RelationManager* threadManager(DataFile f, abc::RelationManager*) {
  return tManagers ? &tManagers->relate[static_cast<std::size_t>(f)] : nullptr;
}

void setDataErrors(abc::ErrorClass* errors) { gErrors = errors; }

void InitDataLayer() {
  if (tManagers) return;
  tManagers = std::make_unique<Managers>();
  auto& a = tManagers->access;
  setUp(a[0], *TypFile, "TypFile", &TypFile->LookupKey, "Typ:LOOKUPKEY");
  setUp(a[1], *StrFile, "StrFile", &StrFile->KSource, "STR:KSOURCE");
  setUp(a[2], *DictFile, "DictFile", &DictFile->LookupKey, "Dct:LookupKey");
  a[2].Create = false;
  setUp(a[3], *SourceFile, "SourceFile", nullptr, nullptr);
  for (std::size_t i = 0; i < a.size(); ++i) tManagers->relate[i].Init(a[i]);
}

void KillDataLayer() {
  if (!tManagers) return;
  for (auto& r : tManagers->relate) r.Kill();
  for (auto& m : tManagers->access) m.Kill();
  tManagers.reset();
}

// ---- the queue ----
rt::QueueKey<LFQ_RECORD> byLookup() { return rt::by(&LFQ_RECORD::Lookup, &LFQ_RECORD::EntryType); }
rt::QueueKey<LFQ_RECORD> byReplacement() { return rt::by(&LFQ_RECORD::Replacement, &LFQ_RECORD::EntryType); }

void BackupRowInStep() {
  LangFileBackupQueue.Lookup = LangFileQueue.Lookup;
  LangFileBackupQueue.EntryType = LangFileQueue.EntryType;
  LangFileBackupQueue.GET(byLookup());
  if (rt::ERRORCODE() != 0) return;
  LangFileBackupQueue.Replacement = LangFileQueue.Replacement;
  LangFileBackupQueue.RepHotKey = LangFileQueue.RepHotKey;
  LangFileBackupQueue.PUT();
}

namespace {
struct TypeIcon {
  const char* type;
  long icon;
  const char* file;
};
// By icon number; 10 (a question mark) belongs to no type.
constexpr TypeIcon kIcons[] = {
    {"STRING", 1, "~STR.ICO"},       {"MENU", 2, "~MENU.ICO"},        {"MENUITEM", 3, "~MENUITEM.ICO"},
    {"MESSAGE", 4, "~MESSAGE.ICO"},  {"TEXT", 5, "~TEXT.ICO"},        {"TOOLTIP", 6, "~TIP.ICO"},
    {"WINTITLE", 7, "~WINTITLE.ICO"}, {"LBOXFMT", 8, "~LBOXFMT.ICO"}, {"HELPITEM", 9, "~HELPITEM.ICO"},
    {"", 10, "~QUEST.ICO"},          {"PICTURE", 11, "~PIC.ICO"},
};
}  // namespace

long EntryIcon(std::string_view entryType) {
  std::string type = rt::UPPER(rt::CLIP(entryType));
  if (type.empty()) return 0;
  for (const auto& t : kIcons)
    if (type == t.type) return t.icon;
  return 0;
}

std::string IconFile(long icon) { return icon >= 1 && icon <= 11 ? kIcons[icon - 1].file : ""; }

// ---- the binding ----
namespace {
// The records of the bound file as they were last read or saved here: a save
// that finds other ones there was preceded by another program's change.
std::string gReadStamp;
// The bound file may not be written (see rt::readOnlyFile): it is shown, not changed.
std::atomic<bool> gReadOnly{false};

void noteRead(const std::string& name) {
  gReadStamp = rt::contentStamp(name);
  gReadOnly = rt::readOnlyFile(rt::diskPath(name));
}

// What a String file's hot keys and entry type stand for: blank on every
// read, and a write to it is lost.
template <std::size_t N>
rt::String<N>& sink() {
  thread_local rt::String<N> s;
  s = "";
  return s;
}
}  // namespace

std::string LangFileBinding::name() const {
  return layout_ == StringLayout ? StrFileName.clip() : TypFileName.clip();
}

void LangFileBinding::bind(rt::BYTE layout, std::string_view fileName) {
  rt::CLEAR(*TypFile);
  gReadStamp.clear();
  gReadOnly = false;
  TypFileName = fileName;
  StrFileName = fileName;
  layout_ = layout;
}

void LangFileBinding::clear() {
  if (layout_ != 0) rt::CLOSE(file());
  layout_ = 0;
}

rt::File& LangFileBinding::file() const {
  if (layout_ == StringLayout) return *StrFile;
  return *TypFile;
}
rt::String<255>& LangFileBinding::Lookup() const {
  return layout_ == StringLayout ? StrFile->rec.Source : TypFile->rec.Lookup;
}
rt::String<1>& LangFileBinding::LuHotKey() const {
  return layout_ == StringLayout ? sink<1>() : TypFile->rec.LuHotKey;
}
rt::String<255>& LangFileBinding::Replacement() const {
  return layout_ == StringLayout ? StrFile->rec.Replacement : TypFile->rec.Replacement;
}
rt::String<1>& LangFileBinding::RepHotKey() const {
  return layout_ == StringLayout ? sink<1>() : TypFile->rec.RepHotKey;
}
rt::String<8>& LangFileBinding::EntryType() const {
  return layout_ == StringLayout ? sink<8>() : TypFile->rec.EntryType;
}

// ---- the progress window ----
struct ProgressWindow::Impl {
  enum { Thermometer = 1, UserString, PctLow, PctHigh, PctText };
  long shown = 0;
  rt::Window w{rt::WINDOW("Progress Display").at(0, 0, 142, 59).center().controls({
      rt::PROGRESS(Thermometer).at(15, 15, 111, 12).range(0, 100),
      rt::STRING(UserString, "Processing, please wait...").at(0, 3, 141, 10).center(),
      rt::STRING(PctLow, "0%").at(15, 29),
      rt::STRING(PctHigh, "100%").at(109, 29),
      rt::STRING(PctText, "Percent Complete").at(0, 40, 141, 10).center(),
  })};
};

ProgressWindow::ProgressWindow() : impl_(new Impl) {}
ProgressWindow::~ProgressWindow() {
  close();
  delete impl_;
}

void ProgressWindow::open(std::string_view title, long rows) {
  rt::Window& w = impl_->w;
  w.OPEN();
  Translator.TranslateWindow(&w);
  w.set(0, rt::PROP_Text, title);
  w.set(Impl::Thermometer, rt::PROP_RangeHigh, rows > 0 ? rows : 1);
}

void ProgressWindow::step(long row) {
  if (!impl_->w.isOpen()) return;
  impl_->w.set(Impl::Thermometer, rt::PROP_Progress, row);
  if (row % 10 == 0) rt::YIELD();
}

void ProgressWindow::close() {
  if (impl_->w.isOpen()) impl_->w.CLOSE();
}

// ---- open, read, save ----
namespace {

void fileError(std::string_view text) { LMTrn.MESSAGE(text, tr("File Error"), rt::ICON_Exclamation); }

// How long a save waits for another one of the same file to land, and for
// readers of the file to close it, before it gives up with a box.
constexpr long kSaveWaitMs = 5000;

// Opens a file to read it (it is written only through a new file, see
// SaveLangFile), denying none; a file the program already has open (52) is
// closed and opened again. A missing file is refused (error 2 or 3) rather
// than made: the layouts may create their file, and a mistyped name would
// otherwise leave an empty language file behind.
bool openToRead(rt::File& f) {
  constexpr int mode = rt::access::ReadOnly | rt::access::DenyNone;
  if (const std::string name = f.currentName(); !rt::EXISTS(name)) {
    rt::setFileError(ENOENT, name, rt::diskPath(name));
    return false;
  }
  if (rt::OPEN(f, mode)) return true;
  if (rt::ERRORCODE() != rt::err::IsOpen) return false;
  rt::CLOSE(f);
  return rt::OPEN(f, mode);
}

// Reads the bound file, open to read, and closes it; false, with nothing
// loaded, when a read fails: part of a file, saved, would replace the whole.
bool readOpened(rt::File& f) {
  // Taken before the records are read: a change landing while they are read
  // makes the next save ask rather than erase it.
  noteRead(f.currentName());
  LangFileLoaded = 1;
  const bool read = ReadLangFile();
  rt::CLOSE(f);
  if (!read) {
    LangFileQueue.FREE();
    LangFileLoaded = 0;
  }
  return read;
}

// The frame opens the browse when its "&Edit Language File" item is accepted.
void askForBrowse() {
  if (long frame = FrameThread.load()) rt::POST(rt::EVENT_Accepted, kEditLangFileItem, frame);
}

void remember(std::string_view name, rt::BYTE layout) {
  LastFile = name;
  LastType = layout;
  INIMgr.Update("Setup", "LastFile", name);
  INIMgr.Update("Setup", "LastType", std::to_string(layout));
}

enum class Answer { Cancel, Reload, SaveOver };

// Another program changed the file since it was read, or whether one did
// cannot be told (`unknown`: a stamp could not be taken): the person chooses
// to reload it, to save over it, or neither. Where nobody can answer, the box
// takes its default, Cancel, and the file stays as it is.
std::string cannotTell() {
  return tr("Whether another program changed the language file after it was read cannot be told.");
}

Answer askOverwrite(bool unknown) {
  const std::string why = unknown ? cannotTell() + "|" + tr("Saving now may erase its changes.")
                                  : tr("Another program changed the language file after it was read.") + "|" +
                                        tr("Saving now would erase its changes.");
  long choice = LMTrn.MESSAGE(why + "||" + tr("Reload the file (your changes are lost) or save over it?"),
                              tr("Language File Changed"), rt::ICON_Exclamation,
                              tr("&Reload") + "|" + tr("&Save Over It") + "|" + tr("Cancel"), 3);
  return choice == 1 ? Answer::Reload : choice == 2 ? Answer::SaveOver : Answer::Cancel;
}

// What the program says of a language file it may not write.
std::string readOnlyText(const std::string& name) {
  return LMTrn.MERGE(tr("%1 is read-only: its entries can be read but not changed."), name);
}

std::string turnFailure() {
  return rt::ERRORCODE() == rt::err::IsLocked ? tr("The language file is being saved by another window or program.")
                                              : tr("Error re-creating LangFile:") + " " + rt::ERROR();
}

}  // namespace

bool LangFileReadOnly() { return LangFileLoaded && gReadOnly; }

bool MayChangeLangFile() {
  if (!LangFileReadOnly()) return true;
  LMTrn.MESSAGE(readOnlyText(LangFile.name()), tr("Language File"), rt::ICON_Exclamation);
  return false;
}

void OpenLangFile() {
  if (LangFileLoaded) {
    LangFile.clear();
    LangFileLoaded = 0;
    LangEditOpen = 0;
  }
  rt::CLEAR(*TypFile);
  std::string startDir = rt::PATH();
  TypFileName = INIMgr.Fetch("Setup", "LastFile");
  if (!TypFileName.blank() && rt::EXISTS(TypFileName.clip())) rt::SETPATH(lm::DirectoryPart(TypFileName.clip()));
  TypFileName = "*." + G_LFEXT.clip();
  LangFileQueue.FREE();
  std::string masks = tr("Type Files") + "|*.Typ|" + tr("String Files") + "|*.Str|" + tr("LTF Files") + "|*.Ltf|" +
                      tr("TopSpeed Files") + "|*.Tps|" + tr("All Files") + "|*.*";
  if (rt::FILEDIALOG(tr("Select Language File"), TypFileName, masks, rt::FILE_KeepDir | rt::FILE_LongName))
    OpenLangFileNamed(TypFileName.clip());
  rt::SETPATH(startDir);
}

bool OpenLangFileNamed(const std::string& chosen) {
  TypFileName = chosen;
  rt::SEND(*TypFile, "QuickScan=On");
  if (openToRead(*TypFile)) {
    LangFile.bind(TypeLayout, chosen);
    if (readOpened(*TypFile)) {
      remember(chosen, TypeLayout);
      askForBrowse();
    }
  } else {
    std::string firstError = rt::ERROR();
    StrFileName = chosen;
    if (openToRead(*StrFile)) {
      LangFile.bind(StringLayout, chosen);
      if (readOpened(*StrFile)) {
        remember(chosen, StringLayout);
        askForBrowse();
      }
    } else {
      long code = rt::ERRORCODE();
      // A file refused for what it holds (a trigger, a view) says what.
      if (code == rt::err::BadFile && rt::ERROR() != rt::errorText(code))
        LMTrn.MESSAGE(rt::ERROR(), tr("Language File Open Error"), rt::ICON_Exclamation);
      else if (code == rt::err::BadFile || code == rt::err::NotOpen || code == rt::err::InvalidFile)
        LMTrn.TMESSAGE("You Attempted to open a file that|is not a Language file", "Language File Open Error",
                       rt::ICON_Exclamation);
      else
        LMTrn.MESSAGE(firstError.empty() ? rt::ERROR() : firstError, tr("Language File Open Error"),
                      rt::ICON_Exclamation);
    }
  }
  return LangFileLoaded != 0;
}

bool LoadBoundLangFile() {
  if (!LangFile.bound()) return false;
  rt::File& f = LangFile.file();
  return openToRead(f) && readOpened(f);
}

bool ReadLangFile() {
  rt::File& f = LangFile.file();
  ProgressWindow progress;
  progress.open(tr("Reading Language Translation File"), rt::RECORDS(f));
  LangFileQueue.FREE();
  rt::SET(f);
  long count = 0;
  while (rt::NEXT(f)) {
    progress.step(++count);
    LangFileQueue.CLEAR();
    LangFileQueue.Lookup = LangFile.Lookup();
    LangFileQueue.LuHotKey = LangFile.LuHotKey();
    LangFileQueue.Replacement = LangFile.Replacement();
    LangFileQueue.RepHotKey = LangFile.RepHotKey();
    LangFileQueue.EntryType = LangFile.EntryType();
    LangFileQueue.Icon = EntryIcon(LangFileQueue.EntryType.clip());
    // A String file's entries have no type; they show as strings.
    if (LangFileQueue.Icon == 0) {
      LangFileQueue.Icon = 1;
      if (!LangFileQueue.EntryType.blank()) LangFileQueue.EntryType = "String";
    }
    LangFileQueue.ADD();
    if (rt::ERRORCODE() != 0)
      LMTrn.STOP(tr("Error adding to LangFileQueue:") + " " + std::to_string(rt::ERRORCODE()));
  }
  // A read that fails (a damaged page) is not the end of the file.
  if (const long code = rt::ERRORCODE(); code != 0 && code != rt::err::BadRec && code != rt::err::NoRec) {
    const std::string why =
        code == rt::err::FileSystem ? rt::FILEERROR() + " (" + rt::FILEERRORCODE() + ")" : rt::ERROR();
    progress.close();
    fileError(tr("Error reading LangFile:") + " " + why + "||" + LangFile.name());
    return false;
  }
  LangFileQueue.SORT(byLookup());
  // Types this program does not know all read as "String": two of them on one
  // text would be one entry of the file's unique key, so they become one row,
  // keeping the first translation found.
  long merged = 0;
  for (long row = 2; row <= LangFileQueue.RECORDS(); ++row) {
    const LFQ_RECORD& prev = LangFileQueue.entry(row - 1);
    const LFQ_RECORD& cur = LangFileQueue.entry(row);
    if (prev.Lookup.clip() != cur.Lookup.clip() || prev.EntryType.clip() != cur.EntryType.clip()) continue;
    LFQ_RECORD keep = prev;
    if (keep.Replacement.blank()) {
      keep.Replacement = cur.Replacement;
      keep.RepHotKey = cur.RepHotKey;
    }
    LangFileQueue.GET(row);
    LangFileQueue.DELETE();
    LangFileQueue.GET(row - 1);
    LangFileQueue.buffer() = keep;
    LangFileQueue.PUT();
    ++merged;
    --row;
  }
  if (merged) {
    LangFileQueue.SORT(byLookup());
    // A file that may not be written keeps its entries: the list only shows them as one.
    if (!gReadOnly) LangFileChanged = 1;
    LMTrn.MESSAGE(LMTrn.MERGE(gReadOnly ? tr("%1 entries of the same text and type are shown as one; the file is "
                                             "read-only and keeps them as they are.")
                                        : tr("%1 entries of the same text and type were merged into one; the file "
                                             "keeps the merged entries when it is saved."),
                              std::to_string(merged)),
                  tr("Language File"), rt::ICON_Exclamation);
  }
  progress.close();
  return true;
}

bool SaveLangFile() {
  if (!LangFileLoaded || !LangFileChanged) return true;
  if (!LangFile.bound()) {
    LMTrn.TMESSAGE("File is not assigned.", "File Error", rt::ICON_Exclamation);
    return false;
  }
  rt::BYTE layout = LangFile.layout();
  const LangFileQueueType& entries = FilterApplied ? LangFileBackupQueue : LangFileQueue;
  ProgressWindow progress;
  progress.open(tr("Writing Language Translation file"), entries.RECORDS());
  rt::File& f = LangFile.file();
  auto& writeName = layout == StringLayout ? StrFile->writeName : TypFile->writeName;
  rt::CLOSE(f);
  const std::string target = f.currentName();

  std::string failure;
  long merged = 0;
  bool reload = false;
  std::string savedStamp;
  // What this save may replace: the records as they were read, or after
  // the person chose to save over another program's, as they were then
  // (nullopt: whatever is there, when even that could not be read).
  std::optional<std::string> replaces = gReadStamp;
  // One save of a file at a time, across windows and processes: a second one
  // waits for the first to land, so each moves a whole file into place.
  std::optional<rt::Replacement> save;
  // A read-only file stays as it is, though its folder would let it be
  // replaced, whoever runs the program.
  if (rt::readOnlyFile(rt::diskPath(target))) {
    rt::setFileError(EACCES, target);
    failure = tr("Error re-creating LangFile:") + " " + rt::ERROR() + "||" + readOnlyText(target);
  } else if (!save.emplace().begin(target, kSaveWaitMs)) {
    failure = turnFailure();
  } else if (const std::string now = rt::contentStamp(target); gReadStamp.empty() || now != gReadStamp) {
    // Read with the turn, so that a save landing meanwhile is seen; asked
    // without it, so that other saves of the file go on while the box is open.
    save.reset();
    const bool unknown = gReadStamp.empty() || now.empty();
    switch (askOverwrite(unknown)) {
      case Answer::Cancel:
        failure = unknown ? cannotTell() : tr("The language file was changed by another program after it was read.");
        break;
      case Answer::Reload:
        reload = true;
        break;
      case Answer::SaveOver:
        replaces = now.empty() ? std::nullopt : std::optional<std::string>(now);
        if (!save.emplace().begin(target, kSaveWaitMs)) failure = turnFailure();
        break;
    }
  }
  if (failure.empty() && !reload) {
    writeName = save->builtName();
    if (!rt::CREATE(f)) {
      failure = tr("Error re-creating LangFile:") + " " + rt::ERROR();
    } else if (!rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone)) {
      failure = tr("Error opening LangFile:") + " " + std::to_string(rt::ERRORCODE()) + " " + rt::ERROR();
    } else {
      rt::STREAM(f);
      for (long row = 1; row <= entries.RECORDS() && failure.empty(); ++row) {
        const LFQ_RECORD& e = entries.entry(row);
        progress.step(row);
        rt::CLEAR(f);
        LangFile.Lookup() = e.Lookup;
        LangFile.Replacement() = e.Replacement;
        if (layout == TypeLayout) {
          LangFile.EntryType() = e.EntryType;
          LangFile.LuHotKey() = e.LuHotKey;
          LangFile.RepHotKey() = e.RepHotKey;
        }
        if (rt::ADD(f)) continue;
        // A second entry of one text and type: the first one stays.
        if (rt::ERRORCODE() == rt::err::DupKey) {
          ++merged;
          continue;
        }
        failure = tr("Error appending LangFile:") + " " + rt::errorMessage();
      }
      if (failure.empty() && !rt::FLUSH(f)) failure = tr("Error appending LangFile:") + " " + rt::errorMessage();
      if (failure.empty() && !rt::BUILD(f)) failure = tr("Error appending LangFile:") + " " + rt::errorMessage();
      if (!failure.empty()) rt::abandonStream(f);
    }
    rt::CLOSE(f);
    if (failure.empty()) savedStamp = rt::contentStamp(writeName);
    writeName.clear();
    // Checked again once nobody holds the file, so that a change landing
    // meanwhile is not erased either.
    if (failure.empty() && !save->commit(kSaveWaitMs, replaces))
      failure = save->changed() ? tr("The language file was changed by another program after it was read.")
                                : tr("Error re-creating LangFile:") + " " + rt::ERROR();
  }
  progress.close();
  if (reload) {
    // The file as it is now replaces the entries; the browse, when open, lists them.
    // (Reading may raise the flag again, when it merges entries.)
    LangFileChanged = 0;
    if (!LoadBoundLangFile()) {
      LangFileChanged = 1;
      fileError(tr("Error opening LangFile:") + " " + std::to_string(rt::ERRORCODE()) + " " + rt::ERROR());
      return false;
    }
    if (LangEditOpen) {
      LangFileBackupQueue.FREE();
      for (long row = 1; row <= LangFileQueue.RECORDS(); ++row) {
        LangFileBackupQueue.buffer() = LangFileQueue.entry(row);
        LangFileBackupQueue.ADD();
      }
    }
    return true;
  }
  if (!failure.empty()) {
    fileError(failure + "||" + tr("The language file was not saved: the file on disk is as it was."));
    return false;
  }
  LangFileChanged = 0;
  gReadStamp = savedStamp;
  if (merged)
    LMTrn.MESSAGE(LMTrn.MERGE(tr("%1 entries of the same text and type were saved as one."), std::to_string(merged)),
                  tr("Language File"), rt::ICON_Exclamation);
  return true;
}

void CloseLangFile() {
  gReadStamp.clear();
  LangFileQueue.FREE();
  LangFileBackupQueue.FREE();
  FilterApplied = 0;
  LangFile.clear();
  TypFileName = "";
  StrFileName = "";
  LangFileLoaded = 0;
  LangEditOpen = 0;
  LangFileChanged = 0;
}

}  // namespace lmta
