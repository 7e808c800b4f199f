/*
 * Keeps the runtime's locale settings in one process-wide store guarded by a shared mutex. LOCALE
 * calls and environment files write name/value pairs, and CLACASE, CLAMONTH, CLAMON, CLAAMPM and
 * CLABUTTON are also turned into case tables or parsed lists when set. Readers such as monthName
 * and buttonText take a shared lock and fall back to built-in English texts when an item is
 * missing or empty. The file reader sends every line through the single-setting LOCALE, so both
 * paths follow the same rules.
 */
#include "platform/rt/locale.h"

#include <array>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/win/charset.h"
#include "platform/win/chars.h"
#include "platform/win/lockedfile.h"

namespace rt {
namespace {

// The fallback month names; monthAbbrev uses their first three letters, e.g. "Sep".
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Indexed by StdButton's value, so this order must follow the enum's.
constexpr const char* kButtons[] = {"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"};

// Setting names compare by the code page's case, whatever the case table says.
std::string upperName(std::string_view s) { return win::CharUpperA(s); }

// For `Jan,"Feb, ""x""",Mar` this gives `Jan`, `Feb, "x"` and `Mar`; quoted items keep their
// spaces, while unquoted ones lose trailing spaces through CLIP.
std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> items;
  std::string cur;
  bool quoted = false;
  bool wasQuoted = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    char c = list[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < list.size() && list[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == '"' && CLIP(cur).empty()) {
      cur.clear();
      quoted = wasQuoted = true;
    } else if (c == ',') {
      items.push_back(wasQuoted ? cur : CLIP(cur));
      cur.clear();
      wasQuoted = false;
    } else if (!(wasQuoted && c == ' ')) {
      cur += c;
    }
  }
  // The last item is always pushed, so an empty list yields one empty item.
  items.push_back(wasQuoted ? cur : CLIP(cur));
  return items;
}

// values keeps every setting's raw text under its upper-cased name; upper and lower map each byte;
// the vectors hold the parsed lists.
struct Store {
  std::shared_mutex mu;
  std::map<std::string, std::string> values;
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
  std::vector<std::string> months, mons, ampm, buttons;

  Store() { resetTables(); }

  void resetTables() {
    for (int i = 0; i < 256; ++i) {
      upper[i] = win::cp1252Upper(static_cast<unsigned char>(i));
      lower[i] = win::cp1252Lower(static_cast<unsigned char>(i));
    }
  }

  // Callers hold the unique lock.
  void apply(const std::string& name, const std::string& value) {
    values[name] = value;
    if (name == "CLACASE") {
      // Each CLACASE setting starts again from the code-page tables, so a table set earlier does
      // not linger.
      resetTables();
      if (upperName(CLIP(value)) == "WINDOWS" || value.empty()) return;
      // "UPPERS,lowers": the n-th upper-case letter pairs with the n-th lower-case one.
      std::size_t comma = value.find(',');
      if (comma == std::string::npos) return;
      // A table of its own replaces the code page's pairs above 127; a-z stay.
      for (int i = 128; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
      std::string_view up(value.data(), comma);
      std::string_view lo = std::string_view(value).substr(comma + 1);
      std::size_t n = std::min(up.size(), lo.size());
      // Pairs by position: "XY,xy" sets upper['x'] = 'X' and lower['X'] = 'x'; characters past the
      // shorter half are ignored.
      for (std::size_t i = 0; i < n; ++i) {
        auto u = static_cast<unsigned char>(up[i]);
        auto l = static_cast<unsigned char>(lo[i]);
        upper[l] = u;
        lower[u] = l;
      }
    } else if (name == "CLAMONTH") {
      months = splitList(value);
    } else if (name == "CLAMON") {
      mons = splitList(value);
    } else if (name == "CLAAMPM") {
      // WINDOWS leaves the list empty, so amText and pmText fall back to "AM" and "PM".
      ampm = upperName(CLIP(value)) == "WINDOWS" ? std::vector<std::string>{} : splitList(value);
    } else if (name == "CLABUTTON") {
      buttons = splitList(value);
    }
  }
};

Store& store() {
  static Store s;
  return s;
}

std::string pick(const std::vector<std::string>& list, std::size_t i, std::string fallback) {
  // An empty item also falls back, so a list like ",,March" keeps the defaults for the blanks.
  if (i < list.size() && !list[i].empty()) return list[i];
  return fallback;
}

}  // namespace

void LOCALE(std::string_view name, std::string_view value) {
  auto& s = store();
  std::unique_lock lock(s.mu);
  // The name is clipped and upper-cased before storing; the value is kept exactly as given.
  s.apply(upperName(CLIP(name)), std::string(value));
}

bool LOCALE(std::string_view envFile) {
  const std::string disk = diskPath(envFile);
  // A FIFO would hold the open until a writer came, a device never end.
  if (int e = win::notRegularFile(disk)) {
    setFileError(e, envFile, disk);
    return false;
  }
  std::ifstream in(disk, std::ios::binary);
  if (!in) {
    setError(err::NoFile, envFile);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Drops the '\r' of CRLF line endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Lines without '=' or with a blank name are skipped; only the name is trimmed.
    std::string name = CLIP(LEFT(line.substr(0, eq)));
    if (name.empty()) continue;
    std::string value = line.substr(eq + 1);
    // A whole value between double quotes (the collating sequence) loses its
    // quotes, and a doubled quote inside stands for one.
    if (upperName(name) == "CLACOLSEQ" && value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      std::string inner;
      // For `"a""b"` the loop keeps a, one quote and b, giving `a"b`.
      for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        inner += value[i];
        if (value[i] == '"' && value[i + 1] == '"' && i + 2 < value.size()) ++i;
      }
      value = inner;
    }
    LOCALE(name, value);
  }
  // Success clears the error state even when the file set nothing.
  clearError();
  return true;
}

std::string localeSetting(std::string_view name) {
  auto& s = store();
  std::shared_lock lock(s.mu);
  auto it = s.values.find(upperName(CLIP(name)));
  return it == s.values.end() ? std::string() : it->second;
}

void resetLocale() {
  auto& s = store();
  std::unique_lock lock(s.mu);
  s.values.clear();
  s.resetTables();
  s.months.clear();
  s.mons.clear();
  s.ampm.clear();
  s.buttons.clear();
}

unsigned char upperChar(unsigned char c) { return store().upper[c]; }
unsigned char lowerChar(unsigned char c) { return store().lower[c]; }

std::string monthName(int month) {
  if (month < 1 || month > 12) return {};
  auto& s = store();
  std::shared_lock lock(s.mu);
  return pick(s.months, month - 1, kMonths[month - 1]);
}

std::string monthAbbrev(int month) {
  if (month < 1 || month > 12) return {};
  auto& s = store();
  std::shared_lock lock(s.mu);
  return pick(s.mons, month - 1, std::string(kMonths[month - 1]).substr(0, 3));
}

std::string amText() {
  auto& s = store();
  std::shared_lock lock(s.mu);
  return pick(s.ampm, 0, "AM");
}

std::string pmText() {
  auto& s = store();
  std::shared_lock lock(s.mu);
  return pick(s.ampm, 1, "PM");
}

std::string buttonText(StdButton b) {
  // The enum's value indexes both the CLABUTTON list and kButtons.
  auto i = static_cast<std::size_t>(b);
  auto& s = store();
  std::shared_lock lock(s.mu);
  return pick(s.buttons, i, kButtons[i]);
}

std::vector<std::string> localeList(std::string_view list) { return splitList(list); }

}  // namespace rt
