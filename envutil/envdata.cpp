/*
 * Declares the program's data files, binds each to its name, and builds a separate set of file and
 * relation managers for every thread that calls InitDataLayer. Env and SourceFile are single
 * objects that all threads share. Errors, DictFile, CTL and Codes are per-thread instances.
 * EnvHold serialises use of Env's one record buffer through a recursive mutex, and Env's manager
 * opens and closes only under that hold. On each thread, call setDataErrors, then InitDataLayer,
 * then use the managers, then KillDataLayer.
 */
#include "envutil/envdata.h"

#include <atomic>
#include <memory>
#include <vector>

#include "platform/abc/equates.h"
#include "translation/dictowner.h"

namespace lmev {

// Member pointers in form order. ENV_ERRORS::describe pairs its name table with kErrorFields by
// index, so the two orders must match.
const std::array<ButtonField, 8> kButtonFields = {
    &ENV_BUTTONS::OkButton,    &ENV_BUTTONS::YesButton,    &ENV_BUTTONS::NoButton,     &ENV_BUTTONS::AbortButton,
    &ENV_BUTTONS::RetryButton, &ENV_BUTTONS::IgnoreButton, &ENV_BUTTONS::CancelButton, &ENV_BUTTONS::HelpButton};

const std::array<ErrorField, 36> kErrorFields = {
    &ENV_ERRORS::NoFileErr,      &ENV_ERRORS::NoPathErr,      &ENV_ERRORS::TooManyErr,    &ENV_ERRORS::NoAccessErr,
    &ENV_ERRORS::BadMemErr,      &ENV_ERRORS::NoMemErr,       &ENV_ERRORS::BadDriveErr,   &ENV_ERRORS::NoEntryErr,
    &ENV_ERRORS::IsLockedErr,    &ENV_ERRORS::BadRecErr,      &ENV_ERRORS::NoRecErr,      &ENV_ERRORS::BadFileErr,
    &ENV_ERRORS::NotOpenErr,     &ENV_ERRORS::DupKeyErr,      &ENV_ERRORS::IsHeldErr,     &ENV_ERRORS::BadNameErr,
    &ENV_ERRORS::BadKeyErr,      &ENV_ERRORS::InvalidFileErr, &ENV_ERRORS::BadTranError,  &ENV_ERRORS::IsOpenErr,
    &ENV_ERRORS::NoCreateErr,    &ENV_ERRORS::NoShareErr,     &ENV_ERRORS::BadMemoErr,    &ENV_ERRORS::ExclRecErr,
    &ENV_ERRORS::ShareVioErr,    &ENV_ERRORS::CantRollErr,    &ENV_ERRORS::MemoMissing,   &ENV_ERRORS::TypeDescErr,
    &ENV_ERRORS::BadIndexErr,    &ENV_ERRORS::IndexAccessErr, &ENV_ERRORS::BadParmErr,    &ENV_ERRORS::NoDriveSupport,
    &ENV_ERRORS::RecordChanged,  &ENV_ERRORS::InvKeyError,    &ENV_ERRORS::FileSystemErr, &ENV_ERRORS::NoLogoutErr};

// Each file binds to one of these strings rather than taking a copy, so a change takes effect at
// the file's next open.
rt::String<255> G_DICTFILE;
rt::String<255> ENVFILENAME;
rt::String<255> ERRORSFILENAME;
rt::String<255> CODESFILENAME;
rt::String<255> SOURCEFILENAME;

ENV_FILE::ENV_FILE() : FileOf("Env", rt::Driver::TopSpeed, rt::Create) { bindName(ENVFILENAME); }
ERRORS_FILE::ERRORS_FILE() : FileOf("Errors", rt::Driver::TopSpeed, rt::Create | rt::Thread) {
  bindName(ERRORSFILENAME);
}
// Without CREATE: a dictionary is made only when the user asks for a new one,
// never by opening a name that does not exist.
DICTFILE_FILE::DICTFILE_FILE()
    : FileOf("DictFile", rt::Driver::TopSpeed, rt::Owner | rt::Encrypt | rt::Reclaim | rt::Thread) {
  bindName(G_DICTFILE);
  // Unlike the other files, DictFile is opened with an owner and with encryption.
  bindOwner(lm::dictionaryOwner);
}
// The control record lives in the current folder.
CTL_FILE::CTL_FILE() : FileOf("CTL", rt::Driver::TopSpeed, rt::Create | rt::Thread) { setName("CTL"); }
CODES_FILE::CODES_FILE() : FileOf("Codes", rt::Driver::TopSpeed, rt::Create | rt::Thread) {
  bindName(CODESFILENAME);
}
// SourceFile is a plain-text (ASCII driver) file with no Thread flag, so every thread shares this
// one instance.
SOURCEFILE_FILE::SOURCEFILE_FILE() : FileOf("SourceFile", rt::Driver::ASCII, rt::Create) {
  bindName(SOURCEFILENAME);
}

ENV_FILE Env;

namespace {
// A function-local static is built on first use, so an EnvHold taken during another global's
// construction still finds a constructed mutex.
std::recursive_mutex& envMutex() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

// lock_ is declared before kept_, so the buffer is copied only after the lock is taken.
EnvHold::EnvHold() : lock_(envMutex()), kept_(Env.rec) {}
// The restore runs in the destructor body, before lock_ is destroyed, so no other thread can see
// the buffer half-restored.
EnvHold::~EnvHold() { Env.rec = kept_; }
SOURCEFILE_FILE SourceFile;
rt::Threaded<ERRORS_FILE> Errors;
rt::Threaded<DICTFILE_FILE> DictFile;
rt::Threaded<CTL_FILE> CTL;
rt::Threaded<CODES_FILE> Codes;

namespace {

// Read only by setUp, so setDataErrors affects only threads that run InitDataLayer after it.
std::atomic<abc::ErrorClass*> gErrors{nullptr};

// Env primes its collating option. Opening and closing the one file every
// thread shares waits, as its other uses do, until no other thread uses it.
class EnvFileManager : public abc::FileManager {
 public:
  void PrimeFields() override { Env.rec.CollatingDrop = "None"; }
  long Open() override {
    EnvHold hold;
    return FileManager::Open();
  }
  long Close() override {
    EnvHold hold;
    return FileManager::Close();
  }
};

struct Managers {
  EnvFileManager env;
  // Env is handled by its own manager, so this array has one slot fewer. DataFile index i maps to
  // others[i - 1]; for example, Errors (1) maps to others[0].
  std::array<abc::FileManager, DataFileCount - 1> others;
  // Relation managers are indexed directly by DataFile, with no offset.
  std::array<abc::RelationManager, DataFileCount> relate;
  abc::FileManager& access(DataFile f) {
    int i = static_cast<int>(f);
    return i == 0 ? static_cast<abc::FileManager&>(env) : others[static_cast<std::size_t>(i - 1)];
  }
};

// Each thread owns its managers, so no locking is needed around them, except for Env's shared
// buffer.
thread_local std::unique_ptr<Managers> tManagers;

struct KeySpec {
  rt::Key* key;
  const char* description;
  bool autoNumber;
};

void setUp(abc::FileManager& m, rt::File& file, const char* display, std::vector<KeySpec> keys) {
  m.Init(file, gErrors.load());
  m.FileNameValue = display;
  // Each manager gets the same retry setting of 10.
  m.LockRecover = 10;
  for (const auto& k : keys) m.AddKey(*k.key, k.description, k.autoNumber);
}

}  // namespace

abc::FileManager* threadManager(DataFile f, abc::FileManager*) { return tManagers ? &tManagers->access(f) : nullptr; }
abc::RelationManager* threadManager(DataFile f, abc::RelationManager*) {
  return tManagers ? &tManagers->relate[static_cast<std::size_t>(f)] : nullptr;
}

void setDataErrors(abc::ErrorClass* errors) { gErrors = errors; }

void InitDataLayer() {
  // Repeated calls on one thread are ignored and keep the existing managers.
  if (tManagers) return;
  tManagers = std::make_unique<Managers>();
  Managers& m = *tManagers;
  setUp(m.access(DataFile::Env), Env, "Env",
        {{&Env.KEnvID, "Numeric key", true}, {&Env.KLanguageCode, "Language Code Key", false}});
  setUp(m.access(DataFile::Errors), *Errors, "Errors", {{&Errors->KEnvID, "ERR:KEnvID", false}});
  setUp(m.access(DataFile::DictFile), *DictFile, "DictFile", {{&DictFile->LookupKey, "Dct:LookupKey", false}});
  // This is set after setUp, so the manager does not create a missing dictionary, consistent with
  // the file lacking Create.
  m.access(DataFile::DictFile).Create = false;
  setUp(m.access(DataFile::CTL), *CTL, "CTL", {});
  setUp(m.access(DataFile::Codes), *Codes, "Codes",
        {{&Codes->KCODID, "Code Key", true}, {&Codes->KTAG, "Tagged codes", false}, {&Codes->KCODE, "by Code", false}});
  setUp(m.access(DataFile::SourceFile), SourceFile, "SourceFile", {});
  // Each relation manager wraps the file manager with the same index, and this must happen before
  // the relations below are added.
  for (int i = 0; i < DataFileCount; ++i)
    m.relate[static_cast<std::size_t>(i)].Init(m.access(static_cast<DataFile>(i)));
  // An environment owns its extra error texts: they go when it goes.
  abc::RelationManager& env = m.relate[static_cast<std::size_t>(DataFile::Env)];
  abc::RelationManager& errors = m.relate[static_cast<std::size_t>(DataFile::Errors)];
  // Deleting an Env row cascades to its Errors rows through KEnvID, whose first component is
  // EnvID. Updates do not propagate.
  env.AddRelation(errors, abc::RI_None, abc::RI_Cascade, Errors->KEnvID);
  env.AddRelationLink(Env.rec.EnvID, Errors->rec.EnvID);
  errors.AddRelation(env);
}

void KillDataLayer() {
  if (!tManagers) return;
  // Relations are killed before the file managers they wrap.
  for (auto& r : tManagers->relate) r.Kill();
  for (int i = 0; i < DataFileCount; ++i) tManagers->access(static_cast<DataFile>(i)).Kill();
  tManagers.reset();
}

}  // namespace lmev
