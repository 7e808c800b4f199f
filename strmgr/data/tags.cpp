/*
 * Keeps sets of tags, each a pointer or a position marked for a table, in four families: two on
 * files, where a tag also belongs to the current tag user and carries a value, and two in memory,
 * kept per table only. The exported verbs forward to one singleton per family. TagFile takes what
 * differs between the two files from a trait struct, opens the file for each verb and closes it
 * before returning, except that STREAM and FLUSH keep it open and locked across a batch;
 * MemoryTags keeps each table's values as a sorted vector under one mutex.
 */
#include "strmgr/data/tags.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/rt/error.h"
#include "platform/rt/string.h"
#include "platform/rt/view.h"
#include "strmgr/data/datafiles.h"
#include "strmgr/data/datamanagers.h"

namespace lm {

namespace {

// Points at the caller's variable, so the tag user is read afresh at each verb; the pointer is
// atomic because it may be set and read from different threads.
std::atomic<rt::LONG*> tagUser{nullptr};

// The library's error manager, which failed deletions are reported to.
abc::ErrorClass& tagErrors() {
  abc::ErrorClass* e = DllErrorsRef.load();
  // Falls back to the runtime's default manager while none is registered.
  return e ? *e : abc::defaultErrorManager();
}

bool usableTable(long tbl) {
  // The table number is stored in an rt::SHORT field, so 0 and numbers outside its range are
  // refused by every file verb.
  return tbl != 0 && tbl >= std::numeric_limits<rt::SHORT>::min() && tbl <= std::numeric_limits<rt::SHORT>::max();
}

// ---- the file families ----

// What differs between TAGFILE_ and TAGFILEPOS_: the file, the key naming one
// tag and the field holding the record's pointer or position.
struct PointerFile {
  using Value = long;
  static TAGFILE__FILE& file() { return *TAGFILE_; }
  static constexpr AccessRef access = ACCESS_TAGFILE_;
  static constexpr RelateRef relate = RELATE_TAGFILE_;
  static rt::Key& idKey(TAGFILE__FILE& f) { return f.PTRKEY; }
  static void set(TAGFILE__FILE& f, long v) { f.rec.PTR = v; }
  static long get(TAGFILE__FILE& f) { return f.rec.PTR; }
  // 0 names no tag; the verbs refuse it.
  static bool none(long v) { return v == 0; }
  static constexpr const char* name = "TagFile_";
};

struct PositionFile {
  using Value = std::string;
  static TAGFILEPOS__FILE& file() { return *TAGFILEPOS_; }
  static constexpr AccessRef access = ACCESS_TAGFILEPOS_;
  static constexpr RelateRef relate = RELATE_TAGFILEPOS_;
  static rt::Key& idKey(TAGFILEPOS__FILE& f) { return f.POSKEY; }
  static void set(TAGFILEPOS__FILE& f, std::string_view v) { f.rec.POS = v; }
  static std::string get(TAGFILEPOS__FILE& f) { return f.rec.POS.clip(); }
  // A position of blanks only names no tag.
  static bool none(std::string_view v) { return rt::CLIP(v).empty(); }
  static constexpr const char* name = "TagFilePos_";
};

// The count of one user's tags of one table, kept while insertions and
// deletions of that user's table keep it current.
struct CountCache {
  std::mutex mu;
  bool valid = false;
  rt::LONG user = 0;
  long tbl = 0;
  long count = 0;

  bool lookup(rt::LONG u, long t, long& out) {
    std::lock_guard lock(mu);
    if (!valid || user != u || tbl != t) return false;
    out = count;
    return true;
  }
  void set(rt::LONG u, long t, long n) {
    std::lock_guard lock(mu);
    valid = true, user = u, tbl = t, count = n;
  }
  void clear() {
    std::lock_guard lock(mu);
    valid = false;
  }
  // An insertion (+1) or a deletion (-1) that took place.
  void changed(rt::LONG u, long t, long delta) {
    std::lock_guard lock(mu);
    // Tracks only the pair it holds: with user 5 table 3 at 10, an insertion there makes 11, while
    // a change to table 4 drops the count, to be walked again.
    if (valid && user == u && tbl == t)
      count += delta;
    else
      valid = false;
  }
};

// A thread's batches on one tag file.
struct ThreadUse {
  // Nesting depth of the thread's STREAM calls; locked records whether the outermost one got the
  // lock.
  long streams = 0;
  bool locked = false;
};

template <class F>
class TagFile {
 public:
  using Value = typename F::Value;

