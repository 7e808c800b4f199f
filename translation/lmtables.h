#pragma once
// The translation engines' two tables, and how readers share the first.
//
// ReplacementQueue (REPLACEMENTQ): source texts and their replacements, in
// ascending order of the source (case-sensitive, trailing blanks ignored).
// A program asks for a translation of every text it shows, from every
// thread, so the table is built to be read without a lock: what readers see
// is an immutable Table, published as a whole through a Published<Table>.
// Every change (a load, an addition, a removal, emptying it) builds the next
// Table and publishes it; a reader sees the old one or the new one, never one
// being changed, and the old one goes once no reader holds it any longer.
// A Table keeps its entries as records packed back to back in the order of
// their hash, with a small directory of where each bucket begins, so that a
// lookup waits for one fetch from memory however large the file is. The
// rows in ascending order, which only walks by row number need, are sorted
// by the writer when first asked for. A bulk load stages its records and
// builds the Table once at the end; of equal sources the last added stays,
// so a later addition replaces an earlier one. What a load builds and drops
// is mapped apart and given back whole (Block), so a loaded table costs the
// program about its own size.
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
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "platform/rt/queue.h"
#include "platform/rt/string.h"

namespace lm {

// The length of a text without its trailing blanks. Texts looked up mostly
// end in something else: that is told without a call.
inline std::size_t clippedLength(std::string_view text) {
  return text.empty() || text.back() != ' ' ? text.size() : rt::clipLength(text);
}

// The lookup key of a text: its first 255 characters without trailing blanks.
inline std::string_view lookupKey(std::string_view text) {
  text = text.substr(0, 255);
  return text.substr(0, rt::clipLength(text));
}

// The hash of a key, which the table and the not-found queue share: a text
// that is not found is hashed once for both. It reads the text eight bytes
// at a time and folds each word in with one wide multiplication, so a hit
// spends few instructions on it; its low bits pick a bucket and its high
// bits make a record's tag, and both are well mixed.
inline std::uint64_t keyHash(std::string_view key) {
  constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull;
  auto mix = [](std::uint64_t a, std::uint64_t b) {
    unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
  };
  auto word = [](const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  };
  auto half = [](const char* at) {
    std::uint32_t w;
    std::memcpy(&w, at, 4);
    return static_cast<std::uint64_t>(w);
  };
  const char* p = key.data();
  std::size_t n = key.size();
  std::uint64_t h = k1 ^ (n * k0);
  for (std::size_t left = n; left > 8; left -= 8, p += 8) h = mix(h ^ word(p), k0);
  // The last one to eight bytes; with eight or more, the last word whole.
  std::uint64_t last = 0;
  if (n >= 8)
    last = word(key.data() + n - 8);
  else if (n >= 4)
    last = half(p) << 32 | half(p + n - 4);
  else if (n > 0)
    last = std::uint64_t(static_cast<unsigned char>(p[0])) << 16 |
           std::uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 | static_cast<unsigned char>(p[n - 1]);
  return mix(h ^ last, k1 ^ n);
}

// The string engine's Detail: nothing beside the texts.
struct NoDetail {
  static int compare(const NoDetail&, const NoDetail&) { return 0; }
  static std::size_t hash(const NoDetail&) { return 0; }
  static constexpr long kFields = 0;
  std::string field(long) const { return {}; }
};

// The readers' index into a slot array, taken from the address of the
// caller's frame: every thread runs on a stack of its own, so readers on
// different threads mostly count in different cache lines, and a lookup asks
// for no thread-local storage. Two threads that meet in one slot only share
// its line; the count stays right.
inline unsigned readerSlot() {
  auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return static_cast<unsigned>(((frame >> 16) * 0x9E3779B97F4A7C15ull) >> 58);
}

// One object of type T that readers use without a lock while a writer
// replaces it as a whole. A reader counts itself in its slot, under the
// parity of the current epoch, for as long as it holds the object. A writer
// swaps the pointer, moves the epoch on, and waits until no reader is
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

// Memory of its own for one table or one step of building it. A large block
// is mapped from the system and given back whole when it goes, so that what a
// load builds and drops does not stay with the allocator as freed memory in
// the program's heap. A block read at random places or filled bit by bit
// (`largePages`) asks for large pages where the system gives them on
// request: a lookup then rarely waits for the page tables as well as for its
// record, and filling it meets a page fault every 2 MB instead of every
// 4 KB. Fails with std::bad_alloc.
class Block {
 public:
  Block() = default;
  explicit Block(std::size_t size, bool largePages = false) : size_(size) {
    if (size >= kMapped) {
      void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (at == MAP_FAILED) throw std::bad_alloc();
      if (largePages) ::madvise(at, size, MADV_HUGEPAGE);  // a hint: refused, the block still serves
      data_ = static_cast<char*>(at);
    } else if (size > 0) {
      data_ = new char[size];
    }
  }
  ~Block() { release(); }
  Block(Block&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  Block& operator=(Block&& o) noexcept {
    if (this != &o) {
      release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  // A block whose bytes are all zero: a mapped one comes so from the system.
  static Block zeroed(std::size_t size, bool largePages = false) {
    Block b(size, largePages);
    if (size < kMapped && size > 0) std::memset(b.data_, 0, size);
    return b;
  }
  char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The block as n values of a trivial type T.
  template <class T>
  T* as() const {
    static_assert(std::is_trivial_v<T>);
    return reinterpret_cast<T*>(data_);
  }

 private:
  static constexpr std::size_t kMapped = 256 * 1024;
  void release() {
    if (!data_) return;
    if (size_ >= kMapped)
      ::munmap(data_, size_);
    else
      delete[] data_;
    data_ = nullptr;
  }
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Memory for many small pieces that go together: pieces are cut from
// blocks of growing size (Block), so that collecting them asks the system
// for a few large blocks, and emptying the arena gives them all back.
class Arena {
 public:
  // Room for `size` bytes aligned to `align` (a power of two at most 16).
  void* allocate(std::size_t size, std::size_t align) {
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || at + size > blocks_.back().size()) {
      std::size_t want = blocks_.empty() ? kFirst : std::min(2 * blocks_.back().size(), kLargest);
      blocks_.emplace_back(std::max(want, size), true);
      fill_.push_back(0);
      at = 0;
    }
    used_ = at + size;
    fill_.back() = used_;
    return blocks_.back().data() + at;
  }
  void release() {
    blocks_.clear();
    fill_.clear();
    used_ = 0;
  }
  // Calls f(data, used) for each block, in the order they were taken: the
  // pieces lie in each in the order they were cut.
  template <class F>
  void forEachBlock(F&& f) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) f(blocks_[b].data(), fill_[b]);
  }

 private:
  static constexpr std::size_t kFirst = 64 * 1024, kLargest = 8 * 1024 * 1024;
  std::vector<Block> blocks_;
  std::vector<std::size_t> fill_;
  std::size_t used_ = 0;
};

// An entry as a table stores it, in one piece: a tag (eight bits of its
// hash), the source's length (one byte), the replacement's (two bytes, or
// FFFFh and four more), the Detail's bytes, the source, the replacement.
// Records lie back to back, so a search walks them in the order they lie.
template <std::size_t kDetail>
struct Record {
  static constexpr std::uint16_t kLong = 0xFFFF;
  static std::size_t head(std::size_t replacement) { return replacement >= kLong ? 8 : 4; }
  static std::size_t sizeOf(std::size_t source, std::size_t replacement) {
    return head(replacement) + kDetail + source + replacement;
  }
  // Writes the record at `to` and returns its size.
  static std::size_t put(char* to, std::uint8_t tag, std::string_view source, std::string_view replacement,
                         const void* detail) {
    to[0] = static_cast<char>(tag);
    to[1] = static_cast<char>(source.size());
    std::uint16_t n = replacement.size() >= kLong ? kLong : static_cast<std::uint16_t>(replacement.size());
    std::memcpy(to + 2, &n, 2);
    std::size_t at = 4;
    if (n == kLong) {
      auto length = static_cast<std::uint32_t>(replacement.size());
      std::memcpy(to + 4, &length, 4);
      at = 8;
    }
    if constexpr (kDetail > 0) std::memcpy(to + at, detail, kDetail);
    at += kDetail;
    // An empty text may have no storage at all: copying from its null data is
    // undefined even for no bytes.
    if (!source.empty()) std::memcpy(to + at, source.data(), source.size());
    at += source.size();
    if (!replacement.empty()) std::memcpy(to + at, replacement.data(), replacement.size());
    return at + replacement.size();
  }

