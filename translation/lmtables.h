#pragma once
// The translation engines' two tables, and how readers share the first.
//
// ReplacementQueue (REPLACEMENTQ): source texts and their replacements, kept
// in ascending order of the source (case-sensitive, trailing blanks ignored).
// A program asks for a translation of every text it shows, from every
// thread, so the table is built to be read without a lock: what readers see
// is an immutable Table, published as a whole through a Published<Table>.
// Every change (a load, an addition, a removal, emptying it) builds the next
// Table and publishes it; a reader sees the old one or the new one, never one
// being changed, and the old one goes once no reader holds it any longer.
// Beside the sorted rows each Table keeps a hash index over the sources, so
// that a lookup reads a few cache lines however large the file is. Each
// entry holds its replacement at exactly its clipped length, cut from a text
// store that the Tables share (texts are only ever appended to it). A bulk
// load appends to a private Table and sorts once at the end; a sort keeps
// the last of equal sources, so a later addition replaces an earlier one.
//
// NotFoundQueue (NOTFOUNDQ): texts that were asked for and not found, in
// ascending order without duplicates. It is a queue as the export reads it:
// GET(row) loads entry `row` into the buffer SOURCE. Its entries and texts
// are cut from a few large blocks, released together when it is emptied: a
// program may collect tens of thousands of texts, and as many small heap
// blocks freed at once would leave the allocator to merge them on the next
// large request (the file open of the load that follows a FREE).
//
// Both are templates over a Detail: what an entry carries beside its texts.
// The string engine's entries carry nothing. The typed engine's carry an
// entry type, which orders entries of equal source and makes part of the
// key, and accelerator letters, which are plain data. A Detail provides
//   static int compare(const Detail&, const Detail&)   // its key part
//   static std::size_t hash(const Detail&)             // of the key part
// and, for the not-found queue,
//   static constexpr long kFields; std::string field(long i) const  // its fields, for display
//
// Writers hold the engine's lock around every change and around every use of
// the not-found queue; only Table readers go without it.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/rt/queue.h"
#include "platform/rt/string.h"

namespace lm {

// The lookup key of a text: its first 255 characters without trailing blanks.
inline std::string_view lookupKey(std::string_view text) {
  text = text.substr(0, 255);
  return text.substr(0, rt::clipLength(text));
}

// The string engine's Detail: nothing beside the texts.
struct NoDetail {
  static int compare(const NoDetail&, const NoDetail&) { return 0; }
  static std::size_t hash(const NoDetail&) { return 0; }
  static constexpr long kFields = 0;
  std::string field(long) const { return {}; }
};

// The first 24 characters of a text, blank-padded, as three big-endian
// numbers: they compare as the runtime compares the texts' beginnings.
struct Prefix {
  static constexpr std::size_t kLength = 24;
  std::uint64_t w[3] = {0, 0, 0};
  static Prefix of(std::string_view s) {
    char b[kLength];
    std::memset(b, ' ', sizeof b);
    std::memcpy(b, s.data(), std::min(s.size(), sizeof b));
    Prefix p;
    for (int i = 0; i < 3; ++i) {
      std::memcpy(&p.w[i], b + 8 * i, 8);
      if constexpr (std::endian::native == std::endian::little) p.w[i] = __builtin_bswap64(p.w[i]);
    }
    return p;
  }
  friend int compare(const Prefix& a, const Prefix& b) {
    for (int i = 0; i < 3; ++i)
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
  }
};

// The readers' index into a slot array: each thread takes its own slot, so
// that readers on different threads write different cache lines.
inline unsigned readerSlot() {
  static std::atomic<unsigned> next{0};
  thread_local unsigned slot = next.fetch_add(1, std::memory_order_relaxed);
  return slot;
}

// One object of type T that readers use without a lock while a writer
// replaces it as a whole. A reader counts itself in its thread's slot, under
// the parity of the current epoch, for as long as it holds the object. A
// writer swaps the pointer, moves the epoch on, and waits until no reader is
// counted under the old parity before it deletes the old object. Readers
// never wait; a reader must not wait for the writer's lock while it holds an
// object, or the two would wait for each other. Writers are serialised by
// their caller.
template <class T>
class Published {
 public:
  Published() = default;
  ~Published() { delete current_.load(std::memory_order_relaxed); }
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  // Runs f(const T*) on the current object (null when there is none) and
  // returns its result; the object stays alive until f returns.
  template <class F>
  decltype(auto) read(F&& f) const {
    Slot& slot = slots_[readerSlot() % kSlots];
    unsigned parity;
    for (;;) {
      parity = epoch_.load() & 1;
      slot.count[parity].fetch_add(1);
      // A writer that moved the epoch on meanwhile may not wait for this
      // count: count again under the new parity.
      if ((epoch_.load() & 1) == parity) break;
      slot.count[parity].fetch_sub(1, std::memory_order_release);
    }
    struct Leave {
      std::atomic<long>& count;
      ~Leave() { count.fetch_sub(1, std::memory_order_release); }
    } leave{slot.count[parity]};
    return f(static_cast<const T*>(current_.load()));
  }
  // The current object, for the writer.
  const T* get() const { return current_.load(std::memory_order_acquire); }
  // Puts next in place of the current object, which goes once no reader holds it.
  void publish(std::unique_ptr<T> next) {
    T* old = current_.exchange(next.release());
    if (!old) return;
    unsigned parity = epoch_.fetch_add(1) & 1;
    for (auto& slot : slots_)
      while (slot.count[parity].load(std::memory_order_acquire) != 0) std::this_thread::yield();
    delete old;
  }