  static TagFile& instance() {
    // One instance per family, built on first use.
    static TagFile t;
    return t;
  }

  void NEW(long tbl, std::optional<rt::BYTE> stream) {
    if (!usableTable(tbl)) return;
    if (!open()) return;
    // Dropped first, since this table's count is about to change.
    cache_.clear();
    auto& f = F::file();
    rt::LONG user = ST__GETTAGUSR();
    // The one-step emptying is tried first; when it does not apply, each tag is deleted through a
    // view, inside one batch when stream is given and non-zero.
    if (!emptiedWhole(f, user, tbl)) {
      bool streamed = stream && *stream;
      if (streamed) STREAM();
      bool allDeleted = true;
      eachTag(f, user, tbl, [&](rt::View& v) {
        if (!rt::DELETE(v)) {
          deleteFailed();
          allDeleted = false;
        }
      });
      if (streamed) FLUSH();
      rt::CLEAR(f);
      // The count is known to be 0 only when every deletion went through.
      if (allDeleted)
        cache_.set(user, tbl, 0);
      else
        cache_.clear();
    }
    // Matches the open above on both paths.
    close();
  }

  rt::BYTE GET(long tbl, const Value& v) {
    if (!usableTable(tbl) || F::none(v) || !open()) return 0;
    auto& f = F::file();
    // A found record stays in the buffer; a miss clears it.
    rt::BYTE result = fetch(f, tbl, v) ? 1 : 0;
    if (!result) rt::CLEAR(f);
    close();
    return result;
  }

  rt::BYTE SET(long tbl, const Value& v, std::optional<std::string_view> val) {
    if (!usableTable(tbl) || F::none(v) || !open()) return 0;
    auto& f = F::file();
    rt::BYTE result = 0;
    // Returns 1 only for a new tag; an existing one gets its value overwritten (empty when none is
    // given) and SET returns 0.
    if (!fetch(f, tbl, v)) {
      result = insert(f, tbl, v, val) ? 1 : 0;
    } else {
      f.rec.VAL = val.value_or("");
      F::relate->Update();
    }
    close();
    return result;
  }

  void CLR(long tbl, const Value& v) {
    if (!usableTable(tbl) || F::none(v) || !open()) return;
    auto& f = F::file();
    // No tag, nothing deleted: the count stays as it was. A deletion that
    // failed leaves the count to be read again.
    if (fetch(f, tbl, v)) {
      // A Benign level from the relation manager means the record went, so the count drops by one.
      if (F::relate->Delete(false) == abc::Level_Benign)
        cache_.changed(ST__GETTAGUSR(), tbl, -1);
      else
        cache_.clear();
    }
    rt::CLEAR(f);
    close();
  }

  void RVS(long tbl, const Value& v, std::optional<std::string_view> val) {
    if (!usableTable(tbl) || F::none(v) || !open()) return;
    auto& f = F::file();
    // Flips the tag: inserted when missing, deleted when present, with no result either way.
    if (!fetch(f, tbl, v)) {
      insert(f, tbl, v, val);
    } else {
      remove(f, tbl);
      rt::CLEAR(f);
    }
    close();
  }

  long CNT(long tbl) {
    if (!usableTable(tbl)) return 0;
    rt::LONG user = ST__GETTAGUSR();
    long n = 0;
    // A cached count skips opening the file altogether.
    if (cache_.lookup(user, tbl, n)) return n;
    if (!open()) return 0;
    // Otherwise the tags are walked and counted, and the count is stored for the next call.
    eachTag(F::file(), user, tbl, [&](rt::View&) { ++n; });
    close();
    cache_.set(user, tbl, n);
    return n;
  }

  // The walks follow the sort-value key within (user, table).
  Value FIRST(long tbl) { return start(tbl, -1); }
  // Unlike the other verbs, the walks neither open nor close the file.
  Value LAST(long tbl) { return start(tbl, 1); }
  Value NEXT(long tbl) { return step(tbl, true); }
  Value PREVIOUS(long tbl) { return step(tbl, false); }

  void STREAM() {
    auto& use = threadUse();
    // Only the outermost STREAM of a thread opens, locks and streams the file; inner ones only
    // count. The file stays open until the matching FLUSH closes it; when the open fails, the
    // depth still rises and locked stays false.
    if (use.streams == 0 && open()) {
      auto& f = F::file();
      use.locked = rt::LOCK(f, 1);
      rt::STREAM(f);
    }
    ++use.streams;
  }

