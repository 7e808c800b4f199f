#pragma once
// INI files as Windows' private-profile functions read and write them.
//
// Section and entry names match without regard to case (Windows-1252 case
// table) and without their surrounding blanks. The first matching section and
// the first matching entry in it win. Lines starting with ";" are comments;
// lines before the first section, and lines that are neither a section nor
// "name=value", are ignored on read and kept as they are on write.
//
// Every change of a file reads it, changes it and replaces it whole under
// the writers' lock of win::LockedFile, so two processes changing one file at
// once lose nothing and a run killed at any point leaves the old file or the
// new one. A writer that does not get the lock within win::kLockWait fails
// with error 32 and leaves the file as it was. Several entries changed
// together go through editINI, in one read and one write.
//
// A file that starts with a byte-order mark is read as Windows reads it:
// UTF-8, or UTF-16 little- or big-endian, its text taken into Windows-1252
// (rt/textencoding.h). A change writes such a file back in its own encoding,
// with its mark and line ends; one whose text would not come back as it was
// (a character the code page lacks, bytes that are no text in it) is not
// changed: error 36, with a text naming the file and its encoding.
//
// A reader keeps what it read of a file while the file stays as it was (its
// identity, size and times), so a loop of GETINI over a long file reads and
// takes it apart once; a file changed since, by this process or another, is
// read again.
//
// File names are the system's ("C:\DATA\LMSM.INI", ".\VXLMErr.LOG"): they go
// through diskPath, a relative name is relative to the current folder, and an
// empty name means WIN.INI (winIniPath()).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// The value of entry in section, without surrounding blanks; a value enclosed
// in a matching pair of double (or single) quotes loses them. The default
// (without its trailing blanks), or an empty text, when the file, the section
// or the entry is missing. Values come back whole: callers cut them to their
// fields.
std::string GETINI(std::string_view section, std::string_view entry,
                   std::optional<std::string_view> deflt = std::nullopt, std::string_view file = {});

// Whether the name can be written as a section (or entry) name and read back
// as the same name: not blank, no control character (a line break would
// start a line of its own), and for an entry no "=" and no leading "[" or
// ";" (it would read as another entry, a header or a comment).
bool iniNameWritable(std::string_view name, bool section);

// Writes "entry=value" into section, creating the file and the section as
// needed; an existing entry is replaced where it stands and every other line
// stays byte for byte. New lines end as the file's lines do (CRLF for a new
// file). An omitted value deletes the entry. A name iniNameWritable refuses
// is error 78, nothing written. The value is written without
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

// The file taken apart into sections and lines, with an index of its names
// (ini.cpp).
class IniDoc;

// The file as one edit: what the calls read is the file as it was when the
// lock was taken with the changes made so far. Each call costs about the
// same however long the file is, so a loop over a long section stays linear.
//
//   rt::editINI(file, [&](rt::IniEdit& ini) {
//     std::string list = ini.get("Common", "*.clw");
//     return ini.put("Common", "*.clw", list.empty() ? path : list + ";" + path);
//   });
class IniEdit {
 public:
  ~IniEdit();
  std::string get(std::string_view section, std::string_view entry,
                  std::optional<std::string_view> deflt = std::nullopt) const;
  std::vector<std::string> sections() const;
  std::vector<IniEntry> entries(std::string_view section) const;
  // As PUTINI; false (error 78) for a name that cannot be written.
  bool put(std::string_view section, std::string_view entry, std::optional<std::string_view> value);
  void deleteSection(std::string_view section);
  // The whole file as the edit has it now, and the whole file put in its
  // place: a step that took back what an edit before added gives the file
  // back byte for byte when nobody changed it in between.
  const std::string& text() const;
  void replaceText(std::string text);

 private:
  friend bool editINI(std::string_view file, const std::function<bool(IniEdit&)>& change);
  IniEdit(std::string text, std::string_view errorName);
  std::unique_ptr<IniDoc> doc_;
  std::string errorName_;
};

// Reads the file under its writers' lock, lets change edit it and writes it
// back whole when it changed, before the lock goes. When change answers
// false nothing is written and the answer is false (the error as change left
// it); false with the runtime's error set when the file cannot be read,
// locked (32) or written.
bool editINI(std::string_view file, const std::function<bool(IniEdit&)>& change);

}  // namespace rt
