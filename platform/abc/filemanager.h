#pragma once
// The file manager and the relation manager: a record file's operations as a
// procedure uses them, with errors reported through an error manager, counted
// opens, auto-numbered keys, and referential integrity between related files.
// Both are per thread, like the file instances they work on.
//
//   struct Codes : rt::FileOf<CodeRec> { rt::Key KCODID{*this, "COD:KCODID", {rec.CodID}}; ... };
//   abc::FileManager access;   abc::RelationManager relate;
//   access.Init(codes, &errors);
//   access.AddKey(codes.KCODID, "Code Key", true);
//   relate.Init(access);
//   relate.Open();  access.PrimeRecord();  ...  access.Insert();  relate.Close();

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/file.h"

namespace abc {

class ErrorClass;

// The error manager used by a manager that has none: the default messages,
// shown through the runtime's message box.
ErrorClass& defaultErrorManager();

class FileManager : public rt::FileCallback {
 public:
  FileManager() = default;
  ~FileManager() override;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  bool Initialized = false;
  rt::File* File = nullptr;
  std::string FileNameValue;  // the name messages show as %File (the file's label when blank)
  bool Create = true;         // a missing file is created on open
  long LockRecover = 10;
  bool InUseFile = false;
  int OpenMode = rt::access::ReadWrite | rt::access::DenyNone;
  ErrorClass* Errors = nullptr;

  // Marks the manager for set-up at its first UseFile.
  virtual void Init() { Initialized = false; }
  void Init(rt::File& file, ErrorClass* errors);
  // Closes the file when the manager opened it and stops watching it.
  virtual void Kill();
  void SetErrors(ErrorClass* errors) { Errors = errors; }
  // A key in the order they are checked for duplicates; its description is
  // what the duplicate-key message names. An auto-numbered key's last
  // component gets one above the highest value when a record is primed, and
  // at insert when it is still zero.
  void AddKey(rt::Key& key, std::string_view description, bool autoNumber = false);
  // UseType_Uses: the file is about to be used, so a file the runtime closed
  // behind the manager's back while it counts opens is opened again.
  virtual long UseFile(long useType = UseType_Uses);

  // Counted: the file is opened at the first Open (created when missing) and
  // closed at the last Close; a file already open is used as it is and left
  // open.
  virtual long Open();
  virtual long Close();
  long OpenCount() const { return openCount_; }

  // 0 when the record with the buffer's key value was read. TryFetch is
  // silent; Fetch clears the buffer on a miss and reports it.
  long TryFetch(rt::Key& key);
  long Fetch(rt::Key& key);
  // The next or previous record from the file's current sequence; non-zero at the end.
  long Next();
  long Previous();
  void ClearKey(rt::Key& key, int fromComponent = 1, int how = -1);
  // Clears the buffer (unless suppressed), gives it the range of the browse
  // inserting into it (rangePriming), the file's own defaults (PrimeFields)
  // and the next auto-numbers. 0 when the record is ready.
  virtual long PrimeRecord(bool suppressClear = false);
  // Set by a browse while its insert runs: a form that clears the buffer
  // gives the new record back to the range the browse shows.
  std::function<void()> rangePriming;
  virtual void PrimeFields() {}
  // Adds the buffer; Insert reports a failure (a duplicate names the key's
  // description), TryInsert is silent. 0 when added.
  long Insert();
  long TryInsert();
  // Writes the buffer back over the record it was read from. When the stored
  // record changed since it was read, nothing is written and the runtime's
  // "record changed" error is reported. 0 when written.
  long Update();
  long TryUpdate();
  // Reports message `id` about this file with the runtime's current error.
  long Throw(long id);
  // The description of the unique key the buffer's record collides with
  // (blank when none), as Insert and Update name it. For a caller that tries
  // silently under a lock of its own and reports once it has let go.
  std::string DuplicateKeyDescription() { return duplicateKeyDescription(); }
  long ThrowMessage(long id, std::string_view message);
  long SaveBuffer();
  void RestoreBuffer(long& handle, bool restore = true);
  std::string Position();
  ErrorClass& errors();
  std::string displayName() const;
  // The file's path when it has one, else displayName: what messages show as %File.
  std::string messageName() const;

