#include "platform/rt/ini.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/rt/textencoding.h"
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

// Names compare by the code page's upper-casing, as win::cp1252EqualNoCase does.
struct NoCaseHash {
  std::size_t operator()(std::string_view s) const {
    std::size_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ win::cp1252Upper(c)) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const { return win::cp1252EqualNoCase(a, b); }
};

// An entry's place in the index: the section's number and the entry's name.
struct EntryKey {
  std::size_t section;
  std::string_view name;
};
struct EntryKeyHash {
  std::size_t operator()(const EntryKey& k) const { return NoCaseHash()(k.name) ^ (k.section * 0x9E3779B97F4A7C15ull); }
};
struct EntryKeyEqual {
  bool operator()(const EntryKey& a, const EntryKey& b) const {
    return a.section == b.section && win::cp1252EqualNoCase(a.name, b.name);
  }
};

bool blankOrComment(std::string_view text) {
  std::string_view t = trim(text);
  return t.empty() || t.front() == ';';
}

}  // namespace

// The lines of a file grouped by section, each line's text a view into the
// text read or into a line made since (both live as long as the document),
// with an index of the first section of each name and of the first entry of
// each name in it: what Windows reads. A line taken out is marked gone
// rather than erased, so every place the index holds stays where it is; a
// new entry goes after the section's last line that is not blank or a
// comment, where only such lines follow, none of them in the index.
class IniDoc {
 public:
  explicit IniDoc(std::string text);
  IniDoc(const IniDoc&) = delete;
  IniDoc& operator=(const IniDoc&) = delete;

  // The text the document was made from.
  const std::string& source() const { return source_; }
  // The value (without surrounding blanks, quotes kept) of the entry; the
  // names without their surrounding blanks.
  std::optional<std::string_view> value(std::string_view section, std::string_view entry) const;
  std::vector<std::string> sections() const;
  std::vector<IniEntry> entries(std::string_view section) const;
  // The names as iniNameWritable allows them, without surrounding blanks; the
  // value without line breaks or surrounding blanks; none deletes.
  void put(std::string_view section, std::string_view entry, const std::optional<std::string>& value);
  void deleteSection(std::string_view section);
  // The whole file as it is now (not for several threads at once).
  const std::string& text() const;

 private:
  enum class Eol : unsigned char { None, CrLf, Lf, Cr };
  struct Line {
    std::string_view text;
    Eol eol = Eol::None;
    bool gone = false;
  };
  struct Section {
    std::string_view name;
    bool header = false;  // false for the lines before the first header
    bool gone = false;
    std::vector<Line> lines;  // the header first
    std::size_t last = 0;     // the last line that is neither blank nor a comment
  };

  static Eol eolOf(std::string_view eol) {
    return eol == "\r\n" ? Eol::CrLf : eol == "\n" ? Eol::Lf : eol == "\r" ? Eol::Cr : Eol::None;
  }
  static std::string_view eolText(Eol eol) {
    switch (eol) {
      case Eol::CrLf: return "\r\n";
      case Eol::Lf: return "\n";
      case Eol::Cr: return "\r";
      case Eol::None: break;
    }
    return {};
  }
  std::optional<std::size_t> firstSection(std::string_view name) const {
    auto it = firstSection_.find(name);
    return it == firstSection_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
  }
  std::string_view make(std::string text) { return made_.emplace_back(std::move(text)); }
  void changed() { text_.reset(); }

  std::string source_;
  std::deque<std::string> made_;
  std::vector<Section> sections_;
  std::unordered_map<std::string_view, std::size_t, NoCaseHash, NoCaseEqual> firstSection_;
  std::unordered_map<EntryKey, std::size_t, EntryKeyHash, EntryKeyEqual> firstEntry_;
  Eol newEol_ = Eol::CrLf;  // for new lines: the file's own line end
  mutable std::optional<std::string> text_;
};

