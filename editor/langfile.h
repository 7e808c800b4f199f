#pragma once
// The editor's data layer: its files, the entries of the loaded language file
// (LangFileQueue), the binding that lets one set of routines work on a file of
// either layout, and the routines that open, read and save it.
//
//   OpenLangFile();            // the user chooses a file; Type layout first, else String
//   ... edit LangFileQueue, raise LangFileChanged ...
//   SaveLangFile();            // writes the whole file again
//
// The four files are THREAD: each thread has its own buffer and open state.
// TypFile and StrFile are the Type and String layouts every translation file
// has; DictFile is the string manager's dictionary; SourceFile one line of a
// text file per record. Their names are process-wide (TypFileName, ...), and
// each thread reaches its own managers through Access_<file> / Relate_<file>,
// made by InitDataLayer on every thread (the program's thread-start step).
//
// A file is open only while it is read or written. Between the two the
// entries live in LangFileQueue, which every window shares; the frame keeps
// its save and close away while the language-file browse has the entries.
//
// Saving never writes over the only copy: the entries are written into a new
// file beside the bound one, under a name of its own, which replaces it only
// when every row is in. Saves of one file take turns across windows and
// processes: a second one waits for the first to land, or gives up with a box
// when it does not within a few seconds. When another program changed the
// file since it was read, or when that cannot be told, the save asks first,
// with no turn held, so that other saves of the file go on meanwhile. A save
// that fails says why, leaves the old file as it was and keeps
// LangFileChanged raised.

#include <atomic>
#include <string>
#include <string_view>

#include "platform/abc/filemanager.h"
#include "platform/abc/threadmanager.h"
#include "platform/rt/file.h"
#include "platform/rt/queue.h"
#include "platform/rt/threaded.h"
#include "strmgr/data/sharedlayouts.h"

