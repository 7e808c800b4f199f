#include "translation/lmstrpicct.h"

#include "platform/rt/string.h"

namespace lm {

BYTE isLocalePicture(std::string_view text) {
  // The looked-up text is a blank-padded field: a one-character text is
  // tested with a blank after it.
  char pair[3] = {' ', ' ', 0};
  for (std::size_t i = 0; i < 2 && i < text.size(); ++i)
    pair[i] = static_cast<char>(rt::upperChar(static_cast<unsigned char>(text[i])));
  return std::string_view("@D@T@N").find(pair) != std::string_view::npos;
}

BYTE LMSTRPICCT::ISPICTURE(std::string_view text) { return PC.load() && isLocalePicture(text); }

std::string LMSTRPICCT::TRANSLATEPICTURE(std::string_view pic) {
  if (OFFFLAG) return std::string(pic);
  LMPICCT* pc = PC.load();
  return pc ? pc->TRANSLATEPICTURE(pic) : LMSTRCT::TRANSLATEPICTURE(pic);
}

void LMSTRPICCT::SETPICTURECLASS(LMPICCT& pc) { PC = &pc; }

}  // namespace lm