IniDoc::IniDoc(std::string text) : source_(std::move(text)) {
  sections_.emplace_back();
  bool eolSeen = false;
  forEachLine(source_, [&](std::string_view line, std::string_view end) {
    if (!eolSeen && !end.empty()) {
      newEol_ = eolOf(end);
      eolSeen = true;
    }
    Parsed p = parse(line);
    if (p.kind == Kind::Section) {
      Section s;
      s.name = p.name;
      s.header = true;
      sections_.push_back(std::move(s));
      firstSection_.try_emplace(p.name, sections_.size() - 1);
    }
    const std::size_t at = sections_.size() - 1;
    Section& s = sections_.back();
    s.lines.push_back({line, eolOf(end)});
    if (!blankOrComment(line)) s.last = s.lines.size() - 1;
    if (p.kind == Kind::Entry && s.header && firstSection_.at(s.name) == at)
      firstEntry_.try_emplace(EntryKey{at, p.name}, s.lines.size() - 1);
    return true;
  });
}

std::optional<std::string_view> IniDoc::value(std::string_view section, std::string_view entry) const {
  auto at = firstSection(section);
  if (!at) return std::nullopt;
  auto it = firstEntry_.find(EntryKey{*at, entry});
  if (it == firstEntry_.end()) return std::nullopt;
  std::string_view line = sections_[*at].lines[it->second].text;
  return trim(line.substr(line.find('=') + 1));
}

std::vector<std::string> IniDoc::sections() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = sections_[i];
    if (s.header && !s.gone && firstSection(s.name) == i) names.emplace_back(s.name);
  }
  return names;
}

std::vector<IniEntry> IniDoc::entries(std::string_view section) const {
  std::vector<IniEntry> entries;
  auto at = firstSection(section);
  if (!at) return entries;
  const Section& s = sections_[*at];
  for (std::size_t i = 1; i < s.lines.size(); ++i) {
    if (s.lines[i].gone) continue;
    Parsed p = parse(s.lines[i].text);
    if (p.kind != Kind::Entry) continue;
    auto it = firstEntry_.find(EntryKey{*at, p.name});
    if (it != firstEntry_.end() && it->second == i) entries.push_back({std::string(p.name), unquote(p.value)});
  }
  return entries;
}

void IniDoc::put(std::string_view section, std::string_view entry, const std::optional<std::string>& value) {
  auto at = firstSection(section);
  if (!at) {
    if (!value) return;
    // The new section goes last; the file's last line gets a line end if it had none.
    for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
      if (s->gone) continue;
      auto l = std::find_if(s->lines.rbegin(), s->lines.rend(), [](const Line& x) { return !x.gone; });
      if (l == s->lines.rend()) continue;
      if (l->eol == Eol::None) l->eol = newEol_;
      break;
    }
    Section s;
    s.header = true;
    s.lines.push_back({make("[" + std::string(section) + "]"), newEol_});
    s.lines.push_back({make(std::string(entry) + "=" + *value), newEol_});
    s.name = parse(s.lines[0].text).name;
    s.last = 1;
    sections_.push_back(std::move(s));
    const std::size_t made = sections_.size() - 1;
    firstSection_.emplace(sections_[made].name, made);
    firstEntry_.emplace(EntryKey{made, parse(sections_[made].lines[1].text).name}, 1);
    changed();
    return;
  }
  Section& s = sections_[*at];
  auto it = firstEntry_.find(EntryKey{*at, entry});
  if (it != firstEntry_.end()) {
    Line& line = s.lines[it->second];
    if (value) {
      // The entry keeps its own spelling and indentation.
      line.text = make(std::string(line.text.substr(0, line.text.find('=') + 1)) + *value);
    } else {
      // Every entry of that name in the section goes.
      for (std::size_t i = it->second; i < s.lines.size(); ++i) {
        if (s.lines[i].gone) continue;
        Parsed p = parse(s.lines[i].text);
        if (p.kind == Kind::Entry && win::cp1252EqualNoCase(p.name, entry)) s.lines[i].gone = true;
      }
      firstEntry_.erase(it);
      while (s.lines[s.last].gone || blankOrComment(s.lines[s.last].text)) --s.last;  // the header stays
    }
    changed();
    return;
  }
  if (!value) return;
  Line& before = s.lines[s.last];
  if (before.eol == Eol::None) before.eol = newEol_;
  ++s.last;
  s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(s.last), Line{make(std::string(entry) + "=" + *value), newEol_});
  firstEntry_.emplace(EntryKey{*at, parse(s.lines[s.last].text).name}, s.last);
  changed();
}

