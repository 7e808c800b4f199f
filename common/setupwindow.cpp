/*
 * Holds the parts shared by two set-up windows. SetupTree keeps the page rows that its list
 * control shows. LanguagePage declares the language tab and binds its controls to the caller's
 * variables. On saving, UserLanguageDefaults maps a radio's code to a locale and an interface file
 * path. OtherWindowsOpen and RestartFrameForLanguage deal with the program's other windows and
 * with the frame's restart.
 */
#include "common/setupwindow.h"

#include "common/vxmsgs.h"
#include "platform/rt/event.h"
#include "platform/rt/thread.h"

namespace lm {

rt::ControlDecl SetupTree::list(long feq, std::string_view format) {
  return rt::LIST(feq).at(4, 4, 90, 160).from(rows).format(format);
}

void SetupTree::fill(std::initializer_list<std::pair<const char*, long>> pages) {
  // Rows are appended in the order given, so the list shows the pages in that order, each indented
  // by its level.
  for (auto [text, level] : pages) {
    rows.Text = text;
    rows.Level = level;
    rows.ADD();
  }
}

rt::ControlDecl LanguagePage(const LanguagePageEquates& feq, rt::AnyRef language, rt::AnyRef file,
                             std::string_view filePicture, rt::AnyRef restart) {
  return rt::TAB(feq.tab, "Language",
                 {
                     rt::STRING(feq.text,
                                "Select the preferred language for running this program.  This will not take "
                                "affect until the program is restarted.")
                         .at(104, 24, 216, 20),
                     rt::OPTION(feq.option, "&User Language",
                                {rt::RADIO(feq.enu, "US English").at(112, 58).value("enu"),
                                 rt::RADIO(feq.eng, "British English").at(112, 70).value("eng"),
                                 rt::RADIO(feq.fra, "French").at(112, 82).value("fra"),
                                 rt::RADIO(feq.deu, "German").at(112, 94).value("deu"),
                                 rt::RADIO(feq.oth, "Other").at(112, 106).value("OTH")})
                         .at(104, 46, 100, 74)
                         .use(language),
                     rt::GROUP(feq.group, "",
                               {rt::PROMPT(feq.filePrompt, "&File:").at(104, 126),
                                rt::ENTRY(feq.file, filePicture).at(130, 126, 160).use(file),
                                rt::BUTTON(feq.lookup, "...").at(294, 125, 14, 12)})
                         .at(100, 122, 220, 18),
                     rt::CHECK(feq.restart, "&Apply Language Change").at(104, 144).use(restart),
                 });
}

std::optional<UserLanguageDefault> UserLanguageDefaults(std::string_view code, std::string_view folder,
                                                        std::string_view suffix) {
  struct Known {
    const char* code;
    rt::ULONG locale;
    const char* letters;
  };
  // Codes are matched exactly and case-sensitively: with folder "C:\LM" and suffix "_LMSM.LTF",
  // "fra" gives locale 1036 and "C:\LM\fr_LMSM.LTF", while "FRA" or "OTH" give no value.
  static constexpr Known known[] = {{"enu", 1033, "en"}, {"eng", 2057, "en"}, {"fra", 1036, "fr"}, {"deu", 1031, "de"}};
  for (const Known& k : known)
    if (code == k.code) return UserLanguageDefault{k.locale, PathJoin(folder, k.letters + std::string(suffix))};
  return std::nullopt;
}

bool OtherWindowsOpen(long frameThread) {
  for (const rt::WindowRef& r : rt::openWindows())
    if (r.thread() != frameThread && r.thread() != rt::THREAD()) return true;
  return false;
}

void RestartFrameForLanguage(std::atomic<rt::BYTE>& restart, bool applyTicked, std::string_view language,
                             std::string_view languageAtInit, long frameThread) {
  // The flag is written on every call, set to 1 or 0, so a stale 1 from an earlier OK cannot
  // survive.
  restart = (applyTicked && language != languageAtInit) ? 1 : 0;
  // Closing the frame thread's window is what lets the program's loop open the frame again.
  if (restart) rt::POST(rt::EVENT_CloseWindow, 0, frameThread);
}

}  // namespace lm
