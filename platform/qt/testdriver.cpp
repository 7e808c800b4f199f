/*
 * Drives the Qt interface the way a person would, so tests can find windows, click, type, press
 * keys, scroll, drag, resize and close them, answer message boxes, file dialogs and popup menus,
 * and check that controls fit. Every widget is read or changed inside Gui::instance()->now. Most
 * actions go through act, which snapshots the window's lastPosted counter, performs the action,
 * and then waits for the program to handle what the action posted. The deadline for each wait
 * comes from d_, set from the constructor's timeout. activate and focus run before mouse and
 * keyboard input, so events reach the window that is meant.
 */
#include "platform/qt/testdriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QHeaderView>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <cmath>
#include <optional>
#include <thread>
#include <utility>

#include "platform/qt/gui.h"

namespace qtui {

namespace {

// The Qt key of a runtime key code, with its modifiers.
int qtKey(long code) {
  // The low byte is the key and the bits above are modifiers (see qtModifiers). For example, 0x241
  // is the key 0x41 ('A') with Control. ASCII letters and digits equal their Qt key codes, so they
  // pass through unchanged.
  long k = code & 0xFF;
  // This relies on F1 to F12 being consecutive in both the runtime's codes and Qt's, so the offset
  // from F1 carries over.
  if (k >= rt::F1Key && k <= rt::F12Key) return Qt::Key_F1 + static_cast<int>(k - rt::F1Key);
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return static_cast<int>(k);
  switch (k) {
    case rt::EnterKey: return Qt::Key_Return;
    case rt::EscKey: return Qt::Key_Escape;
    case rt::TabKey: return Qt::Key_Tab;
    case rt::BSKey: return Qt::Key_Backspace;
    case rt::SpaceKey: return Qt::Key_Space;
    case rt::PgUpKey: return Qt::Key_PageUp;
    case rt::PgDnKey: return Qt::Key_PageDown;
    case rt::HomeKey: return Qt::Key_Home;
    case rt::EndKey: return Qt::Key_End;
    case rt::LeftKey: return Qt::Key_Left;
    case rt::RightKey: return Qt::Key_Right;
    case rt::UpKey: return Qt::Key_Up;
    case rt::DownKey: return Qt::Key_Down;
    case rt::InsertKey: return Qt::Key_Insert;
    case rt::DeleteKey: return Qt::Key_Delete;
    // Zero means no Qt key exists; key and boxKey then fail without sending anything.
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

// Where a key goes: an open menu (as the window system gives it the
// keyboard), else the focus widget of the window, else the window.
QWidget* keyTarget(QWidget* top) {
  // An open popup takes the keyboard before any window does, so keys meant for a menu reach it.
  if (QWidget* menu = QApplication::activePopupWidget()) return menu;
  QWidget* f = QApplication::focusWidget();
  // A focus widget in another top-level window is ignored, so keys never leak into a different
  // window.
  return f && f->window() == top->window() ? f : top->window();
}

// A list's row (its cell in the column, when given) or, with row 0, a
// column's header, as a point of its viewport; the middle of the widget for
// anything else.
std::optional<std::pair<QWidget*, QPoint>> spot(QWidget* wd, long row, long column = 0) {
  // Rows and columns are 1-based. Row 0 with a column addresses the header. A position past the
  // list's rows or columns gives nullopt, so the click fails instead of landing somewhere else.
  auto* list = qobject_cast<QTreeWidget*>(wd);
  if (list && row == 0 && column > 0) {  // the column's header
    QHeaderView* h = list->header();
    if (column > h->count()) return std::nullopt;
    // For example, column 2 is header section 1, and the point is the middle of that section in
    // the header's viewport.
    const int s = static_cast<int>(column - 1);
    return std::make_pair(h->viewport(), QPoint(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2));
  }
  if (auto* t = list; t && row > 0) {
    if (row > t->topLevelItemCount() || column > t->columnCount()) return std::nullopt;
    // The item's rectangle spans the whole row. Giving a column narrows it to that header section,
    // so the centre falls in that cell.
    QRect r = t->visualItemRect(t->topLevelItem(static_cast<int>(row - 1)));
    if (column > 0) {
      r.setLeft(t->header()->sectionViewportPosition(static_cast<int>(column - 1)));
      r.setWidth(t->header()->sectionSize(static_cast<int>(column - 1)));
    }
    return std::make_pair(t->viewport(), r.center());
  }
  // A list with row 0 and no column is clicked in the middle of its viewport, not on its frame.
  if (auto* t = qobject_cast<QTreeWidget*>(wd)) return std::make_pair(t->viewport(), t->viewport()->rect().center());
  return std::make_pair(wd, wd->rect().center());
}

// Input is sent only to a widget that exists, is visible and is enabled. Anything else makes the
// action fail.
bool reachable(QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

}  // namespace

// desktop_ is built from the responder installed before this driver and is then installed as the
// responder.
GuiTestDriver::GuiTestDriver(std::chrono::milliseconds timeout) : desktop_(rt::responder()), d_(timeout) {
  rt::setResponder(desktop_);
}

GuiTestDriver::~GuiTestDriver() = default;

rt::WindowRef GuiTestDriver::waitWindow(std::string_view name) {
  // One deadline covers every retry, so a window that keeps closing early cannot stretch the wait
  // beyond the timeout.
  const auto until = std::chrono::steady_clock::now() + d_.timeout();
  auto left = [&] {
    // The remaining time is clamped at zero, so the inner wait is never given a negative duration.
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      until - std::chrono::steady_clock::now()));
  };
  // The model's window, then its widgets; a window that closes before it is
  // shown was not the one meant, so the search goes on.
  do {
    // A null reference means no window of that name appeared in the time left, and it is returned
    // as is.
    rt::WindowRef w = d_.waitWindow(name, left());
    if (!w) return w;
    bool shown = false;
    d_.waitUntil([&] {
      Gui::instance()->now([&] {
        auto* sw = Gui::instance()->find(w.id());
        QWidget* top = Gui::instance()->topOf(w.id());
        // A window counts as shown only once it has a drawn view (last) and its top widget is
        // visible on screen.
        shown = sw && sw->last && top && top->isVisible();
      });
      return shown || !w.isOpen();
    });
    if (shown && w.isOpen()) return w;
  } while (left().count() > 0);
  return rt::WindowRef();
}

// act returns false when the window is unknown or the action declines. Otherwise it returns what
// rt::waitHandled reports for the newest posted number.
bool GuiTestDriver::act(const rt::WindowRef& w, const std::function<bool()>& act, bool mustPost) {
  Gui* gui = Gui::instance();
  std::uint64_t before = 0, number = 0;
  bool done = false;
  gui->now([&] {
    auto* sw = gui->find(w.id());
    if (!sw) return;
    // If the window cannot be found, before and number both stay 0 and done stays false.
    before = number = sw->lastPosted;
    done = act();
    number = sw->lastPosted;
  });
  if (!done) return false;
  // A button reached by its key clicks a moment later, as Qt shows the press:
  // what the action posts is waited for.
  auto posted = [&] {
    gui->now([&] {
      if (auto* sw = gui->find(w.id())) number = sw->lastPosted;
    });
    return number != before;
  };
  // With mustPost the driver waits for a post and fails on timeout. Without it, a missing post
  // counts as success at once: posted() false gives !false, so true. A post that did arrive is
  // still waited on until it is handled.
  if (mustPost ? !d_.waitUntil(posted) : !posted()) return !mustPost;
  return rt::waitHandled(w, number, d_.timeout());
}

bool GuiTestDriver::activate(const rt::WindowRef& w) {
  Gui* gui = Gui::instance();
  auto active = [&] {
    bool on = false;
    gui->now([&] {
      auto* sw = gui->find(w.id());
      QWidget* top = gui->topOf(w.id());
      if (!sw || !top) return;
      // An MDI child is first made the area's active subwindow, or its frame could be active while
      // another child has the input.
      if (sw->sub && sw->sub->mdiArea() && sw->sub->mdiArea()->activeSubWindow() != sw->sub)
        sw->sub->mdiArea()->setActiveSubWindow(sw->sub);
      on = top->isActiveWindow();
      // Activation is requested again on each poll until the window system reports the window
      // active or the wait times out.
      if (!on) top->activateWindow();
    });
    return on;
  };
  return d_.waitUntil(active);
}

bool GuiTestDriver::press(const rt::WindowRef& w, long feq) {
  bool isAction = false;
  Gui::instance()->now([&] { isAction = Gui::instance()->action(w.id(), feq) != nullptr; });
  // A feq with no menu action is treated as a control and clicked.
  if (!isAction) return click(w, feq);
  return act(w, [&] {
    QAction* a = Gui::instance()->action(w.id(), feq);
    if (!a || !a->isEnabled() || !a->isVisible()) return false;
    a->trigger();  // the menu's item chosen
    return true;
  });
}

bool GuiTestDriver::mouse(const rt::WindowRef& w, long feq, long row, Qt::MouseButton button, bool twice, long column) {
  // The window is activated first, so the synthesized click reaches the window that is meant.
  if (!activate(w)) return false;
  return act(w, [&] {
    QWidget* wd = Gui::instance()->widget(w.id(), feq);
    if (!reachable(wd)) return false;
    auto at = spot(wd, row, column);
    if (!at) return false;
    if (twice) QTest::mouseDClick(at->first, button, Qt::NoModifier, at->second);
    else QTest::mouseClick(at->first, button, Qt::NoModifier, at->second);
    return true;
  });
}

bool GuiTestDriver::click(const rt::WindowRef& w, long feq, long row, long column) {
  return mouse(w, feq, row, Qt::LeftButton, false, column);
}
bool GuiTestDriver::doubleClick(const rt::WindowRef& w, long feq, long row, long column) {
  return mouse(w, feq, row, Qt::LeftButton, true, column);
}
bool GuiTestDriver::rightClick(const rt::WindowRef& w, long feq, long row, long column) {
  return mouse(w, feq, row, Qt::RightButton, false, column);
}
bool GuiTestDriver::rightDoubleClick(const rt::WindowRef& w, long feq, long row, long column) {
  return mouse(w, feq, row, Qt::RightButton, true, column);
}

bool GuiTestDriver::focus(const rt::WindowRef& w, long feq) {
  if (!activate(w)) return false;
  bool ok = false;
  auto give = [&] {
    QWidget* wd = Gui::instance()->widget(w.id(), feq);
    if (!reachable(wd)) return false;
    // A spin box or an editable combo box takes focus through its inner line edit, which is where
    // typed text goes.
    if (auto* sp = qobject_cast<QSpinBox*>(wd)) wd = sp->findChild<QLineEdit*>();
    if (auto* cb = qobject_cast<QComboBox*>(wd); cb && cb->isEditable()) wd = cb->lineEdit();
    wd->setFocus(Qt::TabFocusReason);  // as reached by Tab: an entry's text is selected
    return true;
  };
  Gui::instance()->now([&] { ok = give(); });
  // A popup closed a moment ago can still take the activation from the
  // window once it was given: the window is then activated again and the
  // control given the focus again, as a person clicks back into it.
  bool lost = false;
  return ok && d_.waitUntil([&] {
    bool there = false;
    Gui::instance()->now([&] {
      QWidget* wd = Gui::instance()->widget(w.id(), feq);
      QWidget* f = QApplication::focusWidget();
      // Focus on a child of the control also counts, for example the line edit inside a spin box.
      there = wd && f && (f == wd || wd->isAncestorOf(f));
      QWidget* top = Gui::instance()->topOf(w.id());
      if (there || !top) return;
      if (!top->isActiveWindow()) {
        top->activateWindow();
        lost = true;
      } else if (lost) {
        // Focus is given again only after a lost activation has been restored. lost stays set if
        // the control is no longer reachable.
        lost = !give();
      }
    });
    return there;
  });
}

bool GuiTestDriver::sendKeys(const rt::WindowRef& w, long feq, const std::function<void(QWidget*)>& send) {
  // The deadline limits only the retries after activation is lost. Each focus or activate call has
  // its own timeout.
  const auto until = std::chrono::steady_clock::now() + d_.timeout();
  for (;;) {
    // A feq of 0 only activates the window and leaves the current focus and selection alone. type
    // depends on this.
    if (feq ? !focus(w, feq) : !activate(w)) return false;
    bool lost = false;
    const bool handled = act(
        w,
        [&] {
          // Whatever the window system still has queued arrives first.
          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          QWidget* top = Gui::instance()->topOf(w.id());
          if (!top) return false;
          // If activation was lost before sending, nothing is sent and the loop focuses and tries
          // again, so keys are never sent to a window that is not active.
          lost = !top->isActiveWindow();
          if (lost) return false;
          send(top);
          return true;
        },
        false);
    if (!lost || std::chrono::steady_clock::now() >= until) return handled;
  }
}

bool GuiTestDriver::typeKeys(const rt::WindowRef& w, long feq, std::string_view text) {
  return sendKeys(w, feq, [&](QWidget* top) {
    const QString t = toQt(std::string(text), Gui::instance()->find(w.id())->charset);
    // The target is looked up again for each character, so a popup that one key opens receives the
    // keys after it.
    for (QChar ch : t) {
      QWidget* target = keyTarget(top);
      const QChar up = ch.toUpper();
      // The key code is the upper-case ASCII character, or 0 for anything else, while the event
      // text carries the real character. For example, 'b' is sent as key B with text "b", 'B' as
      // key B with Shift, and 'é' as key 0 with text "é".
      const int k = up.unicode() < 0x80 && up.isPrint() ? up.unicode() : 0;
      const Qt::KeyboardModifiers m = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
      QTest::sendKeyEvent(QTest::Press, target, static_cast<Qt::Key>(k), QString(ch), m);
      QTest::sendKeyEvent(QTest::Release, target, static_cast<Qt::Key>(k), QString(ch), m);
    }
  });
}

bool GuiTestDriver::type(const rt::WindowRef& w, long feq, std::string_view text) {
  // Existing text is selected before typing, so typing replaces it. Controls that are neither line
  // edits nor plain text edits make type fail.
  if (!focus(w, feq)) return false;
  bool selected = false;
  Gui::instance()->now([&] {
    QWidget* f = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(f)) {
      // As a person selects it from the keyboard.
      QTest::keyClick(line, Qt::Key_Home);
      QTest::keyClick(line, Qt::Key_End, Qt::ShiftModifier);
      selected = true;
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(f)) {
      edit->selectAll();
      selected = true;
    }
  });
  // typeKeys is given feq 0, so it does not refocus the control, which would change the selection
  // made just above.
  if (!selected || !typeKeys(w, 0, text)) return false;
  // Tab leaves the control: the edit is complete.
  return act(w, [&] {
    QWidget* top = Gui::instance()->topOf(w.id());
    if (!top) return false;
    QTest::keyClick(keyTarget(top), Qt::Key_Tab);
    return true;
  });
}

bool GuiTestDriver::select(const rt::WindowRef& w, long feq, long row) {
  bool isList = false;
  Gui::instance()->now([&] { isList = qobject_cast<QTreeWidget*>(Gui::instance()->widget(w.id(), feq)) != nullptr; });
  // Rows are 1-based in lists, combo boxes and tab widgets alike. Lists are selected by clicking
  // the row.
  if (isList) return click(w, feq, row);
  return act(w, [&] {
    QWidget* wd = Gui::instance()->widget(w.id(), feq);
    if (!reachable(wd)) return false;
    const int i = static_cast<int>(row - 1);
    if (auto* cb = qobject_cast<QComboBox*>(wd)) {
      if (i < 0 || i >= cb->count()) return false;
      cb->setCurrentIndex(i);
      // Setting the index alone emits only currentIndexChanged, so activated is emitted as well,
      // as it is for a user's pick.
      emit cb->activated(i);  // as the user's pick from the drop-down
      return true;
    }
    if (auto* tw = qobject_cast<QTabWidget*>(wd)) {
      // Choosing the tab that is already current fails, as does a row out of range.
      if (i < 0 || i >= tw->count() || i == tw->currentIndex()) return false;
      QTest::mouseClick(tw->tabBar(), Qt::LeftButton, Qt::NoModifier, tw->tabBar()->tabRect(i).center());
      return true;
    }
    return false;
  });
}

bool GuiTestDriver::key(const rt::WindowRef& w, long feq, long keycode) {
  const int k = qtKey(keycode);
  if (!k) return false;
  // The key goes to whatever keyTarget picks: an open popup, the focused control, or the window.
  return sendKeys(w, feq, [&](QWidget* top) {
    QTest::keyClick(keyTarget(top), static_cast<Qt::Key>(k), qtModifiers(keycode));
  });
}

bool GuiTestDriver::wheel(const rt::WindowRef& w, long feq, int notches) {
  return act(w, [&] {
    auto* t = qobject_cast<QAbstractScrollArea*>(Gui::instance()->widget(w.id(), feq));
    if (!reachable(t) || !notches) return false;
    QWidget* v = t->viewport();
    const QPoint at = v->rect().center();
    // 120 is Qt's angle delta for one wheel notch. A positive count scrolls up, and zero notches
    // fails.
    QWheelEvent e(at, v->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &e);
    return true;
  });
}

bool GuiTestDriver::dragThumb(const rt::WindowRef& w, long feq, long position) {
  return act(w, [&] {
    QWidget* list = Gui::instance()->widget(w.id(), feq);
    // Only a scroll bar that is a direct child of the control is used.
    auto* bar = list ? list->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!reachable(bar)) return false;
    // Holding the slider down around the move makes Qt report it as a drag and a release, not only
    // as a change of value.
    bar->setSliderDown(true);
    bar->setSliderPosition(static_cast<int>(position));
    bar->setSliderDown(false);  // let go
    return true;
  });
}