 private:
  static constexpr unsigned kSlots = 64;
  struct alignas(64) Slot {
    std::atomic<long> count[2] = {0, 0};
  };
  mutable Slot slots_[kSlots];
  std::atomic<unsigned> epoch_{0};
  std::atomic<T*> current_{nullptr};
};

// Where the entries of a table live: records in large blocks, appended to
// only, shared by the successive Tables of one engine. A record is the
// source's length (one byte), the replacement's (four), the source, the
// replacement and the entry's Detail, so that a lookup finds all it needs
// behind one pointer.
class TextStore {
 public:
  static constexpr std::size_t kHead = 5;
  static std::size_t sourceLength(const char* record) { return static_cast<unsigned char>(record[0]); }
  static std::size_t replacementLength(const char* record) {
    std::uint32_t n;
    std::memcpy(&n, record + 1, 4);
    return n;
  }
  static std::string_view source(const char* record) { return {record + kHead, sourceLength(record)}; }
  static std::string_view replacement(const char* record) {
    return {record + kHead + sourceLength(record), replacementLength(record)};
  }
  // Where the record's extra bytes (the Detail) start.
  static const char* extra(const char* record) {
    return record + kHead + sourceLength(record) + replacementLength(record);
  }

  // A record of a source (at most 255 characters), its replacement and extra bytes.
  const char* store(std::string_view source, std::string_view replacement, std::string_view extra) {
    std::size_t n = kHead + source.size() + replacement.size() + extra.size();
    if (n > left_) {
      std::size_t size = std::max(kBlock, n);
      blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
      next_ = blocks_.back().get();
      left_ = size;
    }
    char* at = next_;
    at[0] = static_cast<char>(source.size());
    auto length = static_cast<std::uint32_t>(replacement.size());
    std::memcpy(at + 1, &length, 4);
    // An empty text may have no storage at all: copying from its null data is
    // undefined even for no bytes.
    auto put = [](char* to, std::string_view text) {
      if (!text.empty()) std::memcpy(to, text.data(), text.size());
    };
    put(at + kHead, source);
    put(at + kHead + source.size(), replacement);
    put(at + kHead + source.size() + replacement.size(), extra);
    next_ += n;
    left_ -= n;
    live_ += n;
    return at;
  }
  void release(std::size_t bytes) { dead_ += bytes; }
  // Whether the records of removed entries outweigh the live ones.
  bool wasteful() const { return dead_ > kBlock && dead_ > live_ - dead_; }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0, live_ = 0, dead_ = 0;
};

// One state of the translation table: its entries in ascending order of the
// key, and a hash index over them.
template <class Detail>
class BasicTable {
  static_assert(std::is_trivially_copyable_v<Detail>);
  static constexpr std::size_t kDetail = std::is_empty_v<Detail> ? 0 : sizeof(Detail);

 public:
  // An entry: its Detail, and its record in the text store.
  class Entry : public Detail {
   public:
    std::string_view SOURCE() const { return TextStore::source(text_); }
    std::string_view REPLACEMENT() const { return TextStore::replacement(text_); }

