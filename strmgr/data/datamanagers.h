#pragma once
// The data files' managers: on every thread, one file manager and one
// relation manager per data file. They add to the class library's managers
// only the file's own settings: the thread's file and record, its display
// name, the error manager, its keys with their descriptions, the
// auto-numbered key and its relations.
//
// ACCESS_<file> and RELATE_<file> reach the calling thread's managers; they
// are null on a thread until InitDataFiles has run there, and again after
// KillDataFiles.

#include <atomic>
#include <memory>

#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "strmgr/data/datafiles.h"

namespace lm {

// The error manager every file manager reports to when it is built (the
// library's own one, or the one the host passes at start-up); null: the class
// library's default.
extern std::atomic<abc::ErrorClass*> DllErrorsRef;

// The data files in declaration order.
// The enumerators carry the files' own names; they are scoped, so they hide
// nothing, but GCC 12 still reports them as shadowing the file globals.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class DataFile { CTL, STRINGS, PROJECTS, FILELIST, LANGFILE, DICTFILE, SOURCEFILE, CODES, LABELS, TAGSET_,
                      TAGFILE_, TAGFILEPOS_ };
#pragma GCC diagnostic pop
inline constexpr int DataFileCount = 12;

struct DataFileDecl;

class DATAFILEMANAGER : public abc::FileManager {
 public:
  explicit DATAFILEMANAGER(const DataFileDecl& decl) : decl_(decl) {}
  void Init() override;
  void Kill() override;
  // A fresh manager registers its keys at its first use, whatever the use.
  long UseFile(long useType) override;
  long Open() override;
  long PrimeRecord(bool suppressClear = false) override;

 private:
  const DataFileDecl& decl_;
};

class DATARELATIONMANAGER : public abc::RelationManager {
 public:
  explicit DATARELATIONMANAGER(const DataFileDecl& decl);
  ~DATARELATIONMANAGER() override;
  void Init();
  void Kill() override;
  void DeferedAddRelations() override;

 private:
  const DataFileDecl& decl_;
  std::unique_ptr<DATAFILEMANAGER> fileManager_;
};

// The calling thread's manager of one file.
template <class M>
class ThreadManager {
 public:
  constexpr ThreadManager(DataFile f) : file_(f) {}  // NOLINT
  M* get() const;
  M* operator->() const { return get(); }
  M& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  DataFile file_;
};
template <>
DATAFILEMANAGER* ThreadManager<DATAFILEMANAGER>::get() const;
template <>
DATARELATIONMANAGER* ThreadManager<DATARELATIONMANAGER>::get() const;
using AccessRef = ThreadManager<DATAFILEMANAGER>;
using RelateRef = ThreadManager<DATARELATIONMANAGER>;

inline constexpr AccessRef ACCESS_CTL{DataFile::CTL}, ACCESS_STRINGS{DataFile::STRINGS},
    ACCESS_PROJECTS{DataFile::PROJECTS}, ACCESS_FILELIST{DataFile::FILELIST}, ACCESS_LANGFILE{DataFile::LANGFILE},
    ACCESS_DICTFILE{DataFile::DICTFILE}, ACCESS_SOURCEFILE{DataFile::SOURCEFILE}, ACCESS_CODES{DataFile::CODES},
    ACCESS_LABELS{DataFile::LABELS}, ACCESS_TAGSET_{DataFile::TAGSET_}, ACCESS_TAGFILE_{DataFile::TAGFILE_},
    ACCESS_TAGFILEPOS_{DataFile::TAGFILEPOS_};
inline constexpr RelateRef RELATE_CTL{DataFile::CTL}, RELATE_STRINGS{DataFile::STRINGS},
    RELATE_PROJECTS{DataFile::PROJECTS}, RELATE_FILELIST{DataFile::FILELIST}, RELATE_LANGFILE{DataFile::LANGFILE},
    RELATE_DICTFILE{DataFile::DICTFILE}, RELATE_SOURCEFILE{DataFile::SOURCEFILE}, RELATE_CODES{DataFile::CODES},
    RELATE_LABELS{DataFile::LABELS}, RELATE_TAGSET_{DataFile::TAGSET_}, RELATE_TAGFILE_{DataFile::TAGFILE_},
    RELATE_TAGFILEPOS_{DataFile::TAGFILEPOS_};

// The library's start-up and tear-down steps, each for the calling thread.
void CreateFileManagers();
void InitRelationManagers();
void InitDataFiles();
void FreeFileManagers();
void KillDataFiles();

}  // namespace lm
