#pragma once
// The windows in which the translator works through the loaded entries.
//
//   EditLangFile      the language-file browse (own thread): lists LangFileQueue,
//                     filters it by entry type and text, sorts it, edits a
//                     translation in place or in a form, looks it up in the
//                     dictionary, deletes entries and saves the file
//   ChangeLangEntry   the form for the current row of LangFileQueue
//   AutoEdit          the form that steps from one untranslated row to the next
//
// The forms run on the browse's thread and change only the queue (and the
// backup row, see langfile.h); the file changes only when it is saved.

namespace lmta {

void EditLangFile();
void ChangeLangEntry();
void AutoEdit();

}  // namespace lmta
