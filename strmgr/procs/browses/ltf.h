#pragma once
// The language translation file (LANGFILE, named by G_LANGFILE): the browse
// BROWSELTF and the entry form UpdateLTF.
//
// BROWSELTF(project) lists the whole file at once, narrowed by entry type
// (an option of icon radios, "All" by default), by "No Replacement" and by a
// text filter over the entry's fields; Add, Edit and Delete run UpdateLTF on
// the browse's thread. The Pictures button writes into the selected picture
// entry's replacement its lookup translated to the locale saved by the
// picture dialog (UT_OPENPICFILE, asked first while none is saved), and beeps
// once the entry is written.
//
// Which file it browses, from its argument:
//   ""          the project in the calling thread's PROJECTS buffer (a
//               project browse calling it on its own thread);
//   "12"        digits only: the project with that PROID, fetched into the
//               thread's PROJECTS buffer (a browse started on a new thread,
//               whose buffer is empty);
//   any other   the language file's own name.
// The file named is the project's resource file (or the name given); a blank
// name is refused with a message, and nothing is opened or made.
//
//   rt::START([](const std::vector<std::string>& a) { lm::BROWSELTF(a.empty() ? "" : a[0]); },
//             25000, {std::to_string(long(PROJECTS->rec.PROID))});
//
// UpdateLTF() edits the entry in the thread's LANGFILE buffer for
// GLOBALREQUEST (insert, change, delete, view) and answers in GLOBALRESPONSE.
// A new entry starts as a String. The accelerator fields show only for the
// types that carry one (Text, Menu, MenuItem); choosing a type without them
// empties them, so no hidden accelerator is saved.

#include <string_view>

namespace lm {

void BROWSELTF();
void BROWSELTF(std::string_view project);
void UpdateLTF();

}  // namespace lm
