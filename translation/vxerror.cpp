/*
 * Implements the string-engine error manager. Each message and title added is translated by the
 * bound engine, or kept as it is without one, then clipped, with an empty one kept as one blank.
 * Message boxes are shown with the engine's message hook lifted while HOOKED and put back
 * afterwards. Init(engine, hooked) binds the engine first, so the library's messages that
 * Init(hooked) loads afresh are translated as they are added.
 */
#include "translation/vxerror.h"

#include "platform/rt/message.h"
#include "platform/rt/string.h"

namespace lm {

namespace {

// The error table keeps a text at its clipped length, and at least one character.
std::string kept(const std::string& text) {
  // CLIP drops trailing blanks: "Not found  " is kept as "Not found", and a title of "" or "   "
  // is kept as " ".
  std::string t = rt::CLIP(text);
  return t.empty() ? std::string(" ") : t;
}

}  // namespace

// The critical section is released before the library's Destruct runs.
void VXSTRERRORCLASS::Destruct() {
  VXCRITSECT.reset();
  abc::ErrorClass::Destruct();
}

void VXSTRERRORCLASS::Init(LMSTRCT& engine, BYTE hooked) {
  LMSTR = &engine;
  Init(hooked);
}

void VXSTRERRORCLASS::Init(BYTE hooked) {
  // Killing first means that calling Init again starts the library manager over.
  abc::ErrorClass::Kill();
  abc::ErrorClass::Init();
  HOOKED = hooked;
}

std::string VXSTRERRORCLASS::TRANSLATEERROR(std::string_view text) {
  return LMSTR ? LMSTR->TRANSLATESTRING(text) : std::string(text);
}

void VXSTRERRORCLASS::SETHOOK() {
  if (LMSTR) LMSTR->SETHOOKS(1);
}

void VXSTRERRORCLASS::UNSETHOOK() {
  if (LMSTR) LMSTR->UNSETHOOKS(1);
}

// Each text is translated before it is clipped, so the engine sees the text exactly as it was
// given.
void VXSTRERRORCLASS::AddError(long id, std::string_view message, std::string_view title, long fatality,
                               std::string_view category) {
  abc::ErrorClass::AddError(id, kept(TRANSLATEERROR(message)), kept(TRANSLATEERROR(title)), fatality, category);
}

long VXSTRERRORCLASS::MessageBox(long level, std::string_view text, std::optional<std::string_view> caption,
                                 std::optional<std::string_view> icon, long buttons, long defaultButton, long style) {
  (void)level;
  // The texts are translated already: the engine's hook would translate them again.
  if (HOOKED) UNSETHOOK();
  // The pressed button is returned only after the hook is back in place, so the next box or window
  // is translated again.
  long pressed = rt::MESSAGE(text, caption, icon, rt::ButtonSet(buttons), defaultButton, style);
  if (HOOKED) SETHOOK();
  return pressed;
}

}  // namespace lm
