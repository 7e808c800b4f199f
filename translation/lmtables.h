#pragma once
// The string translator's two tables.
//
// ReplacementQueue (REPLACEMENTQ): source texts and their replacements, kept
// in ascending order of the source (case-sensitive, trailing blanks ignored)
// and searched by bisection. Each entry owns its replacement at exactly its
// clipped length. A bulk load appends and sorts once at the end; a sort keeps
// the last of equal sources, so a later addition replaces an earlier one.
//
// NotFoundQueue (NOTFOUNDQ): texts that were asked for and not found, in
// ascending order without duplicates. It is a queue as the export reads it:
// GET(row) loads entry `row` into the buffer SOURCE.
//
// Neither locks: the engine holds its lock around every use.

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/queue.h"
#include "platform/rt/string.h"

namespace lm {

// Orders texts as the runtime compares strings: trailing blanks do not count.
struct PaddedLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return rt::compareBlankPadded(a, b) < 0; }
};

// The lookup key of a text: its first 255 characters without trailing blanks.
inline std::string_view lookupKey(std::string_view text) {
  text = text.substr(0, 255);
  return text.substr(0, rt::clipLength(text));
}

class ReplacementQueue {
 public:
  struct Entry {
    std::string SOURCE;       // the key: at most 255 characters, clipped
    std::string REPLACEMENT;  // clipped
  };
  // The queue's buffer, filled before add().
  Entry buffer;

  long RECORDS() const { return static_cast<long>(rows_.size()); }
  // Entry `row` (1-based).
  const Entry& entry(long row) const { return rows_[static_cast<std::size_t>(row - 1)]; }

  // The row of the entry whose source equals `key`, 0 when none.
  long find(std::string_view key) {
    if (unsorted_) sort();
    auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                               [](const Entry& e, std::string_view k) { return PaddedLess()(e.SOURCE, k); });
    if (it == rows_.end() || rt::compareBlankPadded(it->SOURCE, key) != 0) return 0;
    return static_cast<long>(it - rows_.begin()) + 1;
  }
  // The buffer at its sorted place (after equal sources); appended while `bulk`.
  void add(bool bulk) {
    bool inOrder = rows_.empty() || !PaddedLess()(buffer.SOURCE, rows_.back().SOURCE);
    if (inOrder || bulk) {
      if (!inOrder) unsorted_ = true;
      rows_.push_back(buffer);
      return;
    }
    auto it = std::upper_bound(rows_.begin(), rows_.end(), buffer,
                               [](const Entry& a, const Entry& b) { return PaddedLess()(a.SOURCE, b.SOURCE); });
    rows_.insert(it, buffer);
  }
  void remove(long row) { rows_.erase(rows_.begin() + (row - 1)); }
  // Ascending order of the source; of equal sources the last added stays.
  void sort() {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Entry& a, const Entry& b) { return PaddedLess()(a.SOURCE, b.SOURCE); });
    std::vector<Entry> kept;
    kept.reserve(rows_.size());
    for (auto& e : rows_) {
      if (!kept.empty() && rt::compareBlankPadded(kept.back().SOURCE, e.SOURCE) == 0)
        kept.back() = std::move(e);
      else
        kept.push_back(std::move(e));
    }
    rows_ = std::move(kept);
    unsorted_ = false;
  }
  void free() {
    rows_.clear();
    rows_.shrink_to_fit();
    unsorted_ = false;
  }

 private:
  std::vector<Entry> rows_;
  bool unsorted_ = false;
};

class NotFoundQueue : public rt::QueueBase {
 public:
  // The buffer: the entry GET loaded.
  rt::String<255> SOURCE;

  // Adds the key unless it is there; true when added.
  bool add(std::string_view key) {
    if (set_.find(key) != set_.end()) return false;
    set_.emplace(key);
    invalidate();
    return true;
  }
  bool contains(std::string_view key) const { return set_.find(key) != set_.end(); }
  void free() {
    set_.clear();
    invalidate();
  }

  long RECORDS() const override { return static_cast<long>(set_.size()); }
  long POINTER() const override { return pointer_; }
  long fieldCount() const override { return 1; }
  std::string fieldText(long row, long field) const override {
    if (field != 1 || row < 1 || row > RECORDS()) return {};
    return *std::next(set_.begin(), row - 1);
  }
  // Walking the rows in order costs one step each.
  void GET(long row) override {
    if (row < 1 || row > RECORDS()) {
      rt::setError(rt::err::NoEntry);
      return;
    }
    if (pointer_ == 0 || row < pointer_) {
      at_ = set_.begin();
      pointer_ = 1;
    }
    at_ = std::next(at_, row - pointer_);
    pointer_ = row;
    SOURCE = *at_;
    rt::clearError();
  }

 private:
  void invalidate() {
    pointer_ = 0;
    changed();
  }
  std::set<std::string, PaddedLess> set_;
  std::set<std::string, PaddedLess>::const_iterator at_;
  long pointer_ = 0;
};

}  // namespace lm
