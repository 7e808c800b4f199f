#pragma once
// Adding a value to a system-wide environment variable, as both IDE tools'
// ENV commands do.
//
//   std::string error;
//   switch (vxcl::appendToEnvironment("PATH", "C:\\Tools", error)) { ... }
//
// On the NT family (win::GetVersion) the variable is a value of the registry
// key HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment: the
// value is added as one more ";" item unless an item already equals it (in
// any case); the value keeps its kind (REG_EXPAND_SZ stays expandable) and its
// whole text. A new variable is REG_EXPAND_SZ when the value refers to another
// variable ("%NAME%"), REG_SZ otherwise. So that new sessions on this system
// see it too, the item is also added to the per-user environment file
// environmentFile() as NAME=${NAME:+${NAME}:}item..., in UTF-8 (the value is
// Windows-1252 text), with Windows paths mapped to this disk, %NAME% written
// as ${NAME:-%NAME%} (the session's NAME, or "%NAME%" as written where it has
// none, as Windows leaves a variable it does not know), and every other "$"
// and "\" written so that a new session reads them as given. Only a name such
// a session can take is written (letters, digits and "_", not first a
// digit); any other is refused, and so is a value holding a byte that is no
// character in Windows-1252 (81h, 8Dh, 8Fh, 90h, 9Dh). A line of the file
// that is not UTF-8 (as an earlier version wrote it) is rewritten in UTF-8
// with the next change, since one such line makes a session drop them all.
//
// On the older family the variable is a "SET NAME=VALUE;%NAME%" line
// appended to C:\AutoExec.Bat unless a line (with or without SET, not a REM
// or ";" comment) already gives NAME a value with that item.

#include <string>

namespace vxcl {

enum class EnvResult { Added, AlreadyThere, Failed };

// Failed: error says why (a blank name or value, a line break in either, a
// name a new session cannot take, a ";" in the value, a byte that is no
// character, a registry or file error;
// for C:\AutoExec.Bat the runtime's error text, ": " and the file's name).
// createAutoExec: a missing C:\AutoExec.Bat is made (Zevrin) rather than
// counted as a failure (VXCL).
EnvResult appendToEnvironment(const std::string& variable, const std::string& value, std::string& error,
                              bool createAutoExec = false);
// Whether the variable lives in C:\AutoExec.Bat (the older family) rather than the registry.
bool olderFamily();

// $LM_HOME/environment.d/60-lingmark.conf when LM_HOME is set, else
// $XDG_CONFIG_HOME/environment.d/60-lingmark.conf (~/.config/...): the
// systemd user manager reads it when a session starts.
std::string environmentFile();

// A text of ";" items holds the item when one of them equals it, in any case.
bool listHoldsItem(const std::string& list, const std::string& item);

}  // namespace vxcl