void IniDoc::deleteSection(std::string_view section) {
  auto at = firstSection(section);
  if (!at) return;
  for (const Line& line : sections_[*at].lines) {
    Parsed p = parse(line.text);
    if (p.kind == Kind::Entry) firstEntry_.erase(EntryKey{*at, p.name});
  }
  for (std::size_t i = *at; i < sections_.size(); ++i)
    if (sections_[i].header && win::cp1252EqualNoCase(sections_[i].name, section)) sections_[i].gone = true;
  firstSection_.erase(section);
  changed();
}

const std::string& IniDoc::text() const {
  if (!text_) {
    std::string out;
    out.reserve(source_.size());
    for (const Section& s : sections_) {
      if (s.gone) continue;
      for (const Line& l : s.lines)
        if (!l.gone) out.append(l.text).append(eolText(l.eol));
    }
    text_ = std::move(out);
  }
  return *text_;
}

namespace {

std::string valueOr(const std::optional<std::string_view>& value, std::optional<std::string_view> deflt) {
  if (value) return unquote(*value);
  std::string_view fallback = deflt.value_or(std::string_view());
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  return std::string(fallback);
}

std::string getFrom(const IniDoc* doc, std::string_view section, std::string_view entry,
                    std::optional<std::string_view> deflt) {
  section = trim(section);
  entry = trim(entry);
  if (!doc || section.empty() || entry.empty()) return valueOr(std::nullopt, deflt);
  return valueOr(doc->value(section, entry), deflt);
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

IniEdit::IniEdit(std::string text, std::string_view errorName)
    : doc_(std::make_unique<IniDoc>(std::move(text))), errorName_(errorName) {}

IniEdit::~IniEdit() = default;

std::string IniEdit::get(std::string_view section, std::string_view entry,
                         std::optional<std::string_view> deflt) const {
  return getFrom(doc_.get(), section, entry, deflt);
}

std::vector<std::string> IniEdit::sections() const { return doc_->sections(); }

std::vector<IniEntry> IniEdit::entries(std::string_view section) const { return doc_->entries(trim(section)); }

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
  doc_->put(trim(section), trim(entry), val);
  return true;
}

void IniEdit::deleteSection(std::string_view section) { doc_->deleteSection(trim(section)); }

const std::string& IniEdit::text() const { return doc_->text(); }

void IniEdit::replaceText(std::string text) { doc_ = std::make_unique<IniDoc>(std::move(text)); }

namespace {

// What the readers read of each file, while the file stays as it was. A file
// is taken as unchanged when its device, inode, size, mode and both times
// are. Its modification time proves nothing (a copy that keeps times, an
// archive from a machine whose clock ran ahead set it at will), but every
// change of a file gives it the clock's time as its change time (ctime), which
// no one sets: so a reading is sound once that time lies farther from the
// clock, behind or ahead, than its resolution could hide, since a change after
// it gets another one. Until then each read reads the file again (and takes
// it apart again only when its text changed). Files on a network or
// user-space file system, whose times another machine or process sets, are
// read every time.
class ReadCache {
 public:
  std::shared_ptr<const IniDoc> read(const std::string& path);
  void forget(const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex_);
    files_.erase(path);
  }

 private:
  static constexpr std::size_t kFiles = 8;

  struct Kept {
    struct stat id {};
    bool settled = false;
    std::shared_ptr<const IniDoc> doc;
    std::uint64_t used = 0;
  };

  static bool same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
  }

