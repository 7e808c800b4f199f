#pragma once
// Small procedures of LMSMU that the browses and the host use:
//
//   UT_FILTERWINDOW(filter)  asks for a filter text; OK copies the entry into
//                            the whole variable (blank when nothing was typed)
//                            and answers RequestCompleted in GLOBALRESPONSE;
//                            Cancel leaves it as it was. The entry starts empty.
//   UT_GETDICTCODES()        adds to CODES each language of the dictionary that
//                            CODES lacks, described "(From Dictionary)", in the
//                            language codes' one case (translation/langcode.h);
//                            entries without a language add nothing.
//   UT_SPLASH()              the splash window; it closes after 8 seconds, when
//                            it loses the focus or when it is clicked.

#include "platform/rt/anyref.h"

namespace lm {

void UT_FILTERWINDOW(rt::AnyRef filter);
void UT_GETDICTCODES();
void UT_SPLASH();

}  // namespace lm
