#pragma once
// LMSTRPICCT, the string translator bound to a locale picture translator.
//
// Date, time and number pictures ("@D2", "@T3", "@N-10.2") depend on the
// country as much as words do. A translation file may hold an explicit
// replacement for a picture; a picture it does not translate is rewritten
// from the locale of the bound LMPICCT instead (see picturebound.h):
//
//   LMPICCT german;
//   german.INIT(1031, 0, 0);
//   lm::LMSTRPICCT trn;
//   trn.INIT("C:\\APP\\german.STR", std::nullopt, 3);
//   trn.SETPICTURECLASS(german);
//   trn.TRANSLATESTRING("@D2");   // the file's replacement, else "@D6."

#include "translation/lmstrct.h"
#include "translation/picturebound.h"

namespace lm {

class LMSTRPICCT : public PictureBound<LMSTRCT> {};

}  // namespace lm
