#pragma once
// The translation engines' two tables.
//
// ReplacementQueue (REPLACEMENTQ): source texts and their replacements, kept
// in ascending order of the source (case-sensitive, trailing blanks ignored)
// and searched by bisection. Each entry holds its replacement at exactly its
// clipped length, cut from the table's own text store. A bulk load appends
// and sorts once at the end; a sort keeps the last of equal sources, so a
// later addition replaces an earlier one. Beside the entries the table keeps each source's first 24 characters as
// numbers that order as the text does, so that a search or a sort compares
// whole texts only when those characters are the same.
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
// and, for the not-found queue,
//   static std::size_t hash(const Detail&)             // of the key part
//   static constexpr long kFields; std::string field(long i) const  // its fields, for display
//
// Neither locks: the engine holds its lock around every use.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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

template <class Detail>
class BasicReplacementQueue {
 public:
  // The queue's buffer, filled before add(): the texts and the Detail's fields.
  struct Buffer : Detail {
    std::string SOURCE;       // the key: at most 255 characters, clipped
    std::string REPLACEMENT;  // clipped
  } buffer;
  // An entry: its Detail, and its source and replacement side by side in the
  // table's text store.
  class Entry : public Detail {
   public:
    std::string_view SOURCE() const { return {text_, sourceLength_}; }
    std::string_view REPLACEMENT() const { return {text_ + sourceLength_, length_ - sourceLength_}; }

   private:
    friend class BasicReplacementQueue;
    const char* text_ = nullptr;
    std::uint32_t sourceLength_ = 0, length_ = 0;
  };

