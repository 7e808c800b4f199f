// INI files: the input is the file. Reading, replacing an entry and deleting a
// section must agree with each other and leave every other section as it was;
// a file with a byte-order mark stays in its encoding, or is not changed.

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/textencoding.h"
#include "platform/win/charset.h"

namespace {

constexpr const char* kFile = "fuzz.ini";

using Contents = std::map<std::string, std::vector<rt::IniEntry>>;

std::string fileText() {
  std::ifstream in(kFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every section with its entries, each as GETINI must read it.
Contents contents() {
  Contents all;
  for (const auto& section : rt::iniSections(kFile)) {
    auto& entries = all[section];
    entries = rt::iniEntries(section, kFile);
    if (section.empty()) continue;
    for (const auto& e : entries)
      if (!e.name.empty())
        fuzz::check(rt::GETINI(section, e.name, std::nullopt, kFile) == e.value, "GETINI and iniEntries disagree");
  }
  return all;
}

bool sameEntries(const std::vector<rt::IniEntry>& a, const std::vector<rt::IniEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
  return true;
}

// The sections other than `changed` are as they were.
void othersKept(const Contents& before, const Contents& after, std::string_view changed) {
  for (const auto& [section, entries] : before) {
    if (win::cp1252EqualNoCase(section, changed)) continue;
    auto it = after.find(section);
    fuzz::check(it != after.end() && sameEntries(entries, it->second), "a write changed another section");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(fuzz::text(data, size));
  fuzz::writeFile(kFile, input);
  const rt::DecodedText read = rt::decodeText(input);
  Contents before = contents();

  if (!rt::PUTINI("Fuzz", "Key", "a value", kFile)) {
    fuzz::check(!read.exact && rt::ERRORCODE() == rt::err::BadFile, "PUTINI failed");
    fuzz::check(fileText() == input, "a refused change changed the file");
    return 0;
  }
  const rt::DecodedText written = rt::decodeText(fileText());
  fuzz::check(written.encoding == read.encoding && written.exact, "PUTINI changed the file's encoding");
  fuzz::check(rt::GETINI("Fuzz", "key", std::nullopt, kFile) == "a value", "PUTINI's value does not read back");
  Contents afterPut = contents();
  othersKept(before, afterPut, "Fuzz");

  if (!before.empty()) {
    const std::string& first = before.begin()->first;
    fuzz::check(rt::deleteIniSection(first, kFile), "deleteIniSection failed");
    Contents afterDelete = contents();
    if (!first.empty())
      for (const auto& [section, entries] : afterDelete)
        fuzz::check(!win::cp1252EqualNoCase(section, first), "a deleted section is still there");
    othersKept(afterPut, afterDelete, first);
  }
  return 0;
}
