/*
 * Gets and sets clipboard text through the installed backend, falling back to a mutex-guarded
 * in-process string when there is no backend or it declines.
 */
#include "platform/rt/clipboard.h"

#include <mutex>

#include "platform/rt/windowbackend.h"

namespace rt {

namespace {
std::mutex gMu;
std::string gText;
}  // namespace

std::string CLIPBOARD() {
  if (auto b = backend())
    if (auto t = b->clipboard()) return *t;
  std::lock_guard lock(gMu);
  return gText;
}

void SETCLIPBOARD(std::string_view text) {
  if (auto b = backend())
    if (b->setClipboard(text)) return;
  std::lock_guard lock(gMu);
  gText = std::string(text);
}

}  // namespace rt
