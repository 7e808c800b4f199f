// Boxes, the standard dialogs and popup menus: opened window-modal on the GUI
// thread, answered through the asking thread's promise.
#include "platform/qt/gui.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QFontDialog>
#include <QMenu>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <map>
#include <string>

#include "platform/rt/locale.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/report.h"
#include "platform/rt/string.h"

namespace qtui {

namespace {

struct ButtonKind {
  long mask;
  QMessageBox::StandardButton qt;
  rt::StdButton text;  // the runtime's text, which a translation sets
};
const ButtonKind kButtons[] = {
    {rt::BUTTON_OK, QMessageBox::Ok, rt::StdButton::Ok},
    {rt::BUTTON_YES, QMessageBox::Yes, rt::StdButton::Yes},
    {rt::BUTTON_NO, QMessageBox::No, rt::StdButton::No},
    {rt::BUTTON_ABORT, QMessageBox::Abort, rt::StdButton::Abort},
    {rt::BUTTON_RETRY, QMessageBox::Retry, rt::StdButton::Retry},
    {rt::BUTTON_IGNORE, QMessageBox::Ignore, rt::StdButton::Ignore},
    {rt::BUTTON_CANCEL, QMessageBox::Cancel, rt::StdButton::Cancel},
    {rt::BUTTON_HELP, QMessageBox::Help, rt::StdButton::Help},
};

QMessageBox::Icon boxIcon(const std::optional<std::string>& icon) {
  if (!icon) return QMessageBox::NoIcon;
  if (*icon == rt::ICON_Question) return QMessageBox::Question;
  if (*icon == rt::ICON_Exclamation) return QMessageBox::Warning;
  if (*icon == rt::ICON_Hand) return QMessageBox::Critical;
  if (*icon == rt::ICON_Asterisk) return QMessageBox::Information;
  return QMessageBox::NoIcon;
}

// "Text Files|*.TXT|All Files|*.*" as Qt's name filters.
QStringList nameFilters(const QString& mask) {
  QStringList parts = mask.split('|'), out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  return out;
}

// A file box in which a name holding a wildcard is a mask, never a file
// chosen: typed and confirmed, the list shows the files it matches (in the
// folder the mask names, if any) and the box stays open with it in the name
// field. The filter drop list keeps its choice; picking one in it lists by
// that again.
class FileBox : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // False when the text is not a mask; otherwise the list is filtered by it.
  bool filterBy(const QString& text) {
    if (!rt::isFileMask(text.toStdString())) return false;
    const qsizetype k = std::max(text.lastIndexOf('/'), text.lastIndexOf('\\'));
    const QString folder = k < 0 ? QString() : text.left(k + 1), mask = text.mid(k + 1);
    if (!folder.isEmpty()) {
      // A mask of folders names none to show: nothing changes.
      if (rt::isFileMask(folder.toStdString())) return true;
      const QFileInfo place(directory(), folder);
      if (!place.isDir()) return true;
      setDirectory(place.absoluteFilePath());
    }
    if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(mask.split(';', Qt::SkipEmptyParts));
    if (auto* name = findChild<QLineEdit*>("fileNameEdit")) name->setText(mask);
    return true;
  }

