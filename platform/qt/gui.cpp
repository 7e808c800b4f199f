#include "platform/qt/gui.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>

#include "platform/rt/listformat.h"
#include "platform/rt/string.h"
#include "platform/win/codepage.h"

namespace qtui {

namespace {

Gui* gInstance = nullptr;

// The Windows character sets the runtime's fonts name, as code pages.
int codePageOf(long charset) {
  switch (charset) {
    case 238: return 1250;  // Eastern European
    case 204: return 1251;  // Cyrillic
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 222: return 874;   // Thai
    default: return win::CP_ANSI;
  }
}

long number(const std::string& v) { return static_cast<long>(std::llround(rt::toNumber(v))); }
bool has(const rt::ControlView& c, long p, long index = 0) { return c.props.count({p, index}) > 0; }

// A COLORREF (0x00BBGGRR) as Qt's colour.
QColor colour(long v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
long colorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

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
      case Qt::Key_Tab: k = rt::TabKey; break;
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
      default: return 0;
    }
  if (e.modifiers() & Qt::ShiftModifier) k = rt::ShiftKey(k);
  if (e.modifiers() & Qt::ControlModifier) k = rt::CtrlKey(k);
  if (e.modifiers() & Qt::AltModifier) k = rt::AltKey(k);
  return k;
}

bool alerted(const rt::ControlView* c, long key) {
  if (!c) return false;
  for (auto& [k, v] : c->props)
    if (k.first == rt::PROP_Alrt && number(v) == key) return true;
  return false;
}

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

QIcon iconFile(const std::string& name) {
  QString f = QString::fromLocal8Bit(rt::CLIP(name).c_str());
  return !f.isEmpty() && QFileInfo::exists(f) ? QIcon(f) : QIcon();
}

}  // namespace