   private:
    friend class BasicTable;
    template <class>
    friend class BasicReplacementQueue;
    const char* text_ = nullptr;
  };
  // What a search found: the entry's record.
  struct Found {
    const char* text = nullptr;
    explicit operator bool() const { return text != nullptr; }
    std::string_view REPLACEMENT() const { return TextStore::replacement(text); }
    Detail detail() const {
      Detail d;
      if constexpr (kDetail > 0) std::memcpy(&d, TextStore::extra(text), kDetail);
      return d;
    }
  };

  // The hash of a key (a clipped text of at most 255 characters) with its Detail.
  static std::uint64_t hashOf(std::string_view key, const Detail& detail) {
    return std::hash<std::string_view>()(key) ^ Detail::hash(detail);
  }

  std::size_t size() const { return rows_.size(); }
  const Entry& operator[](std::size_t i) const { return rows_[i]; }
  // The entry whose source is `key` (clipped) and whose Detail's key part is
  // `detail`'s. A slot of the index holds the entry's record and part of its
  // hash, so that a search reads the index and one record.
  Found find(std::string_view key, const Detail& detail) const {
    std::uint64_t hash = hashOf(key, detail);
    if (index_.empty()) return {};
    std::size_t mask = index_.size() - 1;
    std::uint64_t tag = hash & kTag;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      std::uint64_t slot = index_[at];
      if (!slot) return {};
      if ((slot & kTag) == tag) {
        const char* text = reinterpret_cast<const char*>(slot & ~kTag);
        if (TextStore::source(text) == key) {
          Found found{text};
          if (Detail::compare(found.detail(), detail) == 0) return found;
        }
      }
    }
  }

 private:
  template <class>
  friend class BasicReplacementQueue;
  // A slot of the index: the record's address in the low 48 bits (a
  // process's addresses fit in them on Linux), the top 16 bits of its hash
  // above them; 0 is empty.
  static constexpr std::uint64_t kTag = 0xFFFFull << 48;
  static std::uint64_t slotOf(const Entry& e) {
    auto address = reinterpret_cast<std::uintptr_t>(e.text_);
    if (address & kTag) std::abort();
    return (hashOf(e.SOURCE(), e) & kTag) | address;
  }
  static std::size_t capacityFor(std::size_t n) {
    std::size_t capacity = 8;
    while (capacity < 2 * n) capacity *= 2;
    return capacity;
  }
  // Builds the index over the rows, in one pass.
  void index() {
    index_.assign(capacityFor(rows_.size()), 0);
    for (const auto& e : rows_) place(e);
  }
  void place(const Entry& e) {
    std::size_t mask = index_.size() - 1;
    std::size_t at = hashOf(e.SOURCE(), e) & mask;
    while (index_[at]) at = (at + 1) & mask;
    index_[at] = slotOf(e);
  }
  static std::size_t recordSize(const Entry& e) {
    return TextStore::kHead + e.SOURCE().size() + e.REPLACEMENT().size() + kDetail;
  }

  std::vector<Entry> rows_;
  std::vector<std::uint64_t> index_;
  std::shared_ptr<TextStore> store_;
};

// The translation table as its writer sees it: a queue whose buffer is
// filled and added, and whose rows are read by number. Every change
// publishes a new Table to the readers. Bound to an engine's Published, the
// queue publishes "no table" when it goes.
template <class Detail>
class BasicReplacementQueue {
 public:
  using Table = BasicTable<Detail>;
  using Entry = typename Table::Entry;

  BasicReplacementQueue() : own_(std::make_unique<Published<Table>>()), published_(own_.get()) { free(); }
  explicit BasicReplacementQueue(Published<Table>& published) : published_(&published) { free(); }
  ~BasicReplacementQueue() {
    if (!own_) published_->publish(nullptr);
  }
  BasicReplacementQueue(const BasicReplacementQueue&) = delete;
  BasicReplacementQueue& operator=(const BasicReplacementQueue&) = delete;

  // The queue's buffer, filled before add(): the texts and the Detail's fields.
  struct Buffer : Detail {
    std::string SOURCE;       // the key: at most 255 characters, clipped
    std::string REPLACEMENT;  // clipped
  } buffer;

