// The user's input turned into runtime events: what each widget reports, the
// close box, moves and sizes, and alerted keys.
#include "platform/qt/gui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QFocusEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>

#include <cmath>
#include <optional>

#include "platform/win/chars.h"

namespace qtui {

namespace {

// Runtime key codes of the keys a window can alert.
long keyCode(const QKeyEvent& e) {
  long k = 0;
  int q = e.key();
  if (q >= Qt::Key_F1 && q <= Qt::Key_F12) k = rt::F1Key + (q - Qt::Key_F1);
  else if (q >= Qt::Key_A && q <= Qt::Key_Z) k = 'A' + (q - Qt::Key_A);
  else if (q >= Qt::Key_0 && q <= Qt::Key_9) k = '0' + (q - Qt::Key_0);
  else switch (q) {
      case Qt::Key_Return: case Qt::Key_Enter: k = rt::EnterKey; break;
      case Qt::Key_Escape: k = rt::EscKey; break;
      case Qt::Key_Tab: case Qt::Key_Backtab: k = rt::TabKey; break;
      case Qt::Key_Backspace: k = rt::BSKey; break;
      case Qt::Key_Space: k = rt::SpaceKey; break;
      case Qt::Key_PageUp: k = rt::PgUpKey; break;
      case Qt::Key_PageDown: k = rt::PgDnKey; break;
      case Qt::Key_Home: k = rt::HomeKey; break;
      case Qt::Key_End: k = rt::EndKey; break;
      case Qt::Key_Left: k = rt::LeftKey; break;
      case Qt::Key_Right: k = rt::RightKey; break;
      case Qt::Key_Up: k = rt::UpKey; break;
      case Qt::Key_Down: k = rt::DownKey; break;
      case Qt::Key_Insert: k = rt::InsertKey; break;
      case Qt::Key_Delete: k = rt::DeleteKey; break;
      default: {
        // Punctuation: its key's code, Shift included, as the character says.
        const QString t = e.text();
        return t.size() == 1 && t[0].unicode() < 0x80 ? rt::keyCodeOfChar(static_cast<char>(t[0].unicode())) : 0;
      }
    }
  if (e.modifiers() & Qt::ShiftModifier) k = rt::ShiftKey(k);
  if (e.modifiers() & Qt::ControlModifier) k = rt::CtrlKey(k);
  if (e.modifiers() & Qt::AltModifier) k = rt::AltKey(k);
  return k;
}

// The character a key typed (KEYCHAR) in the window's code page; 0 for none.
long keyChar(const QKeyEvent& e, long charset) {
  const QString t = e.text();
  if (t.size() != 1 || t[0].unicode() < 0x20 || t[0].unicode() == 0x7F) return 0;
  const std::string b = fromQt(t, charset);
  return b.size() == 1 ? static_cast<unsigned char>(b[0]) : 0;
}

// The entry whose line edit this is (0: none). An entry's keys, clicks and
// focus go through the runtime's keystroke handling: the model holds its
// text, caret and selection, and the line edit only shows them.
long entryOf(const ShownWindow& w, const QObject* o) {
  if (!o || !w.last || !qobject_cast<const QLineEdit*>(o)) return 0;
  for (auto& [feq, p] : w.widgets)
    if (p == o) {
      const rt::ControlView* c = w.last->find(feq);
      return c && c->type == rt::CREATE_entry ? feq : 0;
    }
  return 0;
}

// A click on an entry as the model takes it: the caret before character
// `column`, or characters column..row selected.
rt::UserInput entryClick(long feq, const QLineEdit& e) {
  if (e.hasSelectedText())
    return rt::UserInput::click(feq, rt::MouseLeft, e.selectionStart() + e.selectedText().size(), e.selectionStart() + 1);
  return rt::UserInput::click(feq, rt::MouseLeft, 0, e.cursorPosition() + 1);
}

bool alerted(const rt::ControlView* c, long key) {
  if (!c) return false;
  for (auto& [k, v] : c->props)
    if (k.first == rt::PROP_Alrt && number(v) == key) return true;
  return false;
}

// An Alt+letter chord's letter ('A' to 'Z', '0' to '9'); 0 for any other key.
long chordLetter(long key) {
  const long base = key & 0xFF;
  return (key & 0x700) == 0x400 && ((base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9')) ? base : 0;
}

// Whether a control of the window that the person sees marks the letter
// with "&" in its text (a button, check box, radio, prompt, tab, option or group).
bool marksLetter(const ShownWindow& w, long letter) {
  for (const rt::ControlView& c : w.last->controls) {
    switch (c.type) {
      case rt::CREATE_button: case rt::CREATE_check: case rt::CREATE_radio: case rt::CREATE_prompt: case rt::CREATE_tab:
      case rt::CREATE_option: case rt::CREATE_group:
        break;
      default:
        continue;
    }
    const std::string t = c.prop(rt::PROP_Text);
    std::size_t i = 0;
    while ((i = t.find('&', i)) != std::string::npos && i + 1 < t.size() && t[i + 1] == '&') i += 2;
    if (i == std::string::npos || i + 1 >= t.size() || win::CharUpperA(t.substr(i + 1, 1))[0] != static_cast<char>(letter))
      continue;
    // A tab is seen while its sheet is; anything else while its own widget is.
    const auto at = w.widgets.find(c.type == rt::CREATE_tab ? c.parent : c.feq);
    if (at != w.widgets.end() && at->second && at->second->isVisible() && at->second->isEnabled()) return true;
  }
  return false;
}

// Whether the widget edits a text itself, key by key.
bool editsText(const QWidget* wd) {
  if (auto* cb = qobject_cast<const QComboBox*>(wd)) return cb->isEditable();
  return qobject_cast<const QLineEdit*>(wd) || qobject_cast<const QPlainTextEdit*>(wd) ||
         qobject_cast<const QAbstractSpinBox*>(wd);
}

}  // namespace

bool userTyped(const QLineEdit* e) { return e->isModified() || e->property(kTyping).toBool(); }

// The text of an edit in progress in a control whose text the widget edits
// itself (a combo's line edit, a text box), which it no longer counts as
// pending; nullopt when it holds none.
std::optional<QString> Gui::pendingEdit(QWidget* wd) {
  std::optional<QString> text;
  if (auto* cb = qobject_cast<QComboBox*>(wd)) wd = cb->isEditable() ? cb->lineEdit() : nullptr;
  if (auto* e = qobject_cast<QLineEdit*>(wd); e && userTyped(e)) {
    e->setModified(false);
    e->setProperty(kTyping, false);
    text = e->text();
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(wd); t && t->document()->isModified()) {
    t->document()->setModified(false);
    text = t->toPlainText();
  }
  return text;
}

// An edit in progress in the control, posted as accepted with the text it
// holds; false when it holds no edit. With a click, the text goes with the
// click instead, for the model to complete as the click moves the focus.
bool Gui::takeEdit(ShownWindow& w, long feq, QWidget* wd, const rt::UserInput* click) {
  if (applying_) return false;
  if (auto* cb = qobject_cast<QComboBox*>(wd)) wd = cb->isEditable() ? cb->lineEdit() : nullptr;
  const std::optional<QString> text = pendingEdit(wd);
  if (!text) return false;
  rt::UserInput in;
  if (click) {
    in = *click;
    in.editFeq = feq;
    in.editText = fromQt(*text, w.charset);
  } else {
    in.event = rt::EVENT_Accepted;
    in.feq = feq;
    in.typed = fromQt(*text, w.charset);
  }
  if (std::uint64_t n = post(w, in); n && qobject_cast<QLineEdit*>(wd)) {
    // A program that keeps the value it had sends no new picture: once the
    // edit is handled the entry shows that value again.
    edits_.push_back({w.ref, feq, n});
    if (!editTimer_.isActive()) editTimer_.start(10);
  }
  return true;
}

void Gui::editsHandled() {
  for (auto it = edits_.begin(); it != edits_.end();) {
    if (!it->window.isOpen() || !find(it->window.id())) {
      it = edits_.erase(it);
    } else if (rt::waitHandled(it->window, it->number, std::chrono::milliseconds(0))) {
      drain();  // the picture the event made, if any, first
      if (ShownWindow* sw = find(it->window.id()); sw && sw->last)
        if (const rt::ControlView* c = sw->last->find(it->feq)) showEntry(*sw, *c);
      it = edits_.erase(it);
    } else {
      ++it;
    }
  }
  if (edits_.empty()) editTimer_.stop();
}

// The runtime completes the edit in progress before a button, menu item,
// toolbar button, the default button or the close box acts, whether the user
// reached it by mouse (which moves the focus first) or by a key (which
// does not).
void Gui::commitEdit(ShownWindow& w) {
  QWidget* f = QApplication::focusWidget();
  if (long feq = feqOf(w, f)) takeEdit(w, feq, w.widgets[feq]);
}

// The same before the window's control acts. A toolbar's control takes no
// focus: the edit it completes is in the window the focus is in (the frame's
// child the person works in).
void Gui::commitEditBefore(ShownWindow& w, long feq) {
  const rt::ControlView* c = w.last ? w.last->find(feq) : nullptr;
  ShownWindow* editing = c && c->toolbar ? windowOf(QApplication::focusWidget()) : nullptr;
  commitEdit(editing ? *editing : w);
}

// A click on a list moves the focus to it in the model, which completes the
// edit in progress first: a combo's (a list's cell edited in place, say) goes
// with the click, so that it completes in the order an entry's does.
void Gui::clickList(ShownWindow& w, const rt::UserInput& click) {
  QWidget* f = QApplication::focusWidget();
  const long feq = feqOf(w, f);
  if (!feq || !takeEdit(w, feq, w.widgets[feq], &click)) post(w, click);
}

void Gui::pressed(std::uint64_t id, long feq) {
  ShownWindow* sw = find(id);
  if (applying_ || !sw) return;
  // A standard item is the runtime's to do, and the edit it cuts from or
  // pastes into stays open.
  if (const rt::ControlView* c = sw->last ? sw->last->find(feq) : nullptr; c && has(*c, rt::PROP_Std)) {
    post(*sw, rt::UserInput::click(feq));
    return;
  }
  commitEditBefore(*sw, feq);
  // The model completes an entry's edit before the button's or item's event.
  post(*sw, rt::UserInput::click(feq));
}

// What the user does with a control, posted to the window's thread. The
// window is looked up by its number each time: a widget may still signal
// while it goes, after its window closed.
void Gui::wire(ShownWindow& w, long feq, QWidget* widget) {
  const std::uint64_t id = w.ref.id();
  auto send = [this, id, feq](long event, auto&& fill) {
    ShownWindow* sw = find(id);
    if (applying_ || !sw) return;
    rt::UserInput in;
    in.event = event;
    in.feq = feq;
    fill(in, *sw);
    post(*sw, in);
  };
  auto edited = [this, id, feq, widget] {
    if (ShownWindow* sw = find(id)) takeEdit(*sw, feq, widget);
  };
  if (auto* b = qobject_cast<QPushButton*>(widget)) {
    connect(b, &QPushButton::clicked, this, [this, id, feq] { pressed(id, feq); });
  } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
    // The model toggles the box or picks the radio, after completing the edit in progress.
    connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this, [this, id, feq] {
      ShownWindow* sw = find(id);
      if (applying_ || !sw) return;
      commitEditBefore(*sw, feq);
      post(*sw, rt::UserInput::click(feq));
    });
  } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
    connect(e, &QLineEdit::editingFinished, this, edited);
    // An IMM entry reports each keystroke that changed its text, with its key.
    connect(e, &QLineEdit::textEdited, this, [this, id, feq, e] {
      ShownWindow* sw = find(id);
      const rt::ControlView* view = sw && sw->last ? sw->last->find(feq) : nullptr;
      if (applying_ || !view || !view->flag(rt::PROP_Imm)) return;
      rt::UserInput in;
      in.event = rt::EVENT_NewSelection;
      in.feq = feq;
      in.typed = fromQt(e->text(), sw->charset);
      in.keycode = sw->lastKey;
      in.keychar = sw->lastChar;
      post(*sw, in);
    });
  } else if (auto* sp = qobject_cast<QSpinBox*>(widget)) {
    connect(sp, &QSpinBox::editingFinished, this, [send, sp] {
      send(rt::EVENT_Accepted, [sp](rt::UserInput& in, ShownWindow& sw) { in.typed = fromQt(sp->text(), sw.charset); });
    });
  } else if (qobject_cast<QPlainTextEdit*>(widget)) {
    widget->installEventFilter(this);  // accepted when the focus leaves it
  } else if (auto* t = qobject_cast<QTreeWidget*>(widget)) {
    connect(t, &QTreeWidget::currentItemChanged, this, [send, t](QTreeWidgetItem* item) {
      if (!item) return;
      long row = t->indexOfTopLevelItem(item) + 1;
      send(rt::EVENT_NewSelection, [row](rt::UserInput& in, ShownWindow&) { in.choose = row; });
    });
    connect(t, &QTreeWidget::itemActivated, this, [send, t](QTreeWidgetItem* item) {
      long row = t->indexOfTopLevelItem(item) + 1;
      send(rt::EVENT_Accepted, [row](rt::UserInput& in, ShownWindow&) { in.choose = row; });
    });
    // A column the person drags to a new width keeps it in the list's format
    // (the last one stretches with the list, so its width is never the person's).
    connect(t->header(), &QHeaderView::sectionResized, this, [this, id, feq, t](int section, int, int size) {
      ShownWindow* sw = find(id);
      if (!sw || applying_ || (t->header()->stretchLastSection() && section == t->header()->count() - 1)) return;
      rt::recordUserColumnWidth(sw->ref, feq, section + 1, size);
    });
    // A click on a column's header (not a drag that resizes it): the list
    // hears which column, as a program that sorts by it needs.
    t->header()->setSectionsClickable(true);
    connect(t->header(), &QHeaderView::sectionClicked, this, [this, id, feq](int section) {
      if (ShownWindow* sw = find(id); sw && !applying_)
        clickList(*sw, rt::UserInput::click(feq, rt::MouseLeft, 0, section + 1, rt::LISTZONE_Header));
    });
  } else if (auto* cb = qobject_cast<QComboBox*>(widget)) {
    connect(cb, &QComboBox::activated, this, [send](int index) {
      send(rt::EVENT_Accepted, [index](rt::UserInput& in, ShownWindow&) { in.choose = index + 1; });
    });
    if (cb->isEditable()) connect(cb->lineEdit(), &QLineEdit::editingFinished, this, edited);
    // Completing what the user types ("C" to "CWedt") puts the text in as a
    // program would, which clears the line edit's modified flag: what the
    // user typed is marked apart (userTyped).
    if (QLineEdit* line = cb->isEditable() ? cb->lineEdit() : nullptr) {
      connect(line, &QLineEdit::textEdited, line, [line] { line->setProperty(kTyping, true); });
    }
  } else if (auto* tw = qobject_cast<QTabWidget*>(widget)) {
    // The tab the person turned to is clicked in the model, which moves the
    // focus onto its page with it.
    connect(tw, &QTabWidget::currentChanged, this, [this, id, feq](int index) {
      ShownWindow* sw = find(id);
      if (applying_ || !sw || !sw->last) return;
      int n = 0;
      for (const rt::ControlView& c : sw->last->controls)
        if (c.parent == feq && c.type == rt::CREATE_tab && n++ == index) {
          post(*sw, rt::UserInput::click(c.feq));
          return;
        }
    });
  }
}

