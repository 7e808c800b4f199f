#pragma once
// Tag sets: a user keeps the tags of a list under a name and picks them again
// later. ST::SELECTTAGSET lists the current user's sets of one source (the
// caller's list), lets the user add, rename and delete them, and hands the
// chosen set back in the thread's TAGSET_ record buffer:
//
//   lm::ST__SELECTTAGSET("S", "PRO:FileList");   // save mode; any other mode loads
//   if (lm::GLOBALRESPONSE == abc::RequestCompleted) copyTagsInto(lm::TAGSET_->rec.TBL);
//
// Saved sets take negative table numbers (-1, -2, ...), so they never meet
// the positive numbers callers use for their working lists. A set's number
// is unique over all users; when the numbers a table can hold run out, no
// set is added. Deleting a set removes its tags and its record in one
// transaction, or nothing.

#include <string_view>

#include "platform/rt/types.h"

namespace lm {

void ST__SELECTTAGSET(std::string_view mode, std::string_view source);
// The description form on the thread's TAGSET_ record; GLOBALRESPONSE 1 after OK.
void ST__TAGSETFORM();

}  // namespace lm
