#pragma once
// Paths as the system writes them ("C:\DATA\app.ltf", ".\LMSM_Log.txt") and
// where they live on this disk.
//
// "\" becomes "/"; a drive letter X: maps to the folder named by the
// environment variable LM_DRIVE_X, or to a per-user folder "drive_x" when it is
// unset; every component that does not exist with its exact case is resolved
// case-insensitively, and a new name is used as given.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

std::string diskPath(std::string_view path);
// The other way: a file on this disk as the system writes it, under the
// drive whose folder holds it most closely ("C:\Users\x.env" for
// $LM_DRIVE_C/Users/x.env); a file under no drive's folder comes back as given.
std::string systemPath(std::string_view disk);

// The separator a path is written with: "/" for one written with "/" alone
// (as PATH gives a folder on this disk), else "\" (as the system writes paths).
char pathSeparator(std::string_view path);
// folder & separator & name, the separator the folder's own (none added when
// the folder ends in one; a blank folder gives "\name"), so that a path shown
// reads with one separator while a stored "C:\DATA" still gives "C:\DATA\name".
std::string joinPath(std::string_view folder, std::string_view name);
// Whether a name read from a file (an executable's name, say) stays in the
// folder it is joined to: not blank, no "\" or "/", no "..".
bool isBareName(std::string_view name);

// The per-user folder that stands for the user's application-data, WIN.INI
// and registry locations: $LM_HOME, else $XDG_CONFIG_HOME/lingmark, else
// ~/.config/lingmark. Created on first use.
std::string userFolder();
// WIN.INI's place on this disk.
std::string winIniPath();

// The current folder, in the system's form (on this disk that is the POSIX path).
std::string PATH();
// Changes the current folder; false (and error 3) when it fails.
bool SETPATH(std::string_view folder);
// No short names here: a path comes back unchanged; no argument means the current folder.
std::string SHORTPATH(std::string_view path = {});
std::string LONGPATH(std::string_view path = {});

// Replaces the file on this disk (a path diskPath gave) through a temporary
// file beside it and a rename: either the old or the new contents stay. A
// read-only file is refused. False with the runtime's error set (name in it).
bool writeAtomically(const std::string& path, std::string_view data, std::string_view name);

// Changes a text file a user owns (a template, a log, an environment file) in
// place, as one step against other processes doing the same: the file is
// read under its writers' lock (win::LockedFile), change gets its text
// (nullopt when there is none) and the result replaces the file before the
// lock goes (nullopt removes it). When change answers false nothing is
// written and the answer is false (the error as change left it). False with
// the runtime's error set (file in it) when the file cannot be read, locked
// (error 32 after win::kLockWait) or written; the file is then as it was.
bool editTextFile(std::string_view file, const std::function<bool(std::optional<std::string>& text)>& change);
// The same for a file named on this disk (path as diskPath gives it), its
// errors naming `file`.
bool editDiskFile(const std::string& path, std::string_view file,
                  const std::function<bool(std::optional<std::string>& text)>& change);

bool EXISTS(std::string_view path);
// A file on this disk (a path diskPath gave; a link is followed) that is not
// to be written: its mode gives nobody write permission, which is its
// owner's "do not change" and holds for a superuser too, or this user may
// not write it. False when there is no such file.
bool readOnlyFile(const std::string& disk);
// The file operations set the runtime's error state and return false on failure.
bool COPY(std::string_view from, std::string_view to);
bool REMOVE(std::string_view path);
bool RENAME(std::string_view from, std::string_view to);

// One row of a DIRECTORY listing.
struct DirEntry {
  std::string name;       // long name
  std::string shortName;  // same as name on this disk
  long date = 0;          // runtime day number of the last change
  long time = 0;          // runtime time (hundredths since midnight + 1)
  long long size = 0;
  unsigned attrib = 0;
};
namespace ff {
inline constexpr unsigned Normal = 0x00;
inline constexpr unsigned ReadOnly = 0x01;
inline constexpr unsigned Hidden = 0x02;
inline constexpr unsigned System = 0x04;
inline constexpr unsigned Directory = 0x10;
inline constexpr unsigned Archive = 0x20;
}  // namespace ff
// DIRECTORY(queue, pattern, attributes): the entries matching the pattern's
// name part ("*.clw", "?" and "*" wildcards, case-insensitive). Folders are
// listed only when ff::Directory is asked for; "." and ".." are left out.
std::vector<DirEntry> DIRECTORY(std::string_view pattern, unsigned attributes = ff::Normal);

// Matches a name against a DOS wildcard pattern, case-insensitively.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Sets the runtime's error for a failed system call (errno value) on a file
// named file by the caller; onDisk, when given, tells a missing folder (3)
// from a missing file (2).
void setFileError(int errnum, std::string_view file, std::string_view onDisk = {});

// What keeps a file a person named from being read as one: "is a folder",
// "is not a regular file" (a FIFO, a device, a socket), or empty for a regular
// file or none at all (the read then says what is wrong). It looks without
// opening the file, so a FIFO holds nothing up.
std::string whyNotAFile(std::string_view file);

}  // namespace rt