  void FLUSH() {
    auto& use = threadUse();
    if (use.streams <= 0) return;  // no batch of this thread to end
    // Inner FLUSH calls only count down; the outermost flushes, unlocks and closes.
    if (--use.streams > 0) return;
    auto& f = F::file();
    // Skipped when the file was closed meanwhile, though the open taken by STREAM is still closed
    // below.
    if (f.isOpen()) {
      rt::FLUSH(f);
      if (use.locked) rt::UNLOCK(f);
    }
    use.locked = false;
    close();
  }

 private:
  static ThreadUse& threadUse() {
    // thread_local inside a class template: one depth per thread and per family.
    thread_local ThreadUse use;
    return use;
  }

  // Through the thread's managers, which count the opens and report a file
  // that cannot be opened (a damaged one, or one of another layout) with the
  // runtime's error; the verb then does nothing.
  static bool open() {
    // Fails when there is no relation manager or Open returns anything but Benign; most verbs then
    // return at once.
    if (!F::relate || F::relate->Open() != abc::Level_Benign) return false;
    F::access->UseFile(abc::UseType_Uses);
    return true;
  }

  static void close() {
    if (F::relate) F::relate->Close();
  }

  template <class File>
  static void setTable(File& f, rt::LONG user, long tbl) {
    f.rec.USR = user;
    // Narrowed to rt::SHORT; usableTable has checked that tbl fits.
    f.rec.TBL = static_cast<rt::SHORT>(tbl);
  }

  // Walks a view over one user's tags of one table.
  template <class File, class Fn>
  static void eachTag(File& f, rt::LONG user, long tbl, Fn&& fn) {
    rt::View v(f);
    v.order(F::idKey(f)).rangeCurrent(2);
    rt::CLEAR(f);
    setTable(f, user, tbl);
    rt::OPEN(v);
    rt::SET(v);
    while (rt::NEXT(v)) fn(v);
    rt::CLOSE(v);
  }

  template <class File>
  static bool fetch(File& f, long tbl, const Value& v) {
    setTable(f, ST__GETTAGUSR(), tbl);
    F::set(f, v);
    // Looked up on the id key from user, table and value; on Benign the record is in the buffer
    // for the caller to change or delete.
    return F::access->TryFetch(F::idKey(f)) == abc::Level_Benign;
  }

  template <class File>
  bool insert(File& f, long tbl, const Value& v, std::optional<std::string_view> val) {
    rt::LONG user = ST__GETTAGUSR();
    // The record is primed before its fields are filled, so they are what Insert writes.
    if (F::access->PrimeRecord() != abc::Level_Benign) return false;
    f.rec.VAL = val.value_or("");
    setTable(f, user, tbl);
    F::set(f, v);
    if (F::access->Insert() != abc::Level_Benign) return false;
    // Only an insertion that went through counts.
    cache_.changed(user, tbl, 1);
    return true;
  }

  // Deletes the record just fetched straight from the file; the count goes
  // down only when it went.
  template <class File>
  void remove(File& f, long tbl) {
    if (rt::DELETE(f))
      cache_.changed(ST__GETTAGUSR(), tbl, -1);
    else
      deleteFailed();
  }

  void deleteFailed() {
    tagErrors().ThrowFile(abc::Msg::DeleteFailed, F::name);
    cache_.clear();
  }

  // The whole file in one step when it holds nothing but this user's tags of
  // this table. The lock is taken before the file is looked at, so that no
  // other user's tag can arrive between the look and the emptying; a file
  // with records that the tag key leaves out is never emptied. True when done
  // (the file was empty or has been emptied).
  template <class File>
  bool emptiedWhole(File& f, rt::LONG user, long tbl) {
    auto mine = [&] { return f.rec.USR == user && f.rec.TBL == static_cast<rt::SHORT>(tbl); };
    auto& key = F::idKey(f);
    bool alreadyLocked = threadUse().locked;
    // A lock held by the thread's STREAM is used as it is and not released here; failing to lock
    // means the tags are deleted one by one.
    if (!alreadyLocked && !rt::LOCK(f, 1)) return false;
    bool done = false;
    rt::SET(key);
    if (!rt::NEXT(f)) {
      // No keyed record at all: done only if the file holds no record either, since the key may
      // leave some out.
      done = rt::RECORDS(f) == 0;
    } else if (mine()) {
      rt::SET(key);
      // The first and last records in key order must both belong to this user and table, and the
      // key must count every record of the file: with 50 records in both, the file is emptied;
      // with 48 in the key it is not.
      if (rt::PREVIOUS(f) && mine() && rt::RECORDS(key) == rt::RECORDS(f) && rt::EMPTY(f)) {
        cache_.set(user, tbl, 0);
        done = true;
      }
    }
    if (!alreadyLocked) rt::UNLOCK(f);
    return done;
  }

