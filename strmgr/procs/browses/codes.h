#pragma once
// The language codes (CODES): the browse BROWSECODES, which adds, changes and
// deletes them and, asked to select (GLOBALREQUEST SelectRecord), leaves the
// chosen code in the thread's CODES buffer; and its form UpdateCodes.
// The form keeps a code in the codes' one case (lower case, as it shows it
// at each keystroke) and refuses a blank code and a code another record
// holds in any case.

namespace lm {

void BROWSECODES();
void UpdateCodes();

}  // namespace lm
