#pragma once
// QUEUE: an in-memory table whose buffer is the queue itself. Fields are the
// members of the record type; ADD/GET/PUT/DELETE move entries between the
// buffer and the table as the runtime does, POINTER() names the entry last
// touched, and errors go to the thread's error state (30 when there is no such
// entry).
//
//   struct LangRec { rt::String<120> LANGUAGE; long ICONNO = 0; };
//   rt::Queue<LangRec> q(&LangRec::LANGUAGE, &LangRec::ICONNO);  // fields a list may show
//   q.LANGUAGE = "English"; q.ADD();
//   q.SORT(rt::by(&LangRec::LANGUAGE));

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/string.h"

namespace rt {

namespace queue_detail {
template <class T>
std::string text(const T& v) {
  if constexpr (std::is_arithmetic_v<T>) return numberText(static_cast<double>(v));
  else if constexpr (std::is_convertible_v<const T&, std::string_view>) return std::string(std::string_view(v));
  else return std::string();
}
template <class T>
int compare(const T& a, const T& b) {
  if constexpr (std::is_arithmetic_v<T>) return a < b ? -1 : (b < a ? 1 : 0);
  else if constexpr (std::is_convertible_v<const T&, std::string_view>)
    return compareBlankPadded(std::string_view(a), std::string_view(b));
  else return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace queue_detail

// What a list (or any reader that does not know the record type) sees of a queue.
class QueueBase {
 public:
  virtual ~QueueBase() = default;
  virtual long RECORDS() const = 0;
  virtual long POINTER() const = 0;
  // Fields declared for display, 1-based; the text of a field of entry `row`
  // (blank when either is out of range).
  virtual long fieldCount() const = 0;
  virtual std::string fieldText(long row, long field) const = 0;
  // Loads entry `row` into the buffer.
  virtual void GET(long row) = 0;
  // The buffer's value of a displayed field (blank when out of range), and
  // where the field lives in the buffer (nullptr when out of range), so that
  // a reader can tell which variable a column shows.
  virtual std::string bufferText(long /*field*/) const { return {}; }
  virtual const void* fieldAddress(long /*field*/) const { return nullptr; }
  // Grows with every change of the table, so that a viewer can tell it must redraw.
  std::uint64_t version() const { return version_; }
  // Mark mode: the field a list marks rows in (Queue::markBy), read and
  // written in place; a queue without one marks nothing.
  virtual bool marks() const { return false; }
  virtual bool marked(long /*row*/) const { return false; }
  virtual void setMarked(long /*row*/, bool /*on*/) {}

 protected:
  void changed() { ++version_; }

 private:
  std::uint64_t version_ = 0;
};

// A sort order over a record type: fields compared in turn, each ascending
// unless wrapped in desc(). Queues remember the order they were last sorted
// in, so that a GET or ADD by the same key can bisect.
template <class R>
class QueueKey {
 public:
  // A key from a comparison of its own; it equals no other key.
  explicit QueueKey(std::function<int(const R&, const R&)> cmp) : cmp_(std::move(cmp)) {
    static std::atomic<unsigned long> next{0};
    id_ = "#" + std::to_string(++next);
  }
  QueueKey(std::function<int(const R&, const R&)> cmp, std::string id) : cmp_(std::move(cmp)), id_(std::move(id)) {}
  int operator()(const R& a, const R& b) const { return cmp_(a, b); }
  // Keys over the same fields in the same directions have the same id.
  const std::string& id() const { return id_; }

 private:
  std::function<int(const R&, const R&)> cmp_;
  std::string id_;
};

template <class R, class F>
struct DescendingField {
  F R::*member;
};
template <class R, class F>
DescendingField<R, F> desc(F R::*m) { return {m}; }

namespace queue_detail {
template <class R, class F>
int field(const R& a, const R& b, F R::*m) { return compare(a.*m, b.*m); }
template <class R, class F>
int field(const R& a, const R& b, DescendingField<R, F> d) { return -compare(a.*(d.member), b.*(d.member)); }
template <class P>
std::string memberId(P m, char dir) {
  std::string s(1, dir);
  s.append(reinterpret_cast<const char*>(&m), sizeof m);
  return s;
}
template <class R, class F>
std::string fieldId(F R::*m) { return memberId(m, '+'); }
template <class R, class F>
std::string fieldId(DescendingField<R, F> d) { return memberId(d.member, '-'); }
template <class T>
struct RecordOf;
template <class R, class F>
struct RecordOf<F R::*> { using type = R; };
template <class R, class F>
struct RecordOf<DescendingField<R, F>> { using type = R; };
}  // namespace queue_detail

template <class First, class... Rest>
auto by(First first, Rest... rest) {
  using R = typename queue_detail::RecordOf<First>::type;
  return QueueKey<R>([=](const R& a, const R& b) {
    int c = queue_detail::field(a, b, first);
    ((c = c ? c : queue_detail::field(a, b, rest)), ...);
    return c;
  }, (queue_detail::fieldId(first) + ... + queue_detail::fieldId(rest)));
}

template <class R>
class Queue : public R, public QueueBase {
 public:
  Queue() = default;
  // The fields a list shows, in column order.
  template <class... F>
  explicit Queue(F R::*... fields) {
    (fields_.push_back([fields](const R& r) { return queue_detail::text(r.*fields); }), ...);
    (addresses_.push_back([fields](const R& r) -> const void* { return &(r.*fields); }), ...);
  }
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  R& buffer() { return *this; }
  const R& buffer() const { return *this; }
  // The entry at row, without touching the buffer or POINTER.
  const R& entry(long row) const { return rows_.at(static_cast<std::size_t>(row - 1)); }

  // ADD(q): appends the buffer.
  void ADD() { insertAt(static_cast<long>(rows_.size()) + 1, false); }
  // ADD(q, pos): inserts before entry pos (past the end appends).
  void ADD(long pos) {
    pos = std::clamp(pos, 1L, static_cast<long>(rows_.size()) + 1);
    insertAt(pos, false);
  }
  // ADD(q, key): inserts after the entries that sort before or equal to the buffer.
  // Like the runtime, it bisects as though the table were in the key's order.
  void ADD(const QueueKey<R>& key) {
    bool keeps = rows_.empty() || sortedBy_ == key.id();
    auto it = std::upper_bound(rows_.begin(), rows_.end(), buffer(),
                               [&](const R& a, const R& b) { return key(a, b) < 0; });
    insertAt(static_cast<long>(it - rows_.begin()) + 1, true);
    sortedBy_ = keeps ? key.id() : std::string();
  }
  void GET(long row) override {
    if (row < 1 || row > static_cast<long>(rows_.size())) {
      setError(err::NoEntry);
      return;
    }
    buffer() = rows_[static_cast<std::size_t>(row - 1)];
    pointer_ = row;
    clearError();
  }
  // GET(q, key): the first entry equal to the buffer by the key.
  void GET(const QueueKey<R>& key) {
    long row = find(key);
    if (row == 0) {
      setError(err::NoEntry);
      return;
    }
    GET(row);
  }
  // The first entry equal to the buffer by the key, 0 when none; the buffer is not touched.
  long find(const QueueKey<R>& key) const {
    if (sortedBy_ == key.id()) {
      auto it = std::lower_bound(rows_.begin(), rows_.end(), buffer(),
                                 [&](const R& a, const R& b) { return key(a, b) < 0; });
      if (it != rows_.end() && key(*it, buffer()) == 0) return static_cast<long>(it - rows_.begin()) + 1;
      return 0;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (key(rows_[i], buffer()) == 0) return static_cast<long>(i) + 1;
    return 0;
  }
  // PUT(q): writes the buffer back to the entry last touched.
  void PUT() {
    if (!current()) return;
    rows_[static_cast<std::size_t>(pointer_ - 1)] = buffer();
    sortedBy_.clear();
    changed();
    clearError();
  }
  // DELETE(q): removes the entry last touched.
  void DELETE() {
    if (!current()) return;
    rows_.erase(rows_.begin() + (pointer_ - 1));
    changed();
    clearError();
  }
  void SORT(const QueueKey<R>& key) {
    std::stable_sort(rows_.begin(), rows_.end(), [&](const R& a, const R& b) { return key(a, b) < 0; });
    sortedBy_ = key.id();
    changed();
  }
  void FREE() {
    rows_.clear();
    pointer_ = 0;
    sortedBy_.clear();
    changed();
  }
  // CLEAR of the buffer: every field to its initial value.
  void CLEAR() { buffer() = R{}; }
  long RECORDS() const override { return static_cast<long>(rows_.size()); }
  long POINTER() const override { return pointer_; }
  long fieldCount() const override { return static_cast<long>(fields_.size()); }
  std::string fieldText(long row, long field) const override {
    if (row < 1 || row > RECORDS() || field < 1 || field > fieldCount()) return {};
    return fields_[static_cast<std::size_t>(field - 1)](rows_[static_cast<std::size_t>(row - 1)]);
  }
  std::string bufferText(long field) const override {
    if (field < 1 || field > fieldCount()) return {};
    return fields_[static_cast<std::size_t>(field - 1)](buffer());
  }
  const void* fieldAddress(long field) const override {
    if (field < 1 || field > fieldCount()) return nullptr;
    return addresses_[static_cast<std::size_t>(field - 1)](buffer());
  }
  // The numeric field a list in mark mode keeps each entry's mark in (1 marked, 0 not).
  template <class F>
  void markBy(F R::*field) {
    static_assert(std::is_arithmetic_v<F>, "a mark is a number");
    markGet_ = [field](const R& r) { return r.*field != 0; };
    markSet_ = [field](R& r, bool on) { r.*field = static_cast<F>(on ? 1 : 0); };
  }
  bool marks() const override { return static_cast<bool>(markGet_); }
  bool marked(long row) const override {
    return markGet_ && row >= 1 && row <= RECORDS() && markGet_(rows_[static_cast<std::size_t>(row - 1)]);
  }
  void setMarked(long row, bool on) override {
    if (!markSet_ || row < 1 || row > RECORDS()) return;
    markSet_(rows_[static_cast<std::size_t>(row - 1)], on);
    changed();
  }

 private:
  void insertAt(long pos, bool keepsOrder) {
    rows_.insert(rows_.begin() + (pos - 1), buffer());
    pointer_ = pos;
    if (!keepsOrder) sortedBy_.clear();
    changed();
    clearError();
  }
  bool current() {
    if (pointer_ < 1 || pointer_ > static_cast<long>(rows_.size())) {
      setError(err::NoEntry);
      return false;
    }
    return true;
  }

  std::vector<R> rows_;
  std::vector<std::function<std::string(const R&)>> fields_;
  std::vector<std::function<const void*(const R&)>> addresses_;
  std::function<bool(const R&)> markGet_;
  std::function<void(R&, bool)> markSet_;
  long pointer_ = 0;
  std::string sortedBy_;  // id of the key the table is in order of, empty when none
};

}  // namespace rt