  // A record read in place.
  struct View {
    const char* at;
    std::uint8_t tag() const { return static_cast<std::uint8_t>(at[0]); }
    std::size_t sourceLength() const { return static_cast<unsigned char>(at[1]); }
    std::size_t replacementLength() const {
      std::uint16_t n;
      std::memcpy(&n, at + 2, 2);
      if (n != kLong) return n;
      std::uint32_t length;
      std::memcpy(&length, at + 4, 4);
      return length;
    }
    std::size_t headSize() const {
      std::uint16_t n;
      std::memcpy(&n, at + 2, 2);
      return n == kLong ? 8 : 4;
    }
    const char* detail() const { return at + headSize(); }
    std::string_view source() const { return {at + headSize() + kDetail, sourceLength()}; }
    std::string_view replacement() const {
      return {at + headSize() + kDetail + sourceLength(), replacementLength()};
    }
    std::size_t size() const { return headSize() + kDetail + sourceLength() + replacementLength(); }
  };
};

// One state of the translation table. Its records lie back to back grouped
// by bucket (a bucket is the low bits of the key's hash), and a directory of
// 32-bit offsets says where each bucket's records begin. The directory is
// small enough to stay in the cache, so a search waits for one fetch from
// memory: the first lines of its bucket, which hold the record it wants in
// the common case. Table and directory are one block, released whole.
template <class Detail>
class BasicTable {
  static_assert(std::is_trivially_copyable_v<Detail>);