  Value start(long tbl, int how) {
    if (!usableTable(tbl)) return Value{};
    auto& f = F::file();
    setTable(f, ST__GETTAGUSR(), tbl);
    // how is -1 for FIRST and 1 for LAST, and read then goes forward from the first end and
    // backward from the last.
    rt::CLEARKEY(f.VALKEY, 3, how);
    rt::SET(f.VALKEY, f.VALKEY);
    return read(tbl, how < 0);
  }

  Value step(long tbl, bool forward) {
    if (!usableTable(tbl)) return Value{};
    return read(tbl, forward);
  }

  Value read(long tbl, bool forward) {
    auto& f = F::file();
    if (!F::access) return Value{};
    bool ok = (forward ? F::access->Next() : F::access->Previous()) == abc::Level_Benign;
    // A failed step or a record of another user or table ends the walk with an empty value: 0 or
    // an empty string.
    if (!ok || f.rec.USR != ST__GETTAGUSR() || f.rec.TBL != static_cast<rt::SHORT>(tbl)) return Value{};
    return F::get(f);
  }

  // One cache per family, shared by every thread under its own mutex.
  CountCache cache_;
};

// ---- the memory families ----

std::string clipValue(std::string_view v) { return rt::CLIP(v.substr(0, 512)); }
// 0 and the empty string name no tag; the memory verbs refuse them.
bool noValue(long v) { return v == 0; }
bool noValue(const std::string& v) { return v.empty(); }
int compareValues(long a, long b) { return a < b ? -1 : (b < a ? 1 : 0); }
int compareValues(const std::string& a, const std::string& b) { return rt::compareBlankPadded(a, b); }

template <class V>
class MemoryTags {
 public:
  static MemoryTags& instance() {
    static MemoryTags m;
    return m;
  }

  void NEW(long tbl) {
    if (!tbl) return;
    std::lock_guard lock(mu_);
    // operator[] creates an empty row for a table not seen yet, here and in the other table verbs.
    Row& r = rows_[tbl];
    r.TAGQ.clear();
    r.NDX = 0;
  }
  rt::BYTE GET(long tbl, const V& v) {
    if (!tbl || noValue(v)) return 0;
    std::lock_guard lock(mu_);
    Row& r = rows_[tbl];
    return place(r, v).second ? 1 : 0;
  }
  rt::BYTE SET(long tbl, const V& v) {
    if (!tbl || noValue(v)) return 0;
    std::lock_guard lock(mu_);
    Row& r = rows_[tbl];
    auto [at, found] = place(r, v);
    // A value already present is refused with 0, which keeps each value once.
    if (found) return 0;
    r.TAGQ.insert(r.TAGQ.begin() + at, v);
    // -1 marks the change; step finds LASTPTR again by value, so the walk goes on from the right
    // place.
    r.NDX = -1;
    return 1;
  }
  void CLR(long tbl, const V& v) {
    if (!tbl || noValue(v)) return;
    std::lock_guard lock(mu_);
    Row& r = rows_[tbl];
    auto [at, found] = place(r, v);
    if (!found) return;
    r.TAGQ.erase(r.TAGQ.begin() + at);
    r.NDX = -1;
  }
  void RVS(long tbl, const V& v) {
    if (!tbl || noValue(v)) return;
    std::lock_guard lock(mu_);
    Row& r = rows_[tbl];
    auto [at, found] = place(r, v);
    // One lookup decides between erase and insert at the same place.
    if (found)
      r.TAGQ.erase(r.TAGQ.begin() + at);
    else
      r.TAGQ.insert(r.TAGQ.begin() + at, v);
    r.NDX = -1;
  }
  long CNT(long tbl) {
    if (!tbl) return 0;
    std::lock_guard lock(mu_);
    return static_cast<long>(rows_[tbl].TAGQ.size());
  }
  V FIRST(long tbl) {
    if (!tbl) return V{};
    std::lock_guard lock(mu_);
    Row& r = rows_[tbl];
    // On an empty list moveTo(0) ends any walk and returns an empty value.
    return moveTo(r, r.TAGQ.empty() ? 0 : 1);
  }
  V LAST(long tbl) {
    if (!tbl) return V{};
    std::lock_guard lock(mu_);
    Row& r = rows_[tbl];
    return moveTo(r, static_cast<long>(r.TAGQ.size()));
  }
  // Next and previous go from LASTPTR's place, which holds also when its
  // entry was cleared during the walk: then the entries on either side of
  // where it stood are the previous and the next.
  V NEXT(long tbl) { return step(tbl, true); }
  V PREVIOUS(long tbl) { return step(tbl, false); }
  void SHUTDOWN() {
    std::lock_guard lock(mu_);
    // Drops every table's list and walk.
    rows_.clear();
  }

