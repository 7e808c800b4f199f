/*
 * Builds the one report layout that the editor's printed lists share, and prints it. The
 * constructor binds the heading fields to the object's own print date, file name and entry count,
 * and the detail controls to the caller's three values. run then prints one detail line for each
 * row that the caller's callback reads. Because the controls read the bound values at print time,
 * the callback must fill the caller's values before it returns true.
 */
#include "editor/listreport.h"

#include "editor/langfile.h"
#include "editor/lmta.h"
#include "platform/rt/date.h"
#include "platform/rt/message.h"
#include "platform/rt/system.h"

namespace lmta {

namespace {
// Control numbers, counted from 1 in this order; run prints the detail band through Detail.
enum { Head = 1, Title, DatePrompt, PrintDate, FilePrompt, FileName, CountPrompt, Count, LookupTitle,
       ReplacementTitle, ThirdTitle, HeadLine, Detail, Lookup, Replacement, Third, Foot, PagePrompt, PageNo };
}  // namespace

ListReport::ListReport(std::string_view title, std::string_view heading, std::string_view thirdTitle,
                       std::string_view thirdPicture, rt::AnyRef lookup, rt::AnyRef replacement, rt::AnyRef third,
                       std::string_view fileName, long entries)
    : printDate_(rt::TODAY()), entries_(entries), fileName_(fileName) {
  // The body is 14 inches wide, so the page is drawn at about half size: as
  // many lines as fit the paper at that size make a page.
  report_ = std::make_unique<rt::Report>(
      rt::REPORT(title)
          .at(500, 500, 14000, 18500)
          .font("Arial", 8)
          .controls({
              rt::HEADER(Head, {rt::STRING(Title, heading).at(0, 0),
                                rt::STRING(DatePrompt, "Print Date:").at(0, 200),
                                rt::STRING(PrintDate, "@d6").at(1200, 200).use(printDate_),
                                rt::STRING(FilePrompt, "File:").at(0, 400),
                                rt::STRING(FileName, "@s128").at(1200, 400).use(fileName_),
                                rt::STRING(CountPrompt, "Entries:").at(0, 600),
                                rt::STRING(Count, "@n8").at(1200, 600).use(entries_),
                                rt::STRING(LookupTitle, "Lookup Value").at(0, 900),
                                rt::STRING(ReplacementTitle, "Replacement Value").at(6500, 900),
                                rt::STRING(ThirdTitle, thirdTitle).at(13000, 900),
                                rt::LINE(HeadLine).at(0, 1100, 14000, 0)}),
              rt::DETAIL(Detail, {rt::STRING(Lookup, "@s64").at(0, 0).use(lookup),
                                  rt::STRING(Replacement, "@s64").at(6500, 0).use(replacement),
                                  rt::STRING(Third, thirdPicture).at(13000, 0).use(third)}),
              rt::FOOTER(Foot, {rt::STRING(PagePrompt, "Page").at(0, 0),
                                rt::STRING(PageNo, "@n_3").at(500, 0).pageNo()}),
          }));
}

// The cursor is saved before the wait cursor is set and put back after the report closes; the
// progress window counts rows against the entry count given to the constructor.
void ListReport::run(std::string_view progressTitle, bool translate, const std::function<bool(long row)>& next) {
  report_->OPEN();
  if (translate) LMTrn.TRANSLATE(report_.get());
  ProgressWindow progress;
  progress.open(progressTitle, entries_);
  std::string cursor = rt::currentCursor();
  rt::SETCURSOR("~Wait");
  // Rows start at 1 and stop at the first false from next, so a callback that returns false at
  // once prints no detail line.
  for (long row = 1; next(row); ++row) {
    progress.step(row);
    report_->PRINT(Detail);
  }
  report_->CLOSE();
  rt::SETCURSOR(cursor);
  progress.close();
  // A printout that went nowhere is said, not passed over, and one that
  // became a PDF file says where the file is.
  const std::string notice = report_->pages().empty() ? std::string() : rt::printNotice(report_->printed());
  if (!notice.empty())
    rt::MESSAGE(notice, progressTitle, report_->printed().ok ? rt::ICON_Asterisk : rt::ICON_Exclamation, rt::BUTTON_OK);
}

}  // namespace lmta
