#pragma once
// The picture hand-over that the picture-bound engines (LMSTRPICCT,
// LMTYPPICCT) add to their base engine.
//
// A date, time or number picture that the translation table does not hold
// goes to the bound locale picture translator, LMPICCT, which rewrites it
// for its locale. The table's lookup asks ISPICTURE only for texts it did
// not find, and a text that is a picture is not collected as not found, so
// pictures rewritten from the locale never reach the export. Until a
// picture class is bound the engine behaves exactly like its base; KILL
// leaves the binding as it is.

#include <atomic>
#include <string>
#include <string_view>

#include "translation/lmpicct.h"
#include "translation/lmstrct.h"

namespace lm {

// Whether the text, as the lookup searched for it, begins with a date, time
// or number picture: its first two characters, upper-cased, occur in
// "@D@T@N". So "@d2", "@T3" and "@n10.2" pass, and also "D@" and "T@".
BYTE isLocalePicture(std::string_view text);

template <class Base>
class PictureBound : public Base {
 public:
  // The locale picture translator; null until bound.
  std::atomic<LMPICCT*> PC{nullptr};

  // 0 when no picture class is bound, else whether text is a picture.
  BYTE ISPICTURE(std::string_view text) override { return PC.load() && isLocalePicture(text); }
  // pic unchanged when switched off; else the bound translator's picture,
  // with that translator's own default options.
  std::string TRANSLATEPICTURE(std::string_view pic) override {
    if (this->OFFFLAG) return std::string(pic);
    LMPICCT* pc = PC.load();
    return pc ? pc->TRANSLATEPICTURE(pic) : Base::TRANSLATEPICTURE(pic);
  }
  // Binds the locale picture translator, after all operations of the base.
  virtual void SETPICTURECLASS(LMPICCT& pc) { PC = &pc; }
};

}  // namespace lm