 private:
  struct Row {
    long NDX = 0;  // 0: no walk; -1: the list changed since the last step
    V LASTPTR{};
    std::vector<V> TAGQ;  // ascending, each value once
  };

  // Where v stands in the list: the number of entries below it, and whether the next one is v.
  static std::pair<std::size_t, bool> place(const Row& r, const V& v) {
    auto it = std::lower_bound(r.TAGQ.begin(), r.TAGQ.end(), v,
                               [](const V& a, const V& b) { return compareValues(a, b) < 0; });
    return {static_cast<std::size_t>(it - r.TAGQ.begin()), it != r.TAGQ.end() && compareValues(*it, v) == 0};
  }

  static V moveTo(Row& r, long index) {
    // Out of range ends the walk: NDX 0 and an empty LASTPTR, so NEXT after the last entry, and
    // every NEXT after that, returns an empty value.
    if (index < 1 || index > static_cast<long>(r.TAGQ.size())) {
      r.NDX = 0;
      r.LASTPTR = V{};
    } else {
      r.NDX = index;
      r.LASTPTR = r.TAGQ[static_cast<std::size_t>(index - 1)];
    }
    return r.LASTPTR;
  }

  V step(long tbl, bool forward) {
    if (!tbl) return V{};
    std::lock_guard lock(mu_);
    Row& r = rows_[tbl];
    if (r.NDX == 0) return V{};
    auto [below, found] = place(r, r.LASTPTR);
    long p = static_cast<long>(below);  // entries below LASTPTR; LASTPTR itself is entry p+1 when found
    // With 10, 20, 30 and LASTPTR 20, below is 1 and found is true: next is entry 3 (30), previous
    // entry 1 (10). Had 20 been cleared, the list 10, 30 gives below 1, found false: next entry 2
    // (30), previous entry 1 (10).
    return moveTo(r, forward ? p + (found ? 2 : 1) : p);
  }

