#include "platform/rt/report.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/rt/path.h"
#include "platform/rt/window_detail.h"

namespace rt {
namespace {

constexpr double kThousandthsPerColumn = 100.0;       // 10 characters an inch
constexpr double kThousandthsPerLine = 1000.0 / 6.0;  // 6 lines an inch
constexpr double kPointsPerThousandth = 72.0 / 1000.0;
constexpr double kPageWidthPt = 612, kPageHeightPt = 792;

long toLines(double thousandths) { return static_cast<long>(std::lround(thousandths / kThousandthsPerLine)); }
long toColumns(double thousandths) { return static_cast<long>(std::lround(thousandths / kThousandthsPerColumn)); }

void put(std::vector<std::string>& lines, long line, long col, const std::string& text) {
  if (line < 0 || col < 0) return;
  if (static_cast<long>(lines.size()) <= line) lines.resize(static_cast<std::size_t>(line) + 1);
  std::string& l = lines[static_cast<std::size_t>(line)];
  if (static_cast<long>(l.size()) < col + static_cast<long>(text.size()))
    l.resize(static_cast<std::size_t>(col) + text.size(), ' ');
  l.replace(static_cast<std::size_t>(col), text.size(), text);
}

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

}  // namespace

Report::Report(const WindowDecl& decl) : Window(decl) {}

long Report::bandOfType(long type) const {
  std::lock_guard lock(s_->mu);
  for (auto& c : s_->controls)
    if (c.type == type) return c.feq;
  return 0;
}

long Report::linesPerPage() const {
  double h = toNumber(get(0, PROP_Height));
  return h > 0 ? std::max(1L, toLines(h)) : 54;
}

std::vector<std::string> Report::render(long band) {
  std::lock_guard lock(s_->mu);
  std::vector<std::string> lines;
  const detail::Control* b = s_->find(band);
  if (!b || s_->get(band, PROP_Hide, 0) == "1") return lines;
  double bandHeight = toNumber(s_->get(band, PROP_Height, 0));
  for (auto& c : s_->controls) {
    if (c.parent != band || s_->get(c.feq, PROP_Hide, 0) == "1") continue;
    s_->display(c);
    std::string text = CLIP(c.use.bound() || c.type == CREATE_sstring ? c.screen : s_->get(c.feq, PROP_Text, 0));
    double x = toNumber(s_->get(c.feq, PROP_Xpos, 0)), y = toNumber(s_->get(c.feq, PROP_Ypos, 0));
    long col = toColumns(x);
    std::string w = s_->get(c.feq, PROP_Width, 0);
    if (!s_->get(c.feq, PROP_Right, 0).empty() && !w.empty())
      col = std::max(0L, toColumns(x + toNumber(w)) - static_cast<long>(text.size()));
    put(lines, toLines(y), col, text);
  }
  long want = bandHeight > 0 ? toLines(bandHeight) : 0;
  if (static_cast<long>(lines.size()) < want) lines.resize(static_cast<std::size_t>(want));
  if (lines.empty()) lines.emplace_back();
  for (auto& l : lines) l = CLIP(l);
  return lines;
}

void Report::OPEN() {
  open_ = true;
  inPage_ = false;
  page_.clear();
  pages_.clear();
}

void Report::startPage() {
  inPage_ = true;
  page_.clear();
  if (long h = bandOfType(CREATE_header)) page_ = render(h);
}

void Report::PRINT(long band) {
  if (!open_) return;
  if (!inPage_) startPage();
  std::vector<std::string> lines = render(band);
  long foot = 0;
  if (long f = bandOfType(CREATE_footer)) foot = static_cast<long>(render(f).size());
  long room = linesPerPage() - foot;
  long header = 0;
  if (long h = bandOfType(CREATE_header)) header = static_cast<long>(render(h).size());
  // A band that does not fit goes to the next page, unless the page holds nothing else.
  if (static_cast<long>(page_.size() + lines.size()) > room && static_cast<long>(page_.size()) > header) {
    ENDPAGE();
    startPage();
  }
  page_.insert(page_.end(), lines.begin(), lines.end());
}

void Report::ENDPAGE() {
  if (!inPage_) return;
  if (long f = bandOfType(CREATE_footer)) {
    std::vector<std::string> foot = render(f);
    long at = linesPerPage() - static_cast<long>(foot.size());
    if (static_cast<long>(page_.size()) < at) page_.resize(static_cast<std::size_t>(at));
    page_.insert(page_.end(), foot.begin(), foot.end());
  }
  std::string text;
  for (std::size_t i = 0; i < page_.size(); ++i) {
    if (i) text += '\n';
    text += page_[i];
  }
  pages_.push_back(std::move(text));
  page_.clear();
  inPage_ = false;
}

void Report::CLOSE() {
  if (!open_) return;
  ENDPAGE();
  open_ = false;
}

std::string Report::text() const {
  std::string out;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (i) out += '\f';
    out += pages_[i];
  }
  return out;
}

std::string Report::pdf() const {
  double left = toNumber(get(0, PROP_Xpos)) * kPointsPerThousandth;
  double top = toNumber(get(0, PROP_Ypos)) * kPointsPerThousandth;
  std::vector<std::string> objects;  // bodies of objects 1..n
  const std::size_t n = pages_.size();
  std::string kids;
  for (std::size_t i = 0; i < n; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(n) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  char buf[128];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%.2f %.2f", left, kPageHeightPt - top - 10);
    std::string content = "BT /F1 12 Tf 12 TL " + std::string(buf) + " Td\n";
    std::string_view page = pages_[i];
    std::size_t start = 0;
    while (start <= page.size()) {
      std::size_t end = page.find('\n', start);
      if (end == std::string_view::npos) end = page.size();
      content += "(" + pdfText(page.substr(start, end - start)) + ") Tj T*\n";
      start = end + 1;
    }
    content += "ET\n";
    std::snprintf(buf, sizeof buf, "[0 0 %.0f %.0f]", kPageWidthPt, kPageHeightPt);
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(buf) +
                      " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    out += buf;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

bool Report::writePdf(std::string_view path) const {
  std::ofstream f(diskPath(path), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  std::string data = pdf();
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}

}  // namespace rt
