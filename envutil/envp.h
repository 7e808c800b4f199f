#pragma once
// EnvP, the environment file writer: one environment record as the runtime's
// environment file (".env"), KEY=value lines in this order:
//
//   CLACOLSEQ="sequence"      always; WINDOWS unquoted for the Windows order
//   CLAAMPM=am,pm             when AM is filled (WINDOWS for the Windows texts)
//   CLAMONTH="...",...        twelve full month names, when January is filled
//   CLAMON="...",...          twelve abbreviations, when January's is filled
//   CLADIGRAPH=...            when filled
//   CLACASE=UPPERS,lowers     when filled (WINDOWS for the Windows tables)
//   CLABUTTON=ok,yes,...,help when the OK text is filled
//   ClaMsg<n>=text            each filled error text, by message number; then
//                             the record's extra error rows (Errors), by number
//
// Quoted values have their double quotes doubled, and an item of the AM/PM
// and button lists that holds a comma or a double quote is quoted, as the
// runtime's reader of these lists expects. A message number is written once:
// an extra error row replaces the record's own text for its number.
//
//   lmev::EnvP(record, lmev::EnvFileName(record.EnvironmentFile.clip()));
//
// The file is written beside its target and renamed into place, so a failed
// write leaves the old file as it was; writers in one process take turns.

#include <string>
#include <string_view>
#include <vector>

#include "envutil/envdata.h"

namespace lmev {

struct ExtraError {
  long number = 0;
  std::string translation;
};

// The runtime message number of each error field, in field order.
extern const std::array<long, 36> kErrorNumbers;

// The lines for the record and its extra error rows (in key order).
std::vector<std::string> EnvLines(const ENV_RECORD& rec, const std::vector<ExtraError>& extra);
// The record's extra error rows with a translation, read on the calling thread.
std::vector<ExtraError> ExtraErrors(long envID);
// The name written for a record's file name: ".env" is added when the name has no extension.
std::string EnvFileName(std::string_view environmentFile);
// Writes the record's file under that name with its progress window. Gives
// RequestCompleted when written, else RequestCancelled (the reason reported
// through the error manager).
long EnvP(const ENV_RECORD& rec, std::string_view fileName);

}  // namespace lmev
