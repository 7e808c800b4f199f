#pragma once
// Record files: FILE and KEY with the runtime's verbs, over three drivers.
//
// A file class derives from rt::FileOf<Rec>, Rec being a record layout
// (layout.h), and declares its keys as members:
//
//   struct LangFile : rt::FileOf<TypeRec> {
//     LangFile() : FileOf("LANGFILE", rt::Driver::TopSpeed, rt::Create | rt::Reclaim | rt::Thread) {}
//     rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.Lookup, rec.EntryType}};
//   };
//
// VIEWs are in view.h; THREAD declarations in threaded.h, and a module's
// per-thread file with its view in file_thread.h.
//
// Every verb sets the thread's error state (ERRORCODE()/ERROR()) and returns
// true on success.
//
// TopSpeed files are SQLite databases at the file's own name; ASCII files are
// text lines; DOS files are raw fixed-length records.

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rt/layout.h"
#include "platform/rt/string.h"

namespace rt {

// ---- files ----
enum class Driver { TopSpeed, ASCII, DOS };

enum FileAttr : unsigned {
  Create = 1,    // created on OPEN when missing
  Thread = 2,    // one instance per thread (see Threaded<>)
  Reclaim = 4,   // deleted records' space is reused (always so on SQLite)
  Owner = 8,     // opened only with its owner password
  Encrypt = 16,  // encrypted at rest under the owner password
};

enum KeyAttr : unsigned {
  Dup = 1,
  Opt = 2,
  NoCase = 4,
  Primary = 8,
  AutoNumber = 16,
};

// Access modes of OPEN: the access in the low nibble, the share in the high one.
namespace access {
inline constexpr int ReadOnly = 0x00;
inline constexpr int WriteOnly = 0x01;
inline constexpr int ReadWrite = 0x02;
inline constexpr int DenyAll = 0x10;
inline constexpr int DenyWrite = 0x20;
inline constexpr int DenyRead = 0x30;
inline constexpr int DenyNone = 0x40;
}  // namespace access

// The operation codes given to file callbacks.
namespace fileop {
inline constexpr long Add = 1;
inline constexpr long Append = 4;
inline constexpr long Build = 5;
inline constexpr long Close = 6;
inline constexpr long Callback = 7;
inline constexpr long Create = 8;
inline constexpr long Delete = 11;
inline constexpr long Empty = 12;
inline constexpr long Flush = 14;
inline constexpr long GetKey = 15;
inline constexpr long GetPointer = 16;
inline constexpr long Open = 20;
inline constexpr long Lock = 21;
inline constexpr long Next = 24;
inline constexpr long Put = 30;
inline constexpr long Previous = 31;
inline constexpr long Records = 33;
inline constexpr long Send = 36;
inline constexpr long Set = 37;
inline constexpr long Stream = 41;
inline constexpr long Unlock = 44;
inline constexpr long Reget = 53;
// The length and pointer variants of the reads and writes (ADD(file, length),
// PUT(file, pointer[, length]), GET(key, pointer[, length]) ...); the drivers
// here issue only the plain forms, but a file callback classifies them all.
inline constexpr long GetKeyPointer = 17;
inline constexpr long AddLength = 51;
inline constexpr long PutPointer = 54;
inline constexpr long PutPointerLength = 55;
inline constexpr long AppendLength = 59;
inline constexpr long GetPointerLength = 66;
inline constexpr long GetKeyPointerLength = 67;
}  // namespace fileop

class File;
class Key;
class View;

struct CallbackParams {
  File* file = nullptr;
  long length = 0;    // record length
  long pointer = 0;   // the record's pointer, when the operation has one
  long view = 0;      // non-zero when the operation is made through a VIEW
};

// FILECALLBACKINTERFACE: called before and after each driver operation on a
// file the object is registered for. A false answer from FUNCTIONCALLED
// refuses the operation with error 90 and the given code and text.
class FileCallback {
 public:
  virtual ~FileCallback() = default;
  virtual bool FUNCTIONCALLED(long opcode, const CallbackParams& p, std::string& errCode, std::string& errMsg) = 0;
  virtual bool FUNCTIONDONE(long opcode, const CallbackParams& p, std::string& errCode, std::string& errMsg) = 0;
};

// A key component: any field of the file's record, ascending unless wrapped in Descending.
struct KeyPart {
  template <class T>
  KeyPart(T& field) : at(&field) {}  // NOLINT: a field reference is a component
  const void* at;
  bool descending = false;
};
template <class T>
KeyPart Descending(T& field) {
  KeyPart p(field);
  p.descending = true;
  return p;
}

class Key {
 public:
  // `name` is the key's external name, blank when it has none.
  Key(File& file, std::string label, std::initializer_list<KeyPart> parts, unsigned attrs = 0,
      std::string name = "");
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  File& file() const { return file_; }
  const std::string& label() const { return label_; }
  const std::string& name() const { return name_; }
  unsigned attrs() const { return attrs_; }
  int index() const { return index_; }
  struct Component {
    int field;        // leaf field index in the layout
    bool descending;
  };
  const std::vector<Component>& components() const { return parts_; }
  // KEY{PROP:Components}, KEY{PROP:Field, n} (the field number FILE{PROP:Label, f}
  // names) and KEY{PROP:Ascending, n}; "" for any other property or index.
  std::string get(long prop, long index = 0) const;

