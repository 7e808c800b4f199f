/*
 * Manages one rt::File and relations between such files. FileManager counts nested opens and
 * reports failures through an ErrorClass. It keeps the image and pointer of the record last read,
 * taken from the runtime's callbacks, and Update refuses to write when the stored record no longer
 * matches that image. RelationManager joins FileManagers as parent and child. Delete and Update
 * gather every file the change reaches and open them all. When UseLogout is set, they frame the
 * work in a transaction. They then restrict, cascade deletes, or carry changed link values down to
 * the children.
 */
#include "platform/abc/filemanager.h"

#include <algorithm>
#include <cstring>

#include "platform/abc/errors.h"
#include "platform/rt/error.h"
#include "platform/rt/string.h"

namespace abc {

// Made on first use and never deleted, so it remains available to managers that outlive other
// statics; it serves every FileManager with no Errors.
ErrorClass& defaultErrorManager() {
  static ErrorClass* e = [] {
    auto* m = new ErrorClass();
    m->Init();
    return m;
  }();
  return *e;
}

namespace {

// The runtime's error, kept across a ROLLBACK (which clears it).
struct SavedError {
  // The members read the runtime when the object is made, so it must be made before the call that
  // clears the error.
  long code = rt::ERRORCODE();
  std::string driverCode = rt::FILEERRORCODE(), driverText = rt::FILEERROR(), file = rt::ERRORFILE();
  void restore() const {
    if (code == rt::err::FileSystem)
      rt::setDriverError(driverCode, driverText, file);
    else
      rt::setError(code, file);
  }
};

// Is the last component of the key zero in the buffer (a number not given yet)?
bool lastComponentZero(rt::Key& k) {
  const rt::Field& fd = k.file().layout().fields[k.components().back().field];
  const char* at = k.file().record() + fd.offset;
  return std::all_of(at, at + fd.size, [](char c) { return c == 0; });
}

}  // namespace

// ---- FileManager ----

FileManager::~FileManager() { Kill(); }

// Registers this manager as the file's callback so FUNCTIONDONE sees each operation; Kill
// unregisters it.
void FileManager::Init(rt::File& file, ErrorClass* errors) {
  File = &file;
  Errors = errors;
  keys_.clear();
  rt::CALLBACK(file, this);
  Initialized = true;
}

// The file is closed only when this manager opened it, so a file someone else opened stays open.
void FileManager::Kill() {
  if (!File) return;
  if (ownOpen_ && File->isOpen()) rt::CLOSE(*File);
  openCount_ = 0;
  ownOpen_ = false;
  rt::CALLBACK(*File, this, true);
  File = nullptr;
  Initialized = false;
}

void FileManager::AddKey(rt::Key& key, std::string_view description, bool autoNumber) {
  keys_.push_back({&key, std::string(description), autoNumber || (key.attrs() & rt::AutoNumber) != 0});
}

long FileManager::UseFile(long useType) { return useType == UseType_Uses ? ensureOpen() : Level_Benign; }

ErrorClass& FileManager::errors() { return Errors ? *Errors : defaultErrorManager(); }

std::string FileManager::displayName() const {
  return !FileNameValue.empty() ? FileNameValue : File ? File->label() : std::string();
}

// Messages about a file its user named (a language file, a source) name it
// by its path; a file named after its manager ("FileList" in Filelist.tps)
// goes by the manager's name.
std::string FileManager::messageName() const {
  // Example: path "C:\data\Filelist.tps" gives base "Filelist", which matches "FileList" ignoring
  // case, so "FileList" is shown. Path "lang\fr.tps" under a manager named "Language" shows the
  // path. The base is cut at its first dot.
  const std::string display = displayName();
  const std::string path = File ? rt::NAME(*File) : std::string();
  std::string base = path.substr(path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1);
  base = base.substr(0, base.find('.'));
  return path.empty() || rt::UPPER(base) == rt::UPPER(display) ? display : path;
}

long FileManager::Throw(long id) { return errors().ThrowFile(id, messageName()); }

long FileManager::ThrowMessage(long id, std::string_view message) {
  errors().SetFile(messageName());
  return errors().ThrowMessage(id, message);
}

// A file that is already open counts as success. A missing file is created only when Create is
// set, and is then opened once more; any other failure is reported as OpenFailed.
long FileManager::openFile() {
  if (rt::OPEN(*File, OpenMode) || rt::ERRORCODE() == rt::err::IsOpen) return Level_Benign;
  if (rt::ERRORCODE() == rt::err::NoFile && Create) {
    if (!rt::CREATE(*File)) return Throw(Msg::CreateFailed);
    if (rt::OPEN(*File, OpenMode)) return Level_Benign;
  }
  return Throw(Msg::OpenFailed);
}

// Reopens only while an Open is outstanding and the file was closed meanwhile. With no outstanding
// Open it returns Level_Benign without opening anything.
long FileManager::ensureOpen() {
  if (!File) return Level_Fatal;
  if (openCount_ == 0 || File->isOpen()) return Level_Benign;
  if (long r = openFile()) return r;
  ownOpen_ = true;
  return Level_Benign;
}

// The first Open opens the file only if nobody has it open; otherwise ownOpen_ stays false and the
// last Close leaves the file open. A failed Open does not count.
long FileManager::Open() {
  if (!File) return Level_Fatal;
  if (openCount_ > 0) {
    if (long r = ensureOpen()) return r;
  } else if (!File->isOpen()) {
    if (long r = openFile()) return r;
    ownOpen_ = true;
  }
  ++openCount_;
  return Level_Benign;
}

// A Close with no matching Open is ignored.
long FileManager::Close() {
  if (openCount_ == 0) return Level_Benign;
  if (--openCount_ == 0) {
    if (ownOpen_ && File->isOpen()) rt::CLOSE(*File);
    ownOpen_ = false;
  }
  return Level_Benign;
}

long FileManager::TryFetch(rt::Key& key) {
  if (long r = ensureOpen()) return r;
  return rt::GET(*File, key) ? Level_Benign : Level_Notify;
}

// CLEAR may change the runtime's error, so the error is saved and put back before RecordNotFound
// reports it.
long FileManager::Fetch(rt::Key& key) {
  if (TryFetch(key) == Level_Benign) return Level_Benign;
  SavedError e;
  rt::CLEAR(*File);
  e.restore();
  return Throw(Msg::RecordNotFound);
}

// Running off the end (BadRec or NoRec) gives Level_Notify with no message; any other error is
// reported.
long FileManager::Next() {
  if (long r = ensureOpen()) return r;
  if (rt::NEXT(*File)) return Level_Benign;
  long e = rt::ERRORCODE();
  return e == rt::err::BadRec || e == rt::err::NoRec ? Level_Notify : Throw(Msg::RecordNotFound);
}

long FileManager::Previous() {
  if (long r = ensureOpen()) return r;
  if (rt::PREVIOUS(*File)) return Level_Benign;
  long e = rt::ERRORCODE();
  return e == rt::err::BadRec || e == rt::err::NoRec ? Level_Notify : Throw(Msg::RecordNotFound);
}

void FileManager::ClearKey(rt::Key& key, int fromComponent, int how) { rt::CLEARKEY(key, fromComponent, how); }

// With suppressClear the caller's values stay in the buffer. Every autonumber key is numbered
// afresh.
long FileManager::PrimeRecord(bool suppressClear) {
  if (long r = ensureOpen()) return r;
  if (!suppressClear) {
    rt::CLEAR(*File);
    if (rangePriming) rangePriming();
  }
  PrimeFields();
  for (auto& k : keys_)
    if (k.autoNumber && !rt::AUTONUMBER(*k.key)) return Throw(Msg::AddFailed);
  return Level_Benign;
}

long FileManager::Insert() { return insert(true); }
long FileManager::TryInsert() { return insert(false); }

// Only keys whose last component is still zero are numbered, so a number the caller set is kept. A
// successful add records the image and pointer as the baseline a later Update checks against. The
// Try form shows nothing.
long FileManager::insert(bool report) {
  if (long r = ensureOpen()) return r;
  for (auto& k : keys_)
    if (k.autoNumber && lastComponentZero(*k.key) && !rt::AUTONUMBER(*k.key))
      return report ? Throw(Msg::AddFailed) : Level_Notify;
  if (rt::ADD(*File)) {
    readImage_ = File->image();
    readPointer_ = rt::POINTER(*File);
    return Level_Benign;
  }
  if (!report) return Level_Notify;
  if (rt::ERRORCODE() == rt::err::DupKey) return ThrowMessage(Msg::DuplicateKey, duplicateKeyDescription());
  return Throw(Msg::AddFailed);
}

// A shorter image leaves the rest of the buffer as it was.
void FileManager::setBuffer(const std::string& image) {
  std::memcpy(File->record(), image.data(), std::min(image.size(), File->layout().length));
}

// Probes each unique key (Dup keys are skipped) with the buffer's values; the first key that finds
// a record names the clash. GET overwrites the buffer, so it is put back after every try. quiet_
// keeps the probes from moving the read baseline. The record at the saved pointer is read again to
// restore the file's position, then the buffer and the error are restored. The result is empty
// when no key clashes.
std::string FileManager::duplicateKeyDescription() {
  SavedError e;
  std::string mine(File->image());
  long at = rt::POINTER(*File);
  std::string found;
  quiet_ = true;
  for (auto& k : keys_) {
    if (k.key->attrs() & rt::Dup) continue;
    bool hit = rt::GET(*File, *k.key);
    setBuffer(mine);
    if (hit) {
      found = k.description;
      break;
    }
  }
  if (at) rt::GET(*File, at);  // back to the record the procedure had
  quiet_ = false;
  setBuffer(mine);
  e.restore();
  return found;
}

// Reads the record as stored at the current pointer and returns it with the buffer unchanged. The
// result is empty when there is no pointer or the read fails.
std::string FileManager::storedImage() {
  std::string mine(File->image());
  long at = rt::POINTER(*File);
  quiet_ = true;
  bool ok = at && rt::GET(*File, at);
  quiet_ = false;
  std::string stored = ok ? std::string(File->image()) : std::string();
  setBuffer(mine);
  return stored;
}

// The check runs only when the record being written is the one last read. A stored copy that
// differs from the read image means another writer changed it, so nothing is written. The result
// is 0 or a runtime error code. A successful write becomes the new baseline.
long FileManager::putChecked() {
  long at = rt::POINTER(*File);
  if (readPointer_ && at == readPointer_) {
    std::string stored = storedImage();
    if (stored != readImage_) {
      rt::setError(rt::err::RecordChanged, File->currentName());
      return rt::err::RecordChanged;
    }
  }
  if (!rt::PUT(*File)) return rt::ERRORCODE();
  readImage_ = File->image();
  readPointer_ = at;
  return 0;
}

long FileManager::Update() { return update(true); }
long FileManager::TryUpdate() { return update(false); }

// If the commit fails, what is stored is unknown, so the baseline is dropped and the next Update
// skips the check.
long FileManager::update(bool report) {
  if (long r = ensureOpen()) return r;
  // Inside a transaction the caller framed, the check and the write belong to it.
  bool framed = rt::LOGOUT(1, {File});
  if (!framed && rt::ERRORCODE() != rt::err::BadTran) return report ? Throw(Msg::LogoutFailed) : Level_Notify;
  long e = putChecked();
  if (e && framed) {
    SavedError saved;
    rt::ROLLBACK();
    saved.restore();
  } else if (framed && !rt::COMMIT()) {
    e = rt::ERRORCODE();
    readPointer_ = 0;
    return report ? Throw(Msg::CommitFailed) : Level_Notify;
  }
  if (!e) return Level_Benign;
  if (!report) return Level_Notify;
  if (e == rt::err::RecordChanged) return Throw(Msg::RecordChanged);
  if (e == rt::err::DupKey) return ThrowMessage(Msg::DuplicateKey, duplicateKeyDescription());
  return Throw(Msg::PutFailed);
}

// Handles count up from 1 and are not reused.
long FileManager::SaveBuffer() {
  saved_[++lastHandle_] = File->image();
  return lastHandle_;
}

// An unknown handle is ignored. The handle is zeroed in every case, so a second call does nothing.
void FileManager::RestoreBuffer(long& handle, bool restore) {
  auto it = saved_.find(handle);
  if (it != saved_.end()) {
    if (restore) setBuffer(it->second);
    saved_.erase(it);
  }
  handle = 0;
}

std::string FileManager::Position() { return rt::POSITION(*File); }

bool FileManager::FUNCTIONCALLED(long, const rt::CallbackParams&, std::string&, std::string&) { return true; }

// A read that returns a nonzero pointer becomes the baseline. Nothing is recorded while quiet_ is
// set.
bool FileManager::FUNCTIONDONE(long opcode, const rt::CallbackParams& p, std::string&, std::string&) {
  if (quiet_) return true;
  switch (opcode) {
    case rt::fileop::Next:
    case rt::fileop::Previous:
    case rt::fileop::GetKey:
    case rt::fileop::GetPointer:
    case rt::fileop::Reget:
      if (p.pointer) {
        readImage_ = p.file->image();
        readPointer_ = p.pointer;
      }
      break;
    case rt::fileop::Add:
    case rt::fileop::Put:
    case rt::fileop::Delete:
    case rt::fileop::Close:
      // Whether a plain write succeeded is not known here: what is stored is
      // known again at the next read.
      readPointer_ = 0;
      break;
    default: break;
  }
  return true;
}

// ---- RelationManager ----

void RelationManager::Init(FileManager& me, bool transactionFraming) {
  Me = &me;
  UseLogout = transactionFraming;
}

void RelationManager::Kill() {
  relations_.clear();
  relationsAdded_ = false;
  Me = nullptr;
}

// The links start empty, and updateTree skips a relation that has none.
void RelationManager::AddRelation(RelationManager& child, long updateMode, long deleteMode, rt::Key& childKey) {
  relations_.push_back({&child, true, updateMode, deleteMode, &childKey, {}});
}

// A related file is only opened alongside this one; Delete and Update never walk it.
void RelationManager::AddRelation(RelationManager& related) {
  relations_.push_back({&related, false, RI_None, RI_None, nullptr, {}});
}

// DeferedAddRelations runs once, on the first operation that needs the relations.
void RelationManager::ensureRelations() {
  if (relationsAdded_) return;
  relationsAdded_ = true;
  DeferedAddRelations();
}

long RelationManager::Open() {
  ensureRelations();
  if (long r = Me->Open()) return r;
  if (openRelated_)
    for (auto& r : relations_)
      if (long e = r.other->Me->Open()) return e;
  return Level_Benign;
}

long RelationManager::Close() {
  if (openRelated_)
    for (auto& r : relations_) r.other->Me->Close();
  return Me->Close();
}

// Visits the tree depth-first, listing each manager once, so a loop of relations ends. Only
// children whose mode for this operation is not RI_None are followed.
void RelationManager::collect(std::vector<RelationManager*>& out, bool forDelete) {
  if (std::find(out.begin(), out.end(), this) != out.end()) return;
  out.push_back(this);
  ensureRelations();
  for (auto& r : relations_)
    if (r.isChild && (forDelete ? r.deleteMode : r.updateMode) != RI_None) r.other->collect(out, forDelete);
}

// Copies the parent's link values into the child's fields, positions on the child key, and reads
// the next record. It is true only when every link still matches. Each call starts afresh, so
// after one child is deleted or moved, the next call finds the next one.
bool RelationManager::firstChild(Relation& r) {
  rt::File& child = *r.other->Me->File;
  rt::CLEAR(child, -1);
  for (auto& l : r.links) l.copy();
  rt::SET(*r.key, *r.key);
  if (!rt::NEXT(child)) return false;
  return std::all_of(r.links.begin(), r.links.end(), [](Link& l) { return l.same(); });
}

RelationManager::Failure RelationManager::failure(long id, FileManager* f) {
  return {id, f, rt::ERRORCODE(), rt::FILEERRORCODE(), rt::FILEERROR()};
}

// Restrict fails on the first child found. Cascade deletes each child's own descendants before the
// child, repeating until no child is left.
RelationManager::Failure RelationManager::deleteTree() {
  for (auto& r : relations_) {
    if (!r.isChild || r.deleteMode == RI_None) continue;
    FileManager* child = r.other->Me;
    if (r.deleteMode == RI_Restrict) {
      if (firstChild(r)) return failure(Msg::RestrictDelete, child);
      continue;
    }
    while (firstChild(r)) {
      if (Failure f = r.other->deleteTree(); f.id) return f;
      if (!rt::DELETE(*child->File)) return failure(Msg::DeleteFailed, child);
    }
  }
  return {};
}

// Link values are compared between the old and new parent images. Children are then found with the
// old values and given the new ones, so each PUT moves one child out of the search. Example:
// changing Order 5 to 7 rewrites every line of order 5 until none remain, and recurses for each
// line. The parent buffer ends holding the new image.
RelationManager::Failure RelationManager::updateTree(const std::string& oldImage) {
  rt::File& me = *Me->File;
  const std::string newImage(me.image());
  for (auto& r : relations_) {
    if (!r.isChild || r.updateMode == RI_None || r.links.empty()) continue;
    std::vector<std::string> now;
    for (auto& l : r.links) now.push_back(l.value());
    Me->setBuffer(oldImage);
    bool changed = false;
    for (std::size_t k = 0; k < r.links.size(); ++k) changed = changed || r.links[k].value() != now[k];
    Failure f;
    FileManager* child = r.other->Me;
    while (changed && !f.id && firstChild(r)) {
      if (r.updateMode == RI_Restrict) {
        f = failure(Msg::RestrictUpdate, child);
        break;
      }
      std::string childOld(child->File->image());
      Me->setBuffer(newImage);
      for (auto& l : r.links) l.copy();
      if (!rt::PUT(*child->File))
        f = failure(Msg::PutFailed, child);
      else
        f = r.other->updateTree(childOld);
      Me->setBuffer(oldImage);
    }
    Me->setBuffer(newImage);
    if (f.id) return f;
  }
  return {};
}

// Every manager in the tree is opened. An open failure is marked -1 because Open has already
// reported it. Only the opens that succeeded are closed. The failure's saved error is put back
// before reporting, because the rollback and closes may have cleared it.
long RelationManager::run(bool forDelete, const std::function<Failure()>& work) {
  std::vector<RelationManager*> tree;
  collect(tree, forDelete);
  std::vector<rt::File*> files;
  long opened = 0;
  Failure f;
  for (auto* m : tree) {
    if (m->Me->Open()) {
      f.id = -1;
      break;
    }
    ++opened;
    files.push_back(m->Me->File);
  }
  // Inside a transaction the caller framed, the work belongs to it.
  bool framed = false;
  if (!f.id && UseLogout) {
    framed = rt::LOGOUT(1, files);
    if (!framed && rt::ERRORCODE() != rt::err::BadTran) f = failure(Msg::LogoutFailed, Me);
  }
  if (!f.id) {
    f = work();
    if (framed) {
      if (f.id) {
        rt::ROLLBACK();
      } else if (!rt::COMMIT()) {
        f = failure(Msg::CommitFailed, Me);
      }
    }
  }
  for (long k = 0; k < opened; ++k) tree[static_cast<std::size_t>(k)]->Me->Close();
  if (f.id == 0) return Level_Benign;
  if (f.id < 0) return Level_Notify;  // the open was reported
  if (f.id == Msg::DuplicateKey) return f.file->ThrowMessage(f.id, f.file->duplicateKeyDescription());
  if (f.code == rt::err::FileSystem)
    rt::setDriverError(f.driverCode, f.driverText);
  else
    rt::setError(f.code);
  return f.file->Throw(f.id);
}

// Children go before the parent, so a restricted child stops the delete before anything is
// removed.
long RelationManager::Delete(bool ask) {
  if (ask && Me->errors().Throw(Msg::ConfirmDelete) != Level_Benign) return Level_Cancel;
  return run(true, [this]() -> Failure {
    if (Failure f = deleteTree(); f.id) return f;
    if (!rt::DELETE(*Me->File)) return failure(Msg::DeleteFailed, Me);
    return {};
  });
}

// Fills a new child record's link fields from this parent and gives the number of links, or 0 when
// the child is not a child of this manager.
int RelationManager::PrimeChildLinks(RelationManager& child) {
  ensureRelations();
  for (auto& r : relations_)
    if (r.isChild && r.other == &child) {
      for (auto& l : r.links) l.copy();
      return static_cast<int>(r.links.size());
    }
  return 0;
}

long RelationManager::Update() {
  return run(false, [this]() -> Failure {
    // Read before the write, this holds the old link values; with no stored record, the children
    // are left alone.
    std::string old = Me->storedImage();
    if (Me->putChecked()) {
      Failure f = failure(Msg::PutFailed, Me);
      if (f.code == rt::err::RecordChanged) f.id = Msg::RecordChanged;
      if (f.code == rt::err::DupKey) f.id = Msg::DuplicateKey;
      return f;
    }
    return old.empty() ? Failure{} : updateTree(old);
  });
}

}  // namespace abc
