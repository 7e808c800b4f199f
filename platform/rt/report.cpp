/*
 * Lays a report's bands out on pages and delivers the finished pages as a PDF or a printer job.
 * OPEN resets the printout. PRINT renders a band through render, which produces text lines at 10
 * columns and 6 lines an inch plus PrintItems in thousandths of an inch. startPage begins each
 * page with the header, and ENDPAGE pads the page so the footer sits at its foot before moving the
 * text into pages_ and the items into layout_. CLOSE ends the last page and hands job() to the
 * backend's print, or to printToFile when the backend gives no result. pdfOf writes a small PDF
 * with a catalog, a page tree, one font, and a page object and content stream for each page.
 */
#include "platform/rt/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"
#include "platform/win/charset.h"
#include "platform/win/userfolder.h"

namespace rt {
namespace {

constexpr double kThousandthsPerColumn = 100.0;       // 10 characters an inch
// One line is about 166.67 thousandths, so a y of 500 gives lround(3.0) = 3 lines.
constexpr double kThousandthsPerLine = 1000.0 / 6.0;  // 6 lines an inch
constexpr double kPointsPerThousandth = 72.0 / 1000.0;
// US Letter in points: 8.5 by 11 inches at 72 points an inch.
constexpr double kPageWidthPt = 612, kPageHeightPt = 792;

long toLines(double thousandths) { return static_cast<long>(std::lround(thousandths / kThousandthsPerLine)); }
long toColumns(double thousandths) { return static_cast<long>(std::lround(thousandths / kThousandthsPerColumn)); }

// Overwrites text into the grid at (line, col), growing the page with empty lines and the line
// with spaces as needed. A negative position drops the text.
void put(std::vector<std::string>& lines, long line, long col, const std::string& text) {
  if (line < 0 || col < 0) return;
  if (static_cast<long>(lines.size()) <= line) lines.resize(static_cast<std::size_t>(line) + 1);
  std::string& l = lines[static_cast<std::size_t>(line)];
  if (static_cast<long>(l.size()) < col + static_cast<long>(text.size()))
    l.resize(static_cast<std::size_t>(col) + text.size(), ' ');
  l.replace(static_cast<std::size_t>(col), text.size(), text);
}

// Escapes text for a PDF literal string. Parentheses and backslashes get a backslash, and bytes
// outside printable ASCII become three-digit octal escapes, so byte 233 becomes \351.
std::string pdfText(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Guards gPrinter. printer() hands out a copy, so no caller keeps a reference into the shared
// value.
std::mutex gPrinterMutex;
Printer gPrinter;

}  // namespace

Printer printer() {
  std::lock_guard lock(gPrinterMutex);
  return gPrinter;
}

void setPrinter(const Printer& p) {
  std::lock_guard lock(gPrinterMutex);
  gPrinter = p;
}

// Control characters and the characters listed below become '_'. A title that ends up empty, "."
// or ".." falls back to "Report".
std::string newPrintFile(std::string_view title) {
  std::string base;
  for (unsigned char c : CLIP(title))
    base += c < 32 || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos
                ? '_'
                : static_cast<char>(c);
  if (base.empty() || base == "." || base == "..") base = "Report";
  std::string folder = userFolder() + "/Printed";
  win::makeFolder(folder);
  // The name is taken by creating the file, so two printouts never share one.
  for (int n = 1;; ++n) {
    // The first try is "Sales.pdf", the second "Sales (2).pdf", and so on.
    std::string name = folder + "/" + base + (n > 1 ? " (" + std::to_string(n) + ")" : "") + ".pdf";
    // O_EXCL makes the create fail when the name exists, so the name is claimed in one step. The
    // empty file is left behind for the later atomic write to replace.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // On any error other than an existing name, or after 10000 tries, returns the last name tried
    // even though it was not created.
    if (errno != EEXIST || n >= 10000) return name;
  }
}

// room is the paper width in thousandths (8500) minus the left margin taken twice. With left 1000
// and width 7000, room is 6500 and scale is about 0.929. A body that fits, or a room of zero or
// less, gives 1.
double PrintJob::scale() const {
  const double room = 1000.0 * kPageWidthPt / 72.0 - 2 * left;
  return width > room && room > 0 ? room / width : 1.0;
}

// A blank font counts as monospaced. Otherwise the uppercased name is searched for each fragment,
// so "Lucida Console" matches "CONSOL".
bool PrintJob::monospaced() const {
  if (CLIP(fontName).empty()) return true;
  std::string face;
  for (unsigned char c : fontName) face += static_cast<char>(win::cp1252Upper(c));
  for (const char* mono : {"COURIER", "MONO", "CONSOL", "FIXED", "TERMINAL", "TYPEWRITER"})
    if (face.find(mono) != std::string::npos) return true;
  return false;
}

double PrintJob::pointSize() const { return fontSize > 0 ? fontSize : 12; }

namespace {

// Advance widths of the standard faces in thousandths of the text size, for
// strings aligned to the right; characters past "~" take the width of a digit.
double advance(unsigned char c, bool monospaced) {
  // Helvetica, " " to "~".
  static const short sans[95] = {
      278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556,
      556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778,
      722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278,
      278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
      556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
  // Every Courier character advances 600 thousandths.
  if (monospaced) return 600;
  return c >= 32 && c <= 126 ? sans[c - 32] : 556;
}

// A page's strings and lines where they stand, in PDF's operators.
std::string placedContent(const PrintJob& job, const std::vector<PrintItem>& items, double left, double top) {
  // perThousandth converts thousandths of an inch to points at the scale; at scale 1, 1000
  // thousandths is 72 points.
  const double scale = job.scale(), size = job.pointSize() * scale, perThousandth = kPointsPerThousandth * scale;
  // The text's top at the item's top: its baseline four fifths of the size below.
  const double ascent = 0.8 * size;
  std::string content;
  char buf[160];
  for (const PrintItem& i : items) {
    // PDF's y axis grows upward from the bottom, so the distance from the top is subtracted from
    // the page height.
    const double x = left + i.x * perThousandth, y = kPageHeightPt - top - i.y * perThousandth;
    if (i.line) {
      // Strokes a 0.5-point line whose height runs down the page from its start.
      std::snprintf(buf, sizeof buf, "0.5 w %.2f %.2f m %.2f %.2f l S\n", x, y, x + i.width * perThousandth,
                    y - i.height * perThousandth);
      content += buf;
      continue;
    }
    double at = x;
    if (i.right) {
      double width = 0;
      for (unsigned char c : i.text) width += advance(c, job.monospaced()) * size / 1000;
      // Ends the string at the box's right edge, using the estimated width, but never starts it
      // left of the margin. A box at x 0, width 1000, margin 72 has its edge at 144; "42" at 12
      // points in Helvetica is 13.34 wide and starts at 130.66.
      at = std::max(left, x + i.width * perThousandth - width);
    }
    // Each BT resets the text position, so this Td places the text at absolute coordinates.
    std::snprintf(buf, sizeof buf, " %.2f %.2f Td ", at, y - ascent);
    content += "BT /F1 " + numberText(size) + " Tf" + buf + "(" + pdfText(i.text) + ") Tj ET\n";
  }
  return content;
}

// A page's lines one under the other, six an inch.
std::string lineContent(const PrintJob& job, std::string_view page, double left, double top) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.2f %.2f", left, kPageHeightPt - top - 10);
  // The font size and the leading are both 12 times the scale, so each T* steps down one line of
  // 12 points.
  std::string content = "BT /F1 " + numberText(12 * job.scale()) + " Tf " + numberText(12 * job.scale()) + " TL " +
                        std::string(buf) + " Td\n";
  std::size_t start = 0;
  // Using <= yields a line for an empty page and for the text after a final newline. start = size
  // + 1 ends the loop.
  while (start <= page.size()) {
    std::size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    content += "(" + pdfText(page.substr(start, end - start)) + ") Tj T*\n";
    start = end + 1;
  }
  return content + "ET\n";
}

}  // namespace

// Objects are numbered as follows: 1 is the catalog, 2 the page tree and 3 the font. Page i is
// object 4+2i and its content stream 5+2i, which the Kids list and the Contents references must
// match.
std::string pdfOf(const PrintJob& job) {
  double left = job.left * kPointsPerThousandth;
  double top = job.top * kPointsPerThousandth;
  // Placed items are used only when layout has exactly one entry per page; otherwise the text
  // lines are drawn in Courier.
  const bool placed = !job.layout.empty() && job.layout.size() == job.pages.size();
  std::vector<std::string> objects;  // bodies of objects 1..n
  const std::size_t n = job.pages.size();
  std::string kids;
  for (std::size_t i = 0; i < n; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(n) + " >>");
  objects.push_back(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                    (!placed || job.monospaced() ? "Courier" : "Helvetica") + " /Encoding /WinAnsiEncoding >>");
  char buf[128];
  for (std::size_t i = 0; i < n; ++i) {
    std::string content = placed ? placedContent(job, job.layout[i], left, top) : lineContent(job, job.pages[i], left, top);
    std::snprintf(buf, sizeof buf, "[0 0 %.0f %.0f]", kPageWidthPt, kPageHeightPt);
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(buf) +
                      " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Byte offset of each object's start, for the xref table.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  // Entry 0 is the head of the free list. Every xref entry is exactly 20 bytes: a 10-digit offset,
  // a 5-digit generation, "n", a space and a newline.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    out += buf;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string printNotice(const PrintResult& r) {
  if (!r.ok) return r.error.empty() ? "The report could not be printed." : r.error;
  return r.toFile ? "The report was saved as the PDF file " + r.where : std::string();
}

PrintResult printToFile(const PrintJob& job) {
  PrintResult r;
  r.toFile = true;
  // Without a chosen file the pages go to a fresh name in "Printed"; otherwise the chosen runtime
  // path is mapped to disk.
  bool fresh = job.to.file.empty();
  r.where = fresh ? newPrintFile(job.title) : diskPath(job.to.file);
  r.ok = writeAtomically(r.where, pdfOf(job), fresh ? std::string_view(r.where) : std::string_view(job.to.file));
  if (!r.ok) {
    r.error = ERROR();
    // Removes the placeholder that newPrintFile created, so a failed printout leaves no empty file
    // behind.
    if (fresh) ::unlink(r.where.c_str());
  }
  return r;
}

Report::Report(const WindowDecl& decl) : Window(decl) {}

// The first control of that type, or 0, which callers take as no such band.
long Report::bandOfType(long type) const {
  std::lock_guard lock(s_->mu);
  for (auto& c : s_->controls)
    if (c.type == type) return c.feq;
  return 0;
}

// A height of 9000 thousandths gives 54 lines; with no height given the page also holds 54 lines.
long Report::linesPerPage() const {
  double h = toNumber(get(0, PROP_Height));
  return h > 0 ? std::max(1L, toLines(h)) : 54;
}

std::vector<std::string> Report::render(long band, std::vector<PrintItem>* items) {
  std::lock_guard lock(s_->mu);
  std::vector<std::string> lines;
  const detail::Control* b = s_->find(band);
  // A hidden or unknown band gives no lines, so PRINT adds nothing for it.
  if (!b || s_->get(band, PROP_Hide, 0) == "1") return lines;
  double bandHeight = toNumber(s_->get(band, PROP_Height, 0));
  for (auto& c : s_->controls) {
    if (c.parent != band || s_->get(c.feq, PROP_Hide, 0) == "1") continue;
    // Refreshes the control's screen text from its USE variable before it is read.
    s_->display(c);
    std::string text = !s_->get(c.feq, PROP_PageNo, 0).empty()
                           ? CLIP(FORMAT(pageNo_, s_->get(c.feq, PROP_Text, 0)))
                           : CLIP(c.use.bound() || c.type == CREATE_sstring ? c.screen : s_->get(c.feq, PROP_Text, 0));
    double x = toNumber(s_->get(c.feq, PROP_Xpos, 0)), y = toNumber(s_->get(c.feq, PROP_Ypos, 0));
    long col = toColumns(x);
    std::string w = s_->get(c.feq, PROP_Width, 0);
    const bool right = !s_->get(c.feq, PROP_Right, 0).empty() && !w.empty();
    // Ends the text at the box's right column. With x 6000 and width 500 the right column is 65,
    // so "3" goes at column 64.
    if (right) col = std::max(0L, toColumns(x + toNumber(w)) - static_cast<long>(text.size()));
    // A line takes the text line it starts on, blank, as every other control
    // without text does; on paper it is drawn where it is declared.
    put(lines, toLines(y), col, text);
    if (!items) continue;
    if (c.type == CREATE_line)
      items->push_back({x, y, {}, toNumber(w), toNumber(s_->get(c.feq, PROP_Height, 0)), false, true});
    else if (!text.empty())
      items->push_back({x, toLines(y) * kThousandthsPerLine, text, right ? toNumber(w) : 0, 0, right, false});
  }
  // The band takes at least its declared height in lines, and always at least one line.
  long want = bandHeight > 0 ? toLines(bandHeight) : 0;
  if (static_cast<long>(lines.size()) < want) lines.resize(static_cast<std::size_t>(want));
  if (lines.empty()) lines.emplace_back();
  for (auto& l : lines) l = CLIP(l);
  return lines;
}

void Report::OPEN() {
  open_ = true;
  inPage_ = false;
  pageNo_ = 0;
  printed_ = {};
  page_.clear();
  pageItems_.clear();
  pages_.clear();
  layout_.clear();
}

void Report::add(std::vector<std::string> lines, std::vector<PrintItem> items) {
  // Shifts band-relative y down by the lines already on the page, making it page-relative.
  const double top = static_cast<double>(page_.size()) * kThousandthsPerLine;
  for (PrintItem& i : items) i.y += top;
  page_.insert(page_.end(), lines.begin(), lines.end());
  pageItems_.insert(pageItems_.end(), items.begin(), items.end());
}

void Report::startPage() {
  inPage_ = true;
  ++pageNo_;
  page_.clear();
  pageItems_.clear();
  if (long h = bandOfType(CREATE_header)) {
    std::vector<PrintItem> items;
    std::vector<std::string> lines = render(h, &items);
    add(std::move(lines), std::move(items));
  }
}

void Report::PRINT(long band) {
  if (!open_) return;
  if (!inPage_) startPage();
  std::vector<PrintItem> items;
  std::vector<std::string> lines = render(band, &items);
  long foot = 0;
  // The footer and header are rendered without items only to count their lines.
  if (long f = bandOfType(CREATE_footer)) foot = static_cast<long>(render(f).size());
  long room = linesPerPage() - foot;
  long header = 0;
  if (long h = bandOfType(CREATE_header)) header = static_cast<long>(render(h).size());
  // A band that does not fit goes to the next page, unless the page holds nothing else.
  if (static_cast<long>(page_.size() + lines.size()) > room && static_cast<long>(page_.size()) > header) {
    ENDPAGE();
    startPage();
  }
  add(std::move(lines), std::move(items));
}

void Report::ENDPAGE() {
  if (!inPage_) return;
  if (long f = bandOfType(CREATE_footer)) {
    std::vector<PrintItem> items;
    std::vector<std::string> foot = render(f, &items);
    long at = linesPerPage() - static_cast<long>(foot.size());
    // Pads with empty lines so the footer's last line is the page's last. A page already past that
    // point gets the footer right after its content.
    if (static_cast<long>(page_.size()) < at) page_.resize(static_cast<std::size_t>(at));
    add(std::move(foot), std::move(items));
  }
  std::string text;
  for (std::size_t i = 0; i < page_.size(); ++i) {
    if (i) text += '\n';
    text += page_[i];
  }
  pages_.push_back(std::move(text));
  layout_.push_back(std::move(pageItems_));
  page_.clear();
  // Clearing after the move leaves pageItems_ certainly empty for the next page.
  pageItems_.clear();
  inPage_ = false;
}

void Report::CLOSE() {
  if (!open_) return;
  ENDPAGE();
  open_ = false;
  // With no pages, printed_ keeps the empty result OPEN set.
  if (pages_.empty()) return;
  PrintJob j = job();
  std::optional<PrintResult> r;
  // A backend that returns no result falls back to the PDF file.
  if (auto b = backend()) r = b->print(j);
  printed_ = r ? *r : printToFile(j);
}

std::string Report::text() const {
  std::string out;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (i) out += '\f';
    out += pages_[i];
  }
  return out;
}

PrintJob Report::job() const {
  PrintJob j;
  j.title = get(0, PROP_Text);
  j.pages = pages_;
  j.layout = layout_;
  {
    // The report's own font, not the one every window inherits.
    std::lock_guard lock(s_->mu);
    auto own = [&](long prop) {
      // Reads only the report's own property, not the inherited value that get() would return.
      auto it = s_->self.props.find({prop, 0});
      return it == s_->self.props.end() ? std::string() : it->second;
    };
    j.fontName = CLIP(own(PROP_FontName));
    j.fontSize = toNumber(own(PROP_FontSize));
  }
  j.left = toNumber(get(0, PROP_Xpos));
  j.top = toNumber(get(0, PROP_Ypos));
  j.width = toNumber(get(0, PROP_Width));
  // Takes the printer chosen at the time the job is made.
  j.to = printer();
  return j;
}

bool Report::writePdf(std::string_view path) const { return writeAtomically(diskPath(path), pdf(), path); }

}  // namespace rt
