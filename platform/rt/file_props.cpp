// The properties of files and keys that describe their layout.
#include "platform/rt/equates.h"
#include "platform/rt/file.h"

namespace rt {

// PROP_Components ignores index; other properties take a 1-based component index, give empty text
// outside 1..count, and report the field number 1-based (field 0 gives "1").
std::string Key::get(long prop, long index) const {
  if (prop == PROP_Components) return std::to_string(parts_.size());
  if (index < 1 || index > static_cast<long>(parts_.size())) return {};
  const Component& c = parts_[static_cast<std::size_t>(index - 1)];
  if (prop == PROP_Field) return std::to_string(c.field + 1);
  if (prop == PROP_Ascending) return c.descending ? "0" : "1";
  return {};
}

// An explicit prefix wins; otherwise it is the first key's label up to its first colon, so
// "CUS:ByName" gives "CUS", and a label without a colon gives empty.
std::string File::prefix() const {
  if (!prefix_.empty() || keys_.empty()) return prefix_;
  const std::string& label = keys_.front()->label();
  std::size_t colon = label.find(':');
  return colon == std::string::npos ? std::string() : label.substr(0, colon);
}

// Only PROP_Label is answered, for a 1-based field index; the label gains "prefix:" when a prefix
// exists.
std::string File::get(long prop, long index) const {
  if (prop != PROP_Label || index < 1 || index > static_cast<long>(layout_.fields.size())) return {};
  std::string p = prefix();
  const std::string& label = layout_.fields[static_cast<std::size_t>(index - 1)].label;
  return p.empty() ? label : p + ":" + label;
}

}  // namespace rt
