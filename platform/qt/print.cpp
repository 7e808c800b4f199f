#include "platform/qt/print.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/qt/gui.h"
#include "platform/rt/path.h"
#include "platform/win/newfile.h"

namespace qtui {

rt::PrintResult printPages(const rt::PrintJob& job) {
  rt::PrintResult r;
  QPrinter printer(QPrinter::HighResolution);
  std::string file = job.to.file.empty() ? std::string() : rt::diskPath(job.to.file);
  bool fresh = false;
  if (file.empty()) {
    QPrinterInfo info = job.to.name.empty() ? QPrinterInfo::defaultPrinter()
                                            : QPrinterInfo::printerInfo(toQt(job.to.name, 0));
    if (info.isNull()) {
      file = rt::newPrintFile(job.title);
      fresh = true;
    } else {
      printer.setPrinterName(info.printerName());
      r.where = fromQt(info.printerName(), 0);
    }
  }
  // A file is written as every file of a person's (win::NewFile): beside
  // its target under a name nobody can foresee, and moved into place when
  // whole, so a failed printout leaves what was there before. The printer
  // writes the temporary through its descriptor, never through its name.
  win::NewFile out;
  if (!file.empty()) {
    if (int e = out.begin(file)) {
      r.error = e == EACCES ? "Access Denied: " + file : "Cannot print to " + file + ": " + win::fileErrorText(e);
      if (fresh) ::unlink(file.c_str());
      return r;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(("/proc/self/fd/" + std::to_string(out.fd())).c_str()));
    r.where = file;
    r.toFile = true;
  }
  printer.setDocName(toQt(job.title, 0));
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setFullPage(true);

  QPainter p;
  bool ok = p.begin(&printer);
  if (ok) {
    // A report that asks for a face gets the nearest one installed (a sans
    // face for Arial where there is no Arial); none, or a monospaced one, is
    // Courier, as the pages' lines are laid out at 10 characters an inch.
    const bool placed = !job.layout.empty() && job.layout.size() == job.pages.size();
    const bool mono = !placed || job.monospaced();
    QFont font(mono ? QStringLiteral("Courier") : toQt(job.fontName, 0));
    font.setStyleHint(mono ? QFont::TypeWriter : QFont::SansSerif);
    font.setPointSizeF((placed ? job.pointSize() : 12) * job.scale());
    p.setFont(font);
    const double dpi = printer.resolution();
    const double line = dpi / 6.0 * job.scale(), left = job.left / 1000.0 * dpi, top = job.top / 1000.0 * dpi;
    const double perThousandth = dpi / 1000.0 * job.scale();
    const QFontMetricsF metrics(p.font(), &printer);
    const double ascent = metrics.ascent();
    p.setPen(QPen(Qt::black, dpi * 0.5 / 72));
    for (std::size_t i = 0; i < job.pages.size() && ok; ++i) {
      if (i) ok = printer.newPage();
      if (placed) {
        for (const rt::PrintItem& item : job.layout[i]) {
          const QPointF at(left + item.x * perThousandth, top + item.y * perThousandth);
          if (item.line) {
            p.drawLine(at, at + QPointF(item.width * perThousandth, item.height * perThousandth));
            continue;
          }
          const QString text = toQt(item.text, 0);
          double x = at.x();
          if (item.right) x = std::max(left, x + item.width * perThousandth - metrics.horizontalAdvance(text));
          p.drawText(QPointF(x, at.y() + ascent), text);
        }
        continue;
      }
      const std::string& page = job.pages[i];
      std::size_t start = 0, n = 0;
      while (start <= page.size()) {
        std::size_t end = page.find('\n', start);
        if (end == std::string::npos) end = page.size();
        p.drawText(QPointF(left, top + static_cast<double>(n) * line + ascent),
                   toQt(page.substr(start, end - start), 0));
        start = end + 1;
        ++n;
      }
    }
    ok = p.end() && ok;
  }
  int e = 0;
  if (ok && !file.empty() && (e = out.commit()) != 0) ok = false;
  if (!ok) {
    out.abort();
    if (fresh) ::unlink(file.c_str());
    r.error = "Cannot print to " + r.where + (e ? ": " + win::fileErrorText(e) : std::string());
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace qtui
