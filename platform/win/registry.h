#pragma once
// The registry: a typed key/value store in one file under the per-user
// folder (win::userFolder()/registry.reg), read with the Windows functions.
//
//   win::HKEY key;
//   if (win::RegCreateKeyA(win::HKEY_CURRENT_USER, "Software\\Vemranox\\VXEnv", &key) == win::ERROR_SUCCESS) {
//     win::RegSetValueExA(key, "Path", 0, win::REG_EXPAND_SZ, bytes, size);   // size counts the final NUL
//     win::RegCloseKey(key);
//   }
//
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are both this user's: there is one
// store per user and nothing is shared between users. Key names are compared
// without case, the value name "" (or nullptr) is the key's default value, and
// a value keeps exactly the type and bytes it was set with (REG_SZ and
// REG_EXPAND_SZ are not interchanged, a REG_DWORD stays four bytes, and no
// terminating NUL is added or taken away). The results are Windows' error
// codes: ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA
// with the size needed when the caller's buffer is short, ERROR_INVALID_HANDLE
// for a handle that is not open.
//
// A store that does not exist yet is made with the shell folders the programs
// look up (Shell Folders of HKLM and HKCU, see shellFolderDefaults), in
// Windows form on drive C:, which the runtime's file layer maps through
// LM_DRIVE_C. Each change reads the file, changes it and writes it beside
// itself before renaming it into place, under the writers' lock of
// win::LockedFile; a writer that does not get it within kLockWait fails with
// ERROR_SHARING_VIOLATION, and a file that cannot be read whole is never
// written over (the change fails with ERROR_BADDB). A change that cannot be
// written fails with ERROR_ACCESS_DENIED (a read-only store included, for
// every user), ERROR_DISK_FULL, or ERROR_WRITE_FAULT for any other failure.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/lasterror.h"

namespace win {

using HKEY = std::uintptr_t;
using REGSAM = DWORD;
using LSTATUS = std::int32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_MORE_DATA = 234;

LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result);
// Opens the key, creating it and every missing key above it.
LSTATUS RegCreateKeyA(HKEY key, const char* subKey, HKEY* result);
// type and data may be null; with data null, *cbData gets the size.
LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, unsigned char* data,
                         DWORD* cbData);
LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const unsigned char* data,
                       DWORD cbData);
LSTATUS RegCloseKey(HKEY key);

// Reads a value and writes it back changed as one step, with no other
// writer in between (the store's own addition: Windows has no such call).
// change gets whether the value exists, its type and bytes, and answers
// whether to write them back; a missing value is added, and a missing key
// (and every missing key above it) is made in the same write.
LSTATUS regUpdateValue(HKEY key, const char* subKey, const char* valueName,
                       const std::function<bool(bool exists, DWORD& type, std::string& data)>& change);

// The store's file on this disk.
std::string registryFile();
// The shell-folder values a new store is made with: (root, value name, folder).
struct ShellFolderDefault {
  HKEY root;
  const char* name;
  std::string folder;
};
std::vector<ShellFolderDefault> shellFolderDefaults();
inline constexpr const char* kShellFoldersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The store's text, parsed: ok is false when some line could not be read.
// (For the fuzz target and tests; the functions above use it.)
struct RegistryValue {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};
struct RegistryKey {
  std::string path;  // "HKEY_CURRENT_USER\Software\..." as first created
  std::vector<RegistryValue> values;
};
struct RegistryText {
  std::vector<RegistryKey> keys;
  bool ok = true;
};
RegistryText parseRegistry(const std::string& text);
std::string formatRegistry(const std::vector<RegistryKey>& keys);

}  // namespace win