// The control that holds the widget (0: none).
long Gui::feqOf(const ShownWindow& w, const QWidget* wd) const {
  // The nearest: a control on a tab page is inside the page's widget too.
  for (; wd && !wd->isWindow(); wd = wd->parentWidget())
    for (auto& [feq, p] : w.widgets)
      if (p == wd) return feq;
  return 0;
}

// A key the program alerted reaches it as EVENT:AlertKey and goes no further;
// Enter presses the default button from a control that does not take Enter
// itself; Esc is the close box. Everything else is the widget's.
bool Gui::takeKey(ShownWindow& w, QWidget* focused, const QKeyEvent& e) {
  const long key = keyCode(e);
  // A letter a control of the window marks (let through as a key, see
  // ShortcutOverride): the model presses the control or moves the focus.
  if (const long letter = chordLetter(key); letter && marksLetter(w, letter)) {
    commitEdit(w);
    post(w, rt::UserInput::key(key, 0));
    return true;
  }
  if (entryOf(w, focused)) {
    const long ch = keyChar(e, w.charset);
    if (!key && !ch) return false;
    post(w, rt::UserInput::key(key, ch));
    return true;
  }
  if (!key) return false;
  const long focus = feqOf(w, focused);
  if (alerted(&w.last->self, key) || alerted(w.last->find(focus), key)) {
    rt::UserInput in;
    in.event = rt::EVENT_AlertKey;
    in.feq = focus;
    in.keycode = key;
    in.keychar = keyChar(e, w.charset);
    // What was typed into a combo goes with the key, so that the program
    // taking the key (Tab to the next cell, say) finds it in the control.
    if (std::optional<QString> typed = focus ? pendingEdit(focused) : std::nullopt) in.typed = fromQt(*typed, w.charset);
    post(w, in);
    return true;
  }
  // An Alt chord types no letter: a text the widget edits itself (a combo's
  // line, a text box) would take it as typed where no control's letter (one
  // hidden, as a button is while a cell is edited) claims the chord. It goes
  // to the model as the chord it is.
  if ((e.modifiers() & Qt::AltModifier) && !(e.modifiers() & Qt::ControlModifier) && keyChar(e, w.charset) &&
      editsText(focused)) {
    post(w, rt::UserInput::key(key, 0));
    return true;
  }
  w.lastKey = key;
  w.lastChar = keyChar(e, w.charset);
  // A list that holds only the rows it shows moves through the program: the
  // keys that move in it reach the window's thread, which makes them scroll events.
  if (auto* list = qobject_cast<QTreeWidget*>(focused); list && w.last->find(focus) &&
                                                          w.last->find(focus)->flag(rt::PROP_Imm)) {
    switch (key & ~0x200L) {
      case rt::UpKey: case rt::DownKey: case rt::PgUpKey: case rt::PgDnKey: case rt::HomeKey: case rt::EndKey:
        post(w, rt::UserInput::key(key, 0));
        return true;
      default:
        break;
    }
  }
  // A control's KEY presses it wherever the focus is, as a click would.
  for (auto& c : w.last->controls) {
    if (!c.flag(rt::PROP_Key) || static_cast<long>(rt::toNumber(c.prop(rt::PROP_Key))) != key) continue;
    if (auto* b = qobject_cast<QPushButton*>(w.widgets[c.feq].data()); b && b->isVisible() && b->isEnabled()) {
      b->click();
      return true;
    }
    if (QAction* a = w.actions[c.feq].data(); a && a->isVisible() && a->isEnabled()) {
      a->trigger();
      return true;
    }
  }
  // The space bar marks a row of a list in mark mode, in the model.
  if (qobject_cast<QTreeWidget*>(focused) && key == rt::SpaceKey && w.last->find(focus) &&
      w.last->find(focus)->flag(rt::PROP_Mark)) {
    post(w, rt::UserInput::key(key, ' '));
    return true;
  }
  if (key == rt::EnterKey) {
    if (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QAbstractItemView*>(focused)) return false;
    auto* button = qobject_cast<QPushButton*>(focused);
    for (auto& c : w.last->controls)
      if (!button && c.type == rt::CREATE_button && c.flag(rt::PROP_Default))
        button = qobject_cast<QPushButton*>(w.widgets[c.feq].data());
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
  }
  if (key == rt::EscKey) {
    rt::UserInput in;
    in.event = rt::EVENT_CloseWindow;
    post(w, in);
    return true;
  }
  return false;
}