  // rt::FileCallback: remembers each record as it is read.
  bool FUNCTIONCALLED(long opcode, const rt::CallbackParams& p, std::string& code, std::string& msg) override;
  bool FUNCTIONDONE(long opcode, const rt::CallbackParams& p, std::string& code, std::string& msg) override;

 private:
  friend class RelationManager;
  struct KeyEntry {
    rt::Key* key;
    std::string description;
    bool autoNumber;
  };
  long openFile();
  long ensureOpen();
  long insert(bool report);
  long update(bool report);
  // Inside a transaction: the change check and the write; a runtime error code.
  long putChecked();
  // The stored image of the current record, read without disturbing the buffer; empty when gone.
  std::string storedImage();
  std::string duplicateKeyDescription();
  void setBuffer(const std::string& image);

  std::vector<KeyEntry> keys_;
  long openCount_ = 0;
  bool ownOpen_ = false;
  bool quiet_ = false;
  std::string readImage_;
  long readPointer_ = 0;
  std::map<long, std::string> saved_;
  long lastHandle_ = 0;
};

class RelationManager {
 public:
  virtual ~RelationManager() = default;

  FileManager* Me = nullptr;
  bool UseLogout = true;  // cascades and restricts run in one transaction over the files involved

  void Init(FileManager& me, bool transactionFraming = true);
  virtual void Kill();
  // A child: what happens to its records when this file's linking fields
  // change (updateMode) or its record is deleted (deleteMode); childKey
  // begins with the child's linking fields.
  void AddRelation(RelationManager& child, long updateMode, long deleteMode, rt::Key& childKey);
  // A related file (a parent): opened with this one under SetOpenRelated.
  void AddRelation(RelationManager& related);
  // Links the last relation's parent field with the child field.
  template <class P, class C>
  void AddRelationLink(P& parentField, C& childField);
  // Registers the relations; run once, when they are first needed.
  virtual void DeferedAddRelations() {}
  void SetOpenRelated(bool on = true) { openRelated_ = on; }

  long Open();
  long Close();
  // Writes the buffer back and applies the update modes to the children.
  long Update();
  // Deletes the current record, applying the delete modes; ask: confirm first.
  long Delete(bool ask = true);
  // Copies the linking fields of this file's current record into the child's
  // buffer; gives how many fields link them (0 when the child is not related).
  int PrimeChildLinks(RelationManager& child);

 private:
  struct Link {
    std::function<void()> copy;         // child field := parent field
    std::function<bool()> same;         // child field = parent field
    std::function<std::string()> value; // parent field's value
  };
  struct Relation {
    RelationManager* other;
    bool isChild;
    long updateMode, deleteMode;
    rt::Key* key;
    std::vector<Link> links;
  };
  struct Failure {
    long id = 0;  // 0: none
    FileManager* file = nullptr;
    long code = 0;
    std::string driverCode, driverText;
  };
  void ensureRelations();
  void collect(std::vector<RelationManager*>& out, bool forDelete);
  bool firstChild(Relation& r);
  Failure deleteTree();
  Failure updateTree(const std::string& oldImage);
  long run(bool forDelete, const std::function<Failure()>& work);
  static Failure failure(long id, FileManager* f);

  std::vector<Relation> relations_;
  bool relationsAdded_ = false;
  bool openRelated_ = false;
};

template <class P, class C>
void RelationManager::AddRelationLink(P& parentField, C& childField) {
  constexpr bool numbers = std::is_convertible_v<P, long> && std::is_convertible_v<C, long>;
  Link l;
  if constexpr (numbers) {
    l.copy = [&] { childField = static_cast<long>(parentField); };
    l.same = [&] { return static_cast<long>(childField) == static_cast<long>(parentField); };
    l.value = [&] { return std::to_string(static_cast<long>(parentField)); };
  } else {
    l.copy = [&] { childField = parentField; };
    l.same = [&] { return childField == parentField; };
    l.value = [&] { return parentField.clip(); };
  }
  relations_.back().links.push_back(std::move(l));
}

}  // namespace abc