bool GuiTestDriver::resize(const rt::WindowRef& w, long width, long height) {
  return act(w, [&] {
    auto* sw = Gui::instance()->find(w.id());
    QWidget* frame = Gui::instance()->topOf(w.id());
    if (!sw || !frame || !sw->client) return false;
    const rt::PixelScale scale = rt::pixelScale();
    // The size is in runtime units and is scaled to pixels. The frame is then resized by the
    // difference between the requested client size and the current one. For example, with a
    // 500x400 frame, a 480x360 client and a request of 300x200 at scale 1, the frame becomes
    // 320x240.
    const QSize client(static_cast<int>(std::lround(width * scale.x)), static_cast<int>(std::lround(height * scale.y)));
    frame->resize(frame->size() - sw->client->size() + client);  // the frame's border dragged
    return true;
  }, false);  // a window that keeps its size does not take it
}

bool GuiTestDriver::close(const rt::WindowRef& w) {
  bool posted = act(w, [&] {
    QWidget* top = Gui::instance()->topOf(w.id());
    if (!top) return false;
    // close() sends a close event, which the program may refuse. waitClosed then reports whether
    // the window actually went.
    top->close();  // the close box: the program decides
    return true;
  });
  return posted && d_.waitClosed(w);
}

std::optional<std::string> GuiTestDriver::waitBox() {
  std::optional<std::string> text;
  d_.waitUntil([&] {
    Gui::instance()->now([&] {
      // When several dialogs are visible, the last one in the list supplies the text.
      for (auto& d : Gui::instance()->dialogs())
        if (d && d->isVisible()) {
          auto* box = qobject_cast<QMessageBox*>(d.data());
          // A message box gives its message text, and any other dialog gives its title.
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

bool GuiTestDriver::boxKey(long keycode) {
  const int k = qtKey(keycode);
  if (!k || !waitBox()) return false;
  bool sent = false;
  Gui::instance()->now([&] {
    for (auto& d : Gui::instance()->dialogs())
      if (auto* box = qobject_cast<QMessageBox*>(d.data()); box && box->isVisible() && !sent) {
        QWidget* f = QApplication::focusWidget();
        // The key goes to the focused widget when it belongs to the box, else to the box itself.
        QTest::keyClick(f && f->window() == box ? f : box, static_cast<Qt::Key>(k), qtModifiers(keycode));
        sent = true;
      }
  });
  return sent;
}

bool GuiTestDriver::answerFile(std::string_view path) {
  if (!waitBox()) return false;
  bool done = false;
  Gui::instance()->now([&] {
    for (auto& d : Gui::instance()->dialogs())
      if (auto* fd = qobject_cast<QFileDialog*>(d.data()); fd && fd->isVisible() && !done) {
        // An empty path cancels the dialog.
        if (path.empty()) {
          fd->reject();
        } else {
          // Typed into the name field, as a user would.
          QFileInfo file(toQt(std::string(path), 0));
          fd->setDirectory(file.absolutePath());
          // fileNameEdit is the name field of Qt's own file dialog. Without that field, the file
          // is selected directly.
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

// The search is depth-first and returns the first leaf whose text, with '&' mnemonics removed,
// equals text. Submenus that are disabled are not searched.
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

// The first visible popup is used, and null means no menu is open.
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
    // An empty item dismisses the menu without choosing anything.
    if (item.empty()) {
      m->close();
      chosen = true;
      return;
    }
    QAction* a = itemOf(*m, toQt(std::string(item), 0));
    // A disabled or hidden item makes choose return false, and the menu stays open.
    if (!a || !a->isEnabled() || !a->isVisible()) return;
    // As a click does it: the menu goes, then the item is triggered.
    m->hide();
    a->trigger();
    chosen = true;
  });
  return chosen;
}

void GuiTestDriver::onWidget(const rt::WindowRef& w, long feq, const std::function<void(QWidget*)>& f) {
  // f receives null when the control does not exist.
  Gui::instance()->now([&] { f(Gui::instance()->widget(w.id(), feq)); });
}

// Lists layout problems of a shown window as "feq \"text\": problem" lines. An empty list means
// nothing was found.
std::vector<std::string> GuiTestDriver::shortfalls(const rt::WindowRef& w) {
  std::vector<std::string> out;
  Gui::instance()->now([&] {
    ShownWindow* sw = Gui::instance()->find(w.id());
    if (!sw || !sw->last || !sw->top) {
      out.push_back("the window is not shown");
      return;
    }
    QWidget* top = sw->top.data();
    auto inTop = [top](const QWidget* x) { return QRect(x->mapTo(top, QPoint(0, 0)), x->size()); };
    auto widthOf = [](const QWidget* x, const QString& t) { return x->fontMetrics().size(Qt::TextShowMnemonic, t).width(); };
    for (const rt::ControlView& c : sw->last->controls) {
      auto it = sw->widgets.find(c.feq);
      QWidget* wd = it != sw->widgets.end() ? it->second.data() : nullptr;
      // Tabs and controls without a visible widget are not checked.
      if (!wd || !wd->isVisible() || c.type == rt::CREATE_tab) continue;
      auto say = [&](const QString& what) {
        out.push_back(std::to_string(c.feq) + " \"" + fromQt(toQt(c.prop(rt::PROP_Text), sw->charset), 0) + "\": " +
                      what.toStdString());
      };
      // Within what holds it: its box or option, else its page or the window's body.
      QRect room = inTop(wd->parentWidget());
      // A control inside a group or option box must fit within that box, less a 1-pixel border.
      // Otherwise its parent widget's rectangle is the bound.
      if (const rt::ControlView* up = c.parent ? sw->last->find(c.parent) : nullptr;
          up && (up->type == rt::CREATE_group || up->type == rt::CREATE_option))
        if (QWidget* box = sw->widgets[up->feq]) room = inTop(box).marginsRemoved(QMargins(1, 1, 1, 1));
      // Toolbar controls are not checked against what holds them.
      if (!c.toolbar && !room.contains(inTop(wd))) say("past what holds it");
      if (auto* l = qobject_cast<QLabel*>(wd)) {
        if (c.type == rt::CREATE_image) {
          if (l->pixmap().isNull()) say("no picture");
        } else if (!l->text().isEmpty() && (l->wordWrap() ? l->heightForWidth(l->width()) > l->height()
                                                           : l->minimumSizeHint().width() > l->width())) {
          say("its text is cut");
        }
      } else if (auto* b = qobject_cast<QAbstractButton*>(wd)) {
        if (has(c, rt::PROP_Icon) && b->icon().isNull()) say("no picture");
        // An ellipsis (U+2026) in a button's text means Qt has already shortened it.
        if (b->text().contains(QChar(0x2026))) say("shown short as \"" + b->text() + "\"");
        else if (!b->text().isEmpty() && buttonContentWidth(*b, b->text()) > b->width()) say("its text is cut");
      } else if (auto* g = qobject_cast<QGroupBox*>(wd)) {
        // The group box title is given room for twice the font height beside its text, and
        // anything narrower is reported as cut.
        if (!g->title().isEmpty() && widthOf(g, g->title()) + 2 * g->fontMetrics().height() > g->width())
          say("its title is cut");
      } else if (auto* t = qobject_cast<QTreeWidget*>(wd)) {
        QHeaderView* h = t->header();
        if (h->isHidden()) continue;
        // The header margin is counted on both sides of each column title.
        const int margin = 2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < t->columnCount(); ++i)
          if (!h->isSectionHidden(i) && widthOf(h, t->headerItem()->text(i)) + margin > h->sectionSize(i))
            say("the title of column " + QString::number(i + 1) + ", \"" + t->headerItem()->text(i) + "\", is cut");
        // One pixel of overrun is tolerated before the columns are reported as past the edge.
        if (h->length() > t->viewport()->width() + 1) say("its columns run past its edge");
      }
    }
  });
  return out;
}

std::vector<std::string> GuiTestDriver::groupTitles(const rt::WindowRef& w, long feq) {
  std::vector<std::string> out;
  Gui::instance()->now([&] {
    for (const QString& g : qtui::groupTitles(Gui::instance()->widget(w.id(), feq))) out.push_back(fromQt(g, 0));
  });
  return out;
}

bool GuiTestDriver::screenshot(const rt::WindowRef& w, const std::string& path) {
  bool ok = false;
  Gui::instance()->now([&] {
    // Only the window's top widget is captured, saved as PNG. ok stays false if the window is
    // unknown or the save fails.
    if (QWidget* top = Gui::instance()->topOf(w.id())) ok = top->grab().save(QString::fromStdString(path), "PNG");
  });
  return ok;
}

}  // namespace qtui
