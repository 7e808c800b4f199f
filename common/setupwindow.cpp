#include "common/setupwindow.h"

#include "platform/rt/event.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"

namespace lm {

bool OtherWindowsOpen(long frameThread) {
  for (const rt::WindowRef& r : rt::openWindows())
    if (r.thread() != frameThread && r.thread() != rt::THREAD()) return true;
  return false;
}

void RestartFrameForLanguage(std::atomic<rt::BYTE>& restart, bool applyTicked, std::string_view language,
                             std::string_view languageAtInit, long frameThread) {
  restart = (applyTicked && language != languageAtInit) ? 1 : 0;
  if (restart) rt::POST(rt::EVENT_CloseWindow, 0, frameThread);
}

}  // namespace lm
