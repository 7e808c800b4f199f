#pragma once
// A record file with one page damaged, as a failing disk may leave it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// Gives the table page that holds `text` a page type no page has: that
// page's records cannot be read ("database disk image is malformed"), while
// the file still opens. (Cell offsets past the page's end would not do: the
// reader masks them into the page and may read on, whatever lies there.)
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
    bytes[at] = '\x01';
    damaged = true;
  }
  ASSERT_TRUE(damaged) << "no table page holds " << text;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