namespace lmta {

// ---- TypFile: the Type layout (prefix TYP) ----
struct TYP_RECORD {
  rt::String<255> Lookup;
  rt::String<1> LuHotKey;
  rt::String<255> Replacement;
  rt::String<1> RepHotKey;
  rt::String<8> EntryType;
  template <class D>
  void describe(D& d) {
    d("Lookup", Lookup)("LuHotKey", LuHotKey)("Replacement", Replacement)("RepHotKey", RepHotKey)("EntryType",
                                                                                                 EntryType);
  }
};
static_assert(sizeof(TYP_RECORD) == 520);

// A file of the editor that is written by saving: its name is the bound name
// variable, or while a save builds the new file, the name of that file.
template <class Rec>
class LangFileOf : public rt::FileOf<Rec> {
 public:
  template <std::size_t N>
  LangFileOf(std::string label, const rt::String<N>& nameVar) : rt::FileOf<Rec>(std::move(label), rt::Driver::TopSpeed, rt::Create | rt::Thread) {
    this->bindName([this, &nameVar] { return writeName.empty() ? nameVar.clip() : writeName; });
  }
  std::string writeName;
};

extern rt::String<255> TypFileName;
extern rt::String<255> StrFileName;

class TYPFILE_FILE : public LangFileOf<TYP_RECORD> {
 public:
  TYPFILE_FILE();
  rt::Key LookupKey{*this, "TYP:LookupKey", {rec.Lookup, rec.EntryType}};
};

// ---- StrFile: the String layout (prefix STR) ----
struct STR_RECORD {
  rt::String<255> Source;
  rt::String<255> Replacement;
  template <class D>
  void describe(D& d) {
    d("Source", Source)("Replacement", Replacement);
  }
};
static_assert(sizeof(STR_RECORD) == 510);

class STRFILE_FILE : public LangFileOf<STR_RECORD> {
 public:
  STRFILE_FILE();
  rt::Key KSource{*this, "STR:KSource", {rec.Source}, rt::Opt | rt::Primary};
};

// ---- DictFile: the translation dictionary (prefix DCT) ----
// Opened only by name: a dictionary is made when the user asks for a new one,
// never by opening a name that does not exist.
class DICTFILE_FILE : public rt::FileOf<lm::DCT_RECORD> {
 public:
  DICTFILE_FILE();
  rt::Key LookupKey{*this, "DCT:LookupKey", {rec.LANGUAGE, rec.LOOKUP}, rt::Opt};
};
extern rt::CString<256> DictFileName;

// ---- SourceFile: one line of a text file (prefix SOU) ----
struct SOU_RECORD {
  rt::String<255> STR;
  template <class D>
  void describe(D& d) {
    d("STR", STR);
  }
};
static_assert(sizeof(SOU_RECORD) == 255);

class SOURCEFILE_FILE : public rt::FileOf<SOU_RECORD> {
 public:
  SOURCEFILE_FILE();
};
extern rt::CString<256> SourceFileName;

extern rt::Threaded<TYPFILE_FILE> TypFile;
extern rt::Threaded<STRFILE_FILE> StrFile;
extern rt::Threaded<DICTFILE_FILE> DictFile;
extern rt::Threaded<SOURCEFILE_FILE> SourceFile;

// ---- managers ----
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class DataFile { TypFile, StrFile, DictFile, SourceFile };
#pragma GCC diagnostic pop
inline constexpr int DataFileCount = 4;

// The calling thread's managers of the files; null before InitDataLayer on the thread.
abc::FileManager* threadManager(DataFile f, abc::FileManager*);
abc::RelationManager* threadManager(DataFile f, abc::RelationManager*);
template <class M>
using ThreadManager = abc::ThreadManager<M, DataFile>;

inline constexpr ThreadManager<abc::FileManager> Access_TypFile{DataFile::TypFile},
    Access_StrFile{DataFile::StrFile}, Access_DictFile{DataFile::DictFile}, Access_SourceFile{DataFile::SourceFile};
inline constexpr ThreadManager<abc::RelationManager> Relate_TypFile{DataFile::TypFile},
    Relate_StrFile{DataFile::StrFile}, Relate_DictFile{DataFile::DictFile}, Relate_SourceFile{DataFile::SourceFile};

// The error manager the file managers report through (GlobalErrors).
void setDataErrors(abc::ErrorClass* errors);
void InitDataLayer();
void KillDataLayer();

// ---- LangFileQueue: the entries of the loaded file (prefix LFQ) ----
struct LFQ_RECORD {
  rt::String<255> Lookup;
  long Icon = 0;  // the entry type's icon (EntryIcon)
  rt::String<1> LuHotKey;
  rt::String<255> Replacement;
  rt::String<1> RepHotKey;
  rt::String<8> EntryType;
};

// A list shows the six fields in this order (the lookup column carries the icon).
class LangFileQueueType : public rt::Queue<LFQ_RECORD> {
 public:
  LangFileQueueType()
      : Queue(&LFQ_RECORD::Lookup, &LFQ_RECORD::Icon, &LFQ_RECORD::LuHotKey, &LFQ_RECORD::Replacement,
              &LFQ_RECORD::RepHotKey, &LFQ_RECORD::EntryType) {}
};
extern LangFileQueueType LangFileQueue;

// The full set of entries while the language-file browse is open, in order of
// lookup, then entry type; LangFileQueue then holds those that pass its filter.
extern LangFileQueueType LangFileBackupQueue;
// 1 while LangFileQueue holds a filtered subset of LangFileBackupQueue.
extern std::atomic<rt::BYTE> FilterApplied;
// After a row of LangFileQueue changed (its buffer holds the row): the same
// row of LangFileBackupQueue (same lookup and entry type) takes its
// replacement and replacement hot key. Every writer of a row calls it.
void BackupRowInStep();

// The orders the browse and the read sort in.
rt::QueueKey<LFQ_RECORD> byLookup();       // lookup, then entry type
rt::QueueKey<LFQ_RECORD> byReplacement();  // replacement, then entry type

// The icon of an entry type, compared upper-cased and clipped: WINTITLE 7,
// HELPITEM 9, MESSAGE 4, TOOLTIP 6, TEXT 5, LBOXFMT 8, MENUITEM 3, MENU 2,
// STRING 1, PICTURE 11; 0 for a type that is none of these.
long EntryIcon(std::string_view entryType);
// The icon list of the browse and the forms, by icon number (1 to 11).
std::string IconFile(long icon);

// ---- the binding ----
// The bound file's layout: 1 String, 2 Type; 0 when no file is bound.
inline constexpr rt::BYTE StringLayout = 1, TypeLayout = 2;

class LangFileBinding {
 public:
  rt::BYTE layout() const { return layout_; }
  bool bound() const { return layout_ != 0; }
  // The bound name; TypFileName and StrFileName both hold it.
  std::string name() const;
  // Binds a layout and a name (clearing the Type record, whose hot keys and
  // entry type stand for a String file's); clear() unbinds.
  void bind(rt::BYTE layout, std::string_view name);
  void clear();
  // The calling thread's instance of the bound file, and its fields. A
  // String file's hot keys and entry type are the cleared Type record's:
  // they read blank, and what is written to them goes nowhere.
  rt::File& file() const;
  rt::String<255>& Lookup() const;
  rt::String<1>& LuHotKey() const;
  rt::String<255>& Replacement() const;
  rt::String<1>& RepHotKey() const;
  rt::String<8>& EntryType() const;

 private:
  std::atomic<rt::BYTE> layout_{0};
};
extern LangFileBinding LangFile;

// ---- the routines ----
// Lets the user choose a file, binds it, reads it and asks the frame to open
// the browse.
void OpenLangFile();
// Opens the named file as OpenLangFile opens the one chosen (nothing being
// loaded): as a Type file, else as a String file, saying why when it is
// neither; true when it is loaded.
bool OpenLangFileNamed(const std::string& name);
// A file is loaded that may not be written (rt::readOnlyFile when it was read):
// its entries are shown, not changed.
bool LangFileReadOnly();
// True when the loaded file may be changed; else says that it is read-only.
bool MayChangeLangFile();
// Opens the bound file (42h), reads it and closes it. False when it does not
// open, or when a read fails (said in a box): nothing is loaded then.
bool LoadBoundLangFile();
// Reads the bound, open file into LangFileQueue (sorted by lookup, then entry
// type). Entries whose types both read as "String" are merged into one.
// False, after saying so, when a read fails before the end of the file.
bool ReadLangFile();
// Writes every entry into the bound file when a file is loaded and changed
// (LangFileBackupQueue while a filter narrows LangFileQueue); true when the
// file now holds the entries.
bool SaveLangFile();
// Forgets the loaded file: the entries, the names and the flags.
void CloseLangFile();

// The progress window of reading, saving and printing ("Progress Display").
class ProgressWindow {
 public:
  ProgressWindow();
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  // Opens it translated, titled (already translated) and ranged 0..rows.
  void open(std::string_view title, long rows);
  // Moves the thermometer to row; yields after every tenth.
  void step(long row);
  void close();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace lmta