  // The file's change time is off the clock by more than its resolution
  // could hide (a time in whole milliseconds may come from a file system
  // that keeps two seconds).
  static bool settled(const struct stat& st) {
    auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const bool coarse = st.st_ctim.tv_nsec % 1000000 == 0;
    const std::int64_t margin = coarse ? 3000000000 : 100000000;
    const std::int64_t apart = ns(now) - ns(st.st_ctim);
    return apart > margin || apart < -margin;
  }

  // A file system this kernel keeps the times of itself.
  static bool localFileSystem(const std::string& path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
      case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4
      case XFS_SUPER_MAGIC:
      case BTRFS_SUPER_MAGIC:
      case TMPFS_MAGIC:
      case RAMFS_MAGIC:
      case OVERLAYFS_SUPER_MAGIC:
      case F2FS_SUPER_MAGIC:
      case MSDOS_SUPER_MAGIC:
      case REISERFS_SUPER_MAGIC:
      case SQUASHFS_MAGIC:
      case ISOFS_SUPER_MAGIC:
      case 0x2fc12fc1:  // zfs
      case 0x2011bab0:  // exfat
      case 0x7366746e:  // ntfs3
      case 0x3153464a:  // jfs
      case 0xca451a4e:  // bcachefs
        return true;
      default:
        return false;
    }
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Kept> files_;
  std::uint64_t uses_ = 0;
};

std::shared_ptr<const IniDoc> ReadCache::read(const std::string& path) {
  struct stat before {};
  const bool known = ::stat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
  std::shared_ptr<const IniDoc> kept;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = files_.find(path);
    if (it != files_.end()) {
      if (known && it->second.settled && same(it->second.id, before)) {
        it->second.used = ++uses_;
        return it->second.doc;
      }
      kept = it->second.doc;
    }
  }
  std::string data;
  if (readFile(path, data) != 0) {
    forget(path);
    return nullptr;
  }
  struct stat after {};
  const bool keep = known && ::stat(path.c_str(), &after) == 0 && same(before, after) && localFileSystem(path);
  std::string text = decodeText(data).text;
  std::shared_ptr<const IniDoc> doc =
      kept && kept->source() == text ? kept : std::make_shared<const IniDoc>(std::move(text));
  std::lock_guard<std::mutex> hold(mutex_);
  if (!keep) {
    files_.erase(path);
    return doc;
  }
  files_[path] = Kept{after, settled(after), doc, ++uses_};
  if (files_.size() > kFiles)
    files_.erase(std::min_element(files_.begin(), files_.end(),
                                  [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
  return doc;
}

ReadCache& readCache() {
  static ReadCache* cache = new ReadCache;  // outlives every thread that reads
  return *cache;
}

std::shared_ptr<const IniDoc> readDoc(std::string_view file) { return readCache().read(iniPath(file)); }

}  // namespace

bool editINI(std::string_view file, const std::function<bool(IniEdit&)>& change) {
  const std::string_view name = errorName(file);
  const std::string path = iniPath(file);
  const bool done = editDiskFile(path, name, [&](std::optional<std::string>& text) {
    DecodedText read = decodeText(text.value_or(""));
    IniEdit edit(read.text, name);
    if (!change(edit)) return false;
    // Nothing changed writes nothing, and makes no missing file.
    if (edit.text() == read.text) return true;
    // The file goes back in its own encoding, or not at all: never half in another.
    if (!read.exact) {
      setDescribedError(err::BadFile,
                        std::string(name) + " is in " + encodingName(read.encoding) +
                            " and holds text that would not be written back as it is; it was not changed",
                        name);
      return false;
    }
    text = encodeText(edit.text(), read.encoding);
    return true;
  });
  readCache().forget(path);
  return done;
}

std::string GETINI(std::string_view section, std::string_view entry, std::optional<std::string_view> deflt,
                   std::string_view file) {
  return getFrom(readDoc(file).get(), section, entry, deflt);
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
  auto doc = readDoc(file);
  return doc ? doc->sections() : std::vector<std::string>{};
}

std::vector<IniEntry> iniEntries(std::string_view section, std::string_view file) {
  auto doc = readDoc(file);
  return doc ? doc->entries(trim(section)) : std::vector<IniEntry>{};
}

}  // namespace rt
