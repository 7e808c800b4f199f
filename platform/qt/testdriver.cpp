#include "platform/qt/testdriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <thread>

#include "platform/qt/gui.h"

namespace qtui {

namespace {

void pressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// The Qt key of a runtime key code (the keys tests press).
int qtKey(long code) {
  long k = code & 0xFF;
  if (k >= rt::F1Key && k <= rt::F12Key) return Qt::Key_F1 + static_cast<int>(k - rt::F1Key);
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return static_cast<int>(k);
  switch (k) {
    case rt::EnterKey: return Qt::Key_Return;
    case rt::EscKey: return Qt::Key_Escape;
    case rt::SpaceKey: return Qt::Key_Space;
    case rt::DownKey: return Qt::Key_Down;
    case rt::UpKey: return Qt::Key_Up;
    default: return 0;
  }
}

Qt::KeyboardModifiers qtModifiers(long code) {
  Qt::KeyboardModifiers m;
  if (code & 0x100) m |= Qt::ShiftModifier;
  if (code & 0x200) m |= Qt::ControlModifier;
  if (code & 0x400) m |= Qt::AltModifier;
  return m;
}

bool reachable(QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

}  // namespace

GuiTestDriver::GuiTestDriver(std::chrono::milliseconds timeout) : desktop_(rt::responder()), d_(timeout) {
  rt::setResponder(desktop_);
}

GuiTestDriver::~GuiTestDriver() = default;

rt::WindowRef GuiTestDriver::waitWindow(std::string_view name) {
  const auto until = std::chrono::steady_clock::now() + d_.timeout();
  auto left = [&] {
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      until - std::chrono::steady_clock::now()));
  };
  // The model's window, then its widgets; a window that closes before it is
  // shown was not the one meant, so the search goes on.
  struct Timeout {
    rt::TestDriver& d;
    std::chrono::milliseconds saved;
    ~Timeout() { d.setTimeout(saved); }
  } restore{d_, d_.timeout()};
  do {
    d_.setTimeout(left());
    rt::WindowRef w = d_.waitWindow(name);
    if (!w) return w;
    bool shown = false;
    d_.waitUntil([&] {
      Gui::instance()->now([&] {
        auto* sw = Gui::instance()->find(w.id());
        QWidget* top = Gui::instance()->topOf(w.id());
        shown = sw && sw->last && top && top->isVisible();
      });
      return shown || !w.isOpen();
    });
    if (shown && w.isOpen()) return w;
  } while (left().count() > 0);
  return rt::WindowRef();
}

bool GuiTestDriver::act(const rt::WindowRef& w, const std::function<bool()>& act) {
  Gui* gui = Gui::instance();
  std::uint64_t number = 0;
  bool done = false;
  gui->now([&] {
    auto* sw = gui->find(w.id());
    if (!sw) return;
    std::uint64_t before = sw->lastPosted;
    done = act();
    if (sw->lastPosted != before) number = sw->lastPosted;
  });
  if (!done || !number) return false;
  return rt::waitHandled(w, number, d_.timeout());
}

bool GuiTestDriver::press(const rt::WindowRef& w, long feq) {
  return act(w, [&] {
    Gui* gui = Gui::instance();
    if (QAction* a = gui->action(w.id(), feq)) {
      if (!a->isEnabled() || !a->isVisible()) return false;
      a->trigger();
      return true;
    }
    auto* b = qobject_cast<QAbstractButton*>(gui->widget(w.id(), feq));
    if (!reachable(b)) return false;
    b->click();
    return true;
  });
}

bool GuiTestDriver::type(const rt::WindowRef& w, long feq, std::string_view text) {
  return act(w, [&] {
    Gui* gui = Gui::instance();
    QWidget* wd = gui->widget(w.id(), feq);
    if (!reachable(wd)) return false;
    auto* sw = gui->find(w.id());
    QString t = toQt(std::string(text), sw->charset);
    QLineEdit* line = qobject_cast<QLineEdit*>(wd);
    if (auto* sp = qobject_cast<QSpinBox*>(wd)) line = sp->findChild<QLineEdit*>();
    if (auto* cb = qobject_cast<QComboBox*>(wd)) line = cb->lineEdit();
    if (line) {
      line->setFocus();
      line->selectAll();
      line->insert(t);  // as typed: the field counts as changed
      pressKey(line, Qt::Key_Return);
      return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(wd)) {
      edit->setFocus();
      edit->selectAll();
      edit->insertPlainText(t);
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(edit, &out);
      return true;
    }
    return false;
  });
}

bool GuiTestDriver::select(const rt::WindowRef& w, long feq, long row) {
  return act(w, [&] {
    QWidget* wd = Gui::instance()->widget(w.id(), feq);
    if (!reachable(wd)) return false;
    const int i = static_cast<int>(row - 1);
    if (auto* t = qobject_cast<QTreeWidget*>(wd)) {
      if (i < 0 || i >= t->topLevelItemCount()) return false;
      t->setCurrentItem(t->topLevelItem(i));
      return true;
    }
    if (auto* cb = qobject_cast<QComboBox*>(wd)) {
      if (i < 0 || i >= cb->count()) return false;
      cb->setCurrentIndex(i);
      emit cb->activated(i);  // as the user's pick from the drop-down
      return true;
    }
    if (auto* tw = qobject_cast<QTabWidget*>(wd)) {
      if (i < 0 || i >= tw->count() || i == tw->currentIndex()) return false;
      tw->setCurrentIndex(i);
      return true;
    }
    return false;
  });
}

