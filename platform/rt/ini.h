#pragma once
// INI files as Windows' private-profile functions read and write them.
//
// Section and entry names match without regard to case (Windows-1252 case
// table) and without their surrounding blanks. The first matching section and
// the first matching entry in it win. Lines starting with ";" are comments;
// lines before the first section, and lines that are neither a section nor
// "name=value", are ignored on read and kept as they are on write.
//
// File names are the system's ("C:\DATA\LMSM.INI", ".\VXLMErr.LOG"): they go
// through diskPath, a relative name is relative to the current folder, and an
// empty name means WIN.INI (winIniPath()).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The value of entry in section, without surrounding blanks; a value enclosed
// in a matching pair of double (or single) quotes loses them. The default
// (without its trailing blanks), or an empty text, when the file, the section
// or the entry is missing. Values come back whole: callers cut them to their
// fields.
std::string GETINI(std::string_view section, std::string_view entry,
                   std::optional<std::string_view> deflt = std::nullopt, std::string_view file = {});

// Writes "entry=value" into section, creating the file and the section as
// needed; an existing entry is replaced where it stands and every other line
// stays byte for byte. New lines end as the file's lines do (CRLF for a new
// file). An omitted value deletes the entry. The value is written without
// leading or trailing blanks and ends at a line break. The file is replaced
// atomically. False, with the runtime error set, when the file cannot be
// written.
bool PUTINI(std::string_view section, std::string_view entry, std::optional<std::string_view> value,
            std::string_view file = {});

// Removes every section of that name with all its lines. True when the file is
// as asked afterwards (a missing section or file is not an error).
bool deleteIniSection(std::string_view section, std::string_view file = {});

// The section names of the file, in file order, each name once.
std::vector<std::string> iniSections(std::string_view file = {});

struct IniEntry {
  std::string name;
  std::string value;  // as GETINI reads it
};
// The entries of the section, in file order, each name once.
std::vector<IniEntry> iniEntries(std::string_view section, std::string_view file = {});

}  // namespace rt