  long RECORDS() const { return static_cast<long>(rows_.size()); }
  // Entry `row` (1-based).
  const Entry& entry(long row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
  void reserve(std::size_t n) {
    rows_.reserve(n);
    keys_.reserve(n);
  }

  // The row of the entry whose source equals `key` (and whose Detail's key
  // part equals `detail`'s), 0 when none.
  long find(std::string_view key, const Detail& detail = Detail{}) {
    if (unsorted_) sort();
    Prefix p = Prefix::of(key);
    std::size_t at = lowerBound(p, key, detail);
    if (at == rows_.size() || compareAt(at, p, key, detail) != 0) return 0;
    return static_cast<long>(at) + 1;
  }
  // The buffer at its sorted place (after equal keys); appended while `bulk`.
  void add(bool bulk) {
    const Detail& detail = buffer;
    Prefix p = Prefix::of(buffer.SOURCE);
    bool last = rows_.empty() || compareAt(rows_.size() - 1, p, buffer.SOURCE, detail) < 0;
    std::size_t at = last || bulk ? rows_.size() : upperBound(p, buffer.SOURCE, detail);
    if (!last && bulk) unsorted_ = true;  // out of order, or a key to replace: the sort sees to it
    Entry e = store(buffer.SOURCE, buffer.REPLACEMENT);
    static_cast<Detail&>(e) = detail;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), e);
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(at), p);
  }
  void remove(long row) {
    dead_ += rows_[static_cast<std::size_t>(row - 1)].length_;
    rows_.erase(rows_.begin() + (row - 1));
    keys_.erase(keys_.begin() + (row - 1));
    if (dead_ > kBlock && dead_ > stored_ - dead_) compact();
  }
  // Ascending order of the key; of equal keys the last added stays.
  void sort() {
    if (!unsorted_) return;
    std::size_t n = rows_.size();
    order_.resize(n);
    scratch_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = {keys_[i], static_cast<std::uint32_t>(i)};
    radixSort(order_.data(), scratch_.data(), n, 0);
    spareRows_.clear();
    spareKeys_.clear();
    spareRows_.reserve(rows_.capacity());
    spareKeys_.reserve(keys_.capacity());
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 1 < n && compareItems(order_[i], order_[i + 1]) == 0) {  // a later one follows
        dead_ += rows_[order_[i].row].length_;
        continue;
      }
      spareRows_.push_back(rows_[order_[i].row]);
      spareKeys_.push_back(order_[i].p);
    }
    rows_.swap(spareRows_);
    keys_.swap(spareKeys_);
    unsorted_ = false;
    if (dead_ > kBlock && dead_ > stored_ - dead_) compact();
  }
  // Empties the table. Its storage stays for the next load (FREE and LOAD
  // another file); it goes with the table.
  void free() {
    rows_.clear();
    keys_.clear();
    current_ = 0;
    next_ = blocks_.empty() ? nullptr : blocks_[0].data.get();
    left_ = blocks_.empty() ? 0 : blocks_[0].size;
    stored_ = dead_ = 0;
    unsorted_ = false;
  }

 private:
  int compareAt(std::size_t row, const Prefix& p, std::string_view key, const Detail& detail) const {
    int c = compare(keys_[row], p);
    if (!c) c = rt::compareBlankPadded(rows_[row].SOURCE(), key);
    return c ? c : Detail::compare(rows_[row], detail);
  }
  // The first row not before the key, and the first row after it.
  std::size_t lowerBound(const Prefix& p, std::string_view key, const Detail& d) const { return bound(p, key, d, false); }
  std::size_t upperBound(const Prefix& p, std::string_view key, const Detail& d) const { return bound(p, key, d, true); }
  std::size_t bound(const Prefix& p, std::string_view key, const Detail& detail, bool after) const {
    std::size_t lo = 0, hi = rows_.size();
    while (lo < hi) {
      std::size_t mid = lo + (hi - lo) / 2;
      int c = compareAt(mid, p, key, detail);
      if (c < 0 || (after && c == 0))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // A row to sort: its prefix and where it stands now.
  struct Item {
    Prefix p;
    std::uint32_t row;
  };
  int compareItems(const Item& a, const Item& b) const {
    int c = compare(a.p, b.p);
    if (!c) c = rt::compareBlankPadded(rows_[a.row].SOURCE(), rows_[b.row].SOURCE());
    return c ? c : Detail::compare(rows_[a.row], rows_[b.row]);
  }
  // Sorts n items whose prefixes agree before character `from`, by source
  // and then by row (so the last of equal sources ends last). A load sorts
  // tens of thousands of rows at once: distributing them by the prefix's
  // characters spares most of the text comparisons.
  void radixSort(Item* a, Item* scratch, std::size_t n, std::size_t from) const {
    auto byText = [this](const Item& x, const Item& y) {
      int c = compareItems(x, y);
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
        if (start[b + 1] - start[b] > 1) radixSort(a + start[b], scratch, start[b + 1] - start[b], at + 1);
      return;
    }
    std::sort(a, a + n, byText);
  }

  // The text store: entries' texts are cut from large blocks, so that a load
  // of many entries costs few allocations. The text of a removed entry stays
  // until the dead text outweighs the live, when the store is rebuilt.
  static constexpr std::size_t kBlock = 64 * 1024;
  Entry store(std::string_view source, std::string_view replacement) {
    std::size_t n = source.size() + replacement.size();
    while (n > left_) {
      if (current_ + 1 < blocks_.size() && next_) {
        ++current_;
      } else {
        blocks_.push_back({std::unique_ptr<char[]>(new char[std::max(kBlock, n)]), std::max(kBlock, n)});
        current_ = blocks_.size() - 1;
      }
      next_ = blocks_[current_].data.get();
      left_ = blocks_[current_].size;
    }
    Entry e;
    std::memcpy(next_, source.data(), source.size());
    std::memcpy(next_ + source.size(), replacement.data(), replacement.size());
    e.text_ = next_;
    e.sourceLength_ = static_cast<std::uint32_t>(source.size());
    e.length_ = static_cast<std::uint32_t>(n);
    next_ += n;
    left_ -= n;
    stored_ += n;
    return e;
  }
  void compact() {
    auto old = std::move(blocks_);
    blocks_.clear();
    current_ = 0;
    next_ = nullptr;
    left_ = stored_ = dead_ = 0;
    for (auto& e : rows_) {
      Entry moved = store(e.SOURCE(), e.REPLACEMENT());
      static_cast<Detail&>(moved) = e;
      e = moved;
    }
  }

  std::vector<Entry> rows_;
  std::vector<Prefix> keys_;  // each row's prefix, beside it
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t current_ = 0;  // the block being filled
  char* next_ = nullptr;
  std::size_t left_ = 0, stored_ = 0, dead_ = 0;
  // The sort's working space, kept for the next sort.
  std::vector<Item> order_, scratch_;
  std::vector<Entry> spareRows_;
  std::vector<Prefix> spareKeys_;
  bool unsorted_ = false;
};

using ReplacementQueue = BasicReplacementQueue<NoDetail>;

// The not-found queue. Its buffer is SOURCE and the Detail's fields, which
// the queue inherits.
template <class Detail>
class BasicNotFoundQueue : public rt::QueueBase, public Detail {
 public:
  // The buffer: the entry GET loaded.
  rt::String<255> SOURCE;

  // Adds the key (a clipped text) with its Detail unless the pair is there;
  // true when added. A pair that is there keeps the Detail it came with.
  bool add(std::string_view key, const Detail& detail = Detail{}) {
    if (contains(key, detail)) return false;
    Item item;
    static_cast<Detail&>(item) = detail;
    if (!key.empty()) {
      auto* text = static_cast<char*>(store_.allocate(key.size(), 1));
      std::memcpy(text, key.data(), key.size());
      item.source = {text, key.size()};
    }
    set_->insert(item);
    ordered_ = false;
    changed();
    return true;
  }
  bool contains(std::string_view key, const Detail& detail = Detail{}) const {
    return set_->find(Probe{key, detail}) != set_->end();
  }
  void free() {
    sorted_.clear();
    set_.reset();
    store_.release();
    set_.emplace(0, Hash{}, Equal{}, &store_);
    ordered_ = true;
    changed();
  }

  long RECORDS() const override { return static_cast<long>(set_->size()); }
  long POINTER() const override { return pointer_; }
  long fieldCount() const override { return 1 + Detail::kFields; }
  std::string fieldText(long row, long field) const override {
    if (field < 1 || field > fieldCount() || row < 1 || row > RECORDS()) return {};
    const Item& item = *inOrder()[static_cast<std::size_t>(row - 1)];
    return field == 1 ? std::string(item.source) : item.field(field - 1);
  }
  void GET(long row) override {
    if (row < 1 || row > RECORDS()) {
      rt::setError(rt::err::NoEntry);
      return;
    }
    pointer_ = row;
    const Item& item = *inOrder()[static_cast<std::size_t>(row - 1)];
    SOURCE = item.source;
    static_cast<Detail&>(*this) = item;
    rt::clearError();
  }

 private:
  struct Item : Detail {
    std::string_view source;  // clipped, in the store: equal texts are equal strings
  };
  // What a lookup looks for, without building an Item.
  struct Probe {
    std::string_view source;
    const Detail& detail;
  };
  static std::string_view sourceOf(const Item& i) { return i.source; }
  static std::string_view sourceOf(const Probe& p) { return p.source; }
  static const Detail& detailOf(const Item& i) { return i; }
  static const Detail& detailOf(const Probe& p) { return p.detail; }
  struct Hash {
    using is_transparent = void;
    template <class K>
    std::size_t operator()(const K& k) const {
      return std::hash<std::string_view>()(sourceOf(k)) ^ Detail::hash(detailOf(k));
    }
  };
  struct Equal {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return sourceOf(a) == sourceOf(b) && Detail::compare(detailOf(a), detailOf(b)) == 0;
    }
  };

  // The entries in ascending order, sorted when first asked for after a change.
  const std::vector<const Item*>& inOrder() const {
    if (!ordered_) {
      sorted_.clear();
      for (const auto& i : *set_) sorted_.push_back(&i);
      std::sort(sorted_.begin(), sorted_.end(), [](const Item* a, const Item* b) {
        int c = rt::compareBlankPadded(a->source, b->source);
        return c ? c < 0 : Detail::compare(*a, *b) < 0;
      });
      ordered_ = true;
    }
    return sorted_;
  }

  using Set = std::pmr::unordered_set<Item, Hash, Equal>;
  std::pmr::monotonic_buffer_resource store_;  // the entries and their texts; before the set, which uses it
  std::optional<Set> set_{std::in_place, 0, Hash{}, Equal{}, &store_};
  mutable std::vector<const Item*> sorted_;
  mutable bool ordered_ = true;
  long pointer_ = 0;
};

using NotFoundQueue = BasicNotFoundQueue<NoDetail>;

}  // namespace lm