  long RECORDS() {
    settle();
    return static_cast<long>(table().size());
  }
  // Entry `row` (1-based), valid until the next change.
  const Entry& entry(long row) {
    settle();
    return table()[static_cast<std::size_t>(row - 1)];
  }
  // Room for n rows in the load that follows.
  void reserve(std::size_t n) { pending().rows_.reserve(n); }

  // The row of the entry whose source equals `key` (trailing blanks ignored)
  // and whose Detail's key part equals `detail`'s, 0 when none.
  long find(std::string_view key, const Detail& detail = Detail{}) {
    settle();
    key = key.substr(0, rt::clipLength(key));
    const auto& rows = table().rows_;
    auto at = std::lower_bound(rows.begin(), rows.end(), 0, [&](const Entry& e, int) {
      int c = rt::compareBlankPadded(e.SOURCE(), key);
      return c ? c < 0 : Detail::compare(e, detail) < 0;
    });
    if (at == rows.end() || at->SOURCE() != key || Detail::compare(*at, detail) != 0) return 0;
    return static_cast<long>(at - rows.begin()) + 1;
  }
  // The buffer at its sorted place (after equal keys); appended while
  // `bulk`, and put in order by the sort that ends the load.
  void add(bool bulk) {
    Entry e;
    const Detail& detail = buffer;
    static_cast<Detail&>(e) = detail;
    std::string_view extra;
    if constexpr (!std::is_empty_v<Detail>) extra = {reinterpret_cast<const char*>(&detail), sizeof(Detail)};
    e.text_ = store().store(std::string_view(buffer.SOURCE).substr(0, 255), buffer.REPLACEMENT, extra);
    if (bulk) {
      pending().rows_.push_back(e);
      return;
    }
    settle();
    const Table& now = table();
    auto at = std::upper_bound(now.rows_.begin(), now.rows_.end(), e,
                               [](const Entry& a, const Entry& b) { return compareEntries(a, b) < 0; });
    auto next = copy(now, now.size() + 1);
    next->rows_.insert(next->rows_.end(), now.rows_.begin(), at);
    next->rows_.push_back(e);
    next->rows_.insert(next->rows_.end(), at, now.rows_.end());
    if (now.index_.size() >= Table::capacityFor(next->rows_.size())) {
      next->index_ = now.index_;
      next->place(e);
    } else {
      next->index();
    }
    publish(std::move(next));
  }
  void remove(long row) {
    settle();
    const Table& now = table();
    auto gone = static_cast<std::size_t>(row - 1);
    if (gone >= now.size()) return;
    auto next = copy(now, now.size() - 1);
    for (std::size_t i = 0; i < now.size(); ++i)
      if (i != gone) next->rows_.push_back(now.rows_[i]);
    next->store_->release(Table::recordSize(now.rows_[gone]));
    next->index();
    publish(std::move(next));
  }
  // Ascending order of the key; of equal keys the last added stays.
  void sort() { settle(); }
  // Empties the table; its texts go with the last reader of the old one.
  void free() {
    pending_.reset();
    auto next = std::make_unique<Table>();
    next->store_ = std::make_shared<TextStore>();
    publish(std::move(next));
  }

 private:
  const Table& table() const { return *published_->get(); }
  TextStore& store() { return pending_ ? *pending_->store_ : *table().store_; }
  void publish(std::unique_ptr<Table> next) {
    if (next->store_->wasteful()) {
      compact(*next);
      next->index();
    }
    published_->publish(std::move(next));
  }
  // A new Table sharing the text store of `now`, with room for n rows.
  static std::unique_ptr<Table> copy(const Table& now, std::size_t n) {
    auto next = std::make_unique<Table>();
    next->store_ = now.store_;
    next->rows_.reserve(n);
    return next;
  }
  // The records of the live entries, copied to a store of their own.
  static void compact(Table& t) {
    auto fresh = std::make_shared<TextStore>();
    for (auto& e : t.rows_)
      e.text_ = fresh->store(e.SOURCE(), e.REPLACEMENT(),
                             {TextStore::extra(e.text_), Table::recordSize(e) - TextStore::kHead -
                                                             e.SOURCE().size() - e.REPLACEMENT().size()});
    t.store_ = std::move(fresh);
  }
  static int compareEntries(const Entry& a, const Entry& b) {
    int c = rt::compareBlankPadded(a.SOURCE(), b.SOURCE());
    return c ? c : Detail::compare(a, b);
  }

