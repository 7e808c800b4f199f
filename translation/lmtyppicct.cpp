/*
 * Picture checks and translations go to the bound locale picture translator when one is set,
 * otherwise to the typed translator's own.
 */
#include "translation/lmtyppicct.h"

namespace lm {

BYTE LMTYPPICCT::ISPICTURE(std::string_view text) { return PC.load() && isLocalePicture(text); }

std::string LMTYPPICCT::TRANSLATEPICTURE(std::string_view pic) {
  if (OFFFLAG) return std::string(pic);
  LMPICCT* pc = PC.load();
  return pc ? pc->TRANSLATEPICTURE(pic) : LMTYPCT::TRANSLATEPICTURE(pic);
}

void LMTYPPICCT::SETPICTURECLASS(LMPICCT& pc) { PC = &pc; }

}  // namespace lm
