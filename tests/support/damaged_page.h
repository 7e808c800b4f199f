#pragma once
// A record file with one page damaged, as a failing disk may leave it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

// Points the cells of the table page that holds `text` past the page's end:
// that page's records cannot be read ("database disk image is malformed"),
// while the file still opens.
inline void damagePageHolding(const std::string& path, const std::string& text) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 100u);
  const std::size_t page = static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
  bool damaged = false;
  for (std::size_t at = page; at + page <= bytes.size(); at += page) {  // page 1 holds the schema
    if (bytes[at] != 0x0D || bytes.substr(at, page).find(text) == std::string::npos) continue;  // a table leaf
    const std::size_t cells = static_cast<unsigned char>(bytes[at + 3]) << 8 | static_cast<unsigned char>(bytes[at + 4]);
    std::fill_n(bytes.begin() + static_cast<long>(at + 8), 2 * cells, '\xFF');
    damaged = true;
  }
  ASSERT_TRUE(damaged) << "no table page holds " << text;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
