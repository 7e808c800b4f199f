#include "idetools/vxcl/envvar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>

#include "idetools/vxcl/textfile.h"
#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/win/codepage.h"
#include "platform/win/registry.h"
#include "platform/win/system.h"
#include "platform/win/userfolder.h"

namespace vxcl {
namespace {

// The bytes Windows-1252 gives no character.
constexpr const char* kNoCharacter = "\x81\x8D\x8F\x90\x9D";

constexpr const char* kEnvironmentKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::string registryError(const char* what, win::LSTATUS code) {
  return std::string(what) + " " + kEnvironmentKey + ": error " + std::to_string(code) + ", " +
         win::systemErrorText(static_cast<win::DWORD>(code));
}

std::vector<std::string> splitItems(const std::string& list, char sep) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(sep, start);
    if (end == std::string::npos) end = list.size();
    items.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// Text as environment.d reads it back unchanged: it takes "\\" as an escape
// and "$" as the start of a variable's value ("$$" is one "$").
std::string environmentText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// A name environment.d takes (below).
bool environmentName(std::string_view name);

// Windows-1252 text as the UTF-8 environment.d takes: a line that is not
// UTF-8 makes its reader refuse the whole file, the other lines with it.
std::string utf8(std::string_view ansi) {
  std::string out;
  return win::ansiToUnicode(ansi).toUTF8String(out);
}

bool isUtf8(const std::string& text) {
  std::string back;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))).toUTF8String(back);
  return back == text;
}

// The item as this system writes it, in UTF-8: %NAME% as ${NAME:-%NAME%}
// (a new session's value of NAME, or the text as written where it has none,
// as Windows leaves a variable it does not know; a name no session can have
// stays as written), an item without one that is a Windows path mapped to
// the disk, everything else as given. Quotes need no escape: the line's
// value starts with "${", and only a leading quote quotes.
std::string localItem(const std::string& item) {
  std::string out;
  std::size_t from = 0;  // where the text not yet written starts
  bool refers = false;   // the item names a variable
  for (std::size_t i = 0; i < item.size(); ++i) {
    const std::size_t close = item[i] == '%' ? item.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos || close == i + 1) continue;
    refers = true;
    const std::string name = item.substr(i + 1, close - i - 1);
    if (!environmentName(name)) continue;
    out += environmentText(std::string_view(item).substr(from, i - from)) + "${" + name + ":-%" + name + "%}";
    i = close;
    from = close + 1;
  }
  if (!refers) {
    const bool windowsPath = item.find('\\') != std::string::npos || (item.size() > 1 && item[1] == ':');
    return utf8(environmentText(windowsPath ? rt::diskPath(item) : item));
  }
  return utf8(out + environmentText(std::string_view(item).substr(from)));
}

// The file's lines but blank ones; a line an earlier version wrote in
// Windows-1252 is taken into UTF-8.
std::vector<std::string> environmentLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : textLines(text))
    if (!line.empty()) lines.push_back(isUtf8(line) ? line : utf8(line));
  return lines;
}

// The text of a registry value as the variable's ";" list.
std::string valueText(win::DWORD type, const std::string& data) {
  if (type == win::REG_DWORD && data.size() == 4)
    return std::to_string(static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[1]) << 8 |
                          static_cast<unsigned char>(data[2]) << 16 |
                          static_cast<unsigned long>(static_cast<unsigned char>(data[3])) << 24);
  return data.substr(0, data.find('\0'));
}

// What adding the item changed in the environment file, so that only that
// is taken back: other runs may have changed the file meanwhile.
struct EnvironmentFileChange {
  bool added = false;       // the item was added to the variable's line
  bool newLine = false;     // ... which this run made
  bool newFile = false;     // ... in a file this run made
  bool madeFolder = false;  // ... in a folder this run made
};

