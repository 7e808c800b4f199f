#pragma once
// LMEV's data files and their managers.
//
// Env (the environment records) and SourceFile (the text file an environment
// file is written through) are one object each, shared by every thread, with
// one record buffer; Errors, DictFile, CTL and Codes are THREAD: each thread
// has its own instance and buffer. DictFile, CTL, Codes and SourceFile have
// the string manager's layouts (strmgr/data/sharedlayouts.h).
//
// Every thread has its own file and relation managers, made by
// InitDataLayer (program main on thread 1, the library's thread-start step on
// every other thread) and ended by KillDataLayer:
//
//   Relate_Env->Open();  Access_Env->PrimeRecord();  ...  Access_Env->Insert();  Relate_Env->Close();
//
// Deleting an Env record through Relate_Env deletes its Errors rows with it.

#include <array>
#include <mutex>

#include "platform/abc/filemanager.h"
#include "platform/abc/threadmanager.h"
#include "platform/rt/file.h"
#include "platform/rt/threaded.h"
#include "strmgr/data/sharedlayouts.h"

namespace lmev {

// ---- Env: one environment record per language ----
struct ENV_BUTTONS {
  rt::String<20> OkButton, YesButton, NoButton, AbortButton, RetryButton, IgnoreButton, CancelButton, HelpButton;
  template <class D>
  void describe(D& d) {
    d("OkButton", OkButton)("YesButton", YesButton)("NoButton", NoButton)("AbortButton", AbortButton)(
        "RetryButton", RetryButton)("IgnoreButton", IgnoreButton)("CancelButton", CancelButton)("HelpButton",
                                                                                             HelpButton);
  }
};

struct ENV_ERRORS {
  rt::String<40> NoFileErr, NoPathErr, TooManyErr, NoAccessErr, BadMemErr, NoMemErr, BadDriveErr, NoEntryErr,
      IsLockedErr, BadRecErr, NoRecErr, BadFileErr, NotOpenErr, DupKeyErr, IsHeldErr, BadNameErr, BadKeyErr,
      InvalidFileErr, BadTranError, IsOpenErr, NoCreateErr, NoShareErr, BadMemoErr, ExclRecErr, ShareVioErr,
      CantRollErr, MemoMissing, TypeDescErr, BadIndexErr, IndexAccessErr, BadParmErr, NoDriveSupport, RecordChanged,
      InvKeyError, FileSystemErr, NoLogoutErr;
  template <class D>
  void describe(D& d);
};

struct ENV_RECORD {
  rt::Long EnvID;                 // numbered on insert (KEnvID)
  rt::CString<9> LCID;            // the Windows locale id as decimal digits ("1033")
  rt::String<3> LanguageCode;
  rt::String<35> Country;
  rt::String<20> Language;
  rt::String<64> EnvironmentFile; // the ".env" file to write; ".env" is added to a name without an extension
  rt::String<10> CharacterSet;
  rt::String<20> CollatingDrop;   // "None", "Windows", "Auto" or "Other"
  rt::String<224> CollatingSequence;
  rt::String<13> FullMonthName[12];
  rt::String<13> ShortMonthName[12];
  rt::String<10> AM;
  rt::String<10> PM;
  rt::String<80> Digraphs;
  rt::String<65> LowerCase;
  rt::String<65> UpperCase;
  ENV_BUTTONS ButtonGroup;
  ENV_ERRORS ErrorGroup;
  template <class D>
  void describe(D& d) {
    d("EnvID", EnvID)("LCID", LCID)("LanguageCode", LanguageCode)("Country", Country)("Language", Language)(
        "EnvironmentFile", EnvironmentFile)("CharacterSet", CharacterSet)("CollatingDrop", CollatingDrop)(
        "CollatingSequence", CollatingSequence)("FullMonthName", FullMonthName)("ShortMonthName", ShortMonthName)(
        "AM", AM)("PM", PM)("Digraphs", Digraphs)("LowerCase", LowerCase)("UpperCase", UpperCase);
    d.group("ButtonGroup", ButtonGroup, [&] { ButtonGroup.describe(d); });
    d.group("ErrorGroup", ErrorGroup, [&] { ErrorGroup.describe(d); });
  }
};
static_assert(sizeof(ENV_RECORD) == 2531);

// The fields of the two groups in their order.
using ButtonField = rt::String<20> ENV_BUTTONS::*;
using ErrorField = rt::String<40> ENV_ERRORS::*;
extern const std::array<ButtonField, 8> kButtonFields;
extern const std::array<ErrorField, 36> kErrorFields;

template <class D>
void ENV_ERRORS::describe(D& d) {
  static const char* const names[36] = {
      "NoFileErr",   "NoPathErr",      "TooManyErr",   "NoAccessErr",    "BadMemErr",    "NoMemErr",
      "BadDriveErr", "NoEntryErr",     "IsLockedErr",  "BadRecErr",      "NoRecErr",     "BadFileErr",
      "NotOpenErr",  "DupKeyErr",      "IsHeldErr",    "BadNameErr",     "BadKeyErr",    "InvalidFileErr",
      "BadTranError", "IsOpenErr",     "NoCreateErr",  "NoShareErr",     "BadMemoErr",   "ExclRecErr",
      "ShareVioErr", "CantRollErr",    "MemoMissing",  "TypeDescErr",    "BadIndexErr",  "IndexAccessErr",
      "BadParmErr",  "NoDriveSupport", "RecordChanged", "InvKeyError",   "FileSystemErr", "NoLogoutErr"};
  for (std::size_t i = 0; i < 36; ++i) d(names[i], this->*kErrorFields[i]);
}

class ENV_FILE : public rt::FileOf<ENV_RECORD> {
 public:
  ENV_FILE();
  rt::Key KEnvID{*this, "ENV:KEnvID", {rec.EnvID}, rt::Primary | rt::NoCase | rt::Opt};
  rt::Key KLanguageCode{*this, "ENV:KLanguageCode", {rec.LanguageCode}, rt::NoCase | rt::Opt};
};

// ---- Errors: extra runtime error texts of an environment ----
struct ERR_RECORD {
  rt::Long EnvID;
  rt::Long ErrorNumber;
  rt::String<255> Source;
  rt::String<255> Translation;
  template <class D>
  void describe(D& d) {
    d("EnvID", EnvID)("ErrorNumber", ErrorNumber)("Source", Source)("Translation", Translation);
  }
};
static_assert(sizeof(ERR_RECORD) == 518);

class ERRORS_FILE : public rt::FileOf<ERR_RECORD> {
 public:
  ERRORS_FILE();
  rt::Key KEnvID{*this, "ERR:KEnvID", {rec.EnvID, rec.ErrorNumber}, rt::NoCase | rt::Opt};
};

// ---- the shared layouts, declared again ----
class DICTFILE_FILE : public rt::FileOf<lm::DCT_RECORD> {
 public:
  DICTFILE_FILE();
  rt::Key LookupKey{*this, "DCT:LookupKey", {rec.LANGUAGE, rec.LOOKUP}, rt::Opt};
};

class CTL_FILE : public rt::FileOf<lm::CTL_RECORD> {
 public:
  CTL_FILE();
};

class CODES_FILE : public rt::FileOf<lm::COD_RECORD> {
 public:
  CODES_FILE();
  rt::Key KCODID{*this, "COD:KCODID", {rec.CODID}, rt::Opt | rt::NoCase | rt::Primary};
  rt::Key KTAG{*this, "COD:KTAG", {rec.TAG}, rt::Dup | rt::Opt | rt::NoCase};
  rt::Key KCODE{*this, "COD:KCODE", {rec.COD}, rt::Dup | rt::Opt | rt::NoCase};
};

class SOURCEFILE_FILE : public rt::FileOf<lm::SOU_RECORD> {
 public:
  SOURCEFILE_FILE();
};

// The files' names (full paths), read each time a file opens. G_DICTFILE is
// the preference of that name; the others are built from the data path.
extern rt::String<255> G_DICTFILE;
extern rt::String<255> ENVFILENAME;
extern rt::String<255> ERRORSFILENAME;
extern rt::String<255> CODESFILENAME;
extern rt::String<255> SOURCEFILENAME;

extern ENV_FILE Env;

// Env's one record buffer and file position are shared by every thread.
// Whoever reads or writes through them (a browse loading its page, a form
// saving its record, a browse taking the record it writes out) holds an
// EnvHold for that time; when it ends, the buffer is back as it was found.
// Holds nest on one thread.
class EnvHold {
 public:
  EnvHold();
  ~EnvHold();
  EnvHold(const EnvHold&) = delete;
  EnvHold& operator=(const EnvHold&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  ENV_RECORD kept_;
};
extern SOURCEFILE_FILE SourceFile;
extern rt::Threaded<ERRORS_FILE> Errors;
extern rt::Threaded<DICTFILE_FILE> DictFile;
extern rt::Threaded<CTL_FILE> CTL;
extern rt::Threaded<CODES_FILE> Codes;

// ---- managers ----
// Scoped enumerators named after the files hide nothing, but GCC 12 reports them as shadowing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class DataFile { Env, Errors, DictFile, CTL, Codes, SourceFile };
#pragma GCC diagnostic pop
inline constexpr int DataFileCount = 6;

// The calling thread's managers of the files; null before InitDataLayer on the thread.
abc::FileManager* threadManager(DataFile f, abc::FileManager*);
abc::RelationManager* threadManager(DataFile f, abc::RelationManager*);
template <class M>
using ThreadManager = abc::ThreadManager<M, DataFile>;

inline constexpr ThreadManager<abc::FileManager> Access_Env{DataFile::Env}, Access_Errors{DataFile::Errors},
    Access_DictFile{DataFile::DictFile}, Access_CTL{DataFile::CTL}, Access_Codes{DataFile::Codes},
    Access_SourceFile{DataFile::SourceFile};
inline constexpr ThreadManager<abc::RelationManager> Relate_Env{DataFile::Env}, Relate_Errors{DataFile::Errors},
    Relate_DictFile{DataFile::DictFile}, Relate_CTL{DataFile::CTL}, Relate_Codes{DataFile::Codes},
    Relate_SourceFile{DataFile::SourceFile};

// The error manager the file managers report through (the program's
// GlobalErrors); null: the class library's default.
void setDataErrors(abc::ErrorClass* errors);

void InitDataLayer();
void KillDataLayer();

}  // namespace lmev
