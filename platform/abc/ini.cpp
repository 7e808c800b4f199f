/*
 * Saves and restores a procedure's window position and size as four INI entries under its name,
 * and reads or writes plain section and entry values, all in FileName.
 */
#include "platform/abc/ini.h"

#include "platform/rt/ini.h"
#include "platform/rt/string.h"

namespace abc {

namespace {
constexpr std::pair<const char*, long> kPlaces[] = {
    {"XPos", rt::PROP_Xpos}, {"YPos", rt::PROP_Ypos}, {"Width", rt::PROP_Width}, {"Height", rt::PROP_Height}};
}

void IniClass::Fetch(std::string_view procedure, rt::Window& w) {
  for (auto [entry, prop] : kPlaces) {
    std::string v = rt::GETINI(procedure, entry, std::nullopt, FileName);
    // A missing or non-numeric entry leaves that property as it is, so a window with nothing saved
    // keeps its own placement.
    if (!v.empty() && rt::NUMERIC(v)) w.set(0, prop, rt::toLong(v));
  }
}

void IniClass::Update(std::string_view procedure, rt::Window& w) {
  for (auto [entry, prop] : kPlaces) rt::PUTINI(procedure, entry, std::to_string(w.getLong(0, prop)), FileName);
}

std::string IniClass::Fetch(std::string_view section, std::string_view entry, std::string_view deflt) {
  return rt::GETINI(section, entry, deflt, FileName);
}

void IniClass::Update(std::string_view section, std::string_view entry, std::string_view value) {
  rt::PUTINI(section, entry, value, FileName);
}

}  // namespace abc