 private:
  File& file_;
  std::string label_;
  std::string name_;
  unsigned attrs_;
  int index_;
  std::vector<Component> parts_;
};

class FileImpl;

class File {
 public:
  File(std::string label, Driver driver, const Layout& layout, void* record, unsigned attrs = 0);
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The file's name on OPEN: fixed, or read from a variable each time the file is opened.
  void setName(std::string name);
  template <std::size_t N>
  void bindName(const String<N>& var) { nameFn_ = [&var] { return var.clip(); }; }
  void bindName(std::function<std::string()> fn) { nameFn_ = std::move(fn); }
  // The owner password (OWNER): fixed, or read from a variable on OPEN.
  void setOwner(std::string owner);
  template <std::size_t N>
  void bindOwner(const String<N>& var) { ownerFn_ = [&var] { return var.clip(); }; }
  void bindOwner(std::function<std::string()> fn) { ownerFn_ = std::move(fn); }

  // The name and owner in force now (read from their variables when bound); a
  // TopSpeed name without an extension gets ".tps".
  std::string currentName() const;
  std::string currentOwner() const;

  const std::string& label() const { return label_; }
  Driver driver() const { return driver_; }
  unsigned attrs() const { return attrs_; }
  const Layout& layout() const { return layout_; }
  char* record() { return record_; }
  // The record buffer as its fixed-length byte image.
  std::string_view image() const { return {record_, layout_.length}; }
  const std::vector<Key*>& keys() const { return keys_; }
  bool isOpen() const;
  // The access mode of the OPEN in force (0 while closed).
  int openMode() const;
  // The prefix of the file's field labels ("COD"): as set, else the one its
  // first key's label carries.
  void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  std::string prefix() const;
  // FILE{PROP:Label, n}: field n's label with the prefix ("COD:COD"), 1-based
  // over the layout's fields; "" for any other property or number.
  std::string get(long prop, long index = 0) const;

 private:
  friend class Key;
  friend class View;
  friend class FileImpl;
  friend FileImpl& impl(File&);
  std::string label_;
  Driver driver_;
  const Layout& layout_;
  char* record_;
  unsigned attrs_;
  std::vector<Key*> keys_;
  std::string name_;
  std::string prefix_;
  std::function<std::string()> nameFn_;
  std::string owner_;
  std::function<std::string()> ownerFn_;
  std::unique_ptr<FileImpl> impl_;
};

// A file with its record buffer `rec` of type Rec.
template <class Rec>
class FileOf : public File {
 public:
  FileOf(std::string label, Driver driver, unsigned attrs = 0)
      : File(std::move(label), driver, layoutOf<Rec>(), &rec, attrs) {
    static_assert(std::is_standard_layout_v<Rec>, "a record is a plain struct of fields");
  }
  Rec rec;
};

// ---- the verbs ----
// Replacing a TopSpeed file as a whole: the new contents are built as a file
// of their own beside it and moved into its place, one writer at a time
// across threads and processes. The writer's turn lasts from begin() to the
// end of commit() (or to the object's end), so a second writer waits for the
// first instead of building beside it and moving its file over a half-built
// one. A kill at any moment leaves the file either old or new.
//
//   rt::Replacement r;
//   if (!r.begin(name, 5000)) ...   // error 32: another writer kept its turn
//   f.setName(r.builtName());       // CREATE, OPEN, ADD..., CLOSE
//   if (!r.commit(5000)) ...        // the file is as it was; nothing is left
class ShareLock;
class Temporary;
class Replacement {
 public:
  Replacement();
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // Waits at most ms for the turn and reserves a name no other file has
  // beside the target. False with the runtime's error set.
  bool begin(std::string_view name, long ms);
  // The name to build the new file under (a path on this disk).
  const std::string& builtName() const;
  // Moves the built file, closed, into the target's place, once no holder
  // has the target open (waiting at most ms for them to close it). The built
  // file must hold every record itself, none of them only in a log beside
  // it. False with the runtime's error set, the target as it was. Given
  // the contentStamp of the target as the writer read it, the target is
  // replaced only when it still has that stamp once nobody holds it; else
  // false with changed() true. A stamp that could not be taken ("") never
  // matches: a writer that cannot tell what it read replaces nothing.
  bool commit(long ms, std::optional<std::string_view> unchangedSince = std::nullopt);
  bool changed() const { return changed_; }

