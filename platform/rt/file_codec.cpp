/*
 * Compares key components of two record images field by field. Numeric fields compare by their
 * read values; text fields go through textOf and then either the code page's upper case or a byte
 * comparison. Each result is negated for a descending component. compareParts stops at the first
 * component that differs, keyBlank asks whether every component is zero or blank, and clearField
 * writes low, blank or high values into every element of a field.
 */
#include "platform/rt/file_codec.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "platform/win/charset.h"

namespace rt {

std::string_view textOf(const Field& f, const char* at) {
  // A CSTRING ends at its first zero byte or at the field's size, whichever comes first; other
  // text keeps all its bytes.
  if (f.type == FieldType::CText) return {at, strnlen(at, f.size)};
  return {at, f.size};
}
int compareNoCase(std::string_view a, std::string_view b) {
  // The upper case of every byte, looked up: the database calls this for every comparison in an index.
  static const auto upper = [] {
    std::array<unsigned char, 256> u{};
    for (int c = 0; c < 256; ++c) u[c] = win::cp1252Upper(static_cast<unsigned char>(c));
    return u;
  }();
  // The shorter side reads as blanks past its end, so "ab" and "AB " compare equal.
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = upper[static_cast<unsigned char>(i < a.size() ? a[i] : ' ')];
    unsigned char cb = upper[static_cast<unsigned char>(i < b.size() ? b[i] : ' ')];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
int compareComponent(const Layout& l, const Key::Component& c, bool nocase, const char* a, const char* b) {
  const Field& f = l.fields[c.field];
  int r;
  if (isNumeric(f.type)) {
    long x = readNumber(f, a + f.offset), y = readNumber(f, b + f.offset);
    r = x < y ? -1 : x > y ? 1 : 0;
  } else {
    auto x = textOf(f, a + f.offset), y = textOf(f, b + f.offset);
    r = nocase ? compareNoCase(x, y) : compareBlankPadded(x, y);
  }
  return c.descending ? -r : r;
}

int compareParts(const Layout& l, const std::vector<Key::Component>& parts, bool nocase, int n, const char* a,
                 const char* b) {
  // Stops at n or at the key's last part, whichever comes first.
  for (int i = 0; i < n && i < static_cast<int>(parts.size()); ++i)
    if (int r = compareComponent(l, parts[i], nocase, a, b)) return r;
  return 0;
}

bool keyBlank(const Layout& l, const std::vector<Key::Component>& parts, const char* image) {
  for (const auto& c : parts) {
    const Field& f = l.fields[c.field];
    const char* at = image + f.offset;
    if (isNumeric(f.type) ? readNumber(f, at) != 0 : clipLength(textOf(f, at)) != 0) return false;
  }
  return true;
}

void clearField(const Field& fd, char* at, int how) {
  for (std::size_t e = 0; e < fd.dim; ++e, at += fd.size) {
    switch (fd.type) {
      case FieldType::Text: std::memset(at, how < 0 ? 0 : how > 0 ? 0xFF : ' ', fd.size); break;
      case FieldType::CText:
        std::memset(at, how > 0 ? 0xFF : 0, fd.size);
        // The last byte stays zero even for the highest value, so the text still ends inside the
        // field.
        at[fd.size - 1] = 0;
        break;
      case FieldType::U8: writeNumber(fd, at, how > 0 ? 255 : 0); break;
      case FieldType::I16: writeNumber(fd, at, how < 0 ? SHRT_MIN : how > 0 ? SHRT_MAX : 0); break;
      case FieldType::U16: writeNumber(fd, at, how > 0 ? USHRT_MAX : 0); break;
      case FieldType::I32: writeNumber(fd, at, how < 0 ? INT_MIN : how > 0 ? INT_MAX : 0); break;
      case FieldType::U32: writeNumber(fd, at, how > 0 ? UINT_MAX : 0); break;
      case FieldType::Group: break;
    }
  }
}
}  // namespace rt
