/*
 * Keeps a Windows-style registry in one text file in the user folder, plus a per-process table
 * that maps each open handle to a key path. Every read loads and parses the whole file. Every
 * write goes through changeStore, which takes the file's lock, rereads the file, applies an edit
 * to the in-memory Store and writes all keys back, so writers in other processes see each other's
 * changes. Keys and value names match without regard to case through cp1252 upper-casing, yet keep
 * the spelling they were created with. A missing file starts as the shell-folder defaults; an
 * unreadable or malformed one can be read but not changed.
 */
#include "platform/win/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/win/charset.h"
#include "platform/win/lockedfile.h"
#include "platform/win/userfolder.h"

namespace win {
namespace {

// ---- the text form ----
// "LM registry 1", then per key "[path]" and per value
// "name"=sz:"text" | expand_sz:"text" | dword:XXXXXXXX | hex(type):aa,bb,...
// A string type is written as text only when its data ends in its one NUL.
constexpr const char* kHeader = "LM registry 1";

// Backslash and double quote get a backslash before them, control bytes and 0x7F become \xHH, and
// bytes from 0x80 up pass unchanged; a tab comes out as \x09.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at s[i]; i moves past it.
std::optional<std::string> unquote(std::string_view s, std::size_t& i) {
  if (i >= s.size() || s[i] != '"') return std::nullopt;
  std::string out;
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // After a backslash, "x" takes exactly two hex digits and any other character is kept as it
    // stands, so \" gives a quote. A text without a closing quote, or ending in a backslash, is
    // refused.
    if (++i >= s.size()) return std::nullopt;
    if (s[i] == 'x') {
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return std::nullopt;
}

bool isTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

std::string formatValue(const RegistryValue& v) {
  std::string line = quote(v.name) + "=";
  const std::string& d = v.data;
  // Text form only when the single NUL is the last byte: "a", NUL, "b", NUL becomes
  // hex(1):61,00,62,00, so no byte is lost. A REG_DWORD that is not 4 bytes long also falls to
  // hex.
  if (isTextType(v.type) && !d.empty() && d.back() == '\0' && d.find('\0') == d.size() - 1) {
    line += (v.type == REG_SZ ? "sz:" : "expand_sz:") + quote(std::string_view(d).substr(0, d.size() - 1));
  } else if (v.type == REG_DWORD && d.size() == 4) {
    std::uint32_t n;
    // The 4 bytes are read in host byte order, matching how parseValue stores them.
    std::memcpy(&n, d.data(), 4);
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08X", n);
    line += buf;
  } else {
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%X):", static_cast<unsigned>(v.type));
    line += buf;
    for (std::size_t i = 0; i < d.size(); ++i) {
      std::snprintf(buf, sizeof buf, i ? ",%02X" : "%02X", static_cast<unsigned char>(d[i]));
      line += buf;
    }
  }
  return line;
}

// Reverses formatValue for one line: a quoted name, "=" right after it, then one of the four
// forms. Text forms get their terminating NUL back, and anything left over after a form, or any
// bad digit, refuses the line.
std::optional<RegistryValue> parseValue(std::string_view line) {
  RegistryValue v;
  std::size_t i = 0;
  auto name = unquote(line, i);
  if (!name || i >= line.size() || line[i] != '=') return std::nullopt;
  v.name = *name;
  std::string_view rest = line.substr(i + 1);
  auto textOf = [&](std::string_view prefix, DWORD type) -> bool {
    if (rest.substr(0, prefix.size()) != prefix) return false;
    std::size_t j = prefix.size();
    auto t = unquote(rest, j);
    if (!t || j != rest.size()) return false;
    v.type = type;
    v.data = *t + '\0';
    return true;
  };
  if (textOf("sz:", REG_SZ) || textOf("expand_sz:", REG_EXPAND_SZ)) return v;
  if (rest.substr(0, 6) == "dword:") {
    std::string_view digits = rest.substr(6);
    if (digits.size() != 8) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : digits) {
      int h = hexDigit(c);
      if (h < 0) return std::nullopt;
      n = n * 16 + static_cast<std::uint32_t>(h);
    }
    v.type = REG_DWORD;
    v.data.assign(reinterpret_cast<const char*>(&n), 4);
    return v;
  }
  if (rest.substr(0, 4) == "hex(") {
    std::size_t close = rest.find("):");
    // The type takes 1 to 8 hex digits: close is the index just past them, so close 4 means none
    // and more than 12 means over 8.
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    std::uint32_t type = 0;
    for (char c : rest.substr(4, close - 4)) {
      int h = hexDigit(c);
      if (h < 0) return std::nullopt;
      type = type * 16 + static_cast<std::uint32_t>(h);
    }
    v.type = type;
    std::string_view bytes = rest.substr(close + 2);
    // Bytes are pairs of hex digits separated by single commas; "hex(3):" with nothing after is
    // empty data, while "0A," or "A" is refused.
    for (std::size_t j = 0; j < bytes.size();) {
      if (j + 2 > bytes.size()) return std::nullopt;
      int hi = hexDigit(bytes[j]), lo = hexDigit(bytes[j + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      v.data += static_cast<char>(hi * 16 + lo);
      j += 2;
      if (j < bytes.size() && bytes[j++] != ',') return std::nullopt;
      if (j == bytes.size() && bytes[j - 1] == ',') return std::nullopt;
    }
    return v;
  }
  return std::nullopt;
}

// ---- key paths ----
const char* rootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return nullptr;
  }
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(cp1252Upper(static_cast<unsigned char>(c)));
  return out;
}

// The store: keys by their upper-cased path.
struct Store {
  std::map<std::string, RegistryKey> keys;
  bool ok = true;
  RegistryKey* find(const std::string& path) {
    auto it = keys.find(upper(path));
    return it == keys.end() ? nullptr : &it->second;
  }
};

std::mutex gMutex;  // the handle table, and this process's writers
// Open handles and the path each stands for; handles count up from 0x1000 in steps of 4.
std::map<HKEY, std::string> gHandles;
HKEY gNextHandle = 0x1000;

// USER, or "user" when unset or empty, with characters that would split a path replaced by "_".
std::string userName() {
  const char* u = std::getenv("USER");
  std::string name = (u && *u) ? u : "user";
  for (char& c : name)
    if (c == '\\' || c == '/' || c == ':') c = '_';
  return name;
}

// Gathers the shell-folder defaults into one Shell Folders key per root, each value a REG_SZ with
// its terminator.
std::vector<RegistryKey> seededKeys() {
  std::map<HKEY, RegistryKey> byRoot;
  for (const auto& d : shellFolderDefaults()) {
    RegistryKey& k = byRoot[d.root];
    k.path = std::string(rootName(d.root)) + "\\" + kShellFoldersKey;
    k.values.push_back({d.name, REG_SZ, d.folder + '\0'});
  }
  std::vector<RegistryKey> out;
  for (auto& [root, k] : byRoot) out.push_back(std::move(k));
  return out;
}

// Creates every missing ancestor as an empty key, so "HKEY_CURRENT_USER\Software\X" also brings
// "HKEY_CURRENT_USER" and "HKEY_CURRENT_USER\Software". k then replaces any key with the same
// upper-cased path, values included, so a file with two sections for one path keeps only the later
// one.
void addWithParents(Store& s, const RegistryKey& k) {
  std::size_t pos = k.path.find('\\');
  while (pos != std::string::npos) {
    std::string parent = k.path.substr(0, pos);
    if (!s.find(parent)) s.keys[upper(parent)] = RegistryKey{parent, {}};
    pos = k.path.find('\\', pos + 1);
  }
  s.keys[upper(k.path)] = k;
}

Store storeFrom(int readError, const std::string& text) {
  Store s;
  // ENOENT means no file yet, which starts from the seeded keys; any other read error gives an
  // empty store that refuses changes.
  if (readError != 0 && readError != ENOENT) {
    s.ok = false;  // never written over
    return s;
  }
  RegistryText parsed = readError == 0 ? parseRegistry(text) : RegistryText{seededKeys(), true};
  s.ok = parsed.ok;
  for (const auto& k : parsed.keys) addWithParents(s, k);
  return s;
}

Store loadStore() {
  std::string text;
  int e = readWholeFile(registryFile(), text);
  return storeFrom(e, text);
}

// The result of a store that could not be written: no permission (a
// read-only store, a folder that may not be written), a full disk, another
// writer that kept it; any other failure of the write is a write fault.
// ERROR_BADDB stays for a store that cannot be read.
LSTATUS writeFailure(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    default: return ERROR_WRITE_FAULT;
  }
}

