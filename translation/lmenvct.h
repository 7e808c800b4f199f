#pragma once
// LMENVCT: the runtime's environment settings (character set, collating
// sequence, digraphs, AM/PM texts, month names, case pairs, button texts and
// error messages) set for the language of a loaded translation file.
//
// Most values come from entries of the translation file whose source text is
// the setting's name: an entry "CLADIGRAPH" carries that language's digraph
// list. A setting the file has no entry for is left as the runtime has it.
// Some values can come from Windows instead, as the flags choose.
// LMENVPICCT takes the AM/PM texts and the month names from a locale picture
// translator.
//
//   lm::LMENVPICCT env;
//   env.INIT(trn, 4607, german);   // all nine settings, case "WINDOWS"
//   env.SETENV();                  // again whenever the file or the locale changed
//
// INIT applies nothing; SETENV applies each setting whose bit is set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/string.h"
#include "translation/lmpicct.h"
#include "translation/lmstrct.h"

namespace lm {

namespace envflag {
inline constexpr ULONG CharSet = 0x1;
inline constexpr ULONG ColSeq = 0x2;
inline constexpr ULONG Digraph = 0x4;
inline constexpr ULONG AmPm = 0x8;
inline constexpr ULONG Month = 0x10;
inline constexpr ULONG Mon = 0x20;
inline constexpr ULONG Case = 0x40;
inline constexpr ULONG Buttons = 0x80;
inline constexpr ULONG Errors = 0x100;
inline constexpr ULONG OemCharSet = 0x200;
inline constexpr ULONG WindowsCharSet = 0x400;  // and the collating sequence computed from Windows
inline constexpr ULONG WindowsColSeq = 0x800;
inline constexpr ULONG WindowsCase = 0x1000;
inline constexpr ULONG ComputedCase = 0x2000;
}  // namespace envflag

class LMENVCT {
 public:
  LMENVCT() = default;
  LMENVCT(const LMENVCT&) = delete;
  LMENVCT& operator=(const LMENVCT&) = delete;
  virtual ~LMENVCT() = default;

  // ---- fields ----
  LMSTRCT* SC = nullptr;    // the string translator whose file supplies the values
  ULONG FLAGS = 0;          // which settings SETENV applies (envflag)
  rt::String<255> BUTTONS;  // OK, Yes, No, Abort, Retry, Ignore, Cancel, Help; comma separated

  // ---- virtual operations, in their order ----
  virtual void SETENV();
  virtual void SETCHARSET();
  virtual void SETCOLSEQ();
  // The 224 characters 32 to 255 in the order Windows compares them; the
  // runtime is left untouched.
  virtual std::string GETCOLSEQ();
  virtual void SETDIGRAPH();
  virtual void SETAMPM();
  virtual void SETMONTH();
  virtual void SETMON();
  virtual void SETCASE();
  // The code page's case pairs: "UPPERS,lowers"; the runtime is left untouched.
  virtual std::string GETCASE();
  // One button's text, by its message-box value (1 OK ... 128 Help). A text
  // with a comma, an unknown button or a list without that item changes nothing.
  virtual void SETBUTTON(short button, std::string_view text);
  // The translation file's button list (or the translated default list).
  virtual void SETBUTTONS();
  // The list given; BUTTONS stays as it was.
  virtual void SETBUTTONS(std::string_view list);
  // The messages "CLAMSG1" to "CLAMSG" count.
  virtual void SETERRORS(short count);
  // With a value, sets one setting; without one, loads the environment file named.
  virtual void LOCALE(std::string_view setting, std::optional<std::string_view> value = std::nullopt);

  // ---- set-up ----
  void INIT(LMSTRCT& sc, ULONG flags);
  void SETFLAGS(ULONG flags);

 protected:
  // The translated-key rule: the file's replacement of key, at most max
  // characters, becomes the setting; no replacement leaves it alone.
  void setFromFile(std::string_view key, std::size_t max = 255);
};

class LMENVPICCT : public LMENVCT {
 public:
  LMPICCT* PC = nullptr;  // the locale picture translator

  // Without a bound locale (or, for the months, without names in it) these
  // take the translation file's values as LMENVCT's do.
  void SETAMPM() override;
  void SETMONTH() override;
  void SETMON() override;

  using LMENVCT::INIT;
  void INIT(LMSTRCT& sc, ULONG flags, LMPICCT& pc);

 private:
  // The twelve names joined with ",", at most max characters; empty when all are blank.
  std::string monthList(bool abbreviated, std::size_t max) const;
};

}  // namespace lm
