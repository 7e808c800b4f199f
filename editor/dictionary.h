#pragma once
// The editor's dictionary windows and the work between the dictionary and the
// loaded language file, as the frame and the language-file browse call them.
//
//   lmta_DictionaryBrowse()        the dictionary of the current language code (own thread)
//   lmta_DictionaryReport()        the printed dictionary
//   lmta_Consolidate()             the loaded entries and the dictionary brought into agreement
//                                  (the browse's thread; rows change through BackupRowInStep)
//   lmta_ImportTranslateString()   TRANSLATESTRING literals of a source file added to the entries

namespace lmta {

void lmta_DictionaryBrowse();
void lmta_Consolidate();
void lmta_ImportTranslateString();
void lmta_DictionaryReport();

}  // namespace lmta
