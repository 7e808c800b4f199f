#pragma once
// NLSGT: the values of one Windows locale as the locale picture translator
// keeps them, loads them from Windows or an ".nls" file and writes them back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rt/string.h"

namespace lm {

// One name in a row of fixed 13-character slots: element n of a name array
// is characters 13n-12 to 13n of the string it lies over.
class NameSlot {
 public:
  static constexpr std::size_t width = 13;
  explicit NameSlot(char* at) : at_(at) {}
  NameSlot& operator=(std::string_view name) {
    rt::String<width> s(name);
    std::copy_n(s.data(), width, at_);
    return *this;
  }
  std::string_view view() const { return std::string_view(at_, width); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string clip() const { return std::string(at_, rt::clipLength(view())); }
  friend bool operator==(const NameSlot& a, std::string_view b) { return rt::compareBlankPadded(a.view(), b) == 0; }

 private:
  char* at_;
};

struct NLSGT {
  rt::String<25> SCOUNTRY;
  std::int16_t ICOUNTRY = 0;
  rt::String<1> SLIST;
  std::uint8_t IMEASURE = 0;
  rt::String<1> SDECIMAL;
  rt::String<1> STHOUSAND;
  std::uint8_t IDIGITS = 0;
  std::uint8_t ILZERO = 0;
  std::uint8_t INEGNUMBER = 0;
  rt::String<6> SCURRENCY;
  std::uint8_t ICURRDIGITS = 0;
  std::uint8_t ICURRENCY = 0;
  std::uint8_t INEGCURRENCY = 0;
  rt::String<1> SDATE;
  rt::String<1> STIME;
  rt::String<10> SSHORTDATE;
  rt::String<40> SLONGDATE;
  std::uint8_t IDATE = 0;
  std::uint8_t ITIME = 0;
  std::uint8_t ITLZERO = 0;
  rt::String<2> S1159;
  rt::String<2> S2359;
  rt::String<25> SLANGUAGE;
  rt::String<25> SNATIVELANGNAME;
  rt::String<3> SABBREVLANGNAME;
  rt::String<5> ILANGUAGE;
  rt::String<25> SENGLANGUAGE;
  rt::String<25> SENGCOUNTRY;
  rt::String<25> SNATIVECTRYNAME;
  rt::String<156> MONSTR;     // MONARRAY: abbreviated month names
  rt::String<156> MONTHSTR;   // MONTHARRAY: month names
  rt::String<91> DAYSTR;      // DAYARRAY: day names, Sunday first
  rt::String<91> ABBREVDAYSTR;  // ABBREVDAYARRAY: abbreviated day names, Sunday first
  rt::String<6> SOURCECURRENCY;
  std::uint32_t CURRLCID = 0;
  std::uint32_t ENTRYFLAGS = 0;
  std::uint32_t DISPLAYFLAGS = 0;

  // The name arrays over their strings, 1-based as the runtime indexes them:
  // months 1 to 12, days 1 (Sunday) to 7; n must lie in that range.
  NameSlot MONARRAY(int n) { return slot(MONSTR.data(), n); }
  NameSlot MONTHARRAY(int n) { return slot(MONTHSTR.data(), n); }
  NameSlot DAYARRAY(int n) { return slot(DAYSTR.data(), n); }
  NameSlot ABBREVDAYARRAY(int n) { return slot(ABBREVDAYSTR.data(), n); }
  rt::String<NameSlot::width> MONARRAY(int n) const { return slot(MONSTR, n); }
  rt::String<NameSlot::width> MONTHARRAY(int n) const { return slot(MONTHSTR, n); }
  rt::String<NameSlot::width> DAYARRAY(int n) const { return slot(DAYSTR, n); }
  rt::String<NameSlot::width> ABBREVDAYARRAY(int n) const { return slot(ABBREVDAYSTR, n); }

  bool operator==(const NLSGT&) const = default;

 private:
  static NameSlot slot(char* row, int n) { return NameSlot(row + (n - 1) * NameSlot::width); }
  static std::string_view slot(std::string_view row, int n) {
    return row.substr((n - 1) * NameSlot::width, NameSlot::width);
  }
};

}  // namespace lm
