#pragma once
// The typed translator's tables: entry types, the rows of its built-in
// type tables, and the Details that make the engines' translation and
// not-found tables typed (see lmtables.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/string.h"
#include "translation/lmtables.h"

namespace lm {

// Entry types: what kind of text an entry of a typed language file is. A
// text is stored once per type, so each place can have its own translation.
// Texts of the types Text, Menu and MenuItem carry an accelerator letter.
namespace entrytype {
enum : std::uint8_t { String = 1, Text, Message, ToolTip, Menu, MenuItem, WinTitle, HelpItem, LBoxFmt, Picture };
}

// A row of the entry-type table (TYPEQ): the name as the file stores it,
// blank-padded to 8, the number, and whether its texts carry an accelerator.
struct TypeEntry {
  rt::String<8> ENTRYTYPE;
  std::uint8_t TYPE = 0;
  std::uint8_t HOTKEY = 0;
};
// A row of the control-text-type table (TEXTTYPEQ): the entry type of a
// control type's PROP:Text.
struct TextTypeEntry {
  std::uint16_t CREATETYPE = 0;
  std::uint8_t TYPE = 0;
};
// A row of the property-type table (PROPTYPEQ): the entry type of a property.
struct PropTypeEntry {
  std::uint16_t PROPERTY = 0;
  std::uint8_t TYPE = 0;
};

// What an entry of the typed translation table (REPLQ) carries beside its
// texts: its type, part of the key, and the accelerator letters of the source
// and of the replacement.
// The hash of an entry type as part of a key. The table and the not-found
// queue hash alike, so that a text not found is collected under the hash
// its search used.
inline std::size_t typeHash(std::uint8_t type) { return type * 0x9E3779B97F4A7C15ull; }

struct TypedDetail {
  std::uint8_t TYPE = entrytype::String;
  rt::String<1> LUHOTKEY;
  rt::String<1> REPHOTKEY;
  static int compare(const TypedDetail& a, const TypedDetail& b) { return int(a.TYPE) - int(b.TYPE); }
  static std::size_t hash(const TypedDetail& d) { return typeHash(d.TYPE); }
};

// What an entry of the typed not-found table (NFQ) carries: the accelerator
// letter taken out of the text, and its type, part of the key. The export
// writes them in this order after the source.
struct NotFoundDetail {
  rt::String<1> HOTKEY;
  std::uint8_t TYPE = entrytype::String;
  static int compare(const NotFoundDetail& a, const NotFoundDetail& b) { return int(a.TYPE) - int(b.TYPE); }
  static std::size_t hash(const NotFoundDetail& d) { return typeHash(d.TYPE); }
  static constexpr long kFields = 2;
  std::string field(long i) const { return i == 1 ? HOTKEY.clip() : i == 2 ? std::to_string(TYPE) : std::string(); }
};

using TypedReplacementQueue = BasicReplacementQueue<TypedDetail>;
using TypedTable = TypedReplacementQueue::Table;
using TypedNotFoundQueue = BasicNotFoundQueue<NotFoundDetail>;

}  // namespace lm
