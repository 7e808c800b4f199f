/*
 * Implements the lookups, the coverage check and the byte-level number access behind layoutOf and
 * the record codecs. Describer::add turns each field of a describe() call into a Field, with its
 * offset taken from the record's start, and checkCoverage then proves that the leaves tile the
 * record.
 */
#include "platform/rt/layout.h"

#include <algorithm>
#include <stdexcept>

#include "platform/win/charset.h"

namespace rt {

namespace {
// Keeps what follows the last colon, so "LTF:Lookup" gives "Lookup"; a label without a colon comes
// back whole.
std::string_view withoutPrefix(std::string_view label) {
  auto c = label.rfind(':');
  return c == std::string_view::npos ? label : label.substr(c + 1);
}
}  // namespace

int Layout::find(std::string_view label) const {
  label = withoutPrefix(label);
  // Scans in declaration order, so the first field whose label matches wins.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (win::cp1252EqualNoCase(fields[i].label, label)) return static_cast<int>(i);
  return -1;
}

int Layout::leafAt(std::size_t offset) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].type != FieldType::Group && fields[i].offset == offset) return static_cast<int>(i);
  return -1;
}

void Layout::checkCoverage(const char* record) const {
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // [from, to) of each leaf
  for (const auto& f : fields)
    if (f.type != FieldType::Group) spans.emplace_back(f.offset, f.offset + f.size * f.dim);
  // Sorting by start lets one pass find gaps and overlaps: leaves [0,255) and [256,257) refuse
  // "bytes 255 to 255".
  std::sort(spans.begin(), spans.end());
  std::size_t at = 0;
  auto refuse = [&](const std::string& what) {
    throw std::logic_error(std::string("record layout ") + record + ": " + what);
  };
  for (const auto& [from, to] : spans) {
    if (from > at) refuse("bytes " + std::to_string(at) + " to " + std::to_string(from - 1) + " are not described");
    if (from < at) refuse("the field at byte " + std::to_string(from) + " overlaps another");
    at = to;
  }
  if (at != length)
    refuse(at < length ? "bytes " + std::to_string(at) + " to " + std::to_string(length - 1) + " are not described"
                       : "fields run past the record's end");
}

Describer& Describer::add(const char* label, const void* at, FieldType t, std::size_t size, std::size_t dim,
                          const char* name) {
  // The offset is the field's distance from the start of the record.
  Field f{std::string(withoutPrefix(label)), t, static_cast<std::size_t>(static_cast<const char*>(at) - base_),
          size, dim, name ? name : "", current_};
  out_.fields.push_back(std::move(f));
  return *this;
}

long readNumber(const Field& f, const char* at) {
  switch (f.type) {
    case FieldType::U8: return static_cast<unsigned char>(*at);
    case FieldType::I16: { SHORT v; std::memcpy(&v, at, 2); return v; }
    case FieldType::U16: { USHORT v; std::memcpy(&v, at, 2); return v; }
    case FieldType::I32: { LONG v; std::memcpy(&v, at, 4); return v; }
    case FieldType::U32: { ULONG v; std::memcpy(&v, at, 4); return static_cast<long>(v); }
    // Text and group fields read as 0.
    default: return 0;
  }
}

void writeNumber(const Field& f, char* at, long long v) {
  switch (f.type) {
    // Only the low bytes are kept: 70000 stored into a two-byte field becomes 4464.
    case FieldType::U8: *at = static_cast<char>(static_cast<unsigned char>(v)); break;
    case FieldType::I16: case FieldType::U16: { auto t = static_cast<USHORT>(v); std::memcpy(at, &t, 2); break; }
    case FieldType::I32: case FieldType::U32: { auto t = static_cast<ULONG>(v); std::memcpy(at, &t, 4); break; }
    default: break;
  }
}

}  // namespace rt
