/*
 * Implements the language chooser. ADDLANGUAGE fills the queue; SELECTLANGUAGE either loads a
 * stored default at once or runs a modal window whose events pass through TAKEWINDOWEVENT and
 * TAKEFIELDEVENT. A pick copies the chosen row into the queue buffer, and TAKECOMPLETED loads that
 * row's file into the translator and saves the default. INIT must come first: without it there is
 * no queue and most operations do nothing.
 */
#include "translation/lminitct.h"

#include <cstdlib>

#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "translation/lmtypct.h"

namespace lm {

namespace {

// The INI section for both the Language and DefaultOn keys.
constexpr std::string_view kSection = "LMInit";

}  // namespace

// The check box writes straight into defaultck, and Enter on the list raises the alert-key event
// that TAKEFIELDEVENT treats as a pick.
rt::WindowDecl LMInit::P4_WINDOW::decl(LanguageQueue& languages, BYTE& defaultck) {
  return rt::WINDOW().at(0, 0, 132, 100).center().modal().controls({
      rt::LIST(LIST).at(4, 4, 124, 62).from(languages).format("20L(2)|_MJ").vscroll().alrt(rt::EnterKey),
      rt::CHECK(DEFAULTCK, "Save Selection As Default").at(4, 70).use(defaultck),
      rt::BUTTON(SELECT, "OK").at(88, 82, 40, 14).isDefault(),
  });
}

// ---- set-up ----

void LMINITCT::INIT(LMSTRCT& translator, std::optional<std::string_view> inifile) {
  INIFILE = inifile.value_or(std::string_view());
  LMTRN = &translator;
  // A fresh queue each time, so a second INIT drops the languages added before it.
  STRQ = std::make_unique<LanguageQueue>();
}

void LMINITPICCT::INIT(LMSTRCT& translator, LMPICCT& pic, std::optional<std::string_view> inifile) {
  LMINITCT::INIT(translator, inifile);
  LMPIC = &pic;
}

void LMINITCT::KILL() {
  // The typed engine's own KILL also drops its tables; the string
  // translator's alone would leave them behind with the engine marked ended,
  // and what they collected afterwards would never be exported.
  if (auto* typed = dynamic_cast<LMTYPCT*>(LMTRN))
    typed->KILL();
  else if (LMTRN)
    LMTRN->KILL();
  STRQ.reset();
}

void LMINITCT::ADDLANGUAGE(std::string_view language, std::string_view file, std::string_view icon,
                           std::optional<std::string_view> sourcelang, std::optional<std::string_view> targetlang,
                           ULONG localeid, std::optional<std::string_view> typeface, long charset) {
  if (!STRQ) return;
  LanguageQueue& q = *STRQ;
  // Clears the buffer so values of an earlier row do not carry into this one when an argument is
  // left out.
  q.CLEAR();
  q.LANGUAGE = language;
  q.FILE = file;
  q.ICON = icon;
  q.SOURCELANG = sourcelang.value_or(std::string_view());
  q.TARGETLANG = targetlang.value_or(std::string_view());
  q.LOCALEID = localeid;
  // The row number the record gets when added at the end; SELECTLANGUAGE renumbers after sorting.
  q.ICONNO = q.RECORDS() + 1;
  if (typeface) {
    q.FONTG.TYPEFACE = *typeface;
    q.FONTG.CHARSET = charset;
    q.FONTG.FLAG = 1;
  }
  q.ADD();
}

// ---- the choice ----

BYTE LMINITCT::SELECTLANGUAGE() {
  // No languages, or no INIT: no window, and the translator is left as it was.
  if (!STRQ || STRQ->RECORDS() == 0) return 3;
  LanguageQueue& q = *STRQ;
  // Puts the stored language name into the buffer when the INI file keeps a default.
  GETDEFAULT();
  if (DEFAULTCK) {
    const auto byName = rt::by(&LanguageRecord::LANGUAGE);
    q.SORT(byName);
    // Row 0 means the stored name is not among those offered, so the window shows after all.
    if (long row = q.find(byName)) {
      q.GET(row);
      DEFAULTCK = 1;
      TAKECOMPLETED();
      return 3;
    }
  }
  // A pick belongs to this window: one from an earlier call must not make
  // a close without a pick load a language.
  SELECTIONMADE = 0;
  using W = LMInit::P4_WINDOW;
  rt::Window w(W::decl(q, DEFAULTCK));
  w.OPEN();
  window_ = &w;
  if (INIFILE.blank()) w.HIDE(W::DEFAULTCK);
  DEFAULTFEQ = W::DEFAULTCK;
  LISTFEQ = W::LIST;
  SELECTFEQ = W::SELECT;
  // The sort may have moved rows, so each row's icon number is reset to its row and the list shows
  // that row's own icon.
  for (long i = 1; i <= q.RECORDS(); ++i) {
    q.GET(i);
    q.ICONNO = i;
    q.PUT();
    w.set(LISTFEQ, rt::PROP_IconList, q.ICON.clip(), i);
  }
  w.SELECT(LISTFEQ, 1);
  BYTE result = 0;
  // Window events come first: 5 skips the event, any other nonzero result ends the loop, and 0
  // hands the event to the field handler.
  while (w.ACCEPT()) {
    result = TAKEWINDOWEVENT();
    if (result == 5) {
      rt::CYCLE();
      continue;
    }
    if (result != 0) break;
    result = TAKEFIELDEVENT();
    if (result == 5)
      rt::CYCLE();
    else if (result == 3)
      rt::POST(rt::EVENT_CloseWindow);
  }
  window_ = nullptr;
  w.CLOSE();
  return result;
}

BYTE LMINITCT::TAKEWINDOWEVENT() {
  // Closing after a pick loads the picked language; closing without one returns 3, which ends the
  // loop.
  if (rt::EVENT() == rt::EVENT_CloseWindow) return SELECTIONMADE ? TAKECOMPLETED() : 3;
  return 0;
}

BYTE LMINITCT::TAKEFIELDEVENT() {
  if (!window_ || !STRQ) return 0;
  const long field = rt::FIELD(), event = rt::EVENT();
  // OK picks only when it is pressed, not when it merely gets the focus.
  if ((field == LISTFEQ && event == rt::EVENT_AlertKey) || (field == SELECTFEQ && event == rt::EVENT_Accepted)) {
    // Copies the highlighted row into the queue buffer, which TAKECOMPLETED then reads.
    STRQ->GET(window_->CHOICE(LISTFEQ));
    SELECTIONMADE = 1;
    rt::POST(rt::EVENT_CloseWindow);
  }
  return 0;
}

BYTE LMINITCT::TAKECOMPLETED() {
  if (!LMTRN || !STRQ) return 0;
  const LanguageRecord& row = *STRQ;
  // The engine keeps its own copy of the name: the buffer changes with the next row.
  LMTRN->SETFILE(row.FILE.clip());
  // The old file is freed only after the new name is set, then the new one is loaded.
  LMTRN->FREE();
  LMTRN->LOAD();
  if (row.FONTG.FLAG) LMTRN->SETFONTS(row.FONTG, 2);
  SAVEDEFAULT();
  return 0;
}

BYTE LMINITPICCT::TAKECOMPLETED() {
  BYTE result = LMINITCT::TAKECOMPLETED();
  // The locale of the row just loaded, read from the same buffer.
  if (LMPIC && STRQ) LMPIC->SETLOCALE(STRQ->LOCALEID, 0);
  return result;
}

// ---- the default ----

void LMINITCT::GETDEFAULT() {
  if (INIFILE.blank() || !STRQ) return;
  // A missing or non-numeric DefaultOn reads as 0, which turns the default off.
  DEFAULTCK = static_cast<BYTE>(std::atoi(rt::GETINI(kSection, "DefaultOn", "0", INIFILE.view()).c_str()));
  // The stored name replaces the buffer's; with no stored Language the buffer's current name
  // stays.
  if (DEFAULTCK) STRQ->LANGUAGE = rt::GETINI(kSection, "Language", STRQ->LANGUAGE.clip(), INIFILE.view());
}

void LMINITCT::SAVEDEFAULT() {
  // Writes only when the box is checked, so unchecking never erases a stored default; CLEARDEFAULT
  // does that.
  if (!DEFAULTCK || INIFILE.blank() || !STRQ) return;
  rt::PUTINI(kSection, "Language", STRQ->LANGUAGE.clip(), INIFILE.view());
  rt::PUTINI(kSection, "DefaultOn", std::to_string(DEFAULTCK), INIFILE.view());
}

void LMINITCT::CLEARDEFAULT() {
  if (!INIFILE.blank()) {
    rt::PUTINI(kSection, "Language", "", INIFILE.view());
    rt::PUTINI(kSection, "DefaultOn", "0", INIFILE.view());
  }
  // Blanks the buffer's name too.
  if (STRQ) STRQ->LANGUAGE = "";
}

}  // namespace lm
