#pragma once
// What LMEV's and the editor's set-up windows do alike.
//
//   if (lm::OtherWindowsOpen(frameThread())) ...   // in Init: the window asks for them to be closed
//   lm::RestartFrameForLanguage(G_RESTART, restart == 1, G_USERLANGUAGE.clip(), languageAtInit.clip(), frameThread());

#include <atomic>
#include <string_view>

#include "platform/rt/types.h"

namespace lm {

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
