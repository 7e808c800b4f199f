#pragma once
// The language codes (CODES): the browse BROWSECODES, which adds, changes and
// deletes them and, asked to select (GLOBALREQUEST SelectRecord), leaves the
// chosen code in the thread's CODES buffer; and its form UpdateCodes.
// The form keeps a code in the codes' one case (lower case, as it shows it
// at each keystroke) and refuses a blank code and a code another record
// holds in any case.

#include <string>

namespace lm {

void BROWSECODES();
void UpdateCodes();

// True when a CODES record other than the one numbered `codid` (0: any)
// holds the code, in any case.
bool codeHeld(const std::string& code, unsigned long codid = 0);

}  // namespace lm
