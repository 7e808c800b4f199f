#include <algorithm>
#include <cstring>
#include <string>

#include "platform/rt/file_codec.h"

namespace rt {

// A position is printable text that survives being stored in a STRING field:
// a tag, the record's pointer and the order's key values, with every byte
// outside the plain printable range (and the blank) escaped.

namespace {

void escapeInto(std::string& out, std::string_view v) {
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : v) {
    if (c > ' ' && c < 0x7F && c != '%' && c != '|') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A position may come from a stored field that anyone could have changed: a
// '%' not followed by two hex digits stays as it is.
std::string unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    int hi = v[i] == '%' && i + 2 < v.size() ? hexDigit(v[i + 1]) : -1;
    int lo = hi >= 0 ? hexDigit(v[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

}  // namespace

std::string encodePosition(const Layout& l, const std::vector<Key::Component>& parts, long long rid,
                           const char* image) {
  std::string out = "P|" + std::to_string(rid);
  for (const auto& c : parts) {
    const Field& fd = l.fields[c.field];
    out += '|';
    if (isNumeric(fd.type)) {
      out += std::to_string(readNumber(fd, image + fd.offset));
    } else {
      auto t = textOf(fd, image + fd.offset);
      escapeInto(out, t.substr(0, clipLength(t)));
    }
  }
  return out;
}

// Fills `image` with the key values of a position; false when it is not one.
bool decodePosition(const Layout& l, const std::vector<Key::Component>& parts, std::string_view pos,
                    long long& rid, std::string& image) {
  pos = pos.substr(0, clipLength(pos));
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    auto bar = pos.find('|', start);
    items.push_back(pos.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (items.size() < 2 || items[0] != "P") return false;
  try {
    rid = std::stoll(std::string(items[1]));
  } catch (...) {
    return false;
  }
  for (std::size_t n = 0; n < parts.size() && n + 2 < items.size(); ++n) {
    const Field& fd = l.fields[parts[n].field];
    char* at = image.data() + fd.offset;
    if (isNumeric(fd.type)) {
      writeNumber(fd, at, std::atoll(std::string(items[n + 2]).c_str()));
    } else {
      std::string v = unescape(items[n + 2]);
      v.resize(std::min(v.size(), fd.size));
      std::memset(at, fd.type == FieldType::CText ? 0 : ' ', fd.size);
      std::memcpy(at, v.data(), v.size());
    }
  }
  return true;
}

}  // namespace rt
