// Windows and their placement: frames, MDI children, owned and modal
// windows, and what a snapshot says of the window itself.
#include "platform/qt/gui.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <cmath>

#include "platform/rt/string.h"

namespace qtui {

namespace {

// The shape of a window: which controls there are and where they belong. A
// snapshot of another shape is built afresh.
bool sameShape(const rt::WindowSnapshot& a, const rt::WindowSnapshot& b) {
  if (a.controls.size() != b.controls.size()) return false;
  for (std::size_t i = 0; i < a.controls.size(); ++i) {
    const auto &x = a.controls[i], &y = b.controls[i];
    if (x.feq != y.feq || x.type != y.type || x.parent != y.parent || x.toolbar != y.toolbar) return false;
  }
  return true;
}

}  // namespace

// A control declared inside an option or a group sits on the window's (or
// its tab page's) widget, not on the box's: when the box is hidden, the
// control is hidden with it, as the model counts it.
void Gui::hideWithBoxes(ShownWindow& w, const rt::WindowSnapshot& s) {
  for (const rt::ControlView& c : s.controls) {
    bool boxed = false, hidden = c.flag(rt::PROP_Hide);
    for (const rt::ControlView* k = s.find(c.parent); k; k = k->parent ? s.find(k->parent) : nullptr) {
      if (k->type != rt::CREATE_option && k->type != rt::CREATE_group) continue;
      boxed = true;
      hidden = hidden || k->flag(rt::PROP_Hide);
    }
    if (!boxed) continue;
    if (QWidget* wd = w.widgets[c.feq]) wd->setVisible(!hidden);
  }
}

void Gui::apply(ShownWindow& w, const std::shared_ptr<const rt::WindowSnapshot>& s) {
  ++applying_;
  if (!w.top) makeTop(w, *s);
  const rt::WindowSnapshot* old = w.last.get();
  if (!old || !sameShape(*old, *s)) {
    build(w, *s);
    old = nullptr;
  }
  applyWindow(w, *s, old);
  for (std::size_t i = 0; i < s->controls.size(); ++i) {
    const rt::ControlView* before = old ? &old->controls[i] : nullptr;
    if (!before || !(*before == s->controls[i])) applyControl(w, s->controls[i], before);
    else if (s->controls[i].type == rt::CREATE_entry) showEntry(w, s->controls[i]);
  }
  if (old && old->activations != s->activations) toFront(w);
  // A sheet's page chosen while its tab was hidden (a tab cannot be current
  // then) is chosen again now that the tabs that follow the sheet have shown.
  for (const rt::ControlView& c : s->controls)
    if (auto* tw = c.type == rt::CREATE_sheet ? qobject_cast<QTabWidget*>(w.widgets[c.feq].data()) : nullptr;
        tw && c.choice > 0 && c.choice <= tw->count() && tw->currentIndex() != c.choice - 1)
      tw->setCurrentIndex(static_cast<int>(c.choice - 1));
  hideWithBoxes(w, *s);
  placeCellEditors(w, *s);

  // The caret and selection the program holds (OPEN selects the first
  // control's text, SELECT and CHANGE place them), where no edit is in progress.
  for (std::size_t i = 0; i < s->controls.size(); ++i) {
    const rt::ControlView& c = s->controls[i];
    auto* e = qobject_cast<QLineEdit*>(w.widgets[c.feq].data());
    if (!e) continue;
    // An entry shows a selection only while it has the focus, as the
    // runtime's do: a text selected before the focus moved on (OPEN selects
    // the first control's) leaves no highlight over the texts shown later.
    if (c.feq != s->focus && !e->hasFocus()) {
      if (e->hasSelectedText()) e->deselect();
      continue;
    }
    const rt::ControlView* before = old ? &old->controls[i] : nullptr;
    if (before && before->selStart == c.selStart && before->selEnd == c.selEnd && before->screen == c.screen &&
        old->selections == s->selections)
      continue;
    if (!e->isModified() && c.selStart > 0) {
      if (c.selEnd >= c.selStart) e->setSelection(static_cast<int>(c.selStart - 1), static_cast<int>(c.selEnd - c.selStart + 1));
      else e->setCursorPosition(static_cast<int>(c.selStart - 1));
      // Text the person selects in the entry they work in is the X primary
      // selection, as in every X program; a password never is.
      QClipboard* clip = QGuiApplication::clipboard();
      if (e->hasSelectedText() && e->hasFocus() && e->echoMode() == QLineEdit::Normal && clip->supportsSelection())
        clip->setText(e->selectedText(), QClipboard::Selection);
    }
  }
  // The focus the program gave (OPEN, SELECT).
  if ((!old || old->focus != s->focus || old->selections != s->selections) && s->focus)
    if (QWidget* f = widget(s->window, s->focus)) f->setFocus(Qt::OtherFocusReason);
  w.last = s;
  if (s->accepting) accepting_[s->thread] = s->window;
  enableThread(s->thread);
  --applying_;
}

// Only the window whose ACCEPT runs takes its thread's input. Which one that
// is is kept here, not read from each window's last picture: a window that
// takes its thread's events again after another closed may show nothing new,
// so no new picture of it comes to say so.
void Gui::enableThread(long thread) {
  auto a = accepting_.find(thread);
  for (auto& [id, sw] : windows_) {
    if (!sw->top || !sw->last || sw->last->thread != thread) continue;
    const bool took = sw->takesInput;
    sw->takesInput = a == accepting_.end() || a->second == id;
    // The window's own body only: the windows it owns stay as they are.
    for (QWidget* part : sw->top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!part->isWindow()) part->setEnabled(sw->takesInput);
    // A disabled control takes no focus: a window that takes its thread's
    // input again gets the focus the program gave it. It was shown disabled
    // before its ACCEPT ran, or it lay under a window of its thread that has
    // closed, while Qt moved the focus elsewhere (such as the frame's toolbar).
    if (took || !sw->takesInput) continue;
    if (sw->sub && sw->sub->mdiArea()) sw->sub->mdiArea()->setActiveSubWindow(sw->sub);
    if (QWidget* f = sw->last->focus ? widget(sw->last->window, sw->last->focus) : nullptr;
        f && QApplication::focusWidget() != f)
      f->setFocus(Qt::OtherFocusReason);
  }
}

// The window's ACCEPT, if it ran, hands the thread's events back to the
// window that was on top when it opened: its owner.
void Gui::forgetAccepting(const ShownWindow& w) {
  if (!w.last) return;
  auto a = accepting_.find(w.last->thread);
  if (a == accepting_.end() || a->second != w.last->window) return;
  ShownWindow* owner = w.last->owner ? find(w.last->owner) : nullptr;
  if (owner && owner->last && owner->last->thread == w.last->thread) a->second = owner->last->window;
  else accepting_.erase(a);
}

void Gui::makeTop(ShownWindow& w, const rt::WindowSnapshot& s) {
  w.charset = has(s.self, rt::PROP_FontCharSet) ? number(s.self.prop(rt::PROP_FontCharSet)) : 0;
  auto* top = new QMainWindow;
  top->setAttribute(Qt::WA_DeleteOnClose, false);
  w.top = top;
  tops_[top] = s.window;
  ShownWindow* frame = s.frame ? find(s.frame) : nullptr;
  if (s.self.type == rt::CREATE_application) {
    w.area = new QMdiArea(top);
    // A child that does not fit (tiled smaller than it can be) is scrolled to, not cut off.
    w.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    w.area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    top->setCentralWidget(w.area);
    w.client = w.area->viewport();
  } else {
    w.client = new QWidget(top);
    top->setCentralWidget(w.client);
  }
  if (frame && frame->area) {
    w.sub = frame->area->addSubWindow(top);
    tops_[w.sub] = s.window;
    w.sub->installEventFilter(this);
  } else {
    top->installEventFilter(this);
    // A window opened over another (a form over its browse, a procedure's
    // window over the application frame) stays above it: as a dialog of
    // it, for the window system keeps only those above the window they
    // belong to.
    QWidget* owner = s.owner && s.self.type != rt::CREATE_application ? topOf(s.owner) : nullptr;
    const bool modal = s.self.flag(rt::PROP_Modal);
    Qt::WindowFlags flags = (owner ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (!modal && s.self.type == rt::CREATE_window && rt::CLIP(s.self.prop(rt::PROP_Text)).empty()) {
      // A window declared without a title (a splash) has no title bar.
      flags |= Qt::FramelessWindowHint;
    } else {
      flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      // A modal window is answered, not minimised; one the person cannot
      // resize offers no maximise box either.
      if (!modal) flags |= Qt::WindowMinimizeButtonHint;
      if (!modal && s.self.flag(rt::PROP_Resize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (owner) top->setParent(owner->window(), flags);
    else top->setWindowFlags(flags);
    if (s.self.flag(rt::PROP_Modal)) top->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  }
}

// The program made the window active again (a procedure chosen whose window
// is open): it comes to the front, out of being minimised.
std::uint64_t Gui::activeChild(std::uint64_t frame) {
  ShownWindow* f = find(frame);
  QMdiSubWindow* sub = f && f->area ? f->area->activeSubWindow() : nullptr;
  if (!sub) return 0;
  ShownWindow* child = windowOf(sub->widget());
  return child ? child->ref.id() : 0;
}

void Gui::standardAction(std::uint64_t id, long action, std::uint64_t target) {
  ShownWindow* w = find(id);
  if (!w) return;
  if (action == rt::STD_TileWindow || action == rt::STD_CascadeWindow || action == rt::STD_ArrangeIcons) {
    if (!w->area) return;
    if (action == rt::STD_TileWindow) {
      w->area->tileSubWindows();
    } else if (action == rt::STD_CascadeWindow) {
      w->area->cascadeSubWindows();
    } else {
      // Minimised children in a row along the bottom of the frame's area.
      int x = 0;
      for (QMdiSubWindow* sub : w->area->subWindowList()) {
        if (!sub->isMinimized()) continue;
        QSize size = sub->size();
        sub->move(x, w->area->viewport()->height() - size.height());
        x += size.width();
      }
    }
    return;
  }
  Qt::Key key = action == rt::STD_Cut ? Qt::Key_X : action == rt::STD_Copy ? Qt::Key_C : Qt::Key_V;
  if (action != rt::STD_Cut && action != rt::STD_Copy && action != rt::STD_Paste) return;
  ShownWindow* in = find(target);
  QWidget* focused = in && in->top ? in->top->focusWidget() : nullptr;
  if (!focused) return;
  // An entry's text is the model's: its keystroke goes there, also when the
  // entry's window (a form over a browse) is not the active one.
  if (long feq = feqOf(*in, focused); feq && in->last && in->last->find(feq) &&
                                      in->last->find(feq)->type == rt::CREATE_entry) {
    post(*in, rt::UserInput::key(rt::CtrlKey('A' + (key - Qt::Key_A)), 0));
    return;
  }
  // As if the person pressed the keys there: the text goes the way typing goes.
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
  QApplication::sendEvent(focused, &press);
  QApplication::sendEvent(focused, &release);
}

void Gui::toFront(ShownWindow& w) {
  if (w.sub) {
    if (w.sub->isMinimized()) w.sub->showNormal();
    if (QMdiArea* area = w.sub->mdiArea()) area->setActiveSubWindow(w.sub);
  }
  QWidget* frame = w.top->window();
  if (frame->isMinimized()) frame->showNormal();
  frame->raise();
  frame->activateWindow();
}

// A window the desktop places (centred) where another of the program's
// windows already stands goes down and to the right by a title bar's
// height, as often as it takes: the person sees that there are two.
QPoint Gui::apart(const ShownWindow& w, QPoint at) {
  QWidget* self = w.sub ? static_cast<QWidget*>(w.sub.data()) : static_cast<QWidget*>(w.top.data());
  const int step = std::max(8, self->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, self));
  for (bool taken = true; taken;) {
    taken = false;
    for (const auto& [id, other] : windows_) {
      QWidget* o = !other || other.get() == &w || !other->top ? nullptr
                   : other->sub                                ? static_cast<QWidget*>(other->sub.data())
                                                               : static_cast<QWidget*>(other->top.data());
      if (!o || !o->isVisible() || o->isWindow() != self->isWindow()) continue;
      if (!o->isWindow() && o->parentWidget() != self->parentWidget()) continue;  // children of another frame
      if (o->pos() == at) {
        at += QPoint(step, step);
        taken = true;
      }
    }
  }
  return at;
}

QIcon Gui::programIcon() const {
  for (const auto& [id, sw] : windows_)
    if (sw->area && sw->last && has(sw->last->self, rt::PROP_Icon))
      if (QIcon own = iconFile(sw->last->self.prop(rt::PROP_Icon)); !own.isNull()) return own;
  return iconFile("~app.ico");
}

void Gui::focusBack(std::uint64_t id, const QPointer<QWidget>& before) {
  // A box over no window (asked by a thread that shows none, as a report
  // printed on a thread of its own) gives the focus back to the window the
  // person was in all the same.
  ShownWindow* w = id ? find(id) : before ? windowOf(before) : nullptr;
  if (!w || !w->top || !w->takesInput) return;
  if (w->sub && w->sub->mdiArea()) w->sub->mdiArea()->setActiveSubWindow(w->sub);
  w->top->window()->activateWindow();
  QWidget* f = before && w->top->isAncestorOf(before) && before->isVisible() && before->isEnabled()
                   ? before.data()
                   : (w->last && w->last->focus ? widget(id, w->last->focus) : nullptr);
  if (f) f->setFocus(Qt::OtherFocusReason);
}

void Gui::applyWindow(ShownWindow& w, const rt::WindowSnapshot& s, const rt::WindowSnapshot* old) {
  const rt::ControlView& c = s.self;
  if (old && old->self == c) return;
  QMainWindow* top = w.top;
  top->setWindowTitle(toQt(rt::CLIP(c.prop(rt::PROP_Text)), w.charset));
  if (!old || old->self.prop(rt::PROP_Icon) != c.prop(rt::PROP_Icon)) {
    // Its own ICON, else the program's: never the toolkit's.
    QIcon icon = has(c, rt::PROP_Icon) ? iconFile(c.prop(rt::PROP_Icon)) : QIcon();
    if (icon.isNull()) icon = programIcon();
    top->setWindowIcon(icon);
    if (w.sub) w.sub->setWindowIcon(icon);
  }
  const rt::PixelScale scale = rt::pixelScale();
  if (has(c, rt::PROP_FontName) || has(c, rt::PROP_FontSize)) {
    QFont f = top->font();
    if (has(c, rt::PROP_FontName)) setFamily(f, toQt(c.prop(rt::PROP_FontName), w.charset));
    if (has(c, rt::PROP_FontSize)) f.setPointSize(static_cast<int>(number(c.prop(rt::PROP_FontSize))));
    top->setFont(f);
  }
  long bg = has(c, rt::PROP_Color) ? number(c.prop(rt::PROP_Color)) : rt::COLOR_None;
  if (bg != rt::COLOR_None) {
    QPalette p = w.client->palette();
    p.setColor(QPalette::Window, colour(bg));
    w.client->setPalette(p);
    w.client->setAutoFillBackground(true);
  }
  // Status bar zones.
  std::vector<long> zones;
  for (long i = 1; has(c, rt::PROP_Status, i); ++i) zones.push_back(number(c.prop(rt::PROP_Status, i)));
  if (!zones.empty()) {
    QStatusBar* bar = top->statusBar();
    auto labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (std::size_t i = labels.size(); i < zones.size(); ++i) {
      auto* l = new QLabel(bar);
      if (zones[i] > 0) l->setMinimumWidth(static_cast<int>(zones[i] * scale.x));
      bar->addWidget(l, zones[i] > 0 ? 0 : 1);
      labels.append(l);
    }
    for (std::size_t i = 0; i < zones.size(); ++i)
      labels[static_cast<int>(i)]->setText(
          toQt(rt::CLIP(c.prop(rt::PROP_StatusText, static_cast<long>(i) + 1)), w.charset));
  }
  placeWindow(w, s, old);
}

namespace {
// A menu bar's height once its menus have their texts: the window is sized
// before they are named, and a bar without texts is only a few pixels high.
int namedMenuBarHeight(QMainWindow* top) {
  QMenuBar probe;
  probe.setFont(top->menuBar()->font());
  probe.addMenu(QStringLiteral("M"));
  return probe.sizeHint().height();
}
}  // namespace

// The window's size and, when it first shows, its place.
void Gui::placeWindow(ShownWindow& w, const rt::WindowSnapshot& s, const rt::WindowSnapshot* old) {
  const rt::ControlView& c = s.self;
  if (old && old->self == c) return;
  QMainWindow* top = w.top;
  const rt::PixelScale scale = rt::pixelScale();
  const bool status = has(c, rt::PROP_Status, 1);
  // Size and place from dialog units, unless the user moved it there already.
  QWidget* frame = w.sub ? static_cast<QWidget*>(w.sub.data()) : top;
  int width = has(c, rt::PROP_Width) ? static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Width)) * scale.x)) : 0;
  int height =
      has(c, rt::PROP_Height) ? static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Height)) * scale.y)) : 0;
  if (width > 0 && height > 0) {
    // Measured on the central widget: an MDI area's scroll bars take nothing from the window.
    // A layout still pending (the window's place set again before the window
    // system answered its first size) is done first: the central widget is
    // measured at the size it has in the window as it stands.
    if (old)
      if (QLayout* l = top->layout()) l->activate();
    QSize extra = top->size() - top->centralWidget()->size();
    if (!old) extra = QSize(0, (top->menuBar()->isVisibleTo(top) && !top->menuBar()->actions().isEmpty()
                                    ? namedMenuBarHeight(top)
                                    : 0) +
                                   (w.toolbar ? w.toolbar->sizeHint().height() : 0) +
                                   (status ? top->statusBar()->sizeHint().height() : 0));
    if (w.sub) {
      // An MDI child's frame holds its title bar and borders around the window.
      const int border = w.sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w.sub);
      const int title = w.sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w.sub);
      extra += QSize(2 * border, title + 2 * border);
    }
    QSize want(width + extra.width(), height + extra.height());
    if (!w.declared.isValid()) w.declared = QSize(width, height);
    if (!c.flag(rt::PROP_Resize)) {
      frame->setFixedSize(want);  // a window without RESIZE keeps its size
    } else {
      auto least = [&](long p, int declared, double perUnit) {
        return has(c, p) ? static_cast<int>(std::lround(rt::toNumber(c.prop(p)) * perUnit)) : declared;
      };
      frame->setMinimumSize(least(rt::PROP_MinWidth, w.declared.width(), scale.x) + extra.width(),
                            least(rt::PROP_MinHeight, w.declared.height(), scale.y) + extra.height());
      frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (std::abs(frame->width() - want.width()) > 1 || std::abs(frame->height() - want.height()) > 1)
        frame->resize(want);
    }
  }
  if (!old) {
    if (c.flag(rt::PROP_Center) || !has(c, rt::PROP_Xpos)) {
      if (!w.sub) {
        if (QScreen* sc = QGuiApplication::primaryScreen())
          frame->move(apart(w, sc->availableGeometry().center() - QPoint(frame->width() / 2, frame->height() / 2)));
      } else if (c.flag(rt::PROP_Center) && w.sub->mdiArea()) {
        // A centred MDI child is centred in its frame, its title bar kept in sight.
        // The frame's layout still pending (its menu bar grown to its items'
        // texts) is done first, so that the area is measured as it stays.
        if (QLayout* l = w.sub->mdiArea()->window()->layout()) l->activate();
        const QPoint at = w.sub->mdiArea()->viewport()->rect().center() - QPoint(frame->width() / 2, frame->height() / 2);
        frame->move(apart(w, QPoint(std::max(0, at.x()), std::max(0, at.y()))));
      }
    } else {
      frame->move(static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Xpos)) * scale.x)),
                  static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Ypos)) * scale.y)));
    }
    // A window hidden from the start (one that only owns a dialog) never flashes up.
    if (!c.flag(rt::PROP_Hide)) {
      if (w.sub) w.sub->show();
      else top->show();
    }
  }
  if (c.flag(rt::PROP_Hide)) frame->hide();
  else if (old && old->self.flag(rt::PROP_Hide)) frame->show();
  // Minimised by the program (PROP:Iconize), and back when it clears it.
  const bool iconized = c.flag(rt::PROP_Iconize), wasIconized = old && old->self.flag(rt::PROP_Iconize);
  if (iconized && !wasIconized) frame->showMinimized();
  else if (!iconized && wasIconized && frame->isMinimized()) frame->showNormal();
}

}  // namespace qtui