bool GuiTestDriver::key(const rt::WindowRef& w, long feq, long keycode) {
  return act(w, [&] {
    Gui* gui = Gui::instance();
    QWidget* wd = gui->widget(w.id(), feq);
    int k = qtKey(keycode);
    if (!reachable(wd) || !k) return false;
    if (feq) wd->setFocus();
    pressKey(wd->window(), k, qtModifiers(keycode));
    return true;
  });
}

bool GuiTestDriver::close(const rt::WindowRef& w) {
  bool posted = act(w, [&] {
    QWidget* top = Gui::instance()->topOf(w.id());
    if (!top) return false;
    top->close();  // the close box: the program decides
    return true;
  });
  return posted && d_.waitClosed(w);
}

std::optional<std::string> GuiTestDriver::waitBox() {
  std::optional<std::string> text;
  d_.waitUntil([&] {
    Gui::instance()->now([&] {
      for (auto& d : Gui::instance()->dialogs())
        if (d && d->isVisible()) {
          auto* box = qobject_cast<QMessageBox*>(d.data());
          text = fromQt(box ? box->text() : d->windowTitle(), 0);
        }
    });
    return text.has_value();
  });
  return text;
}

bool GuiTestDriver::answer(long result) {
  if (!waitBox()) return false;
  bool clicked = false;
  Gui::instance()->now([&] {
    for (auto& d : Gui::instance()->dialogs())
      if (auto* box = qobject_cast<QMessageBox*>(d.data()); box && box->isVisible())
        for (QAbstractButton* b : box->buttons())
          if (!clicked && b->property("lmResult").toLongLong() == result) {
            b->click();
            clicked = true;
          }
  });
  return clicked;
}

bool GuiTestDriver::answerFile(std::string_view path) {
  if (!waitBox()) return false;
  bool done = false;
  Gui::instance()->now([&] {
    for (auto& d : Gui::instance()->dialogs())
      if (auto* fd = qobject_cast<QFileDialog*>(d.data()); fd && fd->isVisible() && !done) {
        if (path.empty()) {
          fd->reject();
        } else {
          // Typed into the name field, as a user would.
          QFileInfo file(toQt(std::string(path), 0));
          fd->setDirectory(file.absolutePath());
          if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit")) name->setText(file.fileName());
          else fd->selectFile(file.absoluteFilePath());
          static_cast<QDialog*>(fd)->accept();
        }
        done = true;
      }
  });
  return done;
}

namespace {

// The menu's entries in order, a submenu's after the entry that opens it.
void entriesOf(const QMenu& menu, long level, std::vector<abc::PopupClass::Entry>& out) {
  for (QAction* a : menu.actions()) {
    if (!a->isVisible()) continue;
    abc::PopupClass::Entry e;
    e.level = level;
    e.text = a->isSeparator() ? "-" : fromQt(a->text(), 0);
    e.enabled = !a->isSeparator() && a->isEnabled();
    out.push_back(e);
    if (a->menu()) entriesOf(*a->menu(), level + 1, out);
  }
}

QAction* itemOf(const QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions()) {
    if (a->menu()) {
      if (!a->isEnabled()) continue;
      if (QAction* found = itemOf(*a->menu(), text)) return found;
    } else if (!a->isSeparator() && QString(a->text()).remove('&') == text) {
      return a;
    }
  }
  return nullptr;
}

QMenu* openPopup() {
  for (auto& m : Gui::instance()->popups())
    if (m && m->isVisible()) return m;
  return nullptr;
}

}  // namespace

std::optional<std::vector<abc::PopupClass::Entry>> GuiTestDriver::waitPopup() {
  std::optional<std::vector<abc::PopupClass::Entry>> entries;
  d_.waitUntil([&] {
    Gui::instance()->now([&] {
      if (QMenu* m = openPopup()) entriesOf(*m, 0, entries.emplace());
    });
    return entries.has_value();
  });
  return entries;
}

bool GuiTestDriver::choose(std::string_view item) {
  if (!waitPopup()) return false;
  bool chosen = false;
  Gui::instance()->now([&] {
    QMenu* m = openPopup();
    if (!m) return;
    if (item.empty()) {
      m->close();
      chosen = true;
      return;
    }
    QAction* a = itemOf(*m, toQt(std::string(item), 0));
    if (!a || !a->isEnabled() || !a->isVisible()) return;
    // As a click does it: the menu goes, then the item is triggered.
    m->hide();
    a->trigger();
    chosen = true;
  });
  return chosen;
}

void GuiTestDriver::onWidget(const rt::WindowRef& w, long feq, const std::function<void(QWidget*)>& f) {
  Gui::instance()->now([&] { f(Gui::instance()->widget(w.id(), feq)); });
}

bool GuiTestDriver::screenshot(const rt::WindowRef& w, const std::string& path) {
  bool ok = false;
  Gui::instance()->now([&] {
    if (QWidget* top = Gui::instance()->topOf(w.id())) ok = top->grab().save(QString::fromStdString(path), "PNG");
  });
  return ok;
}

}  // namespace qtui
