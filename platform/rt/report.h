#pragma once
// Reports: a REPORT declaration (window type 26) whose controls are bands
// (HEADER, DETAIL, FOOTER) holding the strings they print. PRINT(detail) lays
// the band out on the page with its USE variables as they are now; a page
// starts with the header and ends with the footer at its foot.
//
// Positions are in thousandths of an inch, the report's AT giving the page
// body. Pages render to text at 10 characters an inch and 6 lines an inch
// (for tests and previews), a band taking as many lines as its strings and
// lines reach down to. On paper (PDF or a printer) each string stands where
// it is declared across the line, in the report's font (FONT: a monospaced
// face or none gives Courier 12, any other face the nearest sans face), and
// each LINE is drawn where it is declared. A string marked PAGENO prints the
// number of its page through its picture.
//
// CLOSE sends the pages to the printer chosen in Print Setup (PRINTERDIALOG):
// the presentation backend prints them when it can (the desktop through the
// system's printers); otherwise, or when a file was chosen, they are written
// as a PDF file. With no file chosen and no printer to print on, each report
// becomes a new PDF named after it in the per-user folder "Printed".
//
//   enum { Head = 1, Title, Line, Name, Foot, PageNo };
//   rt::Report r(rt::REPORT("Dictionary").at(1000, 1000, 6500, 1000).controls({
//       rt::HEADER(Head, {rt::STRING(Title, "Dictionary").at(0, 0)}),
//       rt::DETAIL(Line, {rt::STRING(Name, "@s20").at(0, 0).use(name)}),
//       rt::FOOTER(Foot, {rt::STRING(PageNo, "@n3").at(6000, 0).pageNo()}),
//   }));
//   r.OPEN(); for (...) { name = ...; r.PRINT(Line); } r.CLOSE();
//   r.text(); r.printed().where;   // the pages, and where they went

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/window.h"

namespace rt {

// The printer reports go to, process-wide as the runtime's printer is.
struct Printer {
  std::string name;  // a system printer; empty: the system's default one
  std::string file;  // a PDF file (a runtime path) to print into instead; empty: none
};
Printer printer();
void setPrinter(const Printer& p);
// A new file name for a report printed with nowhere else to go: the title
// (characters a file name cannot hold made "_") and ".pdf", numbered when
// that name is taken, in the per-user folder "Printed" (created here).
std::string newPrintFile(std::string_view title);

// A string or a line as it stands on a page, in thousandths of an inch from
// the page body's corner (y: a string's top, a line's own height).
struct PrintItem {
  double x = 0, y = 0;
  std::string text;
  double width = 0, height = 0;  // a line's extent; a right-aligned string's box
  bool right = false;            // a string aligned to the right of its box
  bool line = false;
};

// A finished printout on its way to the printer.
struct PrintJob {
  std::string title;
  std::vector<std::string> pages;  // lines joined by "\n", as Report::pages()
  // What each page holds where it stands (empty: the pages' lines are drawn
  // as they are, in Courier 12).
  std::vector<std::vector<PrintItem>> layout;
  std::string fontName;  // the report's font; blank: none asked for
  double fontSize = 0;   // in points; 0: the face's default
  double left = 0, top = 0;        // the page body's corner, in thousandths of an inch
  double width = 0;                // the page body's width (0: not given)
  Printer to;
  // What the pages are drawn at so that a body wider than the paper between
  // equal margins still fits across it (1 when it fits as it is).
  double scale() const;
  // The face is drawn monospaced (Courier): it names one, or none is asked for.
  bool monospaced() const;
  // The text size on paper, in points, before scale().
  double pointSize() const;
};
struct PrintResult {
  bool ok = false;
  std::string where;  // the printer or file the pages went to
  std::string error;  // why they did not, when not ok
  bool toFile = false;  // where is a PDF file, not a printer
};
// What a person is told once a printout is over: the PDF file the pages went
// to (so that they can find it), or why they could not be printed; empty
// when they went to a printer.
std::string printNotice(const PrintResult& r);
// The pages as a PDF document on US Letter, scaled to fit: Courier for a
// monospaced face, Helvetica (the standard sans face) for any other.
std::string pdfOf(const PrintJob& job);
// Prints without a desktop: the PDF into the chosen file, else into
// newPrintFile(title); the file is replaced whole or not at all.
PrintResult printToFile(const PrintJob& job);

class Report : public Window {
 public:
  explicit Report(const WindowDecl& decl);

  // A report runs no event loop: OPEN and CLOSE start and finish the printout.
  void OPEN();
  void PRINT(long band);
  // Ends the page now (the next PRINT starts a new one).
  void ENDPAGE();
  // Ends the printout and sends its pages to the printer (nothing is sent
  // when no page was printed).
  void CLOSE();
  // Where the last CLOSE sent the pages; ok is false when they could not be printed.
  const PrintResult& printed() const { return printed_; }

  // The finished pages, each as lines joined by "\n".
  std::vector<std::string> pages() const { return pages_; }
  // All pages, separated by form feeds.
  std::string text() const;
  // The pages as a PDF document.
  std::string pdf() const { return pdfOf(job()); }
  // Writes pdf() to the file (a runtime path); false when it cannot be written.
  bool writePdf(std::string_view path) const;
  // The finished pages as a job for the printer chosen now.
  PrintJob job() const;

 private:
  // The band's lines; items, when given, get its strings and lines as they
  // stand from the band's top.
  std::vector<std::string> render(long band, std::vector<PrintItem>* items = nullptr);
  // Adds a band's lines and items to the page in progress.
  void add(std::vector<std::string> lines, std::vector<PrintItem> items);
  long bandOfType(long type) const;
  long linesPerPage() const;
  void startPage();

  bool open_ = false;
  bool inPage_ = false;
  long pageNo_ = 0;  // the page in progress, from 1
  PrintResult printed_;
  std::vector<std::string> page_;  // lines of the page in progress
  std::vector<PrintItem> pageItems_;
  std::vector<std::string> pages_;
  std::vector<std::vector<PrintItem>> layout_;
};

}  // namespace rt
