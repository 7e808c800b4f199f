#pragma once
// Reports: a REPORT declaration (window type 26) whose controls are bands
// (HEADER, DETAIL, FOOTER) holding the strings they print. PRINT(detail) lays
// the band out on the page with its USE variables as they are now; a page
// starts with the header and ends with the footer at its foot.
//
// Positions are in thousandths of an inch, the report's AT giving the page
// body. Pages render to text at 10 characters an inch and 6 lines an inch
// (for tests and previews) and to PDF in Courier 12 on US Letter.
//
//   enum { Head = 1, Title, Line, Name, Foot, PageNo };
//   rt::Report r(rt::REPORT("Dictionary").at(1000, 1000, 6500, 1000).controls({
//       rt::HEADER(Head, {rt::STRING(Title, "Dictionary").at(0, 0)}),
//       rt::DETAIL(Line, {rt::STRING(Name, "@s20").at(0, 0).use(name)}),
//       rt::FOOTER(Foot, {rt::STRING(PageNo, "@n3").at(6000, 0).use(page)}),
//   }));
//   r.OPEN(); for (...) { name = ...; r.PRINT(Line); } r.CLOSE();
//   r.text(); r.writePdf("C:\\out\\dict.pdf");

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/window.h"

namespace rt {

class Report : public Window {
 public:
  explicit Report(const WindowDecl& decl);

  // A report runs no event loop: OPEN and CLOSE start and finish the printout.
  void OPEN();
  void PRINT(long band);
  // Ends the page now (the next PRINT starts a new one).
  void ENDPAGE();
  void CLOSE();

  // The finished pages, each as lines joined by "\n".
  std::vector<std::string> pages() const { return pages_; }
  // All pages, separated by form feeds.
  std::string text() const;
  // The pages as a PDF document.
  std::string pdf() const;
  // Writes pdf() to the file (a runtime path); false when it cannot be written.
  bool writePdf(std::string_view path) const;

 private:
  std::vector<std::string> render(long band);
  long bandOfType(long type) const;
  long linesPerPage() const;
  void startPage();

  bool open_ = false;
  bool inPage_ = false;
  std::vector<std::string> page_;  // lines of the page in progress
  std::vector<std::string> pages_;
};

}  // namespace rt
