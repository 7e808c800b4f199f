#include "idetools/vxcl/envvar.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "idetools/vxcl/textfile.h"
#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/win/registry.h"
#include "platform/win/system.h"

namespace vxcl {
namespace {

constexpr const char* kEnvironmentKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::string registryError(const char* what, win::LSTATUS code) {
  return std::string(what) + " " + kEnvironmentKey + ": error " + std::to_string(code);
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

// The item as this system writes it: a Windows path mapped to the disk, %NAME% as ${NAME}.
std::string localItem(const std::string& item) {
  std::string out;
  for (std::size_t i = 0; i < item.size(); ++i) {
    std::size_t close = item[i] == '%' ? item.find('%', i + 1) : std::string::npos;
    if (close != std::string::npos && close > i + 1) {
      out += "${" + item.substr(i + 1, close - i - 1) + "}";
      i = close;
    } else {
      out += item[i];
    }
  }
  const bool windowsPath = out.find('\\') != std::string::npos || (out.size() > 1 && out[1] == ':');
  return windowsPath && out.find("${") == std::string::npos ? rt::diskPath(out) : out;
}

// What undoes a change of the environment file.
struct EnvironmentFileUndo {
  std::optional<std::string> text;  // the file as it was; nullopt: there was none
  bool madeFolder = false;

  void undo() const {
    const std::string file = environmentFile();
    std::error_code ec;
    if (text) {
      replaceText(file, *text);
      return;
    }
    std::filesystem::remove(file, ec);
    if (madeFolder) std::filesystem::remove(std::filesystem::path(file).parent_path(), ec);
  }
};

// Adds the item to the environment file; `before` learns how to undo it.
bool addToEnvironmentFile(const std::string& variable, const std::string& value, std::string& error,
                          EnvironmentFileUndo& before) {
  const std::string file = environmentFile();
  std::error_code ec;
  before.madeFolder = std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  before.text = rt::EXISTS(file) ? readText(file) : std::nullopt;
  const std::optional<std::string>& old = before.text;
  if (rt::EXISTS(file) && !old) {
    error = "cannot read " + file + ": " + rt::ERROR();
    return false;
  }
  std::string text = old.value_or("");
  const std::string head = variable + "=${" + variable + ":+${" + variable + "}:}";
  const std::string item = localItem(value);
  std::string out;
  bool found = false;
  for (const std::string& line : textLines(text)) {
    if (line.empty()) continue;
    if (line.rfind(variable + "=", 0) == 0 && !found) {
      found = true;
      std::string items = line.rfind(head, 0) == 0 ? line.substr(head.size()) : line.substr(variable.size() + 1);
      for (const std::string& have : splitItems(items, ':'))
        if (have == item) return true;
      out += head + items + (items.empty() ? "" : ":") + item + "\n";
    } else {
      out += line + "\n";
    }
  }
  if (!found) out += head + item + "\n";
  if (replaceText(file, out)) return true;
  error = "cannot write " + file + ": " + rt::ERROR();
  if (!old) before.undo();  // the folder it may have made
  return false;
}

EnvResult appendToRegistry(const std::string& variable, const std::string& value, std::string& error) {
  win::HKEY key = 0;
  std::string current;
  win::DWORD type = win::REG_NONE;
  win::LSTATUS rc = win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, win::KEY_QUERY_VALUE, &key);
  if (rc == win::ERROR_SUCCESS) {
    win::DWORD size = 0;
    rc = win::RegQueryValueExA(key, variable.c_str(), nullptr, &type, nullptr, &size);
    if (rc == win::ERROR_SUCCESS) {
      std::string data(size, '\0');
      rc = win::RegQueryValueExA(key, variable.c_str(), nullptr, &type, reinterpret_cast<unsigned char*>(data.data()),
                                 &size);
      data.resize(size);
      if (type == win::REG_DWORD && size == 4) {
        current = std::to_string(static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[1]) << 8 |
                                 static_cast<unsigned char>(data[2]) << 16 |
                                 static_cast<unsigned long>(static_cast<unsigned char>(data[3])) << 24);
      } else {
        current = data.substr(0, data.find('\0'));
      }
    }
    win::RegCloseKey(key);
    if (rc != win::ERROR_SUCCESS && rc != win::ERROR_FILE_NOT_FOUND) {
      error = registryError("cannot read", rc);
      return EnvResult::Failed;
    }
  } else if (rc != win::ERROR_FILE_NOT_FOUND) {
    error = registryError("cannot open", rc);
    return EnvResult::Failed;
  }
  current = rt::CLIP(current);
  if (!current.empty() && listHoldsItem(current, value)) return EnvResult::AlreadyThere;
  const std::string data = current.empty() ? value : current + ";" + value;
  if (type != win::REG_SZ && type != win::REG_EXPAND_SZ)
    type = data.find('%') != std::string::npos ? win::REG_EXPAND_SZ : win::REG_SZ;
  // The key is opened first and the environment file written before the
  // value: when the registry then refuses, the file is put back, so a failure
  // leaves both as they were.
  rc = win::RegCreateKeyA(win::HKEY_LOCAL_MACHINE, kEnvironmentKey, &key);
  if (rc != win::ERROR_SUCCESS) {
    error = registryError("cannot write", rc);
    return EnvResult::Failed;
  }
  EnvironmentFileUndo before;
  if (!addToEnvironmentFile(variable, value, error, before)) {
    win::RegCloseKey(key);
    return EnvResult::Failed;
  }
  rc = win::RegSetValueExA(key, variable.c_str(), 0, type, reinterpret_cast<const unsigned char*>(data.c_str()),
                           static_cast<win::DWORD>(data.size() + 1));
  win::RegCloseKey(key);
  if (rc != win::ERROR_SUCCESS) {
    error = registryError("cannot write", rc);
    before.undo();
    return EnvResult::Failed;
  }
  return EnvResult::Added;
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
  std::optional<std::string> text = create && !rt::EXISTS(file) ? std::optional<std::string>("") : readText(file);
  if (!text) {
    error = rt::ERROR() + ": " + file;
    return EnvResult::Failed;
  }
  for (const std::string& line : textLines(*text)) {
    const std::string start = rt::UPPER(rt::LEFT(line));
    if (start.rfind("REM", 0) == 0 || start.rfind(";", 0) == 0) continue;
    std::string name, items;
    if (environmentLine(line, name, items) && rt::UPPER(name) == rt::UPPER(variable) && listHoldsItem(items, value))
      return EnvResult::AlreadyThere;
  }
  const std::string eol = lineEnding(*text);
  const std::string name = rt::UPPER(variable);
  std::string out = *text;
  if (!out.empty() && out.back() != '\n') out += eol;
  out += "SET " + name + "=" + rt::UPPER(value) + ";%" + name + "%" + eol;
  if (replaceText(file, out)) return EnvResult::Added;
  error = rt::ERROR() + ": " + file;
  return EnvResult::Failed;
}

}  // namespace

std::string environmentFile() {
  const char* home = std::getenv("LM_HOME");
  if (home && *home) return std::string(home) + "/environment.d/60-lingmark.conf";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* user = std::getenv("HOME");
  std::string base = config && *config ? config : std::string(user && *user ? user : "/tmp") + "/.config";
  return base + "/environment.d/60-lingmark.conf";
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
  if (name.empty() || item.empty() || name.find_first_of("=\r\n") != std::string::npos ||
      item.find_first_of(";\r\n") != std::string::npos) {
    error = "a variable name and a value are needed (no '=' in the name, no ';' in the value)";
    return EnvResult::Failed;
  }
  return olderFamily() ? appendToAutoExec(name, item, error, createAutoExec) : appendToRegistry(name, item, error);
}

}  // namespace vxcl