  // The Table a load is filling: the rows before it, then the rows read.
  Table& pending() {
    if (!pending_) {
      const Table& now = table();
      pending_ = std::make_unique<Table>();
      pending_->store_ = now.store_;
      pending_->rows_ = now.rows_;
    }
    return *pending_;
  }
  // Ends a load: its rows in order, the last of equal keys kept, indexed and published.
  void settle() {
    if (!pending_) return;
    std::unique_ptr<Table> filled = std::move(pending_);
    std::vector<Entry>& rows = filled->rows_;
    std::size_t n = rows.size();
    auto next = std::make_unique<Table>();
    next->store_ = filled->store_;
    {
      // The sort's working space lives only as long as the sort.
      std::vector<Item> order(n), scratch(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = {Prefix::of(rows[i].SOURCE()), static_cast<std::uint32_t>(i)};
      radixSort(rows, order.data(), scratch.data(), n, 0);
      std::size_t kept = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (i + 1 == n || compareItems(rows, order[i], order[i + 1]) != 0) ++kept;
      next->rows_.reserve(kept);
      for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = rows[order[i].row];
        if (i + 1 < n && compareItems(rows, order[i], order[i + 1]) == 0) {  // a later one follows
          next->store_->release(Table::recordSize(e));
          continue;
        }
        next->rows_.push_back(e);
      }
    }
    filled.reset();
    next->index();
    publish(std::move(next));
  }

  // A row to sort: its prefix and where it stands now.
  struct Item {
    Prefix p;
    std::uint32_t row;
  };
  static int compareItems(const std::vector<Entry>& rows, const Item& a, const Item& b) {
    int c = compare(a.p, b.p);
    return c ? c : compareEntries(rows[a.row], rows[b.row]);
  }
  // Sorts n items whose prefixes agree before character `from`, by source
  // and then by row (so the last of equal sources ends last). A load sorts
  // tens of thousands of rows at once: distributing them by the prefix's
  // characters spares most of the text comparisons.
  static void radixSort(const std::vector<Entry>& rows, Item* a, Item* scratch, std::size_t n, std::size_t from) {
    auto byText = [&rows](const Item& x, const Item& y) {
      int c = compareItems(rows, x, y);
      return c ? c < 0 : x.row < y.row;
    };
    while (n > 32) {
      // The first character where the prefixes differ.
      std::size_t at = Prefix::kLength;
      for (std::size_t w = from / 8; w < 3 && at == Prefix::kLength; ++w) {
        std::uint64_t diff = 0;
        for (std::size_t i = 1; i < n; ++i) diff |= a[i].p.w[w] ^ a[0].p.w[w];
        if (w == from / 8 && from % 8) diff &= ~std::uint64_t(0) >> (8 * (from % 8));
        if (diff) at = 8 * w + static_cast<std::size_t>(std::countl_zero(diff)) / 8;
      }
      if (at == Prefix::kLength) break;
      auto byteAt = [at](const Item& x) { return static_cast<unsigned>(x.p.w[at / 8] >> (56 - 8 * (at % 8))) & 0xFF; };
      std::size_t start[257] = {};
      for (std::size_t i = 0; i < n; ++i) ++start[byteAt(a[i]) + 1];
      for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
      std::size_t next[256];
      std::copy(start, start + 256, next);
      for (std::size_t i = 0; i < n; ++i) scratch[next[byteAt(a[i])]++] = a[i];
      std::copy(scratch, scratch + n, a);
      for (int b = 0; b < 256; ++b)
        if (start[b + 1] - start[b] > 1) radixSort(rows, a + start[b], scratch, start[b + 1] - start[b], at + 1);
      return;
    }
    std::sort(a, a + n, byText);
  }

  std::unique_ptr<Published<Table>> own_;  // when the queue stands alone
  Published<Table>* published_;
  std::unique_ptr<Table> pending_;
};

using ReplacementQueue = BasicReplacementQueue<NoDetail>;
using StringTable = ReplacementQueue::Table;

// The not-found queue. Its buffer is SOURCE and the Detail's fields, which
// the queue inherits. A text that is not found is looked for here on every
// lookup of it, so the queue is a flat hash table, as the translation
// table's index is: a slot holds the entry's address and part of its hash,
// and the entry holds its text.
template <class Detail>
class BasicNotFoundQueue : public rt::QueueBase, public Detail {
  static_assert(std::is_trivially_copyable_v<Detail>);