// The item's line "NAME=${NAME:+${NAME}:}items" in the file's lines: its
// index and items; false when the file gives the variable no value.
bool findVariable(const std::vector<std::string>& lines, const std::string& variable, std::size_t& at,
                  std::string& items) {
  const std::string head = variable + "=${" + variable + ":+${" + variable + "}:}";
  for (at = 0; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    if (line.rfind(variable + "=", 0) != 0) continue;
    items = line.rfind(head, 0) == 0 ? line.substr(head.size()) : line.substr(variable.size() + 1);
    return true;
  }
  return false;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Takes back what addToEnvironmentFile added: the item (the last of its
// line that equals it), its line when this run made it, the file and folder
// when this run made them and nothing else is in them now.
void undoEnvironmentFile(const std::string& variable, const std::string& value, const EnvironmentFileChange& change) {
  const std::string file = environmentFile();
  const std::string item = localItem(value);
  if (change.added) {
    rt::editTextFile(file, [&](std::optional<std::string>& text) {
      if (!text) return false;
      std::vector<std::string> lines = environmentLines(*text);
      std::size_t at = 0;
      std::string items;
      if (!findVariable(lines, variable, at, items)) return false;
      std::vector<std::string> kept = splitItems(items, ':');
      auto it = std::find(kept.rbegin(), kept.rend(), item);
      if (it == kept.rend()) return false;
      kept.erase(std::next(it).base());
      if (kept.empty() && change.newLine) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        std::string rest;
        for (const std::string& k : kept) rest += (rest.empty() ? "" : ":") + k;
        lines[at] = variable + "=${" + variable + ":+${" + variable + "}:}" + rest;
      }
      if (lines.empty() && change.newFile) {
        text.reset();
      } else {
        *text = joinLines(lines);
      }
      return true;
    });
  }
  std::error_code ec;
  if (change.madeFolder) std::filesystem::remove(std::filesystem::path(file).parent_path(), ec);
}

// Adds the item to the environment file in one locked step; `change` learns
// what to take back should the registry then refuse.
bool addToEnvironmentFile(const std::string& variable, const std::string& value, std::string& error,
                          EnvironmentFileChange& change) {
  const std::string file = environmentFile();
  // Made name by name, through no link another user planted on the way.
  const std::string folder = std::filesystem::path(file).parent_path();
  struct stat before {};
  change.madeFolder = ::lstat(folder.c_str(), &before) != 0 && win::makeFolder(folder) == 0;
  const std::string head = variable + "=${" + variable + ":+${" + variable + "}:}";
  const std::string item = localItem(value);
  const bool written = rt::editTextFile(file, [&](std::optional<std::string>& text) {
    change.newFile = !text;
    std::vector<std::string> lines = environmentLines(text.value_or(""));
    std::size_t at = 0;
    std::string items;
    if (findVariable(lines, variable, at, items)) {
      for (const std::string& have : splitItems(items, ':'))
        if (have == item) return true;
      lines[at] = head + items + (items.empty() ? "" : ":") + item;
    } else {
      change.newLine = true;
      lines.push_back(head + item);
    }
    change.added = true;
    text = joinLines(lines);
    return true;
  });
  if (written) return true;
  error = "cannot write " + file + ": " + rt::errorMessage();
  change.added = false;
  undoEnvironmentFile(variable, value, change);  // the folder it may have made
  return false;
}

EnvResult appendToRegistry(const std::string& variable, const std::string& value, std::string& error) {
  // A variable that holds the item already is left as it is, key and file included.
  win::HKEY key = 0;
  win::LSTATUS rc = win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, win::KEY_QUERY_VALUE, &key);
  if (rc == win::ERROR_SUCCESS) {
    win::DWORD type = win::REG_NONE, size = 0;
    rc = win::RegQueryValueExA(key, variable.c_str(), nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    // The value may grow between the two calls; then it is read again.
    while (rc == win::ERROR_SUCCESS || rc == win::ERROR_MORE_DATA) {
      data.resize(size);
      rc = win::RegQueryValueExA(key, variable.c_str(), nullptr, &type, reinterpret_cast<unsigned char*>(data.data()),
                                 &size);
      if (rc == win::ERROR_SUCCESS) {
        data.resize(size);
        break;
      }
    }
    win::RegCloseKey(key);
    if (rc == win::ERROR_SUCCESS) {
      const std::string current = rt::CLIP(valueText(type, data));
      if (!current.empty() && listHoldsItem(current, value)) return EnvResult::AlreadyThere;
    } else if (rc != win::ERROR_FILE_NOT_FOUND) {
      error = registryError("cannot read", rc);
      return EnvResult::Failed;
    }
  } else if (rc != win::ERROR_FILE_NOT_FOUND) {
    error = registryError("cannot open", rc);
    return EnvResult::Failed;
  }
  // The environment file is written before the value: when the registry then
  // refuses, the file's change is taken back, so a failure leaves both as
  // they were.
  EnvironmentFileChange change;
  if (!addToEnvironmentFile(variable, value, error, change)) return EnvResult::Failed;
  // The value is read and written back in one step (the key made with it
  // when missing): another run's item added meanwhile stays.
  bool added = false;
  rc = win::regUpdateValue(win::HKEY_LOCAL_MACHINE, kEnvironmentKey, variable.c_str(),
                           [&](bool, win::DWORD& type, std::string& data) {
                             const std::string current = rt::CLIP(valueText(type, data));
                             if (!current.empty() && listHoldsItem(current, value)) return false;
                             const std::string text = current.empty() ? value : current + ";" + value;
                             if (type != win::REG_SZ && type != win::REG_EXPAND_SZ)
                               type = text.find('%') != std::string::npos ? win::REG_EXPAND_SZ : win::REG_SZ;
                             data = text + '\0';
                             added = true;
                             return true;
                           });
  if (rc != win::ERROR_SUCCESS) {
    error = registryError("cannot write", rc);
    undoEnvironmentFile(variable, value, change);
    return EnvResult::Failed;
  }
  return added ? EnvResult::Added : EnvResult::AlreadyThere;
}

// "SET NAME=VALUE" or "NAME=VALUE": the name and value; false for anything else.
bool environmentLine(const std::string& line, std::string& name, std::string& value) {
  std::string text = rt::CLIP(rt::LEFT(line));
  if (rt::UPPER(text.substr(0, 4)) == "SET ") text = rt::LEFT(text.substr(4));
  std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  name = rt::CLIP(text.substr(0, eq));
  value = text.substr(eq + 1);
  return true;
}

EnvResult appendToAutoExec(const std::string& variable, const std::string& value, std::string& error,
                           bool create) {
  const std::string file = "C:\\AutoExec.Bat";
  EnvResult result = EnvResult::Added;
  const bool done = rt::editTextFile(file, [&](std::optional<std::string>& text) {
    if (!text) {
      if (!create) {
        rt::setError(rt::err::NoFile, file);
        return false;
      }
      text = "";
    }
    for (const std::string& line : textLines(*text)) {
      const std::string start = rt::UPPER(rt::LEFT(line));
      if (start.rfind("REM", 0) == 0 || start.rfind(";", 0) == 0) continue;
      std::string name, items;
      if (environmentLine(line, name, items) && rt::UPPER(name) == rt::UPPER(variable) && listHoldsItem(items, value)) {
        result = EnvResult::AlreadyThere;
        return true;
      }
    }
    const std::string eol = lineEnding(*text);
    const std::string name = rt::UPPER(variable);
    if (!text->empty() && text->back() != '\n') *text += eol;
    *text += "SET " + name + "=" + rt::UPPER(value) + ";%" + name + "%" + eol;
    return true;
  });
  if (done) return result;
  error = rt::errorMessage() + ": " + file;
  return EnvResult::Failed;
}

// A name environment.d takes: a letter or "_", then letters, digits and "_".
bool environmentName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

std::string environmentFile() {
  const char* home = std::getenv("LM_HOME");
  if (home && *home) return std::string(home) + "/environment.d/60-lingmark.conf";
  return win::xdgFolder("XDG_CONFIG_HOME", "/.config") + "/environment.d/60-lingmark.conf";
}

bool listHoldsItem(const std::string& list, const std::string& item) {
  const std::string want = rt::UPPER(rt::CLIP(rt::LEFT(item)));
  for (const std::string& have : splitItems(list, ';'))
    if (rt::UPPER(rt::CLIP(rt::LEFT(have))) == want) return true;
  return false;
}

bool olderFamily() { return (win::GetVersion() & 0x80000000u) != 0; }

EnvResult appendToEnvironment(const std::string& variable, const std::string& value, std::string& error,
                              bool createAutoExec) {
  const std::string name = rt::CLIP(rt::LEFT(variable));
  const std::string item = rt::CLIP(rt::LEFT(value));
  const bool older = olderFamily();
  if (name.empty() || item.empty()) {
    error = "a variable name and a value are needed";
  } else if (name.find_first_of("\r\n") != std::string::npos) {
    error = "the variable's name holds a line break";
  } else if (item.find_first_of("\r\n") != std::string::npos) {
    error = "the value holds a line break";
  } else if (older && name.find('=') != std::string::npos) {
    error = "the variable's name holds a '='";
  } else if (!older && !environmentName(name)) {
    // A new session's environment is made from the environment file, which
    // takes no other name: the line would be dropped.
    error = "'" + name + "' cannot name a variable of a new session: letters, digits and '_' only, not first a digit";
  } else if (item.find(';') != std::string::npos) {
    error = "the value holds a ';', which separates the variable's items";
  } else if (const std::size_t at = item.find_first_of(kNoCharacter); !older && at != std::string::npos) {
    // A new session's file is UTF-8: such a byte has no character to become.
    static const char hex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(item[at]);
    error = std::string("the value holds the byte 0x") + hex[byte >> 4] + hex[byte & 15] +
            ", which is no character in Windows-1252";
  } else {
    return older ? appendToAutoExec(name, item, error, createAutoExec) : appendToRegistry(name, item, error);
  }
  return EnvResult::Failed;
}

}  // namespace vxcl
