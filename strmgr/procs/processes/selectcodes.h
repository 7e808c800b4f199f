#pragma once
// The language-code picker: the codes in code order, case ignored. Asked to
// select (GLOBALREQUEST SelectRecord), Select leaves the chosen code in the
// calling thread's CODES buffer and answers RequestCompleted in
// GLOBALRESPONSE; Close answers RequestCancelled. Asked for anything else the
// Select button stays hidden and Close answers RequestCompleted.

namespace lm {

void PRO_SELECTCODES();

}  // namespace lm
