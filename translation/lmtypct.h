#pragma once
// LMTYPCT, the typed translator: the engine for language files of the Type
// layout, and the one every program of the suite translates through.
//
// Two things set it apart from the string translator it derives from:
// - every entry has an entry type (a menu item, a tool tip, a window title,
//   ...), so one text can be translated differently in different places;
// - texts that carry a keyboard accelerator ("&Save") are stored without the
//   marker, with the letter in a field of its own, so the translation can
//   choose its own letter ("Sichern" with the letter "S" shows "&Sichern").
//
//   lm::LMTYPCT trn;
//   trn.INIT("C:\\APP\\german.ltf", std::nullopt, 7);        // load, collect, accelerators
//   trn.TRANSLATESTRING("&File", lm::entrytype::Menu);          // "&Datei"
//   trn.TRANSLATE(window);                                      // each text by its entry type
//   trn.KILL();                                                 // unfound texts, typed, into the file
//
// Flags: those of LMSTRCT (1h load, 2h export, 10h off) and 4h, the
// accelerator convention: with it, texts of types that carry an accelerator
// are looked up without their marker and get the replacement's letter marked.
// SETFLAGS_BYTE(flags) sets it with the others; LMSTRCT's SETFLAGS(flags)
// leaves it as it is. The short INIT(path, owner, flags) sets it from its
// flags; the long INIT_VIEW(...) leaves it as it is, so a program that binds
// its own file with it calls SETFLAGS_BYTE first.
//
// Where the runtime's operations share a name that C++ would mix up, the
// form carries its argument kind as a suffix, as in LMSTRCT:
// SETFLAGS_BYTE, GETTYPE_BYTE (number to name), GETTYPE_STRING (name to
// number), GETTYPE_WINDOW (a control's property to its entry type).
//
// The lookup, the table loaders, the type lookups and KILL hold the engine's
// lock, as the string translator's operations do.

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translation/lmstrct.h"
#include "translation/lmtypct_tables.h"

namespace lm {

// A *STRING argument: a fixed-length, blank-padded text that an operation
// reads and changes in place (a record field, a STRING variable).
class StringRef {
 public:
  template <std::size_t N>
  StringRef(rt::String<N>& s) : data_(s.data()), size_(N) {}  // NOLINT: any fixed string binds
  StringRef(char* data, std::size_t size) : data_(data), size_(size) {}
  std::string_view view() const { return {data_, size_}; }
  char* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Cut or padded with blanks, as an assignment to the string does.
  void assign(std::string_view s) const;

 private:
  char* data_;
  std::size_t size_;
};

class LMTYPCT : public LMSTRCT {
 protected:
  // What lookups read: the table as REPLQ last published it, or none
  // (declared before the fields, as the string translator's), and which
  // entry types carry an accelerator, as TYPEQ says (one bit per number).
  Published<TypedTable> typedReplacements_;
  std::atomic<std::uint64_t> hotKeyTypes_[4]{};

 public:
  LMTYPCT() = default;
  ~LMTYPCT() override = default;

  // ---- fields added to the string translator's ----
  Bound<rt::String<8>> ENTRYTYPE;                     // FILE's entry-type field
  Bound<rt::String<1>> LUHOTKEY;                      // FILE's lookup accelerator field
  Bound<rt::String<1>> REPHOTKEY;                     // FILE's replacement accelerator field
  Bound<rt::String<8>> EXPORTENTRYTYPE;               // EXPORTFILE's entry-type field
  Bound<rt::String<1>> EXPORTHOTKEY;                  // EXPORTFILE's lookup accelerator field
  BYTE BYSTRING = 0;                                  // TYPEQ is in name order (1) or number order (0)
  std::unique_ptr<std::vector<TypeEntry>> TYPEQ;      // the entry types
  std::unique_ptr<std::vector<TextTypeEntry>> TEXTTYPEQ;  // control types' text types
  std::unique_ptr<std::vector<PropTypeEntry>> PROPTYPEQ;  // properties' types
  std::unique_ptr<TypedReplacementQueue> REPLQ;       // the translation table, by (source, type)
  std::unique_ptr<TypedNotFoundQueue> NFQ;            // texts not found, by (source, type)
  std::atomic<BYTE> USEHOTKEY{0};                     // apply the accelerator convention

  // ---- overrides ----
  void FREE() override;
  void INIT() override;
  void SETDEFAULTPATH() override;
  void INITVIEW() override;
  void TAKEVIEWRECORD() override;
  void SORTREPLQ() override;
  // A plain text: type String, no accelerator letters.
  BYTE ADDTRANSLATION(std::string_view source, std::string_view replacement) override;
  void EXPORTTOFILE() override;
  void ASSIGNEXPORTRECORD() override;
  std::string TRANSLATETITLE(rt::Window* w) override;
  // The text as type String; unchanged, not even clipped, when switched off.
  std::string TRANSLATESTRING(std::string_view text) override;
  BYTE ISPICTURE(std::string_view text) override;
  std::string TRANSLATEPICTURE(std::string_view pic) override;
  std::string TRANSLATEHEADER(std::string_view header) override;
  std::string TRANSLATEFMTPICTURE(std::string_view pic) override;
  void TRANSLATEPROPERTY(rt::Window* w, long feq, long property) override;