void Gui::menuBarLetGo() {
  auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
  if (!bar || QApplication::activePopupWidget() || !windowOf(bar)) return;
  // The bar's own way out of its keys, which gives the focus back to the
  // control it took it from.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(bar, &escape);
}

// The user resized the window: its new client size goes to the program,
// which keeps it within its limits and posts EVENT:Sized.
void Gui::sized(std::uint64_t id) {
  ShownWindow* w = find(id);
  if (!w) return;
  w->sizing = false;
  if (!w->last || !w->client) return;
  const rt::PixelScale scale = rt::pixelScale();
  const QSize client = w->client->size();
  const rt::ControlView& self = w->last->self;
  auto differs = [](const std::string& units, int pixels, double perUnit) {
    return std::abs(rt::toNumber(units) * perUnit - pixels) > 1.5;
  };
  if (!differs(self.prop(rt::PROP_Width), client.width(), scale.x) &&
      !differs(self.prop(rt::PROP_Height), client.height(), scale.y))
    return;
  post(*w, rt::UserInput::resize(client.width() / scale.x, client.height() / scale.y));
}

bool Gui::eventFilter(QObject* o, QEvent* e) {
  switch (e->type()) {
    case QEvent::Close: {
      auto it = tops_.find(o);
      if (it == tops_.end()) break;
      // The close box asks the program; the window goes when it closes it.
      e->ignore();
      if (auto* w = find(it->second); w && w->takesInput) {
        commitEdit(*w);
        post(*w, rt::UserInput::closeBox());
      }
      return true;
    }
    case QEvent::Move: {
      if (applying_ || !e->spontaneous()) break;
      auto it = tops_.find(o);
      auto* w = it == tops_.end() ? nullptr : find(it->second);
      if (!w) break;
      auto* frame = static_cast<QWidget*>(o);
      rt::recordUserPlacement(w->ref, 0, frame->x(), frame->y());
      break;
    }
    case QEvent::Resize: {
      // Looked at once the layout has placed the client: a drag's many
      // steps come to the program as the size it ends at.
      auto it = tops_.find(o);
      auto* w = applying_ || it == tops_.end() ? nullptr : find(it->second);
      if (!w || w->sizing) break;
      w->sizing = true;
      QTimer::singleShot(0, this, [this, id = it->second] { sized(id); });
      break;
    }
    case QEvent::WindowStateChange: {
      auto it = tops_.find(o);
      auto* w = applying_ || it == tops_.end() ? nullptr : find(it->second);
      if (!w) break;
      const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
      const Qt::WindowStates now = static_cast<QWidget*>(o)->windowState();
      rt::UserInput in;
      if (now & Qt::WindowMinimized) in.event = rt::EVENT_Iconized;
      else if (now & Qt::WindowMaximized) in.event = rt::EVENT_Maximized;
      else if (before & (Qt::WindowMinimized | Qt::WindowMaximized)) in.event = rt::EVENT_Restored;
      if (in.event) post(*w, in);
      break;
    }
    case QEvent::Wheel: {
      // Over a list that holds only the rows it shows: the program scrolls it.
      auto* t = o->parent() ? qobject_cast<QTreeWidget*>(o->parent()) : nullptr;
      ShownWindow* w = t ? windowOf(t) : nullptr;
      const long feq = w ? feqOf(*w, t) : 0;
      if (!feq || !w->last || !w->last->find(feq) || !w->last->find(feq)->flag(rt::PROP_Imm)) break;
      const int notches = static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
      if (notches) post(*w, rt::UserInput::wheel(feq, -notches));
      return true;
    }
    case QEvent::WindowDeactivate: {
      // A window of its own (not an MDI child, whose frame has the focus)
      // hears that it lost the focus: a splash closes then.
      auto it = tops_.find(o);
      auto* w = it == tops_.end() || !static_cast<QWidget*>(o)->isWindow() ? nullptr : find(it->second);
      if (!w || !w->takesInput || applying_) break;
      rt::UserInput in;
      in.event = rt::EVENT_LoseFocus;
      // Not counted as the window's last action: what took the focus is
      // often the program's own box, which the event then waits behind, and
      // whoever waits for the action that opened the box waits for that.
      rt::postInput(w->ref, in);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // A click in a region is the model's (its EVENT:Accepted).
      auto* pressedOn = qobject_cast<QWidget*>(o);
      if (ShownWindow* w = pressedOn ? windowOf(o) : nullptr;
          w && w->takesInput && w->last && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        if (const rt::ControlView* c = w->last->find(feqOf(*w, pressedOn));
            c && c->type == rt::CREATE_region && w->widgets[c->feq] == pressedOn) {
          post(*w, rt::UserInput::click(c->feq));
          return true;
        }
      // A click on a list goes to the model, which highlights the row under
      // it, takes its cell's column and hears the keys alerted on the list
      // (the right button its popup waits for, a double click), with where
      // the mouse was.
      auto* me = static_cast<QMouseEvent*>(e);
      const bool twice = e->type() == QEvent::MouseButtonDblClick;
      const long button = me->button() == Qt::RightButton ? (twice ? rt::MouseRight2 : rt::MouseRight)
                          : me->button() != Qt::LeftButton ? 0
                          : twice                          ? rt::MouseLeft2
                                                           : rt::MouseLeft;
      // The rows' viewport is the list's child; the header's is the header's.
      QObject* owner = o->parent();
      if (auto* h = owner ? qobject_cast<QHeaderView*>(owner) : nullptr) owner = h->parent();
      auto* t = button && owner ? qobject_cast<QTreeWidget*>(owner) : nullptr;
      ShownWindow* w = t ? windowOf(t) : nullptr;
      const long feq = w ? feqOf(*w, t) : 0;
      const bool right = button == rt::MouseRight || button == rt::MouseRight2;
      if (!feq || (!right && !w->takesInput)) break;
      rt::UserInput in;
      if (o == t->header()->viewport()) {
        // A left press may begin a drag that resizes a column: its click is
        // posted when Qt reports one (sectionClicked).
        if (!right) break;
        in = rt::UserInput::click(feq, button, 0, t->header()->logicalIndexAt(me->position().toPoint()) + 1,
                                  rt::LISTZONE_Header);
      } else if (o == t->viewport()) {
        const QModelIndex at = t->indexAt(me->position().toPoint());
        in = at.isValid() ? rt::UserInput::click(feq, button, at.row() + 1, at.column() + 1)
                          : rt::UserInput::click(feq, button, 0, 0, rt::LISTZONE_Nowhere);
      } else {
        break;
      }
      if (QWidget* area = w->client; area && area->isAncestorOf(static_cast<QWidget*>(o))) {
        const QPoint p = static_cast<QWidget*>(o)->mapTo(area, me->position().toPoint());
        in.mouseX = p.x() / rt::pixelScale().x;
        in.mouseY = p.y() / rt::pixelScale().y;
      }
      if (right) post(*w, in);
      else clickList(*w, in);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      // The caret or selection a click or drag left in an entry, once the line edit has placed it.
      ShownWindow* w = windowOf(o);
      if (!w || !entryOf(*w, o)) break;
      QTimer::singleShot(0, this, [this, id = w->ref.id(), edit = QPointer<QLineEdit>(static_cast<QLineEdit*>(o))] {
        ShownWindow* sw = find(id);
        if (long feq = sw && edit ? entryOf(*sw, edit) : 0) post(*sw, entryClick(feq, *edit));
      });
      break;
    }
    case QEvent::FocusIn: {
      // The user moved to an entry (Tab, a click, an accelerator): the model's
      // focus follows, with the whole text selected as on any arrival.
      const auto reason = static_cast<QFocusEvent*>(e)->reason();
      ShownWindow* w = applying_ ? nullptr : windowOf(o);
      const long feq = w ? entryOf(*w, o) : 0;
      if (!feq || w->last->focus == feq ||
          (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason &&
           reason != Qt::ShortcutFocusReason))
        break;
      const auto n = static_cast<long>(static_cast<QLineEdit*>(o)->text().size());
      post(*w, rt::UserInput::click(feq, rt::MouseLeft, n, 1));
      break;
    }
    case QEvent::Hide: {
      // A menu of a window's menu bar closed without a choice (Escape): the
      // bar keeps the keyboard, so the next key would open a menu again and
      // Escape would reach the frame. Once the key that closed the menu is
      // done (and no other menu of the bar opened instead, as Left or Right
      // opens one), the bar lets go and the focus goes back to the control
      // the person was in. Queued behind that key, before any later one.
      auto* m = qobject_cast<QMenu*>(o);
      if (m && qobject_cast<QMenuBar*>(m->parentWidget()) && windowOf(m)) later([this] { menuBarLetGo(); });
      break;
    }
    case QEvent::FocusOut: {
      auto* t = qobject_cast<QPlainTextEdit*>(o);
      ShownWindow* w = t ? windowOf(o) : nullptr;
      if (!w) break;
      for (auto& [feq, p] : w->widgets)
        if (p == t) takeEdit(*w, feq, t);
      break;
    }
    case QEvent::Shortcut: {
      // A button's accelerator presses it at once (Qt would show the press
      // and click a moment later), so the edit it completes is the one typed.
      auto* b = qobject_cast<QPushButton*>(o);
      if (!b || static_cast<QShortcutEvent*>(e)->isAmbiguous() || !windowOf(o)) break;
      if (b->isEnabled() && b->isVisible()) b->click();
      return true;
    }
    case QEvent::ShortcutOverride: {
      // The active window's controls take their letter before any menu:
      // the frame's, whose letters Qt would otherwise give the chord to,
      // and the window's own. Such a chord comes through as a key.
      QWidget* focused = QApplication::focusWidget();
      if (o != focused || QApplication::activePopupWidget() || !tops_.count(focused->window())) break;
      ShownWindow* w = windowOf(o);
      const long letter = chordLetter(keyCode(*static_cast<QKeyEvent*>(e)));
      if (!letter || !w || !w->last || !w->takesInput || !marksLetter(*w, letter)) break;
      e->accept();
      return true;
    }
    case QEvent::KeyPress: {
      auto* wd = qobject_cast<QWidget*>(o);
      QWidget* focused = QApplication::focusWidget();
      // Once per key, at the widget it goes to first: the focus, else the window.
      if (!wd || QApplication::activePopupWidget() || (focused ? wd != focused : !wd->isWindow())) break;
      // A menu bar that holds the keyboard (Alt pressed alone, or a menu of
      // it left by Escape) moves through its menus by keys: Escape there
      // lets go of it and gives the focus back, it never closes the window.
      if (qobject_cast<QMenuBar*>(focused)) break;
      // A key in a standard dialog (a file dialog over a form) is the
      // dialog's own: Enter there accepts the dialog, not the form below.
      if (!tops_.count(wd->window())) break;
      ShownWindow* w = windowOf(o);
      if (w && w->last && takeKey(*w, focused, *static_cast<QKeyEvent*>(e))) return true;
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(o, e);
}

}  // namespace qtui