QString toQt(const std::string& bytes, long charset) {
  icu::UnicodeString u = win::decodeCodePage(bytes, codePageOf(charset));
  return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

std::string fromQt(const QString& text, long charset) {
  icu::UnicodeString u(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
  return win::encodeCodePage(u, codePageOf(charset));
}

Gui::Gui() {
  gInstance = this;
  qApp->installEventFilter(this);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  auto* n = new QSocketNotifier(wake_, QSocketNotifier::Read, this);
  connect(n, &QSocketNotifier::activated, this, [this] {
    std::uint64_t count;
    while (::read(wake_, &count, sizeof count) > 0) {
    }
    runQueued();
  });
}

void Gui::runQueued() {
  for (;;) {
    std::function<void()> f;
    {
      std::lock_guard lock(workMu_);
      if (work_.empty()) return;
      f = std::move(work_.front());
      work_.pop_front();
    }
    f();
  }
}

Gui::~Gui() {
  if (qApp) qApp->removeEventFilter(this);
  dropDialogs();
  for (auto& [id, w] : windows_)
    if (w->top) delete w->top;
  gInstance = nullptr;
  if (wake_ >= 0) ::close(wake_);
}

Gui* Gui::instance() { return gInstance; }

void Gui::dropDialogs() {
  closing_ = true;
  for (auto& p : pending_) {
    try {
      p->set_value(rt::DialogAnswer{});
    } catch (const std::future_error&) {
    }
  }
  pending_.clear();
  for (auto& d : dialogs_)
    if (d) d->deleteLater();
  for (auto& m : popups_)
    if (m) m->deleteLater();
}

void Gui::reply(const std::shared_ptr<std::promise<rt::DialogAnswer>>& answer, rt::DialogAnswer a) {
  auto it = std::find(pending_.begin(), pending_.end(), answer);
  if (it == pending_.end()) return;
  pending_.erase(it);
  answer->set_value(std::move(a));
}

void Gui::later(std::function<void()> f) {
  {
    std::lock_guard lock(workMu_);
    work_.push_back(std::move(f));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
}

void Gui::now(const std::function<void()>& f) {
  if (QThread::currentThread() == thread()) {
    f();
    return;
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  later([&] {
    f();
    std::lock_guard lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return done; });
}

void Gui::opened(const rt::WindowRef& w) {
  std::lock_guard lock(mu_);
  refs_[w.id()] = w;
}

void Gui::shown(const std::shared_ptr<const rt::WindowSnapshot>& s) {
  std::lock_guard lock(mu_);
  mailbox_[s->window] = s;  // a newer picture replaces one not yet drawn
  if (!drainQueued_) {
    drainQueued_ = true;
    later([this] { drain(); });
  }
}

void Gui::closed(const rt::WindowRef& w) {
  std::uint64_t id = w.id();
  {
    std::lock_guard lock(mu_);
    mailbox_.erase(id);
    refs_.erase(id);
  }
  later([this, id] {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    auto& sw = *it->second;
    if (sw.top) tops_.erase(sw.top);
    if (sw.sub) {
      tops_.erase(sw.sub);
      sw.sub->deleteLater();
    } else if (sw.top) {
      sw.top->deleteLater();
    }
    windows_.erase(it);
  });
}

void Gui::drain() {
  std::map<std::uint64_t, std::shared_ptr<const rt::WindowSnapshot>> box;
  std::map<std::uint64_t, rt::WindowRef> refs;
  {
    std::lock_guard lock(mu_);
    box.swap(mailbox_);
    refs = refs_;
    drainQueued_ = false;
  }
  // Frames first, so that their MDI children find them.
  std::vector<std::shared_ptr<const rt::WindowSnapshot>> order;
  for (auto& [id, s] : box)
    if (s->self.type == rt::CREATE_application) order.push_back(s);
  for (auto& [id, s] : box)
    if (s->self.type != rt::CREATE_application) order.push_back(s);
  for (auto& s : order) {
    auto it = windows_.find(s->window);
    if (it == windows_.end()) {
      auto r = refs.find(s->window);
      if (r == refs.end()) continue;  // closed meanwhile
      auto sw = std::make_unique<ShownWindow>();
      sw->ref = r->second;
      it = windows_.emplace(s->window, std::move(sw)).first;
    }
    apply(*it->second, s);
  }
}

ShownWindow* Gui::find(std::uint64_t id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}
QWidget* Gui::widget(std::uint64_t id, long feq) {
  auto* w = find(id);
  if (!w) return nullptr;
  if (feq == 0) return w->top;
  auto it = w->widgets.find(feq);
  return it == w->widgets.end() ? nullptr : it->second.data();
}
QAction* Gui::action(std::uint64_t id, long feq) {
  auto* w = find(id);
  if (!w) return nullptr;
  auto it = w->actions.find(feq);
  return it == w->actions.end() ? nullptr : it->second.data();
}
QWidget* Gui::topOf(std::uint64_t id) {
  auto* w = find(id);
  if (!w) return nullptr;
  return w->sub ? static_cast<QWidget*>(w->sub.data()) : static_cast<QWidget*>(w->top.data());
}

std::uint64_t Gui::post(ShownWindow& w, const rt::UserInput& in) {
  std::uint64_t n = rt::postInput(w.ref, in);
  if (n) w.lastPosted = n;
  return n;
}

ShownWindow* Gui::windowOf(QObject* o) {
  for (; o; o = o->parent()) {
    auto it = tops_.find(o);
    if (it != tops_.end()) return find(it->second);
  }
  return nullptr;
}

// ---------------------------------------------------------------- building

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
  }
  // The focus the program gave (OPEN, SELECT).
  if ((!old || old->focus != s->focus) && s->focus)
    if (QWidget* f = widget(s->window, s->focus)) f->setFocus(Qt::OtherFocusReason);
  // Only the window whose ACCEPT runs takes its thread's input.
  if (s->accepting)
    for (auto& [id, other] : windows_)
      if (other.get() != &w && other->last && other->last->thread == s->thread && other->top)
        other->top->setEnabled(false);
  w.top->setEnabled(true);
  w.last = s;
  --applying_;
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
    if (s.self.flag(rt::PROP_Modal)) {
      // Modal to its owner where it has one shown.
      if (QWidget* owner = s.owner ? topOf(s.owner) : nullptr) {
        top->setParent(owner->window(), Qt::Window);
        top->setWindowModality(Qt::WindowModal);
      } else {
        top->setWindowModality(Qt::ApplicationModal);
      }
    }
  }
}

void Gui::build(ShownWindow& w, const rt::WindowSnapshot& s) {
  // Away with what the window showed before.
  for (auto& [feq, p] : w.widgets)
    if (p && p != w.client) delete p.data();
  for (auto& [feq, a] : w.actions) delete a.data();
  for (auto& [feq, m] : w.menus) delete m.data();
  for (auto& [feq, g] : w.options) delete g.data();
  w.widgets.clear();
  w.actions.clear();
  w.menus.clear();
  w.options.clear();
  w.top->menuBar()->clear();
  if (w.toolbar) delete w.toolbar.data();

  QWidget* previousFocus = nullptr;
  for (auto& c : s.controls) {
    QWidget* parent = w.client;
    if (c.parent) {
      auto it = w.widgets.find(c.parent);
      if (it != w.widgets.end() && it->second && s.find(c.parent)->type == rt::CREATE_tab) parent = it->second;
    }
    if (c.toolbar) {
      if (!w.toolbar) w.toolbar = w.top->addToolBar(QString());
      parent = w.toolbar;
    }
    QWidget* made = nullptr;
    switch (c.type) {
      case rt::CREATE_menu: {
        QMenu* m;
        auto pm = w.menus.find(c.parent);
        if (pm != w.menus.end() && pm->second) m = pm->second->addMenu(QString());
        else m = w.top->menuBar()->addMenu(QString());
        w.menus[c.feq] = m;
        continue;
      }
      case rt::CREATE_item: {
        auto pm = w.menus.find(c.parent);
        QAction* a = pm != w.menus.end() && pm->second ? pm->second->addAction(QString())
                                                        : w.top->menuBar()->addAction(QString());
        w.actions[c.feq] = a;
        long feq = c.feq;
        connect(a, &QAction::triggered, this, [this, &w, feq] {
          if (applying_) return;
          rt::UserInput in;
          in.event = rt::EVENT_Accepted;
          in.feq = feq;
          post(w, in);
        });
        continue;
      }
      case rt::CREATE_prompt: case rt::CREATE_string: case rt::CREATE_sstring:
        made = new QLabel(parent);
        break;
      case rt::CREATE_image: {
        auto* l = new QLabel(parent);
        l->setScaledContents(true);
        made = l;
        break;
      }
      case rt::CREATE_entry: made = new QLineEdit(parent); break;
      case rt::CREATE_text: made = new QPlainTextEdit(parent); break;
      case rt::CREATE_spin: made = new QSpinBox(parent); break;
      case rt::CREATE_button: made = new QPushButton(parent); break;
      case rt::CREATE_check: made = new QCheckBox(parent); break;
      case rt::CREATE_radio: made = new QRadioButton(parent); break;
      case rt::CREATE_option: {
        made = new QGroupBox(parent);
        w.options[c.feq] = new QButtonGroup(made);
        break;
      }
      case rt::CREATE_group: made = new QGroupBox(parent); break;
      case rt::CREATE_list: {
        auto* t = new QTreeWidget(parent);
        t->setRootIsDecorated(false);
        t->setUniformRowHeights(true);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        made = t;
        break;
      }
      case rt::CREATE_droplist: made = new QComboBox(parent); break;
      case rt::CREATE_combo: case rt::CREATE_dropcombo: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(true);
        made = cb;
        break;
      }
      case rt::CREATE_progress: made = new QProgressBar(parent); break;
      case rt::CREATE_sheet: made = new QTabWidget(parent); break;
      case rt::CREATE_tab: {
        auto it = w.widgets.find(c.parent);
        auto* sheet = it != w.widgets.end() ? qobject_cast<QTabWidget*>(it->second.data()) : nullptr;
        made = new QWidget;
        if (sheet) sheet->addTab(made, QString());
        else made->setParent(parent);
        break;
      }
      case rt::CREATE_box: case rt::CREATE_panel: case rt::CREATE_ellipse: case rt::CREATE_line: {
        auto* f = new QFrame(parent);
        f->setFrameShape(c.type == rt::CREATE_panel ? QFrame::Panel : QFrame::Box);
        made = f;
        break;
      }
      default: {  // a region and whatever else only takes space
        made = new QWidget(parent);
        made->setAttribute(Qt::WA_TransparentForMouseEvents, c.type != rt::CREATE_region);
        break;
      }
    }
    if (c.toolbar) w.toolbar->addWidget(made);
    w.widgets[c.feq] = made;
    // A radio belongs to its option's group of exclusive buttons.
    if (c.type == rt::CREATE_radio)
      if (auto g = w.options.find(c.parent); g != w.options.end() && g->second)
        g->second->addButton(static_cast<QRadioButton*>(made), static_cast<int>(c.feq));
    wire(w, c.feq, made, c.type);
    // Focus moves in control order; a prompt's letter goes to what follows it.
    if (made->focusPolicy() != Qt::NoFocus) {
      if (previousFocus) QWidget::setTabOrder(previousFocus, made);
      previousFocus = made;
    }
  }
  for (std::size_t i = 0; i + 1 < s.controls.size(); ++i)
    if (s.controls[i].type == rt::CREATE_prompt)
      if (auto* l = qobject_cast<QLabel*>(w.widgets[s.controls[i].feq].data()))
        l->setBuddy(w.widgets[s.controls[i + 1].feq]);
}

