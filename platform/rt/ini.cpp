#include "platform/rt/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/win/charset.h"

namespace fs = std::filesystem;

namespace rt {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Calls f(text, eol) for every line; CRLF, LF and a lone CR all end a line.
template <class F>
void forEachLine(std::string_view data, F f) {
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      f(data.substr(start), std::string_view());
      return;
    }
    std::size_t next = end + 1;
    if (data[end] == '\r' && next < data.size() && data[next] == '\n') ++next;
    if (!f(data.substr(start, end - start), data.substr(end, next - end))) return;
    start = next;
  }
}

enum class Kind { Other, Section, Entry };

struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;
  std::string_view value;
  std::size_t eq = 0;  // where the "=" of an entry stands
};

Parsed parse(std::string_view text) {
  Parsed p;
  std::string_view t = trim(text);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    std::size_t close = t.rfind(']');
    if (close == std::string_view::npos) return p;
    p.kind = Kind::Section;
    p.name = trim(t.substr(1, close - 1));
    return p;
  }
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::Entry;
  p.name = trim(text.substr(0, eq));
  p.value = trim(text.substr(eq + 1));
  p.eq = eq;
  return p;
}

std::string unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

std::string iniPath(std::string_view file) { return file.empty() ? winIniPath() : diskPath(file); }
std::string_view errorName(std::string_view file) { return file.empty() ? std::string_view("WIN.INI") : file; }

// Reads the whole file; 0 or the errno value of the failure.
int readFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  int err = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  ::close(fd);
  return err;
}

// Writers of one file take turns, so that no update is lost between threads.
std::mutex& fileMutex(const std::string& path) {
  static std::mutex mapMutex;
  static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
  std::error_code ec;
  std::string key = fs::absolute(path, ec).lexically_normal().string();
  std::lock_guard lock(mapMutex);
  auto& m = mutexes[key];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// Replaces the file through a temporary file in the same folder and a rename,
// so that a crash leaves either the old or the new file, never half of one.
bool writeAtomically(const std::string& path, std::string_view data, std::string_view name) {
  std::error_code ec;
  std::string target = path;
  if (fs::is_symlink(target, ec)) {
    auto real = fs::weakly_canonical(target, ec);
    if (!ec) target = real.string();
  }
  struct stat st;
  bool exists = ::stat(target.c_str(), &st) == 0;
  // A read-only file stays as it is, even for a superuser, as on Windows.
  if (exists && (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(target.c_str(), W_OK) != 0)) {
    setError(err::NoAccess, name);
    return false;
  }
  fs::path tp(target);
  std::string dir = tp.parent_path().empty() ? std::string(".") : tp.parent_path().string();
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir + "/." + tp.filename().string() + ".tmp" + std::to_string(::getpid()) + "." +
          std::to_string(counter.fetch_add(1));
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    setFileError(errno, name, target);
    return false;
  }
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    setFileError(err, name, target);
  }
  return ok;
}

namespace {

struct Line {
  std::string text;
  std::string eol;
};

// A file taken apart into lines, for editing.
struct IniText {
  std::vector<Line> lines;
  std::string eol = "\r\n";  // for new lines: the file's own line end

  explicit IniText(std::string_view data) {
    forEachLine(data, [this](std::string_view text, std::string_view end) {
      lines.push_back({std::string(text), std::string(end)});
      return true;
    });
    for (const auto& l : lines)
      if (!l.eol.empty()) {
        eol = l.eol;
        break;
      }
  }

  std::string join() const {
    std::string out;
    for (const auto& l : lines) out += l.text + l.eol;
    return out;
  }

  // Inserts a line before index at; the line before it gets a line end if it had none.
  void insert(std::size_t at, std::string text) {
    if (at > 0 && lines[at - 1].eol.empty()) lines[at - 1].eol = eol;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), eol});
  }

  // Index of the first section header of that name, and the end of its lines.
  bool find(std::string_view section, std::size_t& header, std::size_t& end) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Parsed p = parse(lines[i].text);
      if (p.kind != Kind::Section || !win::cp1252EqualNoCase(p.name, section)) continue;
      header = i;
      end = i + 1;
      while (end < lines.size() && parse(lines[end].text).kind != Kind::Section) ++end;
      return true;
    }
    return false;
  }
};

