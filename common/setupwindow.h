#pragma once
// What LMEV's and the editor's set-up windows have and do alike: the tree of
// pages, the page "Language", the user languages it offers, the check for
// other windows and the restart after a change of language.
//
//   lm::SetupTree tree;
//   rt::Window w{rt::WINDOW("...").controls({
//       tree.list(TreeList, "250LT"),
//       rt::SHEET(Sheet, {lm::LanguagePage({LanguageTab, LanguageText, ...}, G_USERLANGUAGE, G_LMSMLF, "@s255", restart),
//                         ...})})};
//   tree.fill({{"Setup", 1}, {"Language", 2}});                   // in Init, before the window opens
//   if (lm::OtherWindowsOpen(frameThread())) ...                  // in Init: the window asks for them to be closed
//   if (auto l = lm::UserLanguageDefaults(G_USERLANGUAGE.clip(), StartPath, "_LMSM.LTF")) ...   // on saving
//   lm::RestartFrameForLanguage(G_RESTART, restart == 1, G_USERLANGUAGE.clip(), languageAtInit.clip(), frameThread());

#include <atomic>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rt/anyref.h"
#include "platform/rt/queue.h"
#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"

namespace lm {

// The list of pages on the set-up window's left: a row per page, its level
// the tree's depth.
struct SetupTreeRow {
  rt::String<250> Text;
  long Level = 0;
};
struct SetupTree {
  rt::Queue<SetupTreeRow> rows{&SetupTreeRow::Text, &SetupTreeRow::Level};
  // The tree list, where both windows have it, showing the rows through format.
  rt::ControlDecl list(long feq, std::string_view format);
  // The rows, in order: a page's text and level.
  void fill(std::initializer_list<std::pair<const char*, long>> pages);
};

// The equates the caller's window gives the page "Language" and its controls.
struct LanguagePageEquates {
  long tab, text, option, enu, eng, fra, deu, oth, group, filePrompt, file, lookup, restart;
};
// The page "Language": why, the radios "&User Language" (enu, eng, fra, deu,
// OTH) into language, the group with the interface file ("&File:" into file,
// through filePicture, and "...", shown for "Other" only) and the check box
// "&Apply Language Change" into restart.
rt::ControlDecl LanguagePage(const LanguagePageEquates& feq, rt::AnyRef language, rt::AnyRef file,
                             std::string_view filePicture, rt::AnyRef restart);

// What saving derives from a user language of the radios: its locale and the
// interface file folder & "\" & its two letters & suffix. None for "OTH" or
// any other code: both stay as they are.
struct UserLanguageDefault {
  rt::ULONG locale = 0;
  std::string interfaceFile;
};
std::optional<UserLanguageDefault> UserLanguageDefaults(std::string_view code, std::string_view folder,
                                                        std::string_view suffix);

// Another window of the program is open, on a thread other than the frame's
// and the caller's.
bool OtherWindowsOpen(long frameThread);

// On OK: the frame is closed, to be run again by the program's loop, only
// when "Apply Language Change" is ticked and the user language is new;
// otherwise the flag is cleared, so that nothing is left behind to restart
// the frame at its next close.
void RestartFrameForLanguage(std::atomic<rt::BYTE>& restart, bool applyTicked, std::string_view language,
                             std::string_view languageAtInit, long frameThread);

}  // namespace lm
