// The bridge to the GUI thread: work handed over from the runtime's threads,
// the mailbox of window pictures, the lookup of shown windows, and the small
// conversions the backend's files share.
#include "platform/qt/gui.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSocketNotifier>
#include <QThread>
#include <QTreeWidget>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>

#include "platform/rt/path.h"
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

}  // namespace

long number(const std::string& v) { return static_cast<long>(std::llround(rt::toNumber(v))); }
bool has(const rt::ControlView& c, long p, long index) { return c.props.count({p, index}) > 0; }

QColor colour(long v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
long colorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QString pictureFile(const std::string& name) {
  std::string n = rt::CLIP(name);
  const bool builtIn = !n.empty() && n.front() == '~';
  if (builtIn) n.erase(0, 1);
  if (n.empty()) return {};
  if (!builtIn) {
    const QString f = QString::fromLocal8Bit(rt::diskPath(n).c_str());
    if (QFileInfo(f).isFile()) return f;
  }
  std::string base = n.substr(n.find_last_of("\\/:") + 1);
  if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  if (base.empty()) return {};
  const QString own = QStringLiteral(":/images/") + QString::fromLocal8Bit(base.c_str()).toLower() + QStringLiteral(".png");
  return QFileInfo::exists(own) ? own : QString();
}

// A font this desktop does not have ("MS Sans Serif") is drawn in the
// application's font, whose measures make the dialog units: a stand-in the
// font system picks may be wider and cut texts that were sized for the one
// named.
void setFamily(QFont& f, const QString& family) {
  if (QFontDatabase::hasFamily(family)) f.setFamily(family);
}

QIcon iconFile(const std::string& name) {
  const QString f = pictureFile(name);
  return f.isEmpty() ? QIcon() : QIcon(f);
}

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
  connect(&editTimer_, &QTimer::timeout, this, [this] { editsHandled(); });
  // The control the person was in last, in a window of the program (a box's
  // button is not one): kept for when the focus is nowhere, as while a window
  // that takes no focus itself (a progress window) comes and goes.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && tops_.count(now->window())) lastFocus_ = now;
  });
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
    forgetAccepting(sw);
    long thread = sw.last ? sw.last->thread : 0;
    if (sw.top) tops_.erase(sw.top);
    if (sw.sub) {
      tops_.erase(sw.sub);
      sw.sub->deleteLater();
    } else if (sw.top) {
      sw.top->deleteLater();
    }
    windows_.erase(it);
    if (thread) enableThread(thread);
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

// The list an input goes to first tells the model how many whole rows it
// shows, so that a page the program moves it by is what the person sees.
void Gui::noteRowsShown(ShownWindow& w, long feq) {
  auto it = w.widgets.find(feq);
  auto* list = it == w.widgets.end() ? nullptr : qobject_cast<QTreeWidget*>(it->second.data());
  if (!list || list->topLevelItemCount() == 0) return;
  if (const int row = list->sizeHintForRow(0); row > 0) rt::recordRowsShown(w.ref, feq, list->viewport()->height() / row);
}

std::uint64_t Gui::post(ShownWindow& w, const rt::UserInput& in) {
  noteRowsShown(w, in.feq ? in.feq : w.last ? w.last->focus : 0);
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

}  // namespace qtui
