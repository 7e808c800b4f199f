#pragma once
// LMSTRPICCT, the string translator bound to a locale picture translator.
//
// Date, time and number pictures ("@D2", "@T3", "@N-10.2") depend on the
// country as much as words do. A translation file may hold an explicit
// replacement for a picture; a picture it does not translate is rewritten
// from the locale of the bound LMPICCT instead:
//
//   LMPICCT german;
//   german.INIT(1031, 0, 0);
//   lm::LMSTRPICCT trn;
//   trn.INIT("C:\\APP\\german.STR", std::nullopt, 3);
//   trn.SETPICTURECLASS(german);
//   trn.TRANSLATESTRING("@D2");   // the file's replacement, else "@D6."
//
// A picture rewritten from the locale is never collected as not found, so
// such pictures never reach the export. Until a picture class is bound the
// engine behaves exactly like LMSTRCT. KILL leaves the binding as it is.

#include <atomic>
#include <string>
#include <string_view>

#include "translation/lmpicct.h"
#include "translation/lmstrct.h"

namespace lm {

// The picture test of both picture-bound engines: whether the text, as the
// lookup searched for it, begins with a date, time or number picture. Its
// first two characters, upper-cased, must occur in "@D@T@N", so "@d2",
// "@T3", "@n10.2" and also "D@" and "T@" pass.
BYTE isLocalePicture(std::string_view text);

class LMSTRPICCT : public LMSTRCT {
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