// A change of the store as one step against every other writer (this
// process's threads take turns through gMutex as well): the store is read
// under the writers' lock, change edits it and it is written back before the
// lock goes when change answers ERROR_SUCCESS having changed it.
LSTATUS changeStore(const std::function<LSTATUS(Store&, bool& changed)>& change) {
  // The lock is taken before the read, so read, edit and write form one step against other
  // processes; a lock failure maps its errno as a failed write would.
  LockedFile locked(registryFile());
  if (locked.error()) return writeFailure(locked.error());
  std::string text;
  Store s = storeFrom(locked.read(text), text);
  bool changed = false;
  LSTATUS rc = change(s, changed);
  // Nothing is written when change fails or reports no change, so lookups through here never
  // rewrite the file.
  if (rc != ERROR_SUCCESS || !changed) return rc;
  // A store that failed to parse is never rewritten, even after a change succeeded on it.
  if (!s.ok) return ERROR_BADDB;
  std::vector<RegistryKey> keys;
  // Keys come out in upper-cased path order, which puts each parent before its children.
  for (const auto& [u, k] : s.keys) keys.push_back(k);
  const int e = locked.replace(formatRegistry(keys));
  return e == 0 ? ERROR_SUCCESS : writeFailure(e);
}

// A sub-key name: no leading "\", trailing ones dropped, empty components refused.
std::optional<std::string> subPath(const char* subKey) {
  // Null means no sub-key. "Software\X\" becomes "Software\X" and an empty name is the base key
  // itself; "\Software" and "A\\B" are refused.
  std::string s = subKey ? subKey : "";
  if (!s.empty() && s.front() == '\\') return std::nullopt;
  while (!s.empty() && s.back() == '\\') s.pop_back();
  if (s.find("\\\\") != std::string::npos) return std::nullopt;
  return s;
}