// What the user does with a control, posted to the window's thread.
void Gui::wire(ShownWindow& w, long feq, QWidget* widget, long type) {
  ShownWindow* sw = &w;
  auto send = [this, sw, feq](long event, auto&& fill) {
    if (applying_) return;
    rt::UserInput in;
    in.event = event;
    in.feq = feq;
    fill(in);
    post(*sw, in);
  };
  auto nothing = [](rt::UserInput&) {};
  if (auto* b = qobject_cast<QPushButton*>(widget)) {
    connect(b, &QPushButton::clicked, this, [send, nothing] { send(rt::EVENT_Accepted, nothing); });
  } else if (auto* c = qobject_cast<QCheckBox*>(widget)) {
    connect(c, &QCheckBox::clicked, this, [send] { send(rt::EVENT_Accepted, [](rt::UserInput& in) { in.toggle = true; }); });
  } else if (auto* r = qobject_cast<QRadioButton*>(widget)) {
    connect(r, &QRadioButton::clicked, this, [this, sw, feq] {
      if (applying_ || !sw->last) return;
      const rt::ControlView* me = sw->last->find(feq);
      if (!me) return;
      rt::UserInput in;
      in.event = rt::EVENT_Accepted;
      in.feq = me->parent;
      in.choose = feq;
      post(*sw, in);
    });
  } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
    connect(e, &QLineEdit::editingFinished, this, [send, e, sw] {
      if (!e->isModified()) return;
      e->setModified(false);
      send(rt::EVENT_Accepted, [&](rt::UserInput& in) { in.typed = fromQt(e->text(), sw->charset); });
    });
  } else if (auto* sp = qobject_cast<QSpinBox*>(widget)) {
    connect(sp, &QSpinBox::editingFinished, this, [send, sp, sw] {
      send(rt::EVENT_Accepted, [&](rt::UserInput& in) { in.typed = fromQt(sp->text(), sw->charset); });
    });
  } else if (qobject_cast<QPlainTextEdit*>(widget)) {
    widget->installEventFilter(this);  // accepted when the focus leaves it
  } else if (auto* t = qobject_cast<QTreeWidget*>(widget)) {
    connect(t, &QTreeWidget::currentItemChanged, this, [send, t](QTreeWidgetItem* item) {
      if (!item) return;
      long row = t->indexOfTopLevelItem(item) + 1;
      send(rt::EVENT_NewSelection, [row](rt::UserInput& in) { in.choose = row; });
    });
    connect(t, &QTreeWidget::itemActivated, this, [send, t](QTreeWidgetItem* item) {
      long row = t->indexOfTopLevelItem(item) + 1;
      send(rt::EVENT_Accepted, [row](rt::UserInput& in) { in.choose = row; });
    });
  } else if (auto* cb = qobject_cast<QComboBox*>(widget)) {
    connect(cb, &QComboBox::activated, this, [send](int index) {
      send(rt::EVENT_Accepted, [index](rt::UserInput& in) { in.choose = index + 1; });
    });
    if (cb->isEditable())
      connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [send, cb, sw] {
        if (!cb->lineEdit()->isModified()) return;
        cb->lineEdit()->setModified(false);
        send(rt::EVENT_Accepted, [&](rt::UserInput& in) { in.typed = fromQt(cb->currentText(), sw->charset); });
      });
  } else if (auto* tw = qobject_cast<QTabWidget*>(widget)) {
    connect(tw, &QTabWidget::currentChanged, this, [send](int index) {
      send(rt::EVENT_NewSelection, [index](rt::UserInput& in) { in.choose = index + 1; });
    });
  }
  (void)type;
}

