#pragma once
// Record layouts: the field types of a record and the field table that the
// file drivers read and write it by.
//
// A layout is a plain struct of record fields (rt::String<N>, rt::CString<N>,
// rt::Byte, rt::Short, rt::UShort, rt::Long, rt::ULong, arrays and nested
// group structs) with a describe() member naming each field; the struct is
// the record's fixed-length byte image:
//
//   struct TypeRec {
//     rt::String<255> Lookup; rt::String<1> LuHotKey; rt::String<255> Replacement;
//     rt::String<1> RepHotKey; rt::String<8> EntryType;
//     template <class D> void describe(D& d) {
//       d("Lookup", Lookup)("LuHotKey", LuHotKey)("Replacement", Replacement)
//        ("RepHotKey", RepHotKey)("EntryType", EntryType);
//     }
//   };
//
// The description must name every byte of the record exactly once: a field
// left out would otherwise open and read back blank without a word. A layout
// that does not is refused with std::logic_error the first time it is used.

#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/string.h"
#include "platform/rt/types.h"

namespace rt {

// ---- record field types ----
// Numbers of one byte alignment, so that a record struct has exactly the
// runtime's field widths with no gaps between fields.
template <class T>
class Num {
 public:
  using value_type = T;
  Num() { std::memset(b_, 0, sizeof(T)); }
  Num(long v) { set(v); }  // NOLINT: a field takes any number, cut to its width
  Num& operator=(long v) { set(v); return *this; }
  operator long() const { T v; std::memcpy(&v, b_, sizeof(T)); return static_cast<long>(v); }  // NOLINT
  Num& operator+=(long v) { set(long(*this) + v); return *this; }
  Num& operator-=(long v) { set(long(*this) - v); return *this; }
  Num& operator++() { return *this += 1; }
  Num& operator--() { return *this -= 1; }

 private:
  void set(long v) { T t = static_cast<T>(v); std::memcpy(b_, &t, sizeof(T)); }
  unsigned char b_[sizeof(T)];
};
using Byte = BYTE;
using Short = Num<SHORT>;
using UShort = Num<USHORT>;
using Long = Num<LONG>;
using ULong = Num<ULONG>;

// How a field is stored: unsigned or signed integers of 1, 2 or 4 bytes, a
// blank-padded or a zero-terminated text, or a group of fields.
enum class FieldType { U8, I16, U16, I32, U32, Text, CText, Group };

// Inline: record codecs ask it for every field of every record.
inline bool isNumeric(FieldType t) {
  return t == FieldType::U8 || t == FieldType::I16 || t == FieldType::U16 || t == FieldType::I32 ||
         t == FieldType::U32;
}

struct Field {
  std::string label;        // as declared, without the prefix ("Lookup")
  FieldType type;
  std::size_t offset;       // in the record
  std::size_t size;         // of one element
  std::size_t dim = 1;      // array entries
  std::string name;         // external name, blank when none
  int group = -1;           // index of the enclosing group field
};

// The field table of a record: groups and leaves in declaration order.
class Layout {
 public:
  std::size_t length = 0;
  std::vector<Field> fields;
  // Case-insensitive; a label may carry a prefix ("LTF:Lookup"). -1 when absent.
  int find(std::string_view label) const;
  // The leaf field that starts at this offset, -1 when none.
  int leafAt(std::size_t offset) const;
  // Throws std::logic_error unless the leaves cover bytes 0 to length once each.
  void checkCoverage(const char* record) const;
};

// Builds a Layout from a record's describe(): d(label, field[, external name])
// for each field and d.group(label, groupStruct, [&]{ ...inner fields... }).
class Describer {
 public:
  Describer(const void* base, Layout& out) : base_(static_cast<const char*>(base)), out_(out) {}
  template <std::size_t N>
  Describer& operator()(const char* label, String<N>& f, const char* name = "") {
    return add(label, &f, FieldType::Text, N, 1, name);
  }
  template <std::size_t N>
  Describer& operator()(const char* label, CString<N>& f, const char* name = "") {
    return add(label, &f, FieldType::CText, N, 1, name);
  }
  Describer& operator()(const char* label, Byte& f, const char* name = "") {
    return add(label, &f, FieldType::U8, 1, 1, name);
  }
  Describer& operator()(const char* label, Short& f, const char* name = "") {
    return add(label, &f, FieldType::I16, 2, 1, name);
  }
  Describer& operator()(const char* label, UShort& f, const char* name = "") {
    return add(label, &f, FieldType::U16, 2, 1, name);
  }
  Describer& operator()(const char* label, Long& f, const char* name = "") {
    return add(label, &f, FieldType::I32, 4, 1, name);
  }
  Describer& operator()(const char* label, ULong& f, const char* name = "") {
    return add(label, &f, FieldType::U32, 4, 1, name);
  }
  // An array field (DIM): the elements' type and width with its count.
  template <class T, std::size_t D>
  Describer& operator()(const char* label, T (&arr)[D], const char* name = "") {
    (*this)(label, arr[0], name);
    out_.fields.back().dim = D;
    return *this;
  }
  template <class G, class Inner>
  Describer& group(const char* label, G& g, Inner&& inner) {
    add(label, &g, FieldType::Group, sizeof(G), 1, "");
    int saved = current_;
    current_ = static_cast<int>(out_.fields.size()) - 1;
    inner();
    current_ = saved;
    return *this;
  }

 private:
  Describer& add(const char* label, const void* at, FieldType t, std::size_t size, std::size_t dim,
                 const char* name);
  const char* base_;
  Layout& out_;
  int current_ = -1;
};

// The checked field table of a record type, built on first use.
template <class Rec>
const Layout& layoutOf() {
  static const Layout l = [] {
    Layout out;
    static Rec proto;
    Describer d(&proto, out);
    proto.describe(d);
    out.length = sizeof(Rec);
    out.checkCoverage(typeid(Rec).name());
    return out;
  }();
  return l;
}

// A number field's value in a record image, and its store (cut to the field's width).
long readNumber(const Field& f, const char* at);
void writeNumber(const Field& f, char* at, long long v);

}  // namespace rt