// The path of an open key or a root; empty when the handle is not open.
std::string pathOf(HKEY key) {
  // Roots need no table entry; callers hold gMutex for the table lookup.
  if (const char* r = rootName(key)) return r;
  auto it = gHandles.find(key);
  return it == gHandles.end() ? std::string() : it->second;
}

HKEY newHandle(const std::string& path) {
  HKEY h = gNextHandle;
  gNextHandle += 4;
  gHandles[h] = path;
  return h;
}

std::string joinPath(const std::string& base, const std::string& sub) { return sub.empty() ? base : base + "\\" + sub; }

// The path a key and sub-key name (under gMutex), or the error they give.
LSTATUS keyPath(HKEY key, const char* subKey, HKEY* result, std::string& path) {
  // result must be non-null even for callers that open no handle.
  if (!result) return ERROR_INVALID_PARAMETER;
  std::string base = pathOf(key);
  if (base.empty()) return ERROR_INVALID_HANDLE;
  auto sub = subPath(subKey);
  if (!sub) return ERROR_BAD_PATHNAME;
  path = joinPath(base, *sub);
  return ERROR_SUCCESS;
}

}  // namespace

std::string registryFile() { return userFolder() + "/registry.reg"; }

std::vector<ShellFolderDefault> shellFolderDefaults() {
  // Short enough that "<Common Documents>\Vemranox\VXEnv" fits a data-path
  // field of 52 characters.
  return {{HKEY_LOCAL_MACHINE, "Common Documents", "C:\\Users\\Public\\Documents"},
          {HKEY_LOCAL_MACHINE, "Common AppData", "C:\\ProgramData"},
          {HKEY_CURRENT_USER, "AppData", "C:\\Users\\" + userName() + "\\AppData\\Roaming"},
          {HKEY_CURRENT_USER, "Personal", "C:\\Users\\" + userName() + "\\Documents"}};
}

// Lenient: a wrong header, a bad key line or a value before any key only clears ok, and later
// lines are still read, so lookups see whatever parsed while changes are refused. CR LF endings
// and blank lines are accepted; "[]" is too short to be a key.
RegistryText parseRegistry(const std::string& text) {
  RegistryText out;
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kHeader) out.ok = false;
      continue;
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.size() < 3 || line.back() != ']') {
        out.ok = false;
        continue;
      }
      out.keys.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    auto v = parseValue(line);
    if (!v || out.keys.empty()) {
      out.ok = false;
      continue;
    }
    out.keys.back().values.push_back(std::move(*v));
  }
  return out;
}

// Writes the header, then each key's section in the order given, one value per line, with LF
// endings; parseRegistry reads it back.
std::string formatRegistry(const std::vector<RegistryKey>& keys) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& k : keys) {
    out += "[" + k.path + "]\n";
    for (const auto& v : k.values) out += formatValue(v) + "\n";
  }
  return out;
}