// ---------------------------------------------------------------- applying

void Gui::applyWindow(ShownWindow& w, const rt::WindowSnapshot& s, const rt::WindowSnapshot* old) {
  const rt::ControlView& c = s.self;
  if (old && old->self == c) return;
  QMainWindow* top = w.top;
  top->setWindowTitle(toQt(rt::CLIP(c.prop(rt::PROP_Text)), w.charset));
  const rt::PixelScale scale = rt::pixelScale();
  if (has(c, rt::PROP_FontName) || has(c, rt::PROP_FontSize)) {
    QFont f = top->font();
    if (has(c, rt::PROP_FontName)) f.setFamily(toQt(c.prop(rt::PROP_FontName), w.charset));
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
  // Size and place from dialog units, unless the user moved it there already.
  QWidget* frame = w.sub ? static_cast<QWidget*>(w.sub.data()) : top;
  int width = has(c, rt::PROP_Width) ? static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Width)) * scale.x)) : 0;
  int height =
      has(c, rt::PROP_Height) ? static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Height)) * scale.y)) : 0;
  if (width > 0 && height > 0) {
    QSize extra = top->size() - w.client->size();
    if (!old) extra = QSize(0, (top->menuBar()->isVisibleTo(top) ? top->menuBar()->sizeHint().height() : 0) +
                                   (w.toolbar ? w.toolbar->sizeHint().height() : 0) +
                                   (zones.empty() ? 0 : top->statusBar()->sizeHint().height()));
    QSize want(width + extra.width(), height + extra.height());
    if (std::abs(frame->width() - want.width()) > 1 || std::abs(frame->height() - want.height()) > 1)
      frame->resize(want);
  }
  if (!old) {
    if (c.flag(rt::PROP_Center) || !has(c, rt::PROP_Xpos)) {
      if (!w.sub)
        if (QScreen* sc = QGuiApplication::primaryScreen())
          frame->move(sc->availableGeometry().center() - QPoint(frame->width() / 2, frame->height() / 2));
    } else {
      frame->move(static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Xpos)) * scale.x)),
                  static_cast<int>(std::lround(rt::toNumber(c.prop(rt::PROP_Ypos)) * scale.y)));
    }
    if (w.sub) w.sub->show();
    else top->show();
  }
  if (c.flag(rt::PROP_Hide)) frame->hide();
}

