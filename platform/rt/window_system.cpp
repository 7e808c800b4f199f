// SYSTEM{...}: the process-wide properties.
#include <cmath>
#include <map>
#include <mutex>

#include "platform/rt/window.h"

namespace rt {

namespace {

// The process-wide property table, keyed by (property, index) and guarded by mu; a key never set
// reads back as an empty string.
struct SystemStore {
  std::mutex mu;
  std::map<std::pair<long, long>, std::string> props;
  SystemStore() { defaults(); }
  // Clears every property, including ones the program set, and then writes the defaults again;
  // reset runs it under the store's lock.
  void defaults() {
    props.clear();
    props[{PROP_FontName, 0}] = "Microsoft Sans Serif";
    props[{PROP_FontSize, 0}] = "8";
    props[{PROP_FontColor, 0}] = "-1";
    props[{PROP_FontStyle, 0}] = numberText(FONT_regular);
    props[{PROP_CharSet, 0}] = numberText(CHARSET_ANSI);
    props[{PROP_FontCharSet, 0}] = numberText(CHARSET_ANSI);
    props[{PROP_WindowFont, 0}] = "Microsoft Sans Serif";
  }
};
// Allocated on first use and never deleted, so calls made while other statics are being destroyed
// still find a live store.
SystemStore& systemStore() {
  static SystemStore* s = new SystemStore;
  return *s;
}

}  // namespace

std::string SystemProperties::get(long prop, long index) const {
  auto& s = systemStore();
  std::lock_guard lock(s.mu);
  auto it = s.props.find({prop, index});
  return it == s.props.end() ? std::string() : it->second;
}
// Reads the stored text as a number and rounds it to the nearest whole, so a stored "8" gives 8.
long SystemProperties::getLong(long prop, long index) const {
  return static_cast<long>(std::llround(toNumber(get(prop, index))));
}
void SystemProperties::set(long prop, std::string_view value, long index) {
  auto& s = systemStore();
  std::lock_guard lock(s.mu);
  s.props[{prop, index}] = std::string(value);
}
// Stores the number as its text, so get returns the text and getLong returns the same value.
void SystemProperties::set(long prop, long value, long index) { set(prop, numberText(static_cast<double>(value)), index); }
void SystemProperties::reset() {
  auto& s = systemStore();
  std::lock_guard lock(s.mu);
  s.defaults();
}

}  // namespace rt
