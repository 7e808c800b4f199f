#include "platform/rt/ini.h"

#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/win/charset.h"
#include "platform/win/lockedfile.h"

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

// A reader needs no lock: writers replace the file by a rename, so it sees
// the old file or the new one.
int readFile(const std::string& path, std::string& out) { return win::readWholeFile(path, out); }

}  // namespace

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

std::string getFrom(std::string_view data, std::string_view section, std::string_view entry,
                    std::optional<std::string_view> deflt) {
  std::string_view fallback = deflt.value_or(std::string_view());
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  std::string result(fallback);
  section = trim(section);
  entry = trim(entry);
  if (section.empty() || entry.empty()) return result;
  forEachEntry(data, section, [&](const Parsed& p) {
    if (!win::cp1252EqualNoCase(p.name, entry)) return true;
    result = unquote(p.value);
    return false;
  });
  return result;
}

std::vector<std::string> sectionsOf(std::string_view data) {
  std::vector<std::string> names;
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

std::vector<IniEntry> entriesOf(std::string_view data, std::string_view section) {
  std::vector<IniEntry> entries;
  forEachEntry(data, trim(section), [&](const Parsed& p) {
    for (const auto& e : entries)
      if (win::cp1252EqualNoCase(e.name, p.name)) return true;
    entries.push_back({std::string(p.name), unquote(p.value)});
    return true;
  });
  return entries;
}

// "entry=value" put into section of the lines (an omitted value deletes the entry).
void putInto(IniText& ini, const std::string& name, const std::string& key, const std::optional<std::string>& val) {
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
}

}  // namespace

bool iniNameWritable(std::string_view name, bool section) {
  name = trim(name);
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c < ' ' || c == 0x7F) return false;
  if (section) return true;
  // "a=b" would be the entry "a"; a leading "[" makes the line a broken
  // section header and a leading ";" a comment.
  return name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';';
}

std::string IniEdit::get(std::string_view section, std::string_view entry,
                         std::optional<std::string_view> deflt) const {
  return getFrom(text_, section, entry, deflt);
}

std::vector<std::string> IniEdit::sections() const { return sectionsOf(text_); }

std::vector<IniEntry> IniEdit::entries(std::string_view section) const { return entriesOf(text_, section); }

bool IniEdit::put(std::string_view section, std::string_view entry, std::optional<std::string_view> value) {
  if (!iniNameWritable(section, true) || !iniNameWritable(entry, false)) {
    setError(err::BadParm, errorName_);
    return false;
  }
  std::optional<std::string> val;
  if (value) {
    // A line break would split the entry; the value ends there.
    std::string_view v = value->substr(0, value->find_first_of("\r\n"));
    val = std::string(trim(v));
  }
  IniText ini(text_);
  putInto(ini, std::string(trim(section)), std::string(trim(entry)), val);
  text_ = ini.join();
  return true;
}

void IniEdit::deleteSection(std::string_view section) {
  std::string name(trim(section));
  IniText ini(text_);
  std::size_t header = 0, end = 0;
  while (ini.find(name, header, end))
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header),
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
  text_ = ini.join();
}

bool editINI(std::string_view file, const std::function<bool(IniEdit&)>& change) {
  const std::string_view name = errorName(file);
  return editDiskFile(iniPath(file), name, [&](std::optional<std::string>& text) {
    IniEdit edit(text.value_or(""), name);
    if (!change(edit)) return false;
    // Nothing asked of a missing file makes one.
    if (text || !edit.text_.empty()) text = edit.text_;
    return true;
  });
}

std::string GETINI(std::string_view section, std::string_view entry, std::optional<std::string_view> deflt,
                   std::string_view file) {
  std::string data;
  readFile(iniPath(file), data);
  return getFrom(data, section, entry, deflt);
}

bool PUTINI(std::string_view section, std::string_view entry, std::optional<std::string_view> value,
            std::string_view file) {
  if (!iniNameWritable(section, true) || !iniNameWritable(entry, false)) {
    setError(err::BadParm, errorName(file));
    return false;
  }
  return editINI(file, [&](IniEdit& ini) { return ini.put(section, entry, value); });
}

bool deleteIniSection(std::string_view section, std::string_view file) {
  return editINI(file, [&](IniEdit& ini) {
    ini.deleteSection(section);
    return true;
  });
}

std::vector<std::string> iniSections(std::string_view file) {
  std::string data;
  if (readFile(iniPath(file), data) != 0) return {};
  return sectionsOf(data);
}

std::vector<IniEntry> iniEntries(std::string_view section, std::string_view file) {
  std::string data;
  if (readFile(iniPath(file), data) != 0) return {};
  return entriesOf(data, section);
}

}  // namespace rt
