#pragma once
// The editor's printed lists (the language file, the dictionary) share one
// layout: a heading with the print date, the file and its number of entries,
// three column titles over a line, a detail line of two 64-character texts
// and a third column, and "Page n" at the foot of each page.
//
//   ListReport r("LM Dictionary File", "...: Language Dictionary Print", "Date Added", "@d6",
//                rec.LOOKUP, rec.REPLACEMENT, rec.ADDED, DictFileName.clip(), RECORDS(file));
//   r.run(tr("Printing Dictionary File"), true, [&](long) { return rt::NEXT(file); });

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rt/anyref.h"
#include "platform/rt/report.h"

namespace lmta {

class ListReport {
 public:
  ListReport(std::string_view title, std::string_view heading, std::string_view thirdTitle,
             std::string_view thirdPicture, rt::AnyRef lookup, rt::AnyRef replacement, rt::AnyRef third,
             std::string_view fileName, long entries);
  // Opens the report (translated through LMTrn when asked), prints a detail
  // line for each row next(row) reads (row from 1) on the progress window
  // with the wait cursor, and closes the report, which sends it to the
  // printer; a printout that could not be printed is said in a box.
  void run(std::string_view progressTitle, bool translate, const std::function<bool(long row)>& next);
  rt::Report& report() { return *report_; }

 private:
  long printDate_, entries_;
  rt::String<128> fileName_;
  std::unique_ptr<rt::Report> report_;
};

}  // namespace lmta