 private:
  void discard();
  bool changed_ = false;
  std::string name_, target_;
  std::unique_ptr<Temporary> built_;
  std::unique_ptr<ShareLock> turn_;
};

// Copies a file that may be a record file some process has open, as COPY
// does (over what `to` names): a database is copied through SQLite, so the copy
// holds what was committed, the part still in its log included, and no
// holder's lock is dropped; any other file is copied as bytes.
bool copyDataFile(std::string_view from, std::string_view to);

// A stamp of the records of a TopSpeed file as committed, read through SQLite
// (no OPEN, no share taken): two stamps of a file are equal only when no
// record was added, changed or removed in between. "" when it cannot be read.
std::string contentStamp(std::string_view name);

bool OPEN(File& f, int accessMode = access::ReadWrite | access::DenyWrite);
bool CREATE(File& f);
void CLOSE(File& f);
// What the CLOSEs of record files since the last call could not write back
// (a disk that filled as a file's log was folded into it): one message each,
// naming the log that holds the file's last records. Emptied as read.
std::vector<std::string> takeUnfoldedLogs();
// The record file that the calling thread's last OPEN of `f` made where no
// file was (an OPEN of a missing file with the Create attribute makes it):
// its path on disk (a link followed) and its identity as made. False when
// that OPEN made none (the file was there, another process made it first,
// or the making failed); a CREATE, which replaces what is there, clears it.
struct MadeFile {
  std::string disk;
  unsigned long long device = 0, inode = 0;
};
bool madeByLastOpen(const File& f, MadeFile& made);
// SET(file): file order from the start; SET(file, pointer): file order from that record.
void SET(File& f);
void SET(File& f, long pointer);
// SET(key): key order from the start; SET(key, key): from the key value in the record buffer.
void SET(Key& k);
void SET(Key& k, Key& start);
bool NEXT(File& f);
bool PREVIOUS(File& f);
// GET(file, key): the first record whose key equals the buffer's key value.
bool GET(File& f, Key& k);
// GET(file, pointer): the record at a pointer (POINTER()).
bool GET(File& f, long pointer);
// REGET(file or key, position): the record at a POSITION string.
bool REGET(File& f, std::string_view position);
bool REGET(Key& k, std::string_view position);
bool ADD(File& f);
bool PUT(File& f);
bool DELETE(File& f);
long RECORDS(File& f);
long RECORDS(Key& k);
bool EMPTY(File& f);
bool STREAM(File& f);
bool FLUSH(File& f);
// Ends a STREAM without keeping its writes (a command that failed half-way
// leaves the file as it was); nothing happens outside a STREAM.
bool abandonStream(File& f);
// How many STREAMs of `f` are open, one inside the other: the FLUSH that
// commits is the one at depth 1. 0 outside a STREAM or when not open.
long streamDepth(File& f);
// LOCK(file[, seconds]): the whole-file lock; waits at most `seconds`, or for
// ever when omitted; error 32 when another holder keeps it.
bool LOCK(File& f, std::optional<long> seconds = std::nullopt);
void UNLOCK(File& f);
// Transactions across files of the calling thread; the second form takes a
// list known only at run time.
bool LOGOUT(long seconds, std::initializer_list<File*> files);
bool LOGOUT(long seconds, std::span<File* const> files);
bool COMMIT();
bool ROLLBACK();
bool BUILD(File& f);
bool BUILD(Key& k);
// Driver strings ("QUICKSCAN=on", "FULLBUILD=on"); gives the option's value.
std::string SEND(File& f, std::string_view option);
std::string NAME(File& f);
long POINTER(File& f);
// Bytes of the last record read (ASCII and DOS); the file size before any read.
long BYTES(File& f);
// POSITION(file or key): the current record's place in that order; RESET
// restarts the sequence there (NEXT reads that record again).
std::string POSITION(File& f);
std::string POSITION(Key& k);
void RESET(File& f, std::string_view position);
void RESET(Key& k, std::string_view position);
// Would the buffer duplicate a unique key (any, or this one) of another record?
bool DUPLICATE(File& f);
bool DUPLICATE(Key& k);
// CLEAR of the record buffer: 0 blanks and zeroes, -1 lowest, 1 highest values.
void CLEAR(File& f, int how = 0);
// Clears the key's components from `first` (1-based) to the lowest (how -1) or highest (1) values.
void CLEARKEY(Key& k, int first = 1, int how = -1);
// Sets the last component of an auto-numbered key to one above the highest
// value among the records that share the earlier components.
bool AUTONUMBER(Key& k);
// CALLBACK(file, object[, remove]).
void CALLBACK(File& f, FileCallback* cb, bool remove = false);

// For a program a signal ends, from its handler (async-signal-safe): the
// lock files beside record files this process holds go, each where no other
// program holds it and it is still the file taken, as each goes at its CLOSE.
void removeLockFilesOnSignal();

}  // namespace rt