 public:
  static constexpr std::size_t kDetail = std::is_empty_v<Detail> ? 0 : sizeof(Detail);
  using Rec = Record<kDetail>;

  // An entry read from the table: its Detail and its texts, valid while the table is.
  class Entry : public Detail {
   public:
    Entry() = default;
    explicit Entry(const char* record) : text_(record) {
      if constexpr (kDetail > 0) std::memcpy(static_cast<Detail*>(this), view().detail(), kDetail);
    }
    std::string_view SOURCE() const { return view().source(); }
    std::string_view REPLACEMENT() const { return view().replacement(); }
    const char* record() const { return text_; }

   private:
    typename Rec::View view() const { return {text_}; }
    const char* text_ = nullptr;
  };
  // What a search found: the entry's record.
  struct Found {
    const char* text = nullptr;
    explicit operator bool() const { return text != nullptr; }
    std::string_view REPLACEMENT() const { return typename Rec::View{text}.replacement(); }
    Detail detail() const {
      Detail d;
      if constexpr (kDetail > 0) std::memcpy(&d, typename Rec::View{text}.detail(), kDetail);
      return d;
    }
  };

  // The hash of a key (a clipped text of at most 255 characters) with its Detail.
  static std::uint64_t hashOf(std::string_view key, const Detail& detail) {
    return keyHash(key) ^ Detail::hash(detail);
  }
  static std::uint8_t tagOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> 56); }

  std::size_t size() const { return count_; }
  // The entry whose source is `key` (clipped) and whose Detail's key part is `detail`'s.
  Found find(std::string_view key, const Detail& detail) const { return find(key, detail, hashOf(key, detail)); }
  // The same, with the hash of the two (hashOf) given.
  Found find(std::string_view key, const Detail& detail, std::uint64_t hash) const {
    std::size_t bucket = hash & mask_;
    const char* at = records_ + dir_[bucket];
    const char* end = records_ + dir_[bucket + 1];
    std::uint8_t tag = tagOf(hash);
    while (at < end) {
      typename Rec::View r{at};
      if (r.tag() == tag && r.sourceLength() == key.size() &&
          (key.empty() || std::memcmp(r.source().data(), key.data(), key.size()) == 0)) {
        Found found{at};
        if (Detail::compare(found.detail(), detail) == 0) return found;
      }
      at += r.size();
    }
    return {};
  }
  // Calls f(record) for each record, in the order they lie.
  template <class F>
  void forEach(F&& f) const {
    for (const char *at = records_, *end = records_ + dir_[mask_ + 1]; at < end; at += typename Rec::View{at}.size())
      f(at);
  }
  // The records' bytes and the directory's, for the memory a table holds.
  std::size_t bytes() const { return block_.size(); }

