/*
 * Small helpers the procedure libraries call: path splitting built on trailing-blank trimming
 * (CLEN feeds EXTRACTNAME and EXTRACTPATH), an OK/Cancel box, trace and redisplay calls into the
 * runtime, and hexadecimal parsing. GetLocales uses that parsing to turn each system locale
 * identifier into a number before it asks for the locale's names. It gathers every row first and
 * may sort them, and only then copies each row into the queue's record and adds it, so the queue
 * receives the rows in their final order.
 */
#include "platform/v63/v63.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/rt/equates.h"
#include "platform/rt/message.h"
#include "platform/rt/trace.h"
#include "platform/rt/window.h"
#include "platform/win/nls.h"

namespace v63 {

// Counts back over blanks only, so a trailing tab still counts as text; an empty or all-blank text
// gives 0.
long CLEN(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return static_cast<long>(n);
}

namespace {
// The position just after the path's last separator ("\", "/" or a drive's ":").
std::size_t nameStart(std::string_view path) {
  std::size_t p = path.find_last_of("\\/:");
  // With no separator the whole text is the name; for "C:\App\app.ltf" the last "\" is at 6, so
  // the name starts at 7.
  return p == std::string_view::npos ? 0 : p + 1;
}
}  // namespace

std::string EXTRACTNAME(std::string_view path) {
  // Trimming first keeps trailing blanks out of the name.
  path = path.substr(0, static_cast<std::size_t>(CLEN(path)));
  return std::string(path.substr(nameStart(path)));
}

std::string EXTRACTPATH(std::string_view path) {
  path = path.substr(0, static_cast<std::size_t>(CLEN(path)));
  std::size_t start = nameStart(path);
  // A bare name has no folder part.
  if (start == 0) return {};
  std::string folder(path.substr(0, start));
  // Keep the separator of a root ("\" or "C:\") and a bare drive ("C:").
  if (folder.back() == ':' || folder == "\\" || folder == "/" || (folder.size() == 3 && folder[1] == ':'))
    return folder;
  // The folder still ends in its separator: "C:\App\" becomes "C:\App", while "C:\" (size 3) and
  // "C:" were returned whole above.
  folder.pop_back();
  return folder;
}

long OkCancel(std::string_view text, std::string_view title, long option1, long, long, long, long, long) {
  // Only option1 is read, and only the value 2 changes anything (the question icon).
  long answer = rt::MESSAGE(text, title, option1 == 2 ? rt::ICON_Question : rt::ICON_None,
                            rt::ButtonSet(rt::BUTTON_OK | rt::BUTTON_CANCEL), rt::BUTTON_OK);
  // Any answer other than OK, such as closing the box, counts as Cancel.
  return answer == rt::BUTTON_OK ? rt::BUTTON_OK : rt::BUTTON_CANCEL;
}

void E(std::string_view text, long) { rt::debugOutput(text); }

void D(long field, long) {
  // With no target window nothing is redisplayed; the mode argument is not used.
  if (rt::Window* w = rt::TARGET()) w->DISPLAY(field);
}

unsigned long HexToDec(long length, std::string_view hex) {
  // A negative length means no limit, and a length beyond the text changes nothing.
  if (length >= 0 && static_cast<std::size_t>(length) < hex.size()) hex = hex.substr(0, static_cast<std::size_t>(length));
  std::size_t i = 0;
  while (i < hex.size() && hex[i] == ' ') ++i;
  // The prefix is recognised only right after the leading blanks.
  if (i + 1 < hex.size() && hex[i] == '0' && (hex[i + 1] == 'x' || hex[i + 1] == 'X')) i += 2;
  unsigned long value = 0;
  for (; i < hex.size(); ++i) {
    char c = hex[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    value = (value << 4) | static_cast<unsigned long>(d);
    // The mask keeps 32 bits, so a long text keeps only its last eight digits: "123456789" gives
    // 0x23456789.
    value &= 0xFFFFFFFFul;
  }
  return value;
}

unsigned long HexToDec(std::string_view hex) { return HexToDec(-1, hex); }

long GetLocales(rt::Queue<LocaleRow>& queue, long sorted) {
  std::vector<LocaleRow> rows;
  win::EnumSystemLocalesA(
      [&](const char* id) {
        win::LCID lcid = static_cast<win::LCID>(HexToDec(id));
        auto name = win::GetLocaleInfoA(lcid, win::LOCALE_SENGLANGUAGE);
        auto country = win::GetLocaleInfoA(lcid, win::LOCALE_SENGCOUNTRY);
        auto abbrev = win::GetLocaleInfoA(lcid, win::LOCALE_SABBREVLANGNAME);
        // A locale with no English language name is skipped; returning true lets the enumeration
        // go on.
        if (!name) return true;
        LocaleRow r;
        // Language "English" and country "United States" give "English (United States)"; an empty
        // country adds nothing.
        r.LOCALENAME = *name + (country && !country->empty() ? " (" + *country + ")" : std::string());
        r.SLANGUAGE = abbrev.value_or("");
        char text[9];
        // Printed without leading zeros, so 0x409 becomes "409"; nine bytes hold eight digits and
        // the terminator.
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(lcid));
        r.LOCALEID = text;
        rows.push_back(r);
        return true;
      },
      win::LCID_INSTALLED);
  if (sorted == 1)
    std::stable_sort(rows.begin(), rows.end(), [](const LocaleRow& a, const LocaleRow& b) {
      // The stable sort keeps locales with equal names in enumeration order; when sorted is not 1
      // the rows stay in that order.
      return rt::compareBlankPadded(a.LOCALENAME.str(), b.LOCALENAME.str()) < 0;
    });
  for (const auto& r : rows) {
    // The row is copied into the queue's own record, which ADD then appends after the entries
    // already there.
    static_cast<LocaleRow&>(queue) = r;
    queue.ADD();
  }
  // This counts only the rows added by this call, not the queue's total.
  return static_cast<long>(rows.size());
}

std::string VXDC_VERSION() { return "6.3-0004"; }
std::string VXFD_VERSION() { return "6.3-0004"; }

}  // namespace v63
