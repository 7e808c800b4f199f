#pragma once
// LMPICCT: rewrites date, time and number pictures into the conventions of a
// Windows locale, and supplies that locale's day and month names, time text
// and long date. The locale's values live in the group IG, loaded from the
// Windows locale tables by LCID or from an ".nls" file (section "Intl").
//
// Every result is returned by value (clipped, at most 64 characters), so
// objects may be used from several threads and a result survives later calls.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "translation/nlsgt.h"

namespace lm {

// Picture option bits (ENTRYFLAGS, DISPLAYFLAGS and the flags arguments).
namespace picflag {
inline constexpr std::uint32_t TwoDigitYear = 0x1;
inline constexpr std::uint32_t FourDigitYear = 0x2;
inline constexpr std::uint32_t NoDayName = 0x4;
inline constexpr std::uint32_t FullDayName = 0x8;
inline constexpr std::uint32_t AbbrevDayName = 0x10;
inline constexpr std::uint32_t FullMonthName = 0x20;
inline constexpr std::uint32_t AbbrevMonthName = 0x40;
inline constexpr std::uint32_t MonthYearOnly = 0x80;
inline constexpr std::uint32_t UpperNames = 0x100;
inline constexpr std::uint32_t Currency = 0x200;
inline constexpr std::uint32_t NoCurrencySymbol = 0x400;
inline constexpr std::uint32_t NoSign = 0x800;
inline constexpr std::uint32_t CurrencyPlaces = 0x1000;
inline constexpr std::uint32_t BlankFill = 0x2000;
inline constexpr std::uint32_t BlankWhenZero = 0x4000;
inline constexpr std::uint32_t HourLeadingZero = 0x8000;
inline constexpr std::uint32_t Seconds = 0x80000;
inline constexpr std::uint32_t Hundredths = 0x100000;
inline constexpr std::uint32_t SignParentheses = 0x400000;
inline constexpr std::uint32_t LeadingMinus = 0x800000;
inline constexpr std::uint32_t TrailingMinus = 0x1000000;
}  // namespace picflag

// LASTERRORCODE values.
namespace nlserr {
inline constexpr std::int32_t Ok = 0;
inline constexpr std::int32_t NoAbbrevLangName = 16;
inline constexpr std::int32_t NotInstalled = 17;
inline constexpr std::int32_t NotSupported = 18;
inline constexpr std::int32_t InvalidParameter = 19;
inline constexpr std::int32_t RegistryCorrupt = 20;
inline constexpr std::int32_t DateOutOfRange = 21;
inline constexpr std::int32_t NoLocale = 22;
}  // namespace nlserr

class LMPICCT {
 public:
  using BYTE = rt::BYTE;
  using LONG = rt::LONG;
  using ULONG = rt::ULONG;

  NLSGT IG;
  BYTE INITIALIZED = 0;
  rt::String<1082> CURRENTNLSFILE;
  ULONG CURRENTLCID = 0;
  // Atomic so that a shared object (the global one) may be read from threads
  // at once; each call still leaves its own outcome here.
  std::atomic<LONG> LASTERRORCODE{0};

  LMPICCT() = default;
  LMPICCT(const LMPICCT&) = delete;
  LMPICCT& operator=(const LMPICCT&) = delete;

  // ---- picture translation; flags omitted: ENTRYFLAGS (GETLONGDATEPIC: DISPLAYFLAGS)
  virtual std::string TRANSLATEPICTURE(std::string_view picture, std::optional<ULONG> flags = std::nullopt);
  // The date in the locale's long format (or the given Windows date picture), at most 30 characters.
  virtual std::string GETLONGDATE(LONG date, std::optional<std::string_view> format = std::nullopt);
  virtual std::string GETSHORTDATEPIC(std::optional<ULONG> flags = std::nullopt);
  virtual std::string GETLONGDATEPIC(std::optional<ULONG> flags = std::nullopt);
  virtual std::string GETNUMBERPIC(std::optional<BYTE> size = std::nullopt, std::optional<BYTE> places = std::nullopt,
                                   std::optional<std::string_view> fill = std::nullopt,
                                   std::optional<ULONG> flags = std::nullopt);
  virtual std::string GETDAYNAME(LONG date, ULONG flags);
  virtual std::string GETMONTHNAME(LONG date, ULONG flags);
  // Flags 0 take ENTRYFLAGS.
  virtual std::string GETTIMEPIC(ULONG flags);
  virtual std::string GETTIME(LONG time, ULONG flags);
  virtual void DROPFLAGS(ULONG& flags, ULONG bits);
  virtual void ADDFLAGS(ULONG& flags, ULONG bits);
  virtual ~LMPICCT() = default;

  // ---- locale data
  // Loads the locale (its currency values from currlcid, or from lcid when 0).
  // The result is INITIALIZED: 0 when the load failed, LASTERRORCODE then
  // telling why, and pictures are left as they are until a load succeeds.
  BYTE INIT(ULONG lcid, ULONG flags, ULONG currlcid, std::optional<std::string_view> sourcecurrency = std::nullopt);
  // Loads from an ".nls" file; the result is INITIALIZED (code 22: no such file).
  BYTE INIT(std::string_view nlsfile);
  void KILL();
  void SETLOCALE(ULONG lcid, ULONG currlcid);
  void SETLOCALE(std::string_view nlsfile);
  void SETCURRLCID(ULONG currlcid);
  void SETSOURCECURR(std::string_view symbol);
  void SETENTRYFLAGS(ULONG flags);
  void SETDISPLAYFLAGS(ULONG flags);
  // Fill a group from the Windows locale tables or from an ".nls" file; the
  // result is LASTERRORCODE.
  LONG GETNLSGROUP(NLSGT& group, ULONG lcid);
  LONG GETNLSGROUP(NLSGT& group, std::string_view nlsfile);
  void GETCURRENTNLSGROUP(NLSGT& group);
  BYTE SETNLSGROUP(const NLSGT& group);
  void CREATENLS(std::string_view nlsfile);
  LONG CURRENTLOCALE(std::string& nlsfile, ULONG& lcid);

 private:
  // A load into IG that fails leaves the object uninitialised.
  void loadIG(ULONG lcid);
  void loadIG(std::string_view nlsfile);
  std::string dateRules(std::string_view picture, ULONG& flags);
  std::string timeRules(std::string_view picture, ULONG& flags);
  std::string numberRules(std::string_view picture, ULONG flags, bool explicitFlags);
  std::string longDatePicture(ULONG flags);
  // A group's names as GETDAYNAME and GETMONTHNAME pick them.
  static std::string dayName(const NLSGT& group, LONG date, ULONG flags);
  static std::string monthName(const NLSGT& group, LONG date, ULONG flags);
};

// The value of a hexadecimal text ("0409", "040c"); digits of either case.
std::uint32_t HexToNumber(std::string_view text);
// The value as upper-case hexadecimal with leading zeros: exactly 4 digits
// when four is set, otherwise the given number of digits (at most 8).
std::string NumberToHex(std::uint32_t value, int digits, bool four);
// The locale check after a locale query: the calling thread's last Windows
// error mapped to a code (87 -> 19, 1009 -> 20), and with check set an LCID
// that is not supported (18) or not installed (17).
std::int32_t NlsError(std::uint32_t lcid, bool check);
// A locale item's text, with the thread's last error cleared first so that
// NlsError reports this query alone.
std::string GetLocaleText(std::uint32_t lcid, std::uint32_t item);

}  // namespace lm
