// The typed translator's built-in tables, in the binary row form its table
// loaders read, so that a program may load tables of its own the same way.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/rt/equates.h"
#include "translation/lmtypct.h"

namespace lm {

namespace {

// Rows of (USHORT, BYTE), little-endian.
std::string shortByteRows(std::initializer_list<std::pair<long, std::uint8_t>> rows) {
  std::string out;
  for (const auto& [number, type] : rows) {
    out.push_back(static_cast<char>(number & 0xFF));
    out.push_back(static_cast<char>((number >> 8) & 0xFF));
    out.push_back(static_cast<char>(type));
  }
  return out;
}

}  // namespace

std::string_view LMTYPCT::TYPETABLE() {
  static const std::string table = [] {
    struct Row {
      const char* name;
      std::uint8_t type;
      bool hotkey;
    };
    const Row rows[] = {
        {"String", entrytype::String, false},     {"Text", entrytype::Text, true},
        {"Message", entrytype::Message, false},   {"ToolTip", entrytype::ToolTip, false},
        {"Menu", entrytype::Menu, true},          {"MenuItem", entrytype::MenuItem, true},
        {"WinTitle", entrytype::WinTitle, false}, {"HelpItem", entrytype::HelpItem, false},
        {"LBoxFmt", entrytype::LBoxFmt, false},   {"Picture", entrytype::Picture, false},
    };
    std::string out;
    for (const auto& r : rows) {
      out += rt::String<8>(r.name).view();
      out.push_back(static_cast<char>(r.type));
      out.push_back(static_cast<char>(r.hotkey ? 1 : 0));
    }
    return out;
  }();
  return table;
}

std::string_view LMTYPCT::PROPTYPETABLE() {
  static const std::string table = shortByteRows({
      {rt::PROP_Text, entrytype::String},
      {rt::PROP_Msg, entrytype::Message},
      {rt::PROP_Tip, entrytype::ToolTip},
      {rt::PROP_Hlp, entrytype::HelpItem},
  });
  return table;
}

// The entry type of each control type's text. A control type that is not
// listed takes the property table's, String.
//
// Check boxes are Text and option boxes are not listed (String), as the
// string manager's import stores them: a check box's text carries an
// accelerator like a button's or a radio's, and the import takes it out
// only for Text; an option box's caption is stored as a plain string with
// its marker left in. Looked up under any other type, texts imported from
// those controls would never be found, and would be exported a second time
// under the other type.
std::string_view LMTYPCT::TEXTTYPETABLE() {
  static const std::string table = shortByteRows({
      {rt::CREATE_button, entrytype::Text},
      {rt::CREATE_radio, entrytype::Text},
      {rt::CREATE_group, entrytype::Text},
      {rt::CREATE_tab, entrytype::Text},
      {rt::CREATE_check, entrytype::Text},
      {rt::CREATE_prompt, entrytype::Text},
      {rt::CREATE_menu, entrytype::Menu},
      {rt::CREATE_item, entrytype::MenuItem},
      {rt::CREATE_application, entrytype::WinTitle},
      {rt::CREATE_window, entrytype::WinTitle},
      {rt::CREATE_report, entrytype::WinTitle},
      {rt::CREATE_combo, entrytype::Picture},
      {rt::CREATE_sstring, entrytype::Picture},
      {rt::CREATE_spin, entrytype::Picture},
      {rt::CREATE_entry, entrytype::Picture},
  });
  return table;
}

}  // namespace lm
