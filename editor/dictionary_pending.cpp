// Stand-ins for the dictionary windows until their own files are built: each
// does nothing. The files that build them take this one's place in the list
// of sources.
#include "editor/dictionary.h"

namespace lmta {

void lmta_DictionaryBrowse() {}
void lmta_Consolidate() {}
void lmta_ImportTranslateString() {}
void lmta_DictionaryReport() {}

}  // namespace lmta