void Gui::applyControl(ShownWindow& w, const rt::ControlView& c, const rt::ControlView* old) {
  auto text = [&](long p, long index = 0) { return toQt(c.prop(p, index), w.charset); };
  if (c.type == rt::CREATE_menu) {
    if (auto m = w.menus[c.feq]) {
      m->setTitle(text(rt::PROP_Text));
      m->menuAction()->setVisible(!c.flag(rt::PROP_Hide));
      m->setEnabled(!c.flag(rt::PROP_Disable));
    }
    return;
  }
  if (c.type == rt::CREATE_item) {
    if (auto a = w.actions[c.feq]) {
      a->setText(text(rt::PROP_Text));
      a->setVisible(!c.flag(rt::PROP_Hide));
      a->setEnabled(!c.flag(rt::PROP_Disable));
      a->setStatusTip(text(rt::PROP_Msg));
    }
    return;
  }
  QWidget* wd = w.widgets[c.feq];
  if (!wd) return;
  const rt::PixelScale scale = rt::pixelScale();

  // Text and value.
  switch (c.type) {
    case rt::CREATE_prompt: case rt::CREATE_string: case rt::CREATE_sstring:
      static_cast<QLabel*>(wd)->setText(toQt(rt::CLIP(c.screen), w.charset));
      break;
    case rt::CREATE_image: {
      QString f = QString::fromLocal8Bit(rt::CLIP(c.prop(rt::PROP_Text)).c_str());
      QPixmap px(f);
      if (!px.isNull()) static_cast<QLabel*>(wd)->setPixmap(px);
      else static_cast<QLabel*>(wd)->setText(f);
      break;
    }
    case rt::CREATE_entry: {
      auto* e = static_cast<QLineEdit*>(wd);
      e->setEchoMode(c.flag(rt::PROP_Password) ? QLineEdit::Password : QLineEdit::Normal);
      e->setReadOnly(c.flag(rt::PROP_ReadOnly));
      if (!e->isModified()) {
        if (QString t = toQt(c.screen, w.charset); e->text() != t) e->setText(t);
        // The model's caret and selection (1-based; nothing selected when the end is before the start).
        if (!old || old->screen != c.screen || old->selStart != c.selStart || old->selEnd != c.selEnd) {
          if (c.selEnd >= c.selStart) e->setSelection(static_cast<int>(c.selStart - 1), static_cast<int>(c.selEnd - c.selStart + 1));
          else e->setCursorPosition(static_cast<int>(c.selStart - 1));
        }
      }
      break;
    }
    case rt::CREATE_text: {
      auto* e = static_cast<QPlainTextEdit*>(wd);
      e->setReadOnly(c.flag(rt::PROP_ReadOnly));
      if (!e->document()->isModified()) {
        e->setPlainText(toQt(c.screen, w.charset));
        e->document()->setModified(false);
      }
      break;
    }
    case rt::CREATE_spin: {
      auto* sp = static_cast<QSpinBox*>(wd);
      sp->setRange(static_cast<int>(number(c.prop(rt::PROP_RangeLow))),
                   has(c, rt::PROP_RangeHigh) ? static_cast<int>(number(c.prop(rt::PROP_RangeHigh))) : 100);
      sp->setValue(static_cast<int>(number(c.screen)));
      break;
    }
    case rt::CREATE_button: case rt::CREATE_check: case rt::CREATE_radio: {
      auto* b = static_cast<QAbstractButton*>(wd);
      b->setText(text(rt::PROP_Text));
      if (has(c, rt::PROP_Icon)) b->setIcon(iconFile(c.prop(rt::PROP_Icon)));
      if (c.type == rt::CREATE_check) b->setChecked(c.checked);
      if (auto* pb = qobject_cast<QPushButton*>(b)) pb->setDefault(c.flag(rt::PROP_Default));
      break;
    }
    case rt::CREATE_option: case rt::CREATE_group: {
      auto* g = static_cast<QGroupBox*>(wd);
      g->setTitle(text(rt::PROP_Text));
      g->setFlat(c.type == rt::CREATE_option && !c.flag(rt::PROP_Boxed));
      if (c.type == rt::CREATE_option)
        if (auto grp = w.options[c.feq]) {
          const auto buttons = grp->buttons();
          for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i + 1 == c.choice);
        }
      break;
    }
    case rt::CREATE_list: {
      auto* t = static_cast<QTreeWidget*>(wd);
      rt::ListFormat fmt = rt::parseListFormat(c.prop(rt::PROP_Format));
      const int columns = std::max<int>(1, static_cast<int>(fmt.columns.size()));
      if (!old || old->prop(rt::PROP_Format) != c.prop(rt::PROP_Format) || t->columnCount() != columns) {
        t->setColumnCount(columns);
        QStringList headers;
        bool anyHeader = false;
        for (int i = 0; i < columns; ++i) {
          const rt::ListColumn* col = fmt.columns.empty() ? nullptr : &fmt.columns[static_cast<std::size_t>(i)];
          headers << (col ? toQt(col->header, w.charset) : QString());
          anyHeader = anyHeader || (col && col->hasHeader);
          if (col && col->width > 0) t->setColumnWidth(i, static_cast<int>(col->width * scale.x));
        }
        t->setHeaderLabels(headers);
        t->setHeaderHidden(!anyHeader);
      }
      if (!old || old->rows != c.rows || old->icons != c.icons) {
        t->clear();
        QList<QTreeWidgetItem*> items;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
          auto* item = new QTreeWidgetItem;
          for (std::size_t k = 0; k < c.rows[r].size(); ++k) {
            item->setText(static_cast<int>(k), toQt(c.rows[r][k], w.charset));
            const std::string& icon = c.icons[r][k];
            if (icon.empty()) continue;
            // An icon number names an entry of the list's icon list.
            long n = number(icon);
            item->setIcon(static_cast<int>(k), iconFile(n > 0 ? c.prop(rt::PROP_IconList, n) : icon));
          }
          for (int k = 0; k < columns && k < static_cast<int>(fmt.columns.size()); ++k)
            if (fmt.columns[static_cast<std::size_t>(k)].align == 'R')
              item->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
          items << item;
        }
        t->addTopLevelItems(items);
      }
      if (c.choice > 0 && c.choice <= t->topLevelItemCount()) t->setCurrentItem(t->topLevelItem(static_cast<int>(c.choice - 1)));
      break;
    }
    case rt::CREATE_droplist: case rt::CREATE_combo: case rt::CREATE_dropcombo: {
      auto* cb = static_cast<QComboBox*>(wd);
      if (!old || old->rows != c.rows) {
        cb->clear();
        for (auto& row : c.rows) cb->addItem(toQt(row.empty() ? std::string() : row.front(), w.charset));
      }
      if (c.choice > 0 && c.choice <= cb->count()) cb->setCurrentIndex(static_cast<int>(c.choice - 1));
      if (cb->isEditable() && !cb->lineEdit()->isModified()) cb->setEditText(toQt(c.screen, w.charset));
      break;
    }
    case rt::CREATE_progress: {
      auto* p = static_cast<QProgressBar*>(wd);
      p->setRange(static_cast<int>(number(c.prop(rt::PROP_RangeLow))),
                  has(c, rt::PROP_RangeHigh) ? static_cast<int>(number(c.prop(rt::PROP_RangeHigh))) : 100);
      p->setValue(static_cast<int>(c.progress));
      break;
    }
    case rt::CREATE_sheet: {
      auto* tw = static_cast<QTabWidget*>(wd);
      if (c.choice > 0 && c.choice <= tw->count()) tw->setCurrentIndex(static_cast<int>(c.choice - 1));
      break;
    }
    case rt::CREATE_tab: {
      if (auto* tw = qobject_cast<QTabWidget*>(wd->parentWidget() ? wd->parentWidget()->parentWidget() : nullptr)) {
        int i = tw->indexOf(wd);
        tw->setTabText(i, text(rt::PROP_Text));
        tw->setTabVisible(i, !c.flag(rt::PROP_Hide));
        tw->setTabEnabled(i, !c.flag(rt::PROP_Disable));
      }
      return;  // a tab page is placed by its sheet
    }
    case rt::CREATE_line: {
      auto* f = static_cast<QFrame*>(wd);
      double wu = rt::toNumber(c.prop(rt::PROP_Width)), hu = rt::toNumber(c.prop(rt::PROP_Height));
      f->setFrameShape(wu >= hu ? QFrame::HLine : QFrame::VLine);
      break;
    }
    default:
      break;
  }

  wd->setToolTip(text(rt::PROP_Tip));
  wd->setEnabled(!c.flag(rt::PROP_Disable));
  if (has(c, rt::PROP_FontName) || has(c, rt::PROP_FontSize) || has(c, rt::PROP_FontStyle)) {
    QFont f = wd->font();
    if (has(c, rt::PROP_FontName)) f.setFamily(text(rt::PROP_FontName));
    if (has(c, rt::PROP_FontSize)) f.setPointSize(static_cast<int>(number(c.prop(rt::PROP_FontSize))));
    if (has(c, rt::PROP_FontStyle)) {
      long st = number(c.prop(rt::PROP_FontStyle));
      f.setWeight(static_cast<QFont::Weight>(std::clamp<long>((st & 0xFFF) / 10 * 10, 100, 900)));
      f.setItalic(st & rt::FONT_italic);
      f.setUnderline(st & rt::FONT_underline);
      f.setStrikeOut(st & rt::FONT_strikeout);
    }
    wd->setFont(f);
  }
  QPalette pal = wd->palette();
  bool paletted = false;
  if (has(c, rt::PROP_Color) && number(c.prop(rt::PROP_Color)) != rt::COLOR_None) {
    pal.setColor(QPalette::Window, colour(number(c.prop(rt::PROP_Color))));
    pal.setColor(QPalette::Base, colour(number(c.prop(rt::PROP_Color))));
    wd->setAutoFillBackground(true);
    paletted = true;
  }
  if (has(c, rt::PROP_FontColor) && number(c.prop(rt::PROP_FontColor)) != rt::COLOR_None) {
    pal.setColor(QPalette::WindowText, colour(number(c.prop(rt::PROP_FontColor))));
    pal.setColor(QPalette::Text, colour(number(c.prop(rt::PROP_FontColor))));
    paletted = true;
  }
  if (paletted) wd->setPalette(pal);

  // Place: dialog units from the window's client area (a tab's contents
  // from its page).
  if (!c.toolbar) {
    QSize hint = wd->sizeHint();
    auto px = [&](long p, double perUnit, int fallback) {
      return has(c, p) ? static_cast<int>(std::lround(rt::toNumber(c.prop(p)) * perUnit)) : fallback;
    };
    QRect r(px(rt::PROP_Xpos, scale.x, 0), px(rt::PROP_Ypos, scale.y, 0), px(rt::PROP_Width, scale.x, hint.width()),
            px(rt::PROP_Height, scale.y, hint.height()));
    if (r.width() <= 0) r.setWidth(hint.width());
    if (r.height() <= 0) r.setHeight(hint.height());
    if (QWidget* parent = wd->parentWidget(); parent && parent != w.client) {
      // Inside a tab page: the page's origin in the client area is taken off.
      r.translate(-parent->mapTo(w.top, QPoint(0, 0)) + w.client->mapTo(w.top, QPoint(0, 0)));
    }
    if (std::abs(wd->x() - r.x()) > 1 || std::abs(wd->y() - r.y()) > 1 || std::abs(wd->width() - r.width()) > 1 ||
        std::abs(wd->height() - r.height()) > 1)
      wd->setGeometry(r);
  }
  wd->setVisible(!c.flag(rt::PROP_Hide));
}

