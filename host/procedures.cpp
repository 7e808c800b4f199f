// The procedures the host runs: one line each in the table at the end, with
// the two small functions it names above it. A batch function does what a
// calling procedure does first (names the files the procedure works on from
// its arguments), runs the procedure and turns GLOBALRESPONSE into the exit
// status; an interactive one runs the procedure as the menu does.
#include <string>
#include <vector>

#include "host/conversions.h"
#include "host/host.h"
#include "platform/abc/equates.h"
#include "strmgr/data/lmsmf.h"

namespace lm {

const std::vector<HostProcedure>& hostProcedures() {
  static const std::vector<HostProcedure> table = {
      {"typ-to-str", "LTF STR", "a language file into a string file", "TYP to STR", batchTypToStr, menuTypToStr},
      {"typ-to-trn", "LTF TRN GROUP", "a language file into a TRN group", "TYP to TRN", batchTypToTrn, menuTypToTrn},
      {"str-to-typ", "STR LTF", "a string file into a language file", "STR to TYP", batchStrToTyp, menuStrToTyp},
      {"str-to-trn", "STR TRN GROUP", "a string file into a TRN group", "STR to TRN", batchStrToTrn, menuStrToTrn},
      {"trn-to-typ", "TRN LTF [1|2]", "a TRN group (single entries or pairs) into a language file", "TRN to TYP",
       batchTrnToTyp, menuTrnToTyp},
      {"trn-to-str", "TRN STR [1|2]", "a TRN group (single entries or pairs) into a string file", "TRN to STR",
       batchTrnToStr, menuTrnToStr},
      {"trn-to-trn", "TRN TARGET LANGUAGE DCT [1|2]", "a TRN group translated through the dictionary",
       "TRN to TRN", batchTrnToTrn, menuTrnToTrn},
      {"merge-typ", "LTF TARGET", "a language file merged into another", "Merge TYPs", batchMergeTyp, menuMergeTyp},
      {"merge-str", "STR TARGET", "a string file merged into another", "Merge STRs", batchMergeStr, menuMergeStr},
  };
  return table;
}

}  // namespace lm
