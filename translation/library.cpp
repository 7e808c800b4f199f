/*
 * Builds the library entry whose thread hooks make the String then Type files ready at start and
 * release them in reverse order at end.
 */
#include "translation/library.h"

#include "translation/lmstr.h"
#include "translation/lmtyp.h"

namespace lm {

rt::Library translationLibrary() {
  rt::Library lib;
  lib.name = "lmtrans";
  lib.threadStart = [] {
    LMStr::files().thread();
    LMTyp::files().thread();
  };
  lib.threadEnd = [] {
    LMTyp::files().release();
    LMStr::files().release();
  };
  return lib;
}

}  // namespace lm