 private:
  template <class>
  friend class BasicReplacementQueue;
  static constexpr std::uint32_t kEmpty[2] = {0, 0};
  Block block_;
  const std::uint32_t* dir_ = kEmpty;
  const char* records_ = nullptr;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

// The translation table as its writer sees it: a queue whose buffer is
// filled and added, and whose rows are read by number in ascending order of
// the key. Every change publishes a new Table to the readers. Bound to an
// engine's Published, the queue publishes "no table" when it goes.
//
// A bulk load appends records to a staging area of its own and builds the
// next Table from the current one and them at its end; a single addition or
// removal builds it at once. Either way, of two entries with one key the
// later one stays. The rows in key order are sorted when first asked for
// after a change: lookups never need them, and a load does not wait for them.
template <class Detail>
class BasicReplacementQueue {
 public:
  using Table = BasicTable<Detail>;
  using Entry = typename Table::Entry;
  using Rec = typename Table::Rec;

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
  // Entry `row` (1-based) in key order, valid until the next change.
  Entry entry(long row) {
    settle();
    return Entry(table().records_ + rows()[static_cast<std::size_t>(row - 1)]);
  }
  // Room for about n more rows in the load that follows.
  void reserve(std::size_t n) { expected_ = n; }

  // The row of the entry whose source equals `key` (trailing blanks ignored)
  // and whose Detail's key part equals `detail`'s, 0 when none.
  long find(std::string_view key, const Detail& detail = Detail{}) {
    settle();
    key = key.substr(0, rt::clipLength(key));
    auto found = table().find(key, detail);
    if (!found) return 0;
    const auto& order = rows();
    Entry wanted(found.text);
    auto at = std::lower_bound(order.begin(), order.end(), wanted, [this](std::uint32_t row, const Entry& e) {
      return compareEntries(Entry(table().records_ + row), e) < 0;
    });
    return static_cast<long>(at - order.begin()) + 1;
  }
  // The buffer, after the entries there are; while `bulk`, staged until the
  // load ends (the next sort or read).
  void add(bool bulk) {
    const Detail& detail = buffer;
    std::string_view source = std::string_view(buffer.SOURCE).substr(0, 255);
    std::size_t size = Rec::sizeOf(source.size(), buffer.REPLACEMENT.size());
    if (size > kMaxBytes) throw std::bad_alloc();
    char* to = staging_.room(size, expected_);
    staging_.used(Rec::put(to, 0, source, buffer.REPLACEMENT, &detail));
    if (bulk) return;
    try {
      settle();
    } catch (...) {
      staging_.drop(size);  // an addition that failed leaves nothing behind
      throw;
    }
  }
  void remove(long row) {
    settle();
    if (row < 1 || row > static_cast<long>(table().size())) return;
    publish(build(table(), table().records_ + rows()[static_cast<std::size_t>(row - 1)]));
  }
  // Ends a load: the staged entries join the table.
  void sort() { settle(); }
  // Empties the table; its records go with the last reader of the old one.
  void free() {
    staging_ = {};
    expected_ = 0;
    publish(std::make_unique<Table>());
  }

 private:
  // Records stay below 4 GB in all, as the directory's offsets need.
  static constexpr std::size_t kMaxBytes = 0xFFFFFFFFu;

  // Records appended during a load, in blocks of growing size.
  class Staging {
   public:
    char* room(std::size_t size, std::size_t expected) {
      if (blocks_.empty() || blocks_.back().size() - last_ < size) {
        std::size_t want = std::max<std::size_t>(kFirst, blocks_.empty() ? std::min(expected * 64, kLargest)
                                                                      : std::min(2 * blocks_.back().size(), kLargest));
        blocks_.emplace_back(std::max(want, size));
        fill_.push_back(0);
        last_ = 0;
      }
      return blocks_.back().data() + last_;
    }
    void used(std::size_t size) {
      last_ += size;
      fill_.back() = last_;
      ++count_;
    }
    // Takes back the record last added, of `size` bytes.
    void drop(std::size_t size) {
      last_ -= size;
      fill_.back() = last_;
      --count_;
    }
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    template <class F>
    void forEach(F&& f) const {
      for (std::size_t b = 0; b < blocks_.size(); ++b)
        for (const char *at = blocks_[b].data(), *end = at + fill_[b]; at < end; at += typename Rec::View{at}.size())
          f(at);
    }

   private:
    static constexpr std::size_t kFirst = 16 * 1024, kLargest = 8 * 1024 * 1024;
    std::vector<Block> blocks_;
    std::vector<std::size_t> fill_;
    std::size_t last_ = 0, count_ = 0;
  };

  const Table& table() const { return *published_->get(); }
  void publish(std::unique_ptr<Table> next) {
    sorted_ = false;
    published_->publish(std::move(next));
  }
  void settle() {
    if (staging_.empty()) return;
    auto next = build(table(), nullptr);
    staging_ = {};
    expected_ = 0;
    publish(std::move(next));
  }