// ---------------------------------------------------------------- the user

bool Gui::eventFilter(QObject* o, QEvent* e) {
  switch (e->type()) {
    case QEvent::Close: {
      auto it = tops_.find(o);
      if (it == tops_.end()) break;
      // The close box asks the program; the window goes when it closes it.
      e->ignore();
      if (auto* w = find(it->second)) {
        rt::UserInput in;
        in.event = rt::EVENT_CloseWindow;
        post(*w, in);
      }
      return true;
    }
    case QEvent::Move: case QEvent::Resize: {
      if (applying_ || !e->spontaneous()) break;
      auto it = tops_.find(o);
      if (it == tops_.end()) break;
      auto* w = find(it->second);
      if (!w || !w->client) break;
      auto* frame = static_cast<QWidget*>(o);
      QSize client = w->client->size();
      rt::recordUserPlacement(w->ref, 0, frame->x(), frame->y(), client.width(), client.height());
      break;
    }
    case QEvent::FocusOut: {
      auto* t = qobject_cast<QPlainTextEdit*>(o);
      if (!t || !t->document()->isModified() || applying_) break;
      ShownWindow* w = windowOf(o);
      if (!w) break;
      for (auto& [feq, p] : w->widgets)
        if (p == t) {
          t->document()->setModified(false);
          rt::UserInput in;
          in.event = rt::EVENT_Accepted;
          in.feq = feq;
          in.typed = fromQt(t->toPlainText(), w->charset);
          post(*w, in);
        }
      break;
    }
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(e);
      auto* wd = qobject_cast<QWidget*>(o);
      if (!wd || !wd->isWindow()) break;  // once per key, at the window that receives it
      ShownWindow* w = windowOf(o);
      if (!w || !w->last) break;
      long key = keyCode(*ke);
      if (!key) break;
      long focus = 0;
      for (auto& [feq, p] : w->widgets)
        if (p && p == QApplication::focusWidget()) focus = feq;
      if (alerted(&w->last->self, key) || alerted(w->last->find(focus), key)) {
        rt::UserInput in;
        in.event = rt::EVENT_AlertKey;
        in.feq = focus;
        in.keycode = key;
        post(*w, in);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(o, e);
}

// ---------------------------------------------------------------- boxes and dialogs

namespace {

struct ButtonKind {
  long mask;
  QMessageBox::StandardButton qt;
};
const ButtonKind kButtons[] = {
    {rt::BUTTON_OK, QMessageBox::Ok},         {rt::BUTTON_YES, QMessageBox::Yes},
    {rt::BUTTON_NO, QMessageBox::No},         {rt::BUTTON_ABORT, QMessageBox::Abort},
    {rt::BUTTON_RETRY, QMessageBox::Retry},   {rt::BUTTON_IGNORE, QMessageBox::Ignore},
    {rt::BUTTON_CANCEL, QMessageBox::Cancel}, {rt::BUTTON_HELP, QMessageBox::Help},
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

}  // namespace

void Gui::ask(const rt::DialogRequest& r, std::shared_ptr<std::promise<rt::DialogAnswer>> answer) {
  if (closing_) {
    answer->set_value(rt::DialogAnswer{});
    return;
  }
  later([this, r, answer] {
    pending_.push_back(answer);
    auto reply = [this, answer](rt::DialogAnswer a) { this->reply(answer, std::move(a)); };
    QWidget* owner = r.owner ? topOf(r.owner.id()) : nullptr;
    long cs = 0;
    if (auto* w = r.owner ? find(r.owner.id()) : nullptr) cs = w->charset;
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
              b->setProperty("lmResult", static_cast<qlonglong>(k.mask));
              results[b] = k.mask;
              if (k.mask == r.defaultButton) box->setDefaultButton(static_cast<QPushButton*>(b));
            }
        } else {
          long i = 0;
          for (auto& t : r.buttons.texts()) {
            QAbstractButton* b = box->addButton(qs(t), QMessageBox::AcceptRole);
            b->setProperty("lmResult", static_cast<qlonglong>(i + 1));
            results[b] = ++i;
            if (i == r.defaultButton) box->setDefaultButton(static_cast<QPushButton*>(b));
          }
        }
        if (results.empty()) {
          QAbstractButton* b = box->addButton(QMessageBox::Ok);
          b->setProperty("lmResult", static_cast<qlonglong>(rt::BUTTON_OK));
          results[b] = rt::BUTTON_OK;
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
        auto* fd = new QFileDialog(owner, qs(r.title.value_or("")));
        fd->setOption(QFileDialog::DontUseNativeDialog);
        fd->setAcceptMode(r.flag & rt::FILE_Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (r.flag & rt::FILE_Directory) fd->setFileMode(QFileDialog::Directory);
        if (r.extensions) fd->setNameFilters(nameFilters(qs(*r.extensions)));
        if (!r.file.empty()) fd->selectFile(qs(rt::CLIP(r.file)));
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
      case rt::DialogKind::PrinterDialog: {
        auto printer = std::make_shared<QPrinter>();
        auto* pd = new QPrintDialog(printer.get(), owner);
        if (r.title) pd->setWindowTitle(qs(*r.title));
        connect(pd, &QPrintDialog::finished, this, [reply, printer](int result) {
          rt::DialogAnswer a;
          a.result = result == QDialog::Accepted ? 1 : 0;
          reply(a);
        });
        dlg = pd;
        break;
      }
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // Modal to the asking window only: every other window stays usable, and
    // the GUI thread goes on with its loop.
    dlg->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialogs_.push_back(dlg);
    connect(dlg, &QObject::destroyed, this, [this] {
      dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(), [](const QPointer<QDialog>& d) { return d.isNull(); }),
                     dialogs_.end());
    });
    dlg->open();
  });
}

// ---------------------------------------------------------------- popup menus

void Gui::popup(std::uint64_t window, std::vector<abc::PopupClass::Entry> entries,
                std::shared_ptr<std::promise<rt::DialogAnswer>> answer) {
  if (closing_) {
    answer->set_value(rt::DialogAnswer{});
    return;
  }
  later([this, window, entries = std::move(entries), answer] {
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