// Reads the file under its writers' lock, lets edit change it and writes it
// back when it changed.
template <class F>
bool editIni(std::string_view file, F edit) {
  std::string path = iniPath(file);
  std::lock_guard lock(fileMutex(path));
  std::string old;
  int err = readFile(path, old);
  if (err != 0 && err != ENOENT) {
    setFileError(err, errorName(file), path);
    return false;
  }
  IniText ini(old);
  edit(ini);
  std::string out = ini.join();
  if (out == old) return true;
  return writeAtomically(path, out, errorName(file));
}

// Walks the entries of the first section of that name; f returns false to stop.
template <class F>
void forEachEntry(std::string_view data, std::string_view section, F f) {
  bool inSection = false;
  forEachLine(data, [&](std::string_view text, std::string_view) {
    Parsed p = parse(text);
    if (p.kind == Kind::Section) {
      if (inSection) return false;
      inSection = win::cp1252EqualNoCase(p.name, section);
      return true;
    }
    if (inSection && p.kind == Kind::Entry) return f(p);
    return true;
  });
}

}  // namespace

std::string GETINI(std::string_view section, std::string_view entry, std::optional<std::string_view> deflt,
                   std::string_view file) {
  std::string_view fallback = deflt.value_or(std::string_view());
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  std::string result(fallback);
  section = trim(section);
  entry = trim(entry);
  std::string data;
  if (section.empty() || entry.empty() || readFile(iniPath(file), data) != 0) return result;
  forEachEntry(data, section, [&](const Parsed& p) {
    if (!win::cp1252EqualNoCase(p.name, entry)) return true;
    result = unquote(p.value);
    return false;
  });
  return result;
}

bool PUTINI(std::string_view section, std::string_view entry, std::optional<std::string_view> value,
            std::string_view file) {
  std::string name(trim(section));
  std::string key(trim(entry));
  if (name.empty() || key.empty()) {
    setError(err::BadParm, errorName(file));
    return false;
  }
  std::optional<std::string> val;
  if (value) {
    // A line break would split the entry; the value ends there.
    std::string_view v = value->substr(0, value->find_first_of("\r\n"));
    val = std::string(trim(v));
  }
  return editIni(file, [&](IniText& ini) {
    std::size_t header = 0, end = 0;
    if (!ini.find(name, header, end)) {
      if (!val) return;
      ini.insert(ini.lines.size(), "[" + name + "]");
      ini.insert(ini.lines.size(), key + "=" + *val);
      return;
    }
    std::size_t last = header;  // the section's last line that is not blank or a comment
    for (std::size_t i = header + 1; i < end;) {
      Parsed p = parse(ini.lines[i].text);
      if (p.kind == Kind::Entry && win::cp1252EqualNoCase(p.name, key)) {
        if (!val) {
          ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(i));
          --end;
          continue;
        }
        // The entry keeps its own spelling and indentation.
        std::string& text = ini.lines[i].text;
        text = text.substr(0, p.eq + 1) + *val;
        return;
      }
      std::string_view t = trim(ini.lines[i].text);
      if (!t.empty() && t.front() != ';') last = i;
      ++i;
    }
    if (val) ini.insert(last + 1, key + "=" + *val);
  });
}

bool deleteIniSection(std::string_view section, std::string_view file) {
  std::string name(trim(section));
  return editIni(file, [&](IniText& ini) {
    std::size_t header = 0, end = 0;
    while (ini.find(name, header, end))
      ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header),
                      ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
  });
}

std::vector<std::string> iniSections(std::string_view file) {
  std::vector<std::string> names;
  std::string data;
  if (readFile(iniPath(file), data) != 0) return names;
  forEachLine(data, [&](std::string_view text, std::string_view) {
    Parsed p = parse(text);
    if (p.kind != Kind::Section) return true;
    for (const auto& n : names)
      if (win::cp1252EqualNoCase(n, p.name)) return true;
    names.emplace_back(p.name);
    return true;
  });
  return names;
}

std::vector<IniEntry> iniEntries(std::string_view section, std::string_view file) {
  std::vector<IniEntry> entries;
  std::string data;
  if (readFile(iniPath(file), data) != 0) return entries;
  forEachEntry(data, trim(section), [&](const Parsed& p) {
    for (const auto& e : entries)
      if (win::cp1252EqualNoCase(e.name, p.name)) return true;
    entries.push_back({std::string(p.name), unquote(p.value)});
    return true;
  });
  return entries;
}

}  // namespace rt
