#pragma once
// LMINITCT: the language chooser. A program that ships several translation
// files lists them here; SELECTLANGUAGE shows a small window to pick one and
// loads the chosen file into the program's string translator. The choice can
// be kept as a default in an INI file (section "LMInit"), and later starts
// then load that language without asking. LMINITPICCT also switches a locale
// picture translator to the chosen language's locale.
//
//   lm::LMINITPICCT chooser;
//   chooser.INIT(trn, pic, ".\\lmta.INI");
//   chooser.ADDLANGUAGE("Deutsch", "german.ltf", "de.ico", "enu", "deu", 1031);
//   chooser.SELECTLANGUAGE();   // 3 when no window was shown
//   ...
//   chooser.KILL();             // ends the translator too
//
// With no languages added nothing shows and nothing changes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/queue.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "translation/lmpicct.h"
#include "translation/lmstrct.h"

namespace lm {

// One language offered.
struct LanguageRecord {
  rt::String<120> LANGUAGE;    // the name shown; the queue's first key
  long ICONNO = 0;             // the icon number of its row in the list
  rt::String<255> FILE;        // translation file
  rt::String<255> ICON;        // icon file shown before the name
  rt::String<3> SOURCELANG;    // language code of the source texts
  rt::String<3> TARGETLANG;    // language code of the translations
  ULONG LOCALEID = 0;          // Windows locale
  VXFONTGT FONTG;              // font for the language (FLAG 1: use it)
};

// The list shows the name with its icon.
class LanguageQueue : public rt::Queue<LanguageRecord> {
 public:
  LanguageQueue() : rt::Queue<LanguageRecord>(&LanguageRecord::LANGUAGE, &LanguageRecord::ICONNO) {}
};

namespace LMInit {
// The selection window (P4$WINDOW): no title, the languages, the default
// check box and OK.
struct P4_WINDOW {
  enum : long { LIST = 1, DEFAULTCK, SELECT };
  static rt::WindowDecl decl(LanguageQueue& languages, BYTE& defaultck);
};
}  // namespace LMInit

class LMINITCT {
 public:
  LMINITCT() = default;
  LMINITCT(const LMINITCT&) = delete;
  LMINITCT& operator=(const LMINITCT&) = delete;
  virtual ~LMINITCT() = default;

  // ---- fields ----
  LMSTRCT* LMTRN = nullptr;             // receives the chosen file
  std::unique_ptr<LanguageQueue> STRQ;  // the languages offered
  long LISTFEQ = 0;                     // the language list (while the window is open)
  long SELECTFEQ = 0;                   // the OK button
  long DEFAULTFEQ = 0;                  // the default check box
  BYTE SELECTIONMADE = 0;               // the user picked a language in this window
  VXFONTGT FONTG;                       // not used by the chooser's operations
  BYTE DEFAULTCK = 0;                   // "Save Selection As Default"; also the stored DefaultOn
  rt::CString<256> INIFILE;             // the INI file that keeps the default; blank: none

  // ---- virtual operations, in their order; results 0 go on, 3 end the window, 5 skip the event ----
  virtual BYTE TAKEWINDOWEVENT();
  virtual BYTE TAKEFIELDEVENT();
  // Loads the language of the queue's buffer into the translator.
  virtual BYTE TAKECOMPLETED();
  virtual void SAVEDEFAULT();
  virtual void GETDEFAULT();
  virtual void CLEARDEFAULT();

  // ---- the rest ----
  void INIT(LMSTRCT& translator, std::optional<std::string_view> inifile = std::nullopt);
  // Ends the translator (as its own class does) and drops the languages.
  void KILL();
  // 3 when no window was shown, else the result of the window's last event.
  BYTE SELECTLANGUAGE();
  // A typeface given sets the language's font with its character set.
  void ADDLANGUAGE(std::string_view language, std::string_view file, std::string_view icon,
                   std::optional<std::string_view> sourcelang = std::nullopt,
                   std::optional<std::string_view> targetlang = std::nullopt, ULONG localeid = 0,
                   std::optional<std::string_view> typeface = std::nullopt, long charset = 0);

 protected:
  rt::Window* window_ = nullptr;  // the selection window while SELECTLANGUAGE shows it
};

class LMINITPICCT : public LMINITCT {
 public:
  LMPICCT* LMPIC = nullptr;

  // The base's, then the picture translator takes the language's locale.
  BYTE TAKECOMPLETED() override;

  using LMINITCT::INIT;
  void INIT(LMSTRCT& translator, LMPICCT& pic, std::optional<std::string_view> inifile = std::nullopt);
};

}  // namespace lm