 public:
  // The buffer: the entry GET loaded.
  rt::String<255> SOURCE;

  // Adds the key (a clipped text of at most 255 characters) with its Detail
  // unless the pair is there; true when added. A pair that is there keeps
  // the Detail it came with.
  bool add(std::string_view key, const Detail& detail = Detail{}) {
    key = key.substr(0, 255);
    std::uint64_t hash = hashOf(key, detail);
    if (find(key, detail, hash)) return false;
    if (2 * (items_.size() + 1) > slots_.size()) grow();
    void* at = store_.allocate(sizeof(Item) + key.size(), alignof(Item));
    auto* item = new (at) Item;
    static_cast<Detail&>(*item) = detail;
    item->length = static_cast<std::uint8_t>(key.size());
    std::memcpy(item + 1, key.data(), key.size());
    items_.push_back(item);
    place(item, hash);
    ordered_ = false;
    changed();
    return true;
  }
  bool contains(std::string_view key, const Detail& detail = Detail{}) const {
    key = key.substr(0, 255);
    return find(key, detail, hashOf(key, detail)) != nullptr;
  }
  void free() {
    sorted_.clear();
    items_.clear();
    slots_.clear();
    store_.release();
    ordered_ = true;
    changed();
  }

  long RECORDS() const override { return static_cast<long>(items_.size()); }
  long POINTER() const override { return pointer_; }
  long fieldCount() const override { return 1 + Detail::kFields; }
  std::string fieldText(long row, long field) const override {
    if (field < 1 || field > fieldCount() || row < 1 || row > RECORDS()) return {};
    const Item& item = *inOrder()[static_cast<std::size_t>(row - 1)];
    return field == 1 ? std::string(item.source()) : item.field(field - 1);
  }
  void GET(long row) override {
    if (row < 1 || row > RECORDS()) {
      rt::setError(rt::err::NoEntry);
      return;
    }
    pointer_ = row;
    const Item& item = *inOrder()[static_cast<std::size_t>(row - 1)];
    SOURCE = item.source();
    static_cast<Detail&>(*this) = item;
    rt::clearError();
  }

 private:
  // An entry: its Detail and its text's length, the text right behind it.
  struct Item : Detail {
    std::uint8_t length = 0;
    std::string_view source() const { return {reinterpret_cast<const char*>(this + 1), length}; }
  };
  static constexpr std::uint64_t kTag = 0xFFFFull << 48;
  static std::uint64_t hashOf(std::string_view key, const Detail& detail) {
    return std::hash<std::string_view>()(key) ^ Detail::hash(detail);
  }
  const Item* find(std::string_view key, const Detail& detail, std::uint64_t hash) const {
    if (slots_.empty()) return nullptr;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      std::uint64_t slot = slots_[at];
      if (!slot) return nullptr;
      if ((slot & kTag) != (hash & kTag)) continue;
      const auto* item = reinterpret_cast<const Item*>(slot & ~kTag);
      if (item->source() == key && Detail::compare(*item, detail) == 0) return item;
    }
  }
  void place(const Item* item, std::uint64_t hash) {
    auto address = reinterpret_cast<std::uintptr_t>(item);
    if (address & kTag) std::abort();
    std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = (hash & kTag) | address;
  }
  void grow() {
    slots_.assign(std::max<std::size_t>(16, 2 * slots_.size()), 0);
    for (const Item* item : items_) place(item, hashOf(item->source(), *item));
  }

  // The entries in ascending order, sorted when first asked for after a change.
  const std::vector<const Item*>& inOrder() const {
    if (!ordered_) {
      sorted_.assign(items_.begin(), items_.end());
      std::sort(sorted_.begin(), sorted_.end(), [](const Item* a, const Item* b) {
        int c = rt::compareBlankPadded(a->source(), b->source());
        return c ? c < 0 : Detail::compare(*a, *b) < 0;
      });
      ordered_ = true;
    }
    return sorted_;
  }

  std::pmr::monotonic_buffer_resource store_;  // the entries and their texts
  std::vector<const Item*> items_;             // in the order they came
  std::vector<std::uint64_t> slots_;
  mutable std::vector<const Item*> sorted_;
  mutable bool ordered_ = true;
  long pointer_ = 0;
};

using NotFoundQueue = BasicNotFoundQueue<NoDetail>;

}  // namespace lm
