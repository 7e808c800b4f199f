#pragma once
// LMTYPPICCT, the typed translator bound to a locale picture translator: the
// class of the library's shared engine and of the engines the programs own.
//
// As with LMSTRPICCT, a picture that the language file does not translate
// (an entry's picture is looked up as type Picture, a list format's too) is
// rewritten from the locale of the bound LMPICCT and is not collected as not
// found; a file entry for it wins over the locale. Until a picture class is
// bound the engine behaves exactly like LMTYPCT.
//
//   lm::LMTYPPICCT trn;
//   trn.INIT("C:\\APP\\german.ltf", std::nullopt, 7);
//   trn.SETPICTURECLASS(german);             // an initialised LMPICCT
//   trn.TRANSLATESTRING("@d2", lm::entrytype::Picture);

#include <atomic>
#include <string>
#include <string_view>

#include "translation/lmpicct.h"
#include "translation/lmstrpicct.h"
#include "translation/lmtypct.h"

namespace lm {

class LMTYPPICCT : public LMTYPCT {
 public:
  // The locale picture translator; null until bound.
  std::atomic<LMPICCT*> PC{nullptr};

  // 0 when no picture class is bound, else whether text is a picture.
  BYTE ISPICTURE(std::string_view text) override;
  // pic unchanged when switched off; else the bound translator's picture,
  // with that translator's own default options.
  std::string TRANSLATEPICTURE(std::string_view pic) override;
  virtual void SETPICTURECLASS(LMPICCT& pc);
};

}  // namespace lm