  std::mutex mu_;
  std::map<long, Row> rows_;
};

using PointerTags = TagFile<PointerFile>;
using PositionTags = TagFile<PositionFile>;
using MemoryPointers = MemoryTags<long>;
using MemoryPositions = MemoryTags<std::string>;

}  // namespace

// A null pointer makes the tag user 0.
void USRTAG_(rt::LONG* user) { tagUser = user; }

rt::LONG ST__GETTAGUSR() {
  rt::LONG* u = tagUser;
  return u ? *u : 0;
}

void NEWTAG_(long tbl, std::optional<rt::BYTE> stream) { PointerTags::instance().NEW(tbl, stream); }
rt::BYTE GETTAG_(long tbl, long ptr) { return PointerTags::instance().GET(tbl, ptr); }
rt::BYTE SETTAG_(long tbl, long ptr, std::optional<std::string_view> val) {
  return PointerTags::instance().SET(tbl, ptr, val);
}
void CLRTAG_(long tbl, long ptr) { PointerTags::instance().CLR(tbl, ptr); }
void RVSTAG_(long tbl, long ptr, std::optional<std::string_view> val) { PointerTags::instance().RVS(tbl, ptr, val); }
long CNTTAG_(long tbl) { return PointerTags::instance().CNT(tbl); }
long FSTTAG_(long tbl) { return PointerTags::instance().FIRST(tbl); }
long NXTTAG_(long tbl) { return PointerTags::instance().NEXT(tbl); }
long PRVTAG_(long tbl) { return PointerTags::instance().PREVIOUS(tbl); }
long LSTTAG_(long tbl) { return PointerTags::instance().LAST(tbl); }
void STREAMTAG_() { PointerTags::instance().STREAM(); }
void FLUSHTAG_() { PointerTags::instance().FLUSH(); }

void NEWTAGPOS_(long tbl, std::optional<rt::BYTE> stream) { PositionTags::instance().NEW(tbl, stream); }
// Positions are copied into a std::string as given; blank-only ones are refused by the family.
rt::BYTE GETTAGPOS_(long tbl, std::string_view pos) { return PositionTags::instance().GET(tbl, std::string(pos)); }
rt::BYTE SETTAGPOS_(long tbl, std::string_view pos, std::optional<std::string_view> val) {
  return PositionTags::instance().SET(tbl, std::string(pos), val);
}
void CLRTAGPOS_(long tbl, std::string_view pos) { PositionTags::instance().CLR(tbl, std::string(pos)); }
void RVSTAGPOS_(long tbl, std::string_view pos, std::optional<std::string_view> val) {
  PositionTags::instance().RVS(tbl, std::string(pos), val);
}
long CNTTAGPOS_(long tbl) { return PositionTags::instance().CNT(tbl); }
std::string FSTTAGPOS_(long tbl) { return PositionTags::instance().FIRST(tbl); }
std::string NXTTAGPOS_(long tbl) { return PositionTags::instance().NEXT(tbl); }
std::string PRVTAGPOS_(long tbl) { return PositionTags::instance().PREVIOUS(tbl); }
std::string LSTTAGPOS_(long tbl) { return PositionTags::instance().LAST(tbl); }
void STREAMTAGPOS_() { PositionTags::instance().STREAM(); }
void FLUSHTAGPOS_() { PositionTags::instance().FLUSH(); }

// The memory families keep no user: a table's tags are shared by every caller of the process.
void NEWTAG_PTRM(long tbl) { MemoryPointers::instance().NEW(tbl); }
rt::BYTE GETTAG_PTRM(long tbl, long ptr) { return MemoryPointers::instance().GET(tbl, ptr); }
rt::BYTE SETTAG_PTRM(long tbl, long ptr) { return MemoryPointers::instance().SET(tbl, ptr); }
void CLRTAG_PTRM(long tbl, long ptr) { MemoryPointers::instance().CLR(tbl, ptr); }
void RVSTAG_PTRM(long tbl, long ptr) { MemoryPointers::instance().RVS(tbl, ptr); }
long CNTTAG_PTRM(long tbl) { return MemoryPointers::instance().CNT(tbl); }
long FSTTAG_PTRM(long tbl) { return MemoryPointers::instance().FIRST(tbl); }
long NXTTAG_PTRM(long tbl) { return MemoryPointers::instance().NEXT(tbl); }
long PRVTAG_PTRM(long tbl) { return MemoryPointers::instance().PREVIOUS(tbl); }
long LSTTAG_PTRM(long tbl) { return MemoryPointers::instance().LAST(tbl); }
void SHUTDOWNTAG_PTRM() { MemoryPointers::instance().SHUTDOWN(); }

void NEWTAG_POSM(long tbl) { MemoryPositions::instance().NEW(tbl); }
// Positions are cut to 512 characters and passed through rt::CLIP before every verb, so each
// compares the same form.
rt::BYTE GETTAG_POSM(long tbl, std::string_view pos) { return MemoryPositions::instance().GET(tbl, clipValue(pos)); }
rt::BYTE SETTAG_POSM(long tbl, std::string_view pos) { return MemoryPositions::instance().SET(tbl, clipValue(pos)); }
void CLRTAG_POSM(long tbl, std::string_view pos) { MemoryPositions::instance().CLR(tbl, clipValue(pos)); }
void RVSTAG_POSM(long tbl, std::string_view pos) { MemoryPositions::instance().RVS(tbl, clipValue(pos)); }
long CNTTAG_POSM(long tbl) { return MemoryPositions::instance().CNT(tbl); }
std::string FSTTAG_POSM(long tbl) { return MemoryPositions::instance().FIRST(tbl); }
std::string NXTTAG_POSM(long tbl) { return MemoryPositions::instance().NEXT(tbl); }
std::string PRVTAG_POSM(long tbl) { return MemoryPositions::instance().PREVIOUS(tbl); }
std::string LSTTAG_POSM(long tbl) { return MemoryPositions::instance().LAST(tbl); }
void SHUTDOWNTAG_POSM() { MemoryPositions::instance().SHUTDOWN(); }

}  // namespace lm
