#pragma once
// LMTYPPICCT, the typed translator bound to a locale picture translator: the
// class of the library's shared engine and of the engines the programs own.
//
// A picture that the language file does not translate (a control's or a
// list format's picture is looked up as type Picture) is rewritten from the
// locale of the bound LMPICCT, as in LMSTRPICCT (see picturebound.h); a file
// entry for it wins over the locale.
//
//   lm::LMTYPPICCT trn;
//   trn.INIT("C:\\APP\\german.ltf", std::nullopt, 7);
//   trn.SETPICTURECLASS(german);             // an initialised LMPICCT
//   trn.TRANSLATESTRING("@d2", lm::entrytype::Picture);

#include "translation/lmtypct.h"
#include "translation/picturebound.h"

namespace lm {

class LMTYPPICCT : public PictureBound<LMTYPCT> {};

}  // namespace lm
