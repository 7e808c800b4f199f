#pragma once
// Picture translation: the picture entries of a language file (entry type
// "Picture", any case) get as replacement their lookup translated by the
// locale picture translator (translation/lmpicct.h) into the locale, currency
// and flags chosen in the picture-translation dialog (UT_OPENPICFILE), which
// also names the file (G_LANGFILE). Replacements are computed from the
// lookup, so a second run gives the same result. When picture entries of the
// file already have a replacement, the user is asked once whether to replace
// them (No, the default, fills only the empty ones). A cancelled dialog
// changes nothing; a failed write is reported and stops the walk.

namespace lm {

void PRO_TRANSLATEPICTURES();

}  // namespace lm
