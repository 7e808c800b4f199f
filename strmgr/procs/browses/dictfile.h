#pragma once
// The translation dictionary, one language at a time: the browse
// BROWSEDICTFILE, whose language is chosen in a lookup entry over the
// language codes (the plain picker PRO:SelectCodes as its list) and narrowed
// by a text filter; and the entry form UpdateDictFile, whose required
// language lookup offers BROWSECODES as its list. Before the browse opens,
// the dictionary's languages missing from CODES are added there.
// Language codes follow the codes' one case rule (translation/langcode.h):
// the browse shows a language's entries whatever their case, and the form
// stores the code in lower case. A new entry is dated today.

namespace lm {

void BROWSEDICTFILE();
void UpdateDictFile();

}  // namespace lm