  // A mask confirmed, by Enter or by the Open (Save) button clicked, leaves
  // the person in the name field with the mask selected: the name typed next
  // replaces it, and Enter chooses that name.
  void accept() override {
    auto* name = findChild<QLineEdit*>("fileNameEdit");
    if (fileMode() != QFileDialog::Directory && name && filterBy(name->text().trimmed())) {
      name->setFocus(Qt::OtherFocusReason);
      name->selectAll();
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

void Gui::ask(const rt::DialogRequest& r, std::shared_ptr<std::promise<rt::DialogAnswer>> answer) {
  if (closing_) {
    answer->set_value(rt::DialogAnswer{});
    return;
  }
  // The standard buttons' texts as the asking program has them.
  std::map<long, std::string> texts;
  for (auto& k : kButtons) texts[k.mask] = rt::buttonText(k.text);
  // The box opens over the asking thread's window on top, or where that is
  // hidden (a small window that only owns a dialog) over the one under it.
  std::vector<std::uint64_t> over;
  for (rt::WindowRef o = r.owner; o; o = o.owner())
    if (o.get(0, rt::PROP_Hide).empty()) over.push_back(o.id());
  later([this, r, answer, texts, over] {
    pending_.push_back(answer);
    auto reply = [this, answer](rt::DialogAnswer a) { this->reply(answer, std::move(a)); };
    std::uint64_t ownerId = 0;
    for (std::uint64_t id : over)
      if (QWidget* t = topOf(id); t && t->isVisible()) {
        ownerId = id;
        break;
      }
    QWidget* owner = ownerId ? topOf(ownerId) : nullptr;
    // What the person worked in, to have it back once the box is answered;
    // where the focus is nowhere (a window that took the activation has just
    // gone), the control they were in last.
    const QPointer<QWidget> before = QApplication::focusWidget() ? QApplication::focusWidget() : lastFocus_.data();
    long cs = 0;
    if (auto* w = ownerId ? find(ownerId) : nullptr) cs = w->charset;
    auto qs = [cs](const std::string& s) { return toQt(s, cs); };
    QDialog* dlg = nullptr;
    switch (r.kind) {
      case rt::DialogKind::Message: case rt::DialogKind::Stop: case rt::DialogKind::Halt: {
        auto* box = new QMessageBox(owner);
        box->setIcon(r.kind == rt::DialogKind::Stop ? QMessageBox::Critical : boxIcon(r.icon));
        box->setWindowTitle(qs(r.caption.value_or(r.kind == rt::DialogKind::Message ? "" : "Stop")));
        box->setText(qs(r.text).replace('|', '\n'));
        std::map<QAbstractButton*, long> results;
        if (r.buttons.isMask()) {
          for (auto& k : kButtons)
            if (r.buttons.mask() & k.mask) {
              QAbstractButton* b = box->addButton(k.qt);
              b->setText(qs(texts.at(k.mask)));
              b->setProperty("lmResult", static_cast<qlonglong>(k.mask));
              results[b] = k.mask;
              if (k.mask == r.defaultButton) box->setDefaultButton(static_cast<QPushButton*>(b));
            }
        } else {
          // Buttons of the program's own texts say nothing of what they do:
          // Escape (and the close box) takes the answer the box takes when
          // nobody answers it, as the standard buttons' Cancel or No is.
          const long unanswered = rt::defaultAnswer(r).result;
          long i = 0;
          for (auto& t : r.buttons.texts()) {
            QAbstractButton* b = box->addButton(qs(t), QMessageBox::AcceptRole);
            b->setProperty("lmResult", static_cast<qlonglong>(i + 1));
            results[b] = ++i;
            if (i == r.defaultButton) box->setDefaultButton(static_cast<QPushButton*>(b));
            if (i == unanswered) box->setEscapeButton(b);
          }
        }
        if (results.empty()) {
          QAbstractButton* b = box->addButton(QMessageBox::Ok);
          b->setText(qs(texts.at(rt::BUTTON_OK)));
          b->setProperty("lmResult", static_cast<qlonglong>(rt::BUTTON_OK));
          results[b] = rt::BUTTON_OK;
        }
        // A box narrower than its caption is widened to show it whole beside
        // the title bar's icon and buttons (the box's own allowance is less
        // than a window manager's bar takes).
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
          QFont bold = box->font();
          bold.setBold(true);
          const QFontMetrics m(bold);
          const int width = m.horizontalAdvance(box->windowTitle()) + 4 * (m.height() + 8);
          grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
        }
        connect(box, &QMessageBox::finished, this, [box, results, reply, r](int) {
          rt::DialogAnswer a;
          auto it = results.find(box->clickedButton());
          a.result = it != results.end() ? it->second : r.buttons.first();
          reply(a);
        });
        dlg = box;
        break;
      }
      case rt::DialogKind::FileDialog: {
        auto* fd = new FileBox(owner, qs(r.title.value_or("")));
        fd->setOption(QFileDialog::DontUseNativeDialog);
        fd->setAcceptMode(r.flag & rt::FILE_Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // The program asks about an existing file itself, when it wants to.
        fd->setOption(QFileDialog::DontConfirmOverwrite);
        if (r.flag & rt::FILE_Directory) {
          fd->setFileMode(QFileDialog::Directory);
          fd->setOption(QFileDialog::ShowDirsOnly);
        }
        // Wide enough for the name, size, type and date columns.
        fd->resize(fd->sizeHint().expandedTo(QSize(760, 440)));
        if (r.extensions) fd->setNameFilters(nameFilters(qs(*r.extensions)));
        // The folder the program asks for, not the one the last dialog
        // showed (Qt's own default), and the name without its folder.
        fd->setDirectory(qs(r.folder));
        if (!(r.flag & rt::FILE_Directory)) {
          const std::string file = rt::CLIP(r.file);
          const std::size_t k = file.find_last_of("\\/");
          // A mask for a name lists what it matches.
          if (!file.empty() && k + 1 < file.size() && !fd->filterBy(qs(file.substr(k + 1))))
            fd->selectFile(qs(file.substr(k + 1)));
        }
        connect(fd, &QFileDialog::finished, this, [fd, reply, cs](int result) {
          rt::DialogAnswer a;
          if (result == QDialog::Accepted && !fd->selectedFiles().isEmpty()) {
            a.result = 1;
            a.file = fromQt(fd->selectedFiles().front(), cs);
          }
          reply(a);
        });
        dlg = fd;
        break;
      }
      case rt::DialogKind::ColorDialog: {
        auto* cd = new QColorDialog(colour(r.color), owner);
        cd->setOption(QColorDialog::DontUseNativeDialog);
        if (r.title) cd->setWindowTitle(qs(*r.title));
        connect(cd, &QColorDialog::finished, this, [cd, reply](int result) {
          rt::DialogAnswer a;
          if (result == QDialog::Accepted) {
            a.result = 1;
            a.color = colorRef(cd->selectedColor());
          }
          reply(a);
        });
        dlg = cd;
        break;
      }
      case rt::DialogKind::FontDialog: {
        QFont start(qs(r.font.typeface), r.font.size > 0 ? static_cast<int>(r.font.size) : 8);
        start.setBold(r.font.style >= rt::FONT_bold && (r.font.style & 0xFFF) >= rt::FONT_bold);
        start.setItalic(r.font.style & rt::FONT_italic);
        auto* fd = new QFontDialog(start, owner);
        fd->setOption(QFontDialog::DontUseNativeDialog);
        if (r.title) fd->setWindowTitle(qs(*r.title));
        connect(fd, &QFontDialog::finished, this, [fd, reply, r, cs](int result) {
          rt::DialogAnswer a;
          if (result == QDialog::Accepted) {
            QFont f = fd->selectedFont();
            a.result = 1;
            rt::FontChoice c = r.font;
            c.typeface = fromQt(f.family(), cs);
            c.size = f.pointSize();
            c.style = (f.bold() ? rt::FONT_bold : rt::FONT_regular) | (f.italic() ? rt::FONT_italic : 0) |
                      (f.underline() ? rt::FONT_underline : 0) | (f.strikeOut() ? rt::FONT_strikeout : 0);
            a.font = c;
          }
          reply(a);
        });
        dlg = fd;
        break;
      }
      case rt::DialogKind::Popup:  // shown by popup(), never asked here
        reply(rt::DialogAnswer{});
        return;
      case rt::DialogKind::PrinterDialog: {
        auto printer = std::make_shared<QPrinter>();
        // The dialog starts from the printer chosen last.
        rt::Printer now = rt::printer();
        if (!now.file.empty()) {
          printer->setOutputFormat(QPrinter::PdfFormat);
          printer->setOutputFileName(QString::fromLocal8Bit(rt::diskPath(now.file).c_str()));
        } else if (!now.name.empty()) {
          printer->setPrinterName(toQt(now.name, 0));
        }
        auto* pd = new QPrintDialog(printer.get(), owner);
        if (r.title) pd->setWindowTitle(qs(*r.title));
        connect(pd, &QPrintDialog::finished, this, [reply, printer](int result) {
          rt::DialogAnswer a;
          a.result = result == QDialog::Accepted ? 1 : 0;
          if (a.result) {
            rt::Printer chosen;
            if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
              chosen.file = printer->outputFileName().toLocal8Bit().toStdString();
            else
              chosen.name = fromQt(printer->printerName(), 0);
            a.printer = chosen;
          }
          reply(a);
        });
        dlg = pd;
        break;
      }
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // A box is answered, not minimised or maximised: its title bar has its
    // caption and the close box only; it shows the program's icon.
    dlg->setWindowFlags((dlg->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) | Qt::Dialog | Qt::CustomizeWindowHint |
                        Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dlg->setWindowIcon(owner ? owner->windowIcon() : programIcon());
    // Modal to the asking window only: every other window stays usable, and
    // the GUI thread goes on with its loop.
    dlg->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    connect(dlg, &QDialog::finished, this, [this, ownerId, before] {
      if (!closing_) focusBack(ownerId, before);
    });
    dialogs_.push_back(dlg);
    connect(dlg, &QObject::destroyed, this, [this] {
      dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(), [](const QPointer<QDialog>& d) { return d.isNull(); }),
                     dialogs_.end());
    });
    dlg->open();
  });
}

void Gui::popup(std::uint64_t window, std::vector<abc::PopupClass::Entry> entries,
                std::shared_ptr<std::promise<rt::DialogAnswer>> answer) {
  if (closing_) {
    answer->set_value(rt::DialogAnswer{});
    return;
  }
  later([this, window, entries = std::move(entries), answer] {
    // What the window system still has queued goes first: a menu closed a
    // moment ago may have left the application without an active window, and
    // the deactivation, handled once this menu is open, would close it unchosen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (closing_) {
      answer->set_value(rt::DialogAnswer{});
      return;
    }
    pending_.push_back(answer);
    QWidget* owner = window ? topOf(window) : nullptr;
    long cs = 0;
    if (auto* w = window ? find(window) : nullptr) cs = w->charset;
    auto* menu = new QMenu(owner);
    // An entry followed by entries of a deeper level opens them as its submenu.
    std::vector<QMenu*> levels{menu};
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const abc::PopupClass::Entry& e = entries[i];
      const auto level = static_cast<std::size_t>(std::clamp<long>(e.level, 0, static_cast<long>(levels.size()) - 1));
      levels.resize(level + 1);
      QMenu* into = levels.back();
      if (e.text == "-") {
        into->addSeparator();
        continue;
      }
      const QString text = toQt(e.text, cs);
      if (i + 1 < entries.size() && static_cast<std::size_t>(std::max(0L, entries[i + 1].level)) > level) {
        QMenu* sub = into->addMenu(text);
        sub->menuAction()->setEnabled(e.enabled);
        levels.push_back(sub);
        continue;
      }
      QAction* a = into->addAction(text);
      a->setEnabled(e.enabled);
      rt::DialogAnswer chosen;
      chosen.result = static_cast<long>(i) + 1;
      connect(a, &QAction::triggered, this, [this, answer, chosen] { reply(answer, chosen); });
    }
    // Closed without a choice: nothing was chosen. A choice is triggered
    // after its menu hides, so the answer of none waits a turn.
    connect(menu, &QMenu::aboutToHide, this, [this, answer, menu] {
      later([this, answer] { reply(answer, rt::DialogAnswer{}); });
      menu->deleteLater();
    });
    popups_.push_back(menu);
    connect(menu, &QObject::destroyed, this, [this] {
      popups_.erase(std::remove_if(popups_.begin(), popups_.end(), [](const QPointer<QMenu>& m) { return m.isNull(); }),
                    popups_.end());
    });
    // Where the user clicked when that is over the window, else its middle.
    QPoint at = QCursor::pos();
    if (owner && !owner->rect().contains(owner->mapFromGlobal(at))) at = owner->mapToGlobal(owner->rect().center());
    menu->popup(at);
  });
}

}  // namespace qtui
