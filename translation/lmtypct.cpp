#include "translation/lmtypct.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/rt/error.h"
#include "translation/lmstr.h"
#include "translation/lmtyp.h"

namespace lm {

namespace {

rt::Window* targetOf(rt::Window* w) { return w ? w : rt::TARGET(); }

// Controls whose PROP:Text is the picture they show their variable through.
bool textIsPicture(long type) {
  return type == rt::CREATE_entry || type == rt::CREATE_sstring || type == rt::CREATE_spin ||
         type == rt::CREATE_combo;
}

// Rows of (USHORT, BYTE), little-endian, appended to a table of T and sorted
// by the first field.
template <class T, class Fill>
void loadRows(std::vector<T>& q, std::string_view table, Fill fill) {
  for (std::size_t at = 0; at + 3 <= table.size(); at += 3) {
    auto number = static_cast<std::uint16_t>(static_cast<unsigned char>(table[at]) |
                                             static_cast<unsigned char>(table[at + 1]) << 8);
    q.push_back(fill(number, static_cast<std::uint8_t>(table[at + 2])));
  }
}

// Where the accelerator marker of a clipped text is: the first "&" when a
// character other than a blank follows it; npos when there is none.
std::size_t markerAt(std::string_view text) {
  std::size_t p = text.find('&');
  if (p == std::string_view::npos || p + 1 == text.size() || text[p + 1] == ' ') return std::string_view::npos;
  return p;
}

// Where `what` (not empty) first occurs in text, letters compared without
// regard to case; npos when nowhere. A character that equals the first
// letter as it is needs no case table.
std::size_t findIgnoringCase(std::string_view text, std::string_view what) {
  auto upper = [](char c) { return rt::upperChar(static_cast<unsigned char>(c)); };
  int first = -1;  // the first letter's upper case, once needed
  for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
    if (text[i] != what[0]) {
      if (first < 0) first = upper(what[0]);
      if (upper(text[i]) != first) continue;
    }
    std::size_t j = 1;
    while (j < what.size() && upper(text[i + j]) == upper(what[j])) ++j;
    if (j == what.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

void StringRef::assign(std::string_view s) const {
  std::size_t n = std::min(size_, s.size());
  if (n) std::memmove(data_, s.data(), n);  // an empty view may have no data at all
  std::memset(data_ + n, ' ', size_ - n);
}

// ---- set-up ----

void LMTYPCT::INIT() {
  rt::CriticalGuard lock(*CRITSECT);
  REPLQ.reset();  // the old queue withdraws its table before the new one publishes
  REPLQ = std::make_unique<TypedReplacementQueue>(typedReplacements_);
  NFQ = std::make_unique<TypedNotFoundQueue>();
  CONTROLSQ = std::make_unique<ControlsQueue>();
  LOADCONTROLSQ(CONTROLTABLE());  // the same control/property table as the string translator's
  PROPTYPEQ = std::make_unique<std::vector<PropTypeEntry>>();
  LOADPROPTYPEQ(PROPTYPETABLE());
  TYPEQ = std::make_unique<std::vector<TypeEntry>>();
  LOADTYPEQ(TYPETABLE());
  TEXTTYPEQ = std::make_unique<std::vector<TextTypeEntry>>();
  LOADTEXTTYPEQ(TEXTTYPETABLE());
  INITIALIZED = 1;
}

void LMTYPCT::INIT(std::optional<std::string> path, std::optional<std::string> owner, BYTE flags) {
  // The whole re-initialisation is one step for the other threads' lookups.
  rt::CriticalGuard lock(*CRITSECT);
  INITHOOKS(0, 0, 0, 0, 0, 0, 0);
  if (REPLQ) KILL();
  SETFLAGS_BYTE(flags);
  if (LOADFLAG || EXPORTFLAG) {
    auto& m = LMTyp::files();
    INIT_VIEW(m.VIEW(), m.FILE(), m.field(&LMTyp::Record::SOURCE), m.field(&LMTyp::Record::LUHOTKEY),
              m.field(&LMTyp::Record::REPLACEMENT), m.field(&LMTyp::Record::REPHOTKEY), m.field(&LMTyp::Record::TYPE),
              flags, std::move(path), std::move(owner));
  } else {
    INIT();
  }
}

void LMTYPCT::INIT_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                        Bound<rt::String<1>> luhotkey, Bound<rt::String<255>> replacement,
                        Bound<rt::String<1>> rephotkey, Bound<rt::String<8>> entrytype, BYTE flags,
                        std::optional<std::string> path, std::optional<std::string> owner) {
  rt::CriticalGuard lock(*CRITSECT);
  // An earlier initialisation ends here, its unfound texts exported. The
  // string translator's own check looks at its table, which this engine
  // never builds.
  if (REPLQ) KILL();
  LUHOTKEY = luhotkey;
  REPHOTKEY = rephotkey;
  ENTRYTYPE = entrytype;
  // The base sets load, export and off; the accelerator bit is left as
  // SETFLAGS(BYTE) set it (the short INIT does that first).
  LMSTRCT::INIT_VIEW(view, file, source, replacement, flags, std::move(path), std::move(owner));
  SETEXPORTFILE_FILE(file, source, luhotkey, entrytype);
}

void LMTYPCT::SETFLAGS_BYTE(BYTE flags) {
  LMSTRCT::SETFLAGS(flags);
  USEHOTKEY = (flags & flag::HotKey) ? 1 : 0;
}

void LMTYPCT::SETFILE_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                           Bound<rt::String<1>> luhotkey, Bound<rt::String<255>> replacement,
                           Bound<rt::String<1>> rephotkey, Bound<rt::String<8>> entrytype,
                           std::optional<std::string> name, std::optional<std::string> owner) {
  rt::CriticalGuard lock(*CRITSECT);
  LMSTRCT::SETFILE_VIEW(std::move(view), std::move(file), std::move(source), std::move(replacement), std::move(name),
                        std::move(owner));
  LUHOTKEY = std::move(luhotkey);
  REPHOTKEY = std::move(rephotkey);
  ENTRYTYPE = std::move(entrytype);
}

void LMTYPCT::SETEXPORTFILE_FILE(Bound<rt::File> file, Bound<rt::String<255>> source, Bound<rt::String<1>> hotkey,
                                 Bound<rt::String<8>> entrytype) {
  rt::CriticalGuard lock(*CRITSECT);
  LMSTRCT::SETEXPORTFILE_FILE(std::move(file), std::move(source));
  EXPORTHOTKEY = std::move(hotkey);
  EXPORTENTRYTYPE = std::move(entrytype);
}

void LMTYPCT::SETDEFAULTPATH() {
  rt::CriticalGuard lock(*CRITSECT);
  LMTyp::FILENAME = defaultPath("VXLM_.typ");
  FULLPATH.bind(LMTyp::FILENAME);
}

void LMTYPCT::INITVIEW() {
  rt::CriticalGuard lock(*CRITSECT);
  if (FULLPATH) LMTyp::FILENAME = FULLPATH.get();
  if (OWNER) LMTyp::OWNER = OWNER.get();
}

void LMTYPCT::FREE() {
  rt::CriticalGuard lock(*CRITSECT);
  if (REPLQ) REPLQ->free();  // the unfound texts stay for the export
}

void LMTYPCT::KILL() {
  rt::CriticalGuard lock(*CRITSECT);
  if (!INITIALIZED) return;
  LMSTRCT::KILL();  // hooks, control table, and the export while the type tables still stand
  TYPEQ.reset();
  noteHotKeyTypes();
  TEXTTYPEQ.reset();
  PROPTYPEQ.reset();
  REPLQ.reset();
  NFQ.reset();
}

void LMTYPCT::ASSERTS() {}

// ---- tables ----

void LMTYPCT::LOADTYPEQ(std::string_view table) {
  rt::CriticalGuard lock(*CRITSECT);
  if (!TYPEQ) return;
  for (std::size_t at = 0; at + 10 <= table.size(); at += 10) {
    TypeEntry e;
    e.ENTRYTYPE = table.substr(at, 8);
    e.TYPE = static_cast<std::uint8_t>(table[at + 8]);
    e.HOTKEY = static_cast<std::uint8_t>(table[at + 9]);
    TYPEQ->push_back(e);
  }
  // Kept in number order: a name is found by a scan of its few rows.
  std::stable_sort(TYPEQ->begin(), TYPEQ->end(), [](const TypeEntry& a, const TypeEntry& b) { return a.TYPE < b.TYPE; });
  BYSTRING = 0;
  noteHotKeyTypes();
}

void LMTYPCT::LOADTEXTTYPEQ(std::string_view table) {
  rt::CriticalGuard lock(*CRITSECT);
  if (!TEXTTYPEQ) return;
  loadRows(*TEXTTYPEQ, table, [](std::uint16_t n, std::uint8_t t) { return TextTypeEntry{n, t}; });
  std::stable_sort(TEXTTYPEQ->begin(), TEXTTYPEQ->end(),
                   [](const TextTypeEntry& a, const TextTypeEntry& b) { return a.CREATETYPE < b.CREATETYPE; });
}

void LMTYPCT::LOADPROPTYPEQ(std::string_view table) {
  rt::CriticalGuard lock(*CRITSECT);
  if (!PROPTYPEQ) return;
  loadRows(*PROPTYPEQ, table, [](std::uint16_t n, std::uint8_t t) { return PropTypeEntry{n, t}; });
  std::stable_sort(PROPTYPEQ->begin(), PROPTYPEQ->end(),
                   [](const PropTypeEntry& a, const PropTypeEntry& b) { return a.PROPERTY < b.PROPERTY; });
}

void LMTYPCT::TAKEVIEWRECORD() {
  if (!loadPace_.reading) {
    ADDTRANSLATION(ENTRYTYPE->view(), SOURCE->view(), LUHOTKEY->view(), REPLACEMENT->view(), REPHOTKEY->view());
    return;
  }
  // Resolved at the load's first record, as the base resolves its own.
  if (fields_.load != loadPace_.load)
    fields_ = {loadPace_.load, &*ENTRYTYPE, &*LUHOTKEY, &*REPHOTKEY};
  ADDTRANSLATION(fields_.entrytype->view(), loadPace_.source->view(), fields_.luhotkey->view(),
                 loadPace_.replacement->view(), fields_.rephotkey->view());
}

void LMTYPCT::ADDTRANSLATION(std::string_view entrytype, std::string_view source, std::string_view luhotkey,
                             std::string_view replacement, std::string_view rephotkey) {
  if (rt::clipLength(replacement) == 0) return;
  rt::CriticalGuard lock(*CRITSECT);
  addEntry(typeNumber(entrytype), source, luhotkey, replacement, rephotkey);
}

BYTE LMTYPCT::ADDTRANSLATION(std::string_view source, std::string_view replacement) {
  rt::CriticalGuard lock(*CRITSECT);
  return addEntry(entrytype::String, source, {}, replacement, {});
}

BYTE LMTYPCT::addEntry(BYTE type, std::string_view source, std::string_view luhotkey, std::string_view replacement,
                       std::string_view rephotkey) {
  CRITSECT->requireHeld("addEntry");
  std::size_t length = rt::clipLength(replacement);
  if (length == 0 || !REPLQ) return 1;
  auto& q = *REPLQ;
  q.buffer.TYPE = type;
  // An entry with this source and type gives way: of two equal keys the table keeps the later.
  q.buffer.SOURCE.assign(lookupKey(source));
  q.buffer.LUHOTKEY = luhotkey;
  q.buffer.REPLACEMENT.assign(replacement.substr(0, length));
  q.buffer.REPHOTKEY = rephotkey;
  return ADDREPLQ();
}

// Called under the lock by ADDTRANSLATION.
BYTE LMTYPCT::ADDREPLQ() {
  CRITSECT->requireHeld("ADDREPLQ");
  if (!REPLQ) return 1;
  try {
    REPLQ->add(loadPace_.reading);
  } catch (const std::bad_alloc&) {
    rt::setError(rt::err::NoMem);
    return 1;
  }
  INITIALIZED = 1;
  return 0;
}

void LMTYPCT::SORTREPLQ() {
  rt::CriticalGuard lock(*CRITSECT);
  if (REPLQ) REPLQ->sort();
}

// ---- entry types ----

bool LMTYPCT::hotKeyType(BYTE type) const {
  return (hotKeyTypes_[type / 64].load(std::memory_order_relaxed) >> (type % 64)) & 1;
}

void LMTYPCT::noteHotKeyTypes() {
  CRITSECT->requireHeld("noteHotKeyTypes");
  // The first row of a number decides, as a search of TYPEQ would.
  std::uint64_t bits[4] = {}, seen[4] = {};
  if (TYPEQ)
    for (const auto& e : *TYPEQ) {
      std::uint64_t bit = std::uint64_t(1) << (e.TYPE % 64);
      if (seen[e.TYPE / 64] & bit) continue;
      seen[e.TYPE / 64] |= bit;
      if (e.HOTKEY) bits[e.TYPE / 64] |= bit;
    }
  for (int i = 0; i < 4; ++i) hotKeyTypes_[i].store(bits[i], std::memory_order_relaxed);
}

std::string LMTYPCT::GETTYPE_BYTE(BYTE type) {
  rt::CriticalGuard lock(*CRITSECT);
  if (TYPEQ)
    for (const auto& e : *TYPEQ)
      if (e.TYPE == type) return e.ENTRYTYPE.str();
  return "String  ";
}

BYTE LMTYPCT::GETTYPE_STRING(std::string_view name) {
  rt::CriticalGuard lock(*CRITSECT);
  return typeNumber(name);
}

BYTE LMTYPCT::typeNumber(std::string_view name) const {
  CRITSECT->requireHeld("typeNumber");
  if (TYPEQ)
    for (const auto& e : *TYPEQ)
      if (rt::compareBlankPadded(e.ENTRYTYPE.view(), name) == 0) return e.TYPE;
  return entrytype::String;
}

BYTE LMTYPCT::GETTYPE_WINDOW(rt::Window* w, long feq, long property) {
  rt::CriticalGuard lock(*CRITSECT);
  rt::Window* target = targetOf(w);
  if (property == rt::PROP_Text && target && TEXTTYPEQ) {
    long type = target->getLong(feq, rt::PROP_Type);
    auto row = std::lower_bound(TEXTTYPEQ->begin(), TEXTTYPEQ->end(), type,
                                [](const TextTypeEntry& e, long t) { return e.CREATETYPE < t; });
    if (row != TEXTTYPEQ->end() && row->CREATETYPE == type) return row->TYPE;
  }
  if (PROPTYPEQ) {
    auto row = std::lower_bound(PROPTYPEQ->begin(), PROPTYPEQ->end(), property,
                                [](const PropTypeEntry& e, long p) { return e.PROPERTY < p; });
    if (row != PROPTYPEQ->end() && row->PROPERTY == property) return row->TYPE;
  }
  return entrytype::String;
}

// ---- accelerators ----

BYTE LMTYPCT::GETHOTKEY(StringRef text, StringRef hotkey) {
  std::string_view t = text.view();
  std::size_t p = markerAt(t.substr(0, rt::clipLength(t)));
  if (p == std::string_view::npos) {
    hotkey.assign({});
    return 0;
  }
  hotkey.assign(t.substr(p + 1, 1));
  std::memmove(text.data() + p, text.data() + p + 1, text.size() - p - 1);
  text.data()[text.size() - 1] = ' ';
  return 1;
}

BYTE LMTYPCT::ADDHOTKEY(StringRef text, StringRef hotkey) {
  std::string_view letter = hotkey.view().substr(0, rt::clipLength(hotkey.view()));
  if (letter.empty()) return 1;
  std::string_view t = text.view();
  std::size_t n = rt::clipLength(t);
  std::size_t p = findIgnoringCase(t.substr(0, n), letter);
  if (p == std::string_view::npos || n >= text.size()) return 1;
  std::memmove(text.data() + p + 1, text.data() + p, n - p);
  text.data()[p] = '&';
  return 0;
}

// ---- lookup ----

std::string LMTYPCT::TRANSLATESTRING(std::string_view text) {
  if (OFFFLAG) return std::string(text);
  return TRANSLATESTRING(text, entrytype::String);
}

std::string LMTYPCT::TRANSLATESTRING(std::string_view text, BYTE type) {
  std::string_view clipped = text.substr(0, clippedLength(text));
  if (clipped.empty() || OFFFLAG) return std::string(clipped);
  bool hot = USEHOTKEY && hotKeyType(type);
  std::string_view key = clipped.size() > 255 ? lookupKey(clipped) : clipped;
  char unmarked[255];
  std::string_view taken;  // the accelerator letter taken out
  if (hot) {
    // "&Save" is looked up as "Save", the marker taken out as GETHOTKEY does.
    if (std::size_t p = markerAt(key); p != std::string_view::npos) {
      taken = key.substr(p + 1, 1);
      std::memcpy(unmarked, key.data(), p);
      std::memcpy(unmarked + p, key.data() + p + 1, key.size() - p - 1);
      key = {unmarked, key.size() - 1};  // its last character is the text's, not a blank
    }
  }
  TypedDetail detail;
  detail.TYPE = type;
  // Hashed once: a text not found is collected under the same hash.
  std::uint64_t hash = TypedTable::hashOf(key, detail);
  // No lock while the table is searched: the table read is one that no
  // thread changes. The answer is built from the entry before it is let go.
  enum { NoTable, Missing, Found } found = Missing;
  std::string out = typedReplacements_.read([&](const TypedTable* table) {
    if (!table) {
      found = NoTable;
      return std::string(clipped);
    }
    auto e = table->find(key, detail, hash);
    if (!e || e.REPLACEMENT().empty()) return std::string(clipped);
    found = Found;
    std::string_view replacement = e.REPLACEMENT();
    char letter = e.detail().REPHOTKEY[1];
    // The stored replacement stays unmarked, so every lookup marks the same
    // letter once, as ADDHOTKEY would, whatever came before.
    if (!hot || letter == ' ') return std::string(replacement);
    std::size_t p = findIgnoringCase(replacement.substr(0, clippedLength(replacement)), {&letter, 1});
    if (p == std::string_view::npos) return std::string(replacement);
    // Made of markers, then the replacement copied around the one at p.
    std::string marked(replacement.size() + 1, '&');
    std::memcpy(marked.data(), replacement.data(), p);
    std::memcpy(marked.data() + p + 1, replacement.data() + p, replacement.size() - p);
    return marked;
  });
  if (found != Missing) return out;
  rt::CriticalGuard lock(*CRITSECT);
  if (!REPLQ) return out;
  // The picture test sees the text as it was searched for, without its marker.
  if (ISPICTURE(key)) return TRANSLATEPICTURE(text);
  if (EXPORTFLAG && NFQ) {
    NotFoundDetail wanted;
    wanted.TYPE = type;
    wanted.HOTKEY = taken;
    NFQ->add(key, wanted, hash);
  }
  return out;
}

BYTE LMTYPCT::ISPICTURE(std::string_view) { return 0; }

std::string LMTYPCT::TRANSLATEPICTURE(std::string_view pic) {
  if (OFFFLAG) return std::string(pic);
  return TRANSLATESTRING(pic);
}

std::string LMTYPCT::TRANSLATEHEADER(std::string_view header) {
  if (OFFFLAG) return std::string(header);
  return TRANSLATESTRING(header, entrytype::LBoxFmt);
}

std::string LMTYPCT::TRANSLATEFMTPICTURE(std::string_view pic) {
  if (OFFFLAG) return std::string(pic);
  return TRANSLATESTRING(pic, entrytype::Picture);
}

// ---- windows ----

std::string LMTYPCT::TRANSLATETITLE(rt::Window* w) {
  rt::Window* target = targetOf(w);
  return target ? TRANSLATESTRING(target->get(0, rt::PROP_Text), GETTYPE_WINDOW(target, 0, rt::PROP_Text))
                : std::string();
}

// Unlike the string translator's, every control is translated, toolbar
// buttons and controls created at run time included.
void LMTYPCT::TRANSLATEPROPERTY(rt::Window* w, long feq, long property) {
  if (OFFFLAG) return;
  rt::Window* target = targetOf(w);
  if (!target) return;
  std::string value = target->get(feq, property);
  if (property == rt::PROP_Format) {
    target->set(feq, property, TRANSLATEFORMAT(value));
  } else if (property == rt::PROP_From) {
    if (value.find('|') != std::string::npos) target->set(feq, property, TRANSLATEFROM(value));
  } else if (property == rt::PROP_Text && textIsPicture(target->getLong(feq, rt::PROP_Type))) {
    // A picture, which the runtime may give without its "@"; its letters
    // keep their case, and string pictures are not translated.
    std::string pic = value.substr(0, 40);
    if (pic.empty() || pic[0] != '@') pic = ("@" + pic).substr(0, 40);
    if (rt::UPPER(pic.substr(0, 2)) == "@S") return;
    target->set(feq, property, TRANSLATESTRING(pic, GETTYPE_WINDOW(target, feq, rt::PROP_Text)));
  } else {
    target->set(feq, property, TRANSLATESTRING(value, GETTYPE_WINDOW(target, feq, property)));
  }
}

// ---- export ----

void LMTYPCT::EXPORTTOFILE() {
  rt::CriticalGuard lock(*CRITSECT);
  if (OFFFLAG || !NFQ) return;
  // The export goes where the engine was pointed: its export file, or else
  // its translation file. The Type file has no owner to apply.
  if (EXPORTFULLPATH && !EXPORTFULLPATH.blank())
    LMTyp::FILENAME = EXPORTFULLPATH.get();
  else if (FULLPATH && !FULLPATH.blank())
    LMTyp::FILENAME = FULLPATH.get();
  if (EXPORTOWNER) LMTyp::OWNER = EXPORTOWNER.get();
  EXPORTTOFILE_QUEUE(*NFQ);
}

void LMTYPCT::ASSIGNEXPORTRECORD() {
  if (!NFQ) return;
  if (EXPORTSOURCE) *EXPORTSOURCE = NFQ->SOURCE;
  if (EXPORTENTRYTYPE) *EXPORTENTRYTYPE = GETTYPE_BYTE(NFQ->TYPE);
  if (EXPORTHOTKEY) *EXPORTHOTKEY = NFQ->HOTKEY;
}

}  // namespace lm
