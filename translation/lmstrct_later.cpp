// The string translator's built-in control/property table, which INIT loads
// into CONTROLSQ.

#include <cstdint>

#include "translation/lmstrct.h"

namespace lm {

// The built-in control/property table: 45 rows of (control type, property).
std::string_view LMSTRCT::CONTROLTABLE() {
  // Built once, on the first call, and kept for the program's life, so the returned view stays
  // valid after the call.
  static const std::string table = [] {
    constexpr long Text = rt::PROP_Text, Msg = rt::PROP_Msg, Tip = rt::PROP_Tip, Format = rt::PROP_Format;
    const long rows[][2] = {
        {9, Text},  {9, Msg},   {9, Tip},    {12, Text}, {12, Msg}, {12, Tip},    {34, Format}, {34, Text},
        {15, Text}, {15, Format}, {15, Msg}, {15, Tip},  {8, Msg},  {8, Text},    {8, Tip},     {13, Text},
        {13, Msg},  {13, Tip},  {14, Msg},   {14, Tip},  {14, Format}, {11, Text}, {11, Msg},   {11, Tip},
        {10, Text}, {21, Text}, {21, Msg},   {21, Tip},  {16, Text}, {16, Msg},   {16, Tip},    {2, Text},
        {1, Text},  {38, Text}, {38, Msg},   {38, Tip},  {17, Msg}, {17, Tip},    {19, Text},   {19, Msg},
        {19, Tip},  {20, Text}, {20, Msg},   {20, Tip},  {4, Tip},
    };
    // Each row becomes four bytes, the control type and then the property, so 45 rows give 180
    // bytes; LOADCONTROLSQ reads them back in steps of four.
    std::string out;
    for (const auto& r : rows)
      for (long v : r) {
        // Only the low 16 bits of a value are kept, low byte first: type 9 gives the bytes 09h,
        // 00h.
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
      }
    return out;
  }();
  return table;
}

}  // namespace lm