  static std::size_t bucketsFor(std::size_t n) {
    std::size_t buckets = 1;
    while (buckets < n) buckets *= 2;
    return buckets;
  }
  // The next Table: the records of `now` but `skip`, then the staged ones;
  // of equal keys the last stays. Its working space is mapped apart and goes
  // when it returns.
  std::unique_ptr<Table> build(const Table& now, const char* skip) {
    struct Item {
      const char* record;
      std::uint64_t hash;
      std::uint32_t size;
      std::uint32_t alive;
    };
    std::size_t n = now.size() + staging_.count();
    Block itemBlock(n * sizeof(Item));
    Item* items = itemBlock.as<Item>();
    std::size_t count = 0;
    auto take = [&](const char* at) {
      if (at == skip) return;
      typename Rec::View r{at};
      Entry e(at);
      items[count++] = {at, Table::hashOf(r.source(), e), static_cast<std::uint32_t>(r.size()), 1};
    };
    now.forEach(take);
    staging_.forEach(take);
    n = count;
    std::size_t buckets = bucketsFor(n);
    std::size_t mask = buckets - 1;
    // Items by bucket, each bucket in the items' order: ends[b] is where
    // bucket b ends, and bucket b begins where b - 1 ends.
    Block orderBlock(n * sizeof(std::uint32_t)), endBlock(buckets * sizeof(std::uint32_t));
    auto* order = orderBlock.as<std::uint32_t>();
    auto* ends = endBlock.as<std::uint32_t>();
    std::fill(ends, ends + buckets, 0u);
    for (std::size_t i = 0; i < n; ++i) ++ends[items[i].hash & mask];
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b < buckets; ++b) sum = ends[b] += sum;
    for (std::size_t b = buckets; b-- > 0;) ends[b] = b ? ends[b - 1] : 0;  // now where each begins
    for (std::size_t i = 0; i < n; ++i) order[ends[items[i].hash & mask]++] = static_cast<std::uint32_t>(i);
    // An item is dropped when a later one of its bucket has its key.
    std::size_t bytes = 0, alive = 0;
    for (std::size_t b = 0, begin = 0; b < buckets; begin = ends[b++])
      for (std::size_t i = begin; i < ends[b]; ++i) {
        Item& x = items[order[i]];
        for (std::size_t j = i + 1; j < ends[b] && x.alive; ++j) {
          const Item& y = items[order[j]];
          if (y.hash == x.hash && sameKey(x.record, y.record)) x.alive = 0;
        }
        if (!x.alive) continue;
        bytes += x.size;
        ++alive;
      }
    if (bytes > kMaxBytes) throw std::bad_alloc();
    auto next = std::make_unique<Table>();
    std::size_t dirBytes = (buckets + 1) * sizeof(std::uint32_t);
    next->block_ = Block(dirBytes + bytes, true);
    auto* dir = next->block_.template as<std::uint32_t>();
    char* records = next->block_.data() + dirBytes;
    std::size_t at = 0;
    for (std::size_t b = 0, begin = 0; b < buckets; begin = ends[b++]) {
      dir[b] = static_cast<std::uint32_t>(at);
      for (std::size_t i = begin; i < ends[b]; ++i) {
        const Item& x = items[order[i]];
        if (!x.alive) continue;
        std::memcpy(records + at, x.record, x.size);
        records[at] = static_cast<char>(Table::tagOf(x.hash));
        at += x.size;
      }
    }
    dir[buckets] = static_cast<std::uint32_t>(at);
    next->dir_ = dir;
    next->records_ = records;
    next->mask_ = mask;
    next->count_ = alive;
    return next;
  }
  static bool sameKey(const char* a, const char* b) {
    Entry x(a), y(b);
    return x.SOURCE() == y.SOURCE() && Detail::compare(x, y) == 0;
  }
  static int compareEntries(const Entry& a, const Entry& b) {
    int c = rt::compareBlankPadded(a.SOURCE(), b.SOURCE());
    return c ? c : Detail::compare(a, b);
  }
  // The records' offsets in key order.
  const std::vector<std::uint32_t>& rows() {
    if (!sorted_) {
      const Table& t = table();
      rows_.clear();
      rows_.reserve(t.size());
      t.forEach([&](const char* at) { rows_.push_back(static_cast<std::uint32_t>(at - t.records_)); });
      std::sort(rows_.begin(), rows_.end(), [&t](std::uint32_t a, std::uint32_t b) {
        return compareEntries(Entry(t.records_ + a), Entry(t.records_ + b)) < 0;
      });
      sorted_ = true;
    }
    return rows_;
  }

