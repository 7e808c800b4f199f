/*
 * Builds, for the calling thread, one relation manager per data file from a static declaration
 * table, each owning its file manager, and records both in thread-local arrays indexed by the
 * file's DataFile value, where ThreadManager::get finds them. InitDataFiles first creates every
 * relation manager, then initialises each one; a relation manager initialises its file manager
 * first, which binds the file, display name and error manager and then records itself in tAccess.
 * A file manager adds its keys only on its first UseFile, and a relation manager adds its file's
 * relations only when DeferedAddRelations runs. KillDataFiles kills and deletes each relation
 * manager and clears both slots.
 */
#include "strmgr/data/datamanagers.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/abc/equates.h"

namespace lm {

// Read once in each DATAFILEMANAGER::Init, so a later store reaches only managers initialised
// after it.
std::atomic<abc::ErrorClass*> DllErrorsRef{nullptr};

// autoNumber is passed as AddKey's third argument.
struct KeySpec {
  rt::Key& key;
  const char* description;
  bool autoNumber = false;
};

// file and keys are functions, so the file globals are dereferenced only when a manager calls
// them, not when the table is built; relations is null for a file with no relations of its own.
struct DataFileDecl {
  DataFile which;
  const char* display;
  rt::File& (*file)();
  std::vector<KeySpec> (*keys)();
  void (*relations)(DATARELATIONMANAGER&);
};

namespace {

// Slots are indexed by the DataFile value; a slot is null until this thread's managers are created
// or initialised, and again after they are killed.
thread_local std::array<DATAFILEMANAGER*, DataFileCount> tAccess{};
thread_local std::array<DATARELATIONMANAGER*, DataFileCount> tRelate{};

int index(DataFile f) { return static_cast<int>(f); }

// Links FILELIST to PROJECTS through FILELIST's KPROID key, with PROID matched to PROID, under the
// rules RI_None and RI_Restrict.
void projectsRelations(DATARELATIONMANAGER& r) {
  r.AddRelation(*RELATE_FILELIST, abc::RI_None, abc::RI_Restrict, FILELIST->KPROID);
  r.AddRelationLink(PROJECTS->rec.PROID, FILELIST->rec.PROID);
}
// The child side only names its parent; the link fields are given on the parent's side in
// projectsRelations.
void filelistRelations(DATARELATIONMANAGER& r) { r.AddRelation(*RELATE_PROJECTS); }
// Each of the two children is linked on the same two fields, USR and TBL, with RI_Cascade for both
// rules.
void tagsetRelations(DATARELATIONMANAGER& r) {
  r.AddRelation(*RELATE_TAGFILE_, abc::RI_Cascade, abc::RI_Cascade, TAGFILE_->PTRKEY);
  r.AddRelationLink(TAGSET_->rec.USR, TAGFILE_->rec.USR);
  r.AddRelationLink(TAGSET_->rec.TBL, TAGFILE_->rec.TBL);
  r.AddRelation(*RELATE_TAGFILEPOS_, abc::RI_Cascade, abc::RI_Cascade, TAGFILEPOS_->VALKEY);
  r.AddRelationLink(TAGSET_->rec.USR, TAGFILEPOS_->rec.USR);
  r.AddRelationLink(TAGSET_->rec.TBL, TAGFILEPOS_->rec.TBL);
}
void tagChildRelations(DATARELATIONMANAGER& r) { r.AddRelation(*RELATE_TAGSET_); }

// Built once, on first call; every manager keeps a reference to its row, so the table must outlive
// them, which a function-local static does. Slots are filled by each row's which field, not by the
// row's place in the table.
const std::array<DataFileDecl, DataFileCount>& declarations() {
  static const std::array<DataFileDecl, DataFileCount> all = {{
      {DataFile::CTL, "CTL", [] () -> rt::File& { return *CTL; }, [] { return std::vector<KeySpec>{}; }, nullptr},
      {DataFile::STRINGS, "Strings", [] () -> rt::File& { return *STRINGS; },
       [] { return std::vector<KeySpec>{{STRINGS->KSOURCE, "STR:KSOURCE"}}; }, nullptr},
      {DataFile::PROJECTS, "Projects", [] () -> rt::File& { return *PROJECTS; },
       [] {
         // Only KPROID here and KCODID in CODES are auto-numbered keys.
         return std::vector<KeySpec>{{PROJECTS->KPROID, "Pro:KProID", true}, {PROJECTS->KPROJECT, "Pro:KProject"}};
       },
       projectsRelations},
      {DataFile::FILELIST, "FileList", [] () -> rt::File& { return *FILELIST; },
       [] {
         return std::vector<KeySpec>{{FILELIST->KPROID, "FIL:KProID"},
                                     {FILELIST->KSOURCECODE, "FIL:KSourceCode"},
                                     {FILELIST->KTAG, "Tagged files"},
                                     {FILELIST->KFILEIDNAME, "Two Part id and Name key"}};
       },
       filelistRelations},
      {DataFile::LANGFILE, "LangFile", [] () -> rt::File& { return *LANGFILE; },
       [] { return std::vector<KeySpec>{{LANGFILE->LOOKUPKEY, "Ltf:LOOKUPKEY"}}; }, nullptr},
      {DataFile::DICTFILE, "DictFile", [] () -> rt::File& { return *DICTFILE; },
       [] { return std::vector<KeySpec>{{DICTFILE->LOOKUPKEY, "Dct:LookupKey"}}; }, nullptr},
      {DataFile::SOURCEFILE, "SourceFile", [] () -> rt::File& { return *SOURCEFILE; },
       [] { return std::vector<KeySpec>{}; }, nullptr},
      {DataFile::CODES, "Codes", [] () -> rt::File& { return *CODES; },
       [] {
         return std::vector<KeySpec>{
             {CODES->KCODID, "Code Key", true}, {CODES->KTAG, "Tagged codes"}, {CODES->KCODE, "by Code"}};
       },
       nullptr},
      {DataFile::LABELS, "Labels", [] () -> rt::File& { return *LABELS; },
       [] { return std::vector<KeySpec>{{LABELS->KLABEL, "By Label"}}; }, nullptr},
      {DataFile::TAGSET_, "TagSet_", [] () -> rt::File& { return *TAGSET_; },
       [] {
         return std::vector<KeySpec>{{TAGSET_->TBLKEY, "TS_:TblKey"},
                                     {TAGSET_->USRTBLKEY, "TS_:UsrTblKey"},
                                     {TAGSET_->USRSOURCEDATEKEY, "TS_:UsrSourceDateKey"}};
       },
       tagsetRelations},
      {DataFile::TAGFILE_, "TagFile_", [] () -> rt::File& { return *TAGFILE_; },
       [] { return std::vector<KeySpec>{{TAGFILE_->PTRKEY, "TF_:PtrKey"}, {TAGFILE_->VALKEY, "TF_:ValKey"}}; },
       tagChildRelations},
      {DataFile::TAGFILEPOS_, "TagFilePos_", [] () -> rt::File& { return *TAGFILEPOS_; },
       [] { return std::vector<KeySpec>{{TAGFILEPOS_->POSKEY, "TP_:PosKey"}, {TAGFILEPOS_->VALKEY, "TP_:ValKey"}}; },
       tagChildRelations},
  }};
  return all;
}

}  // namespace

// Returns the calling thread's slot, so the same ACCESS_ or RELATE_ constant gives a different
// manager on each thread, or null.
template <>
DATAFILEMANAGER* ThreadManager<DATAFILEMANAGER>::get() const { return tAccess[static_cast<std::size_t>(file_)]; }
template <>
DATARELATIONMANAGER* ThreadManager<DATARELATIONMANAGER>::get() const {
  return tRelate[static_cast<std::size_t>(file_)];
}

// The slot is filled only after the file, name and error manager are set, so a manager found
// through tAccess is already bound.
void DATAFILEMANAGER::Init() {
  abc::FileManager::Init();
  FileNameValue = decl_.display;
  SetErrors(DllErrorsRef.load());
  File = &decl_.file();
  tAccess[static_cast<std::size_t>(index(decl_.which))] = this;
}

void DATAFILEMANAGER::Kill() {
  abc::FileManager::Kill();
  tAccess[static_cast<std::size_t>(index(decl_.which))] = nullptr;
}

// Any call other than Initialize first recurses with Initialize, so keys are added on the first
// use of whatever kind; the block runs only while Initialized is false, so a later first Open, for
// example, reaches the block, and calls once Initialized is set skip it.
long DATAFILEMANAGER::UseFile(long useType) {
  if (useType != abc::UseType_Initialize) UseFile(abc::UseType_Initialize);
  if (useType == abc::UseType_Initialize && !Initialized) {
    InUseFile = true;
    abc::FileManager::Init(decl_.file(), Errors);
    Create = true;
    LockRecover = 10;
    for (const KeySpec& k : decl_.keys()) AddKey(k.key, k.description, k.autoNumber);
  }
  return abc::FileManager::UseFile(useType);
}

// Makes sure the keys are registered before the base opens the file.
long DATAFILEMANAGER::Open() {
  UseFile(abc::UseType_Initialize);
  return abc::FileManager::Open();
}

// Same guarantee as Open, for priming a record before any other use.
long DATAFILEMANAGER::PrimeRecord(bool suppressClear) {
  UseFile(abc::UseType_Initialize);
  return abc::FileManager::PrimeRecord(suppressClear);
}

// The file manager shares this manager's declaration row.
DATARELATIONMANAGER::DATARELATIONMANAGER(const DataFileDecl& decl)
    : decl_(decl), fileManager_(std::make_unique<DATAFILEMANAGER>(decl)) {}

DATARELATIONMANAGER::~DATARELATIONMANAGER() = default;

// The file manager must be initialised, and so bound to its file, before the base relation manager
// receives it.
void DATARELATIONMANAGER::Init() {
  fileManager_->Init();
  abc::RelationManager::Init(*fileManager_, true);
}

// fileManager_ is checked because it is reset at the end, so a second Kill finds it null.
void DATARELATIONMANAGER::Kill() {
  if (fileManager_) fileManager_->Kill();
  abc::RelationManager::Kill();
  tRelate[static_cast<std::size_t>(index(decl_.which))] = nullptr;
  fileManager_.reset();
}

// This file's relations are added before the base's own deferred step runs.
void DATARELATIONMANAGER::DeferedAddRelations() {
  if (decl_.relations) decl_.relations(*this);
  abc::RelationManager::DeferedAddRelations();
}

// Pointers are gathered locally and stored into tRelate in one assignment; nothing is initialised
// here, so tAccess stays empty until InitRelationManagers.
void CreateFileManagers() {
  std::array<DATARELATIONMANAGER*, DataFileCount> made{};
  for (const DataFileDecl& s : declarations()) made[static_cast<std::size_t>(index(s.which))] = new DATARELATIONMANAGER(s);
  tRelate = made;
}

// Empty slots are skipped.
void InitRelationManagers() {
  for (DATARELATIONMANAGER* r : tRelate)
    if (r) r->Init();
}

void InitDataFiles() {
  CreateFileManagers();
  InitRelationManagers();
}

// Kill already clears this slot and the file manager's; the explicit null keeps the slot cleared
// after delete.
void FreeFileManagers() {
  for (std::size_t i = 0; i < tRelate.size(); ++i) {
    DATARELATIONMANAGER* r = tRelate[i];
    if (!r) continue;
    r->Kill();
    delete r;
    tRelate[i] = nullptr;
  }
}

void KillDataFiles() { FreeFileManagers(); }

}  // namespace lm