  // ---- virtual operations added ----
  // SETFLAGS(BYTE): LMSTRCT's flags and USEHOTKEY from bit 4h.
  virtual void SETFLAGS_BYTE(BYTE flags);
  // Table loaders: append rows of (USHORT, BYTE), or of (8-character name,
  // number, accelerator flag) for LOADTYPEQ, then sort by the first field.
  virtual void LOADTEXTTYPEQ(std::string_view table);
  virtual void LOADPROPTYPEQ(std::string_view table);
  virtual void LOADTYPEQ(std::string_view table);
  // The lookup of a text as an entry type (1 to 10).
  virtual std::string TRANSLATESTRING(std::string_view text, BYTE type);
  // Takes the accelerator out of text: the letter after the first "&" goes
  // to hotkey and the "&" is removed. 1 when there was one; 0, and hotkey
  // blank, when text has no "&", ends in it, or has a blank after it.
  // "Save && Exit" gives "Save & Exit" and the letter "&".
  virtual BYTE GETHOTKEY(StringRef text, StringRef hotkey);
  // Puts "&" before the first occurrence of hotkey in text, case ignored.
  // 0 when done; 1 when hotkey is blank, does not occur, or text is full.
  virtual BYTE ADDHOTKEY(StringRef text, StringRef hotkey);
  virtual void ASSERTS();

  // ---- set-up ----
  // The usual entry point: the Type layout's file at `path` (the default
  // "VXLM_.typ" when omitted), loaded and/or exported into as the flags say.
  // The owner is accepted for the string translator's sake: a Type file has none.
  void INIT(std::optional<std::string> path, std::optional<std::string> owner, BYTE flags);
  // INIT(VIEW, FILE, source, luhotkey, replacement, rephotkey, entrytype,
  // flags, path, owner): any file of the Type layout. Unfound texts go into
  // that file itself.
  void INIT_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                 Bound<rt::String<1>> luhotkey, Bound<rt::String<255>> replacement, Bound<rt::String<1>> rephotkey,
                 Bound<rt::String<8>> entrytype, BYTE flags, std::optional<std::string> path = std::nullopt,
                 std::optional<std::string> owner = std::nullopt);
  void KILL();
  using LMSTRCT::SETFILE_VIEW;
  void SETFILE_VIEW(Bound<rt::View> view, Bound<rt::File> file, Bound<rt::String<255>> source,
                    Bound<rt::String<1>> luhotkey, Bound<rt::String<255>> replacement,
                    Bound<rt::String<1>> rephotkey, Bound<rt::String<8>> entrytype,
                    std::optional<std::string> name = std::nullopt, std::optional<std::string> owner = std::nullopt);
  void SETEXPORTFILE_FILE(Bound<rt::File> file, Bound<rt::String<255>> source, Bound<rt::String<1>> hotkey,
                          Bound<rt::String<8>> entrytype);

  // ---- table maintenance ----
  // An entry of the file; a blank replacement adds nothing. It replaces an
  // entry of the same source and type.
  void ADDTRANSLATION(std::string_view entrytype, std::string_view source, std::string_view luhotkey,
                      std::string_view replacement, std::string_view rephotkey);
  // Inserts REPLQ's buffer at its sorted place: 0, or 1 on a queue error.
  // Called under the lock.
  BYTE ADDREPLQ();

  // ---- entry types ----
  // GETTYPE(BYTE): the 8-character name of a type number; "String  " when unknown.
  std::string GETTYPE_BYTE(BYTE type);
  // GETTYPE(*STRING): the number of a type name, matched exactly (case
  // included, trailing blanks ignored); 1 (String) when unknown.
  BYTE GETTYPE_STRING(std::string_view name);
  // GETTYPE(WINDOW, feq, property): the entry type a control's property is
  // looked up as (feq 0: the window). PROP:Text takes its type from the
  // control type where the control-text table lists it, every other
  // property (and an unlisted control's text) from the property table;
  // String when neither knows it.
  BYTE GETTYPE_WINDOW(rt::Window* w, long feq, long property);

  // The built-in tables, in their rows' binary form.
  static std::string_view TYPETABLE();      // 10 rows of (name STRING(8), number BYTE, accelerator BYTE)
  static std::string_view PROPTYPETABLE();  // 4 rows of (property USHORT, type BYTE)
  static std::string_view TEXTTYPETABLE();  // 15 rows of (control type USHORT, type BYTE)

 private:
  // The load's own fields as the loading thread sees them, and the load
  // they were resolved for.
  struct LoadFields {
    long load = 0;
    const rt::String<8>* entrytype = nullptr;
    const rt::String<1>* luhotkey = nullptr;
    const rt::String<1>* rephotkey = nullptr;
  } fields_;
  // Whether texts of the type carry an accelerator (no lock needed), and,
  // under the lock, the number of a type name.
  bool hotKeyType(BYTE type) const;
  // Under the lock, after TYPEQ changed: the accelerator bits from it.
  void noteHotKeyTypes();
  BYTE typeNumber(std::string_view name) const;
  // Both ADDTRANSLATIONs, under the lock: 1 when nothing was added, else
  // ADDREPLQ's result.
  BYTE addEntry(BYTE type, std::string_view source, std::string_view luhotkey, std::string_view replacement,
                std::string_view rephotkey);
};

}  // namespace lm
