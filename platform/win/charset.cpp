/*
 * Builds three 256-entry tables once, on first use, and answers every Windows-1252 case and class
 * question by indexing them with the byte. Each case pair sets both mappings and both class bits
 * together, so a paired letter maps back to itself through upper-casing and then lower-casing.
 * Bytes outside any pair map to themselves and have no class bits.
 */
#include "platform/win/charset.h"

#include <array>

namespace win {
namespace {

struct Tables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
  std::array<unsigned char, 256> cls{};  // 1 upper, 2 lower, 4 alpha
  Tables() {
    // Identity first, so digits, punctuation and unpaired bytes are left unchanged by both
    // mappings.
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
    auto pair = [this](int up, int lo) {
      upper[lo] = static_cast<unsigned char>(up);
      lower[up] = static_cast<unsigned char>(lo);
      cls[up] = 1 | 4;
      cls[lo] = 2 | 4;
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    pair(0x8A, 0x9A);  // S caron
    pair(0x8C, 0x9C);  // OE
    pair(0x8E, 0x9E);  // Z caron
    pair(0x9F, 0xFF);  // Y diaeresis
    // Skipping 0xD7 leaves both it and its would-be partner 0xF7 unpaired and without class bits.
    for (int c = 0xC0; c <= 0xDE; ++c)
      if (c != 0xD7) pair(c, c + 32);
    // Lower-case letters with no upper-case partner in this code page.
    for (int c : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) cls[c] = 2 | 4;
  }
};

const Tables& tables() {
  // The function-local static is built once, even when the first calls come from several threads.
  static const Tables t;
  return t;
}

}  // namespace

unsigned char cp1252Upper(unsigned char c) { return tables().upper[c]; }
unsigned char cp1252Lower(unsigned char c) { return tables().lower[c]; }
bool cp1252IsAlpha(unsigned char c) { return tables().cls[c] & 4; }
bool cp1252IsUpper(unsigned char c) { return tables().cls[c] & 1; }
bool cp1252IsLower(unsigned char c) { return tables().cls[c] & 2; }
bool cp1252IsAlphaNumeric(unsigned char c) { return cp1252IsAlpha(c) || (c >= '0' && c <= '9'); }

bool cp1252EqualNoCase(std::string_view a, std::string_view b) {
  // Texts of different lengths are never equal, since the mapping is byte for byte.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (cp1252Upper(static_cast<unsigned char>(a[i])) != cp1252Upper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace win