  std::unique_ptr<Published<Table>> own_;  // when the queue stands alone
  Published<Table>* published_;
  Staging staging_;
  std::size_t expected_ = 0;
  std::vector<std::uint32_t> rows_;
  bool sorted_ = false;
};

using ReplacementQueue = BasicReplacementQueue<NoDetail>;
using StringTable = ReplacementQueue::Table;

// The not-found queue. Its buffer is SOURCE and the Detail's fields, which
// the queue inherits. A text that is not found is looked for here on every
// lookup of it, so the queue is a flat hash table: a slot holds the entry's
// address and part of its hash, and the entry holds its whole hash (the one
// the translation table's search used) and its text.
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
    return add(key, detail, hashOf(key, detail));
  }
  // The same for a key of at most 255 characters, with its hash as the
  // translation table's hashOf gives it: a text the table did not find.
  bool add(std::string_view key, const Detail& detail, std::uint64_t hash) {
    if (find(key, detail, hash)) return false;
    if (2 * (count_ + 1) > slotCount_) grow();
    void* at = store_.allocate(sizeof(Item) + key.size(), alignof(Item));
    auto* item = new (at) Item;
    static_cast<Detail&>(*item) = detail;
    item->hash = hash;
    item->length = static_cast<std::uint8_t>(key.size());
    std::memcpy(item + 1, key.data(), key.size());
    ++count_;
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
    count_ = 0;
    slotBlock_ = {};
    slots_ = nullptr;
    slotCount_ = 0;
    store_.release();
    ordered_ = true;
    changed();
  }

  long RECORDS() const override { return static_cast<long>(count_); }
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
  // An entry: its Detail, its hash (so that growing reads no text) and its
  // text's length, the text right behind it.
  struct Item : Detail {
    std::uint64_t hash = 0;
    std::uint8_t length = 0;
    std::string_view source() const { return {reinterpret_cast<const char*>(this + 1), length}; }
  };
  static constexpr std::uint64_t kTag = 0xFFFFull << 48;
  static std::uint64_t hashOf(std::string_view key, const Detail& detail) {
    return keyHash(key) ^ Detail::hash(detail);
  }
  const Item* find(std::string_view key, const Detail& detail, std::uint64_t hash) const {
    if (!slotCount_) return nullptr;
    std::size_t mask = slotCount_ - 1;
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
    std::size_t mask = slotCount_ - 1;
    std::size_t at = hash & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = (hash & kTag) | address;
  }
  void grow() {
    slotCount_ = std::max<std::size_t>(16, 2 * slotCount_);
    slotBlock_ = Block::zeroed(slotCount_ * sizeof(std::uint64_t), true);
    slots_ = slotBlock_.as<std::uint64_t>();
    forEachItem([this](const Item* item) { place(item, item->hash); });
  }

  // Calls f(item) for each entry, in the order they came: as the store cut them.
  template <class F>
  void forEachItem(F&& f) const {
    store_.forEachBlock([&](const char* data, std::size_t used) {
      for (std::size_t at = 0; at < used;) {
        const auto* item = reinterpret_cast<const Item*>(data + at);
        f(item);
        at = (at + sizeof(Item) + item->length + alignof(Item) - 1) & ~(alignof(Item) - 1);
      }
    });
  }

  // The entries in ascending order, sorted when first asked for after a change.
  const std::vector<const Item*>& inOrder() const {
    if (!ordered_) {
      sorted_.clear();
      sorted_.reserve(count_);
      forEachItem([this](const Item* item) { sorted_.push_back(item); });
      std::sort(sorted_.begin(), sorted_.end(), [](const Item* a, const Item* b) {
        int c = rt::compareBlankPadded(a->source(), b->source());
        return c ? c < 0 : Detail::compare(*a, *b) < 0;
      });
      ordered_ = true;
    }
    return sorted_;
  }

  Arena store_;                    // the entries and their texts
  std::size_t count_ = 0;           // entries
  Block slotBlock_;                 // the slots, each an entry's address and part of its hash
  std::uint64_t* slots_ = nullptr;
  std::size_t slotCount_ = 0;
  mutable std::vector<const Item*> sorted_;
  mutable bool ordered_ = true;
  long pointer_ = 0;
};

using NotFoundQueue = BasicNotFoundQueue<NoDetail>;

}  // namespace lm
