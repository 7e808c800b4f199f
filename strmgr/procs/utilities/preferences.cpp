/*
 * Moves the shared preferences between the [Setup] section of LMSM.INI and the G: settings. Each
 * read falls back to its default when the entry is absent. Every read and write finds the file
 * through lmsmIni(): by the folder fixed at library load, or by the bare name in the current
 * folder when no folder is fixed. UT:SETPREFERENCES first writes the edited values, then may
 * replace the interface file and the locale from its language table, and writes those afterwards.
 */
#include "strmgr/procs/utilities/preferences.h"

#include <cstdlib>
#include <string>

#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "strmgr/data/lmsmf.h"

namespace lm {

namespace {

constexpr const char* kFile = "LMSM.INI";
constexpr const char* kSection = "Setup";

// Set and cleared only while the library loads and unloads, when no other
// thread of the program runs.
std::string& lmsmIniPath() {
  // Empty means no folder is fixed, and lmsmIni() then gives the bare file name.
  static std::string path;
  return path;
}

std::string read(const char* entry, const std::string& deflt) {
  return rt::GETINI(kSection, entry, deflt, lmsmIni());
}
void write(const char* entry, const std::string& value) { rt::PUTINI(kSection, entry, value, lmsmIni()); }
// Text that is not a number gives 0.
unsigned long number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }

}  // namespace

std::string lmsmIni() { return lmsmIniPath().empty() ? kFile : lmsmIniPath(); }
// Joins the folder rt::PATH() gives with a backslash: a folder C:\Data gives C:\Data\LMSM.INI.
void rememberLmsmIniFolder() { lmsmIniPath() = rt::PATH() + "\\" + kFile; }
void forgetLmsmIniFolder() { lmsmIniPath().clear(); }

void UT_GETPREFERENCES() {
  G_USERLANGUAGE = read("UserLanguage", "enu");
  G_LOCALE = static_cast<rt::ULONG>(number(read("Locale", "0")));
  G_SLANGUAGE = read("sLanguage", "enu");
  G_USERLANGUAGE = read("UserLanguage", "enu");
  G_LMSMLF = read("LmsmLF", rt::joinPath(rt::CLIP(G_PROGRAMPATH.str()), "en_LMSM.ltf"));
  G_EXTRACTHOTKEYS = static_cast<rt::BYTE>(number(read("Hot Keys", "1")));
  G_LTFEXT = read("LtfExt", "ltf");
  G_DCT = read("DictFile", rt::joinPath(rt::SHORTPATH(), "DictFile.ldf"));
}

void UT_SETPREFERENCES() {
  write("UserLanguage", G_USERLANGUAGE.clip());
  write("DictFile", G_DCT.clip());
  write("LmsmlF", G_LMSMLF.clip());
  std::string language = G_USERLANGUAGE.clip();
  struct Known {
    const char* code;
    rt::ULONG locale;
  };
  // A language matches only when it is exactly equal to a code. "deu" gives de_LMSM.LTF in the
  // program folder and locale 1031. Any other language leaves G:LMSMLF and G:LOCALE as they were.
  static const Known known[] = {{"enu", 1033}, {"fra", 1036}, {"eng", 2057}, {"deu", 1031}};
  for (const Known& k : known) {
    if (language != k.code) continue;
    // The file's prefix is the code's first two letters, so "eng" and "enu" both give en_LMSM.LTF.
    G_LMSMLF = rt::joinPath(rt::CLIP(G_PROGRAMPATH.str()), language.substr(0, 2) + "_LMSM.LTF");
    G_LOCALE = k.locale;
  }
  // Written after the table, so a matched language stores its derived locale and file.
  write("Locale", std::to_string(G_LOCALE));
  write("LmsmLF", G_LMSMLF.clip());
  write("Hot Keys", std::to_string(G_EXTRACTHOTKEYS));
  write("LtfExt", G_LTFEXT.clip());
}

}  // namespace lm