namespace {

// The value's change as one step (under gMutex); createKey: a missing key is made with it.
LSTATUS updateValue(const std::string& path, const char* valueName,
                    const std::function<bool(bool exists, DWORD& type, std::string& data)>& change,
                    bool createKey = false) {
  // A null value name is the empty, default value. The first value whose name matches without
  // regard to case supplies the current type and data; change edits them and returns false to
  // leave the store untouched.
  return changeStore([&](Store& s, bool& changed) -> LSTATUS {
    if (!s.ok) return ERROR_BADDB;
    RegistryKey* k = s.find(path);
    RegistryKey made{path, {}};
    if (!k && !createKey) return ERROR_FILE_NOT_FOUND;  // deleted by another process meanwhile
    // made is a local that addWithParents copies into the store once a value has been added.
    if (!k) k = &made;
    const std::string name = valueName ? valueName : "";
    RegistryValue* found = nullptr;
    for (auto& v : k->values)
      if (!found && upper(v.name) == upper(name)) found = &v;
    DWORD type = found ? found->type : REG_NONE;
    std::string data = found ? found->data : std::string();
    if (!change(found != nullptr, type, data)) return ERROR_SUCCESS;
    // Every value of that name (in any case) takes it, as before.
    for (auto& v : k->values)
      if (upper(v.name) == upper(name)) {
        v.type = type;
        v.data = data;
      }
    // A new value keeps the caller's spelling of its name.
    if (!found) k->values.push_back({name, type, data});
    if (k == &made) addWithParents(s, made);
    changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace

// Opening a root with no sub-key reads no file; anything else must exist in the store, and the
// handle records the stored spelling of the path.
LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM, HKEY* result) {
  std::lock_guard lock(gMutex);
  std::string path;
  if (LSTATUS rc = keyPath(key, subKey, result, path)) return rc;
  if (!rootName(key) || path != rootName(key)) {
    Store s = loadStore();
    const RegistryKey* k = s.find(path);
    if (!k) return ERROR_FILE_NOT_FOUND;
    path = k->path;
  }
  *result = newHandle(path);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyA(HKEY key, const char* subKey, HKEY* result) {
  std::lock_guard lock(gMutex);
  std::string path;
  if (LSTATUS rc = keyPath(key, subKey, result, path)) return rc;
  // An existing key is opened without a write, even when the store failed to parse; only creating
  // one needs a readable store.
  LSTATUS rc = changeStore([&](Store& s, bool& changed) -> LSTATUS {
    if (const RegistryKey* k = s.find(path)) {
      path = k->path;
      return ERROR_SUCCESS;
    }
    if (!s.ok) return ERROR_BADDB;
    addWithParents(s, RegistryKey{path, {}});
    changed = true;
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  *result = newHandle(path);
  return ERROR_SUCCESS;
}

// data without cbData is refused before locking. With data null only the size and type are
// reported. A short buffer gives ERROR_MORE_DATA with the needed size in cbData and type already
// set. Only the first value matching the name without regard to case is read.
LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, unsigned char* data, DWORD* cbData) {
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(gMutex);
  std::string path = pathOf(key);
  if (path.empty()) return ERROR_INVALID_HANDLE;
  Store s = loadStore();
  const RegistryKey* k = s.find(path);
  if (!k) return ERROR_FILE_NOT_FOUND;
  std::string wanted = upper(valueName ? valueName : "");
  for (const auto& v : k->values) {
    if (upper(v.name) != wanted) continue;
    if (type) *type = v.type;
    DWORD size = static_cast<DWORD>(v.data.size());
    if (data) {
      if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
      }
      std::memcpy(data, v.data.data(), size);
    }
    if (cbData) *cbData = size;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const unsigned char* data, DWORD cbData) {
  // Null data with size zero stores an empty value.
  if (!data && cbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(gMutex);
  std::string path = pathOf(key);
  if (path.empty()) return ERROR_INVALID_HANDLE;
  std::string bytes(reinterpret_cast<const char*>(data), data ? cbData : 0);
  // The key must still be in the file: one deleted by another process since it was opened gives
  // ERROR_FILE_NOT_FOUND.
  return updateValue(path, valueName, [&](bool, DWORD& t, std::string& d) {
    t = type;
    d = bytes;
    return true;
  });
}

// Edits one value of key plus subKey in one locked step, creating the key and its parents when
// missing; no handle is opened.
LSTATUS regUpdateValue(HKEY key, const char* subKey, const char* valueName,
                       const std::function<bool(bool exists, DWORD& type, std::string& data)>& change) {
  std::lock_guard lock(gMutex);
  // unused only satisfies keyPath's non-null result check.
  HKEY unused = 0;
  std::string path;
  if (LSTATUS rc = keyPath(key, subKey, &unused, path)) return rc;
  return updateValue(path, valueName, change, true);
}

LSTATUS RegCloseKey(HKEY key) {
  std::lock_guard lock(gMutex);
  // Roots always close successfully; closing an open handle a second time gives
  // ERROR_INVALID_HANDLE.
  if (rootName(key)) return ERROR_SUCCESS;
  return gHandles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace win
