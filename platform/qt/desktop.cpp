#include "platform/qt/desktop.h"
#include "platform/qt/tray.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QFont>
#include <QFontMetrics>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string_view>

#include "platform/qt/gui.h"
#include "platform/rt/string.h"
#include "platform/rt/system.h"
#include "platform/qt/print.h"
#include "platform/rt/thread.h"
#include "platform/rt/window_detail.h"

namespace qtui {

namespace {

class DesktopBackend : public rt::Backend {
 public:
  explicit DesktopBackend(Gui* gui, rt::PixelScale scale) : gui_(gui), scale_(scale) {}
  void opened(const rt::WindowRef& w) override { gui_->opened(w); }
  void closed(const rt::WindowRef& w) override { gui_->closed(w); }
  void shown(const std::shared_ptr<const rt::WindowSnapshot>& s) override { gui_->shown(s); }
  rt::PixelScale pixelScale() const override { return scale_; }
  std::optional<std::string> clipboard() override {
    std::string text;
    onGui([&] { text = fromQt(QGuiApplication::clipboard()->text(), 0); });
    return text;
  }
  bool setClipboard(std::string_view text) override {
    onGui([&] { QGuiApplication::clipboard()->setText(toQt(std::string(text), 0)); });
    return true;
  }
  void standardAction(const rt::WindowRef& w, long action) override {
    std::uint64_t id = w.id(), target = workWindow(w).id();
    gui_->later([gui = gui_, id, target, action] { gui->standardAction(id, action, target); });
  }
  rt::WindowRef activeChild(const rt::WindowRef& frame) override {
    std::uint64_t child = 0;
    onGui([&] { child = gui_->activeChild(frame.id()); });
    for (const rt::WindowRef& w : rt::openWindows())
      if (w.id() == child) return w;
    return {};
  }
  // The wait cursor over the whole application while a procedure asks for it.
  void cursorChanged(std::string_view cursor) override {
    const bool wait = rt::UPPER(cursor) == rt::UPPER(rt::CURSOR_Wait);
    gui_->later([wait] {
      if (wait && !QGuiApplication::overrideCursor()) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      if (!wait)
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    });
  }
  std::optional<rt::PrintResult> print(const rt::PrintJob& job) override {
    rt::PrintResult r;
    onGui([&] { r = printPages(job); });
    return r;
  }

 private:
  void onGui(const std::function<void()>& f) {
    if (QThread::currentThread() == gui_->thread()) f();
    else gui_->now(f);
  }
  Gui* gui_;
  rt::PixelScale scale_;
};

class DesktopResponder : public rt::Responder {
 public:
  explicit DesktopResponder(Gui* gui) : gui_(gui) {}
  rt::DialogAnswer answer(const rt::DialogRequest& r) override {
    // The GUI thread never waits: a box asked there gets its default answer.
    if (QThread::currentThread() == gui_->thread()) return rt::defaultAnswer(r);
    auto promise = std::make_shared<std::promise<rt::DialogAnswer>>();
    auto answer = promise->get_future();
    // A popup menu is a real context menu, chosen from as a box is answered.
    if (r.kind == rt::DialogKind::Popup) gui_->popup(r.owner.id(), r.entries, promise);
    else gui_->ask(r, promise);
    rt::DialogAnswer a = answer.get();
    // A dialog that was dropped unanswered (the program is ending) is cancelled.
    return a;
  }

 private:
  Gui* gui_;
};

struct Installed {
  Gui* gui = nullptr;
  std::shared_ptr<rt::Responder> previousResponder;
};
Installed gInstalled;

// Pixels per dialog unit: a quarter of the average character width and an
// eighth of the height of the application's font.
rt::PixelScale scaleOf(const QFont& f) {
  QFontMetrics m(f);
  const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  double average = static_cast<double>(m.horizontalAdvance(sample)) / sample.size();
  return {std::round(average) / 4.0, m.height() / 8.0};
}

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool desktopChosen() {
  const char* b = std::getenv("LM_BACKEND");
  if (b && std::string_view(b) == "headless") return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void install() {
  if (gInstalled.gui) return;
  // The GUI thread is not one of the runtime's threads.
  rt::leaveRuntime();
  // The program ends when its procedures do, not when its last window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  gInstalled.gui = new Gui;
  gInstalled.previousResponder = rt::responder();
  rt::setBackend(std::make_shared<DesktopBackend>(gInstalled.gui, scaleOf(QApplication::font())));
  rt::setResponder(std::make_shared<DesktopResponder>(gInstalled.gui));
  // HALT on any thread ends the program through the GUI thread: exit on a
  // worker while Qt runs would tear the widgets down under it.
  Gui* gui = gInstalled.gui;
  rt::setHaltHandler([gui](int code) { gui->later([code] { QCoreApplication::exit(code); }); });
  installTray();
}

void uninstall() {
  if (!gInstalled.gui) return;
  uninstallTray();
  rt::setHaltHandler(nullptr);
  rt::setBackend(nullptr);
  rt::setResponder(gInstalled.previousResponder);
  delete gInstalled.gui;
  gInstalled = Installed{};
}

int runProgram(int argc, char** argv, const std::vector<rt::Library>& libraries, const std::function<int()>& main) {
  if (!desktopChosen()) return rt::runProgram(argc, argv, libraries, main);
  QApplication app(argc, argv);
  install();
  Gui* gui = Gui::instance();
  std::atomic<int> halted{-1};
  // A HALT away from thread 1 ends the loop with its code.
  rt::setHaltHandler([gui, &halted](int code) {
    halted = code;
    gui->later([code] { QCoreApplication::exit(code); });
  });
  rt::ProgramOptions options;
  options.serve = [gui] {
    QApplication::exec();
    // Threads still in an ACCEPT loop or a box end it.
    for (long t : rt::liveThreads()) rt::detail::abandonThread(t);
    gui->dropDialogs();
  };
  options.stopServing = [gui] { gui->later([] { QCoreApplication::exit(0); }); };
  int code = rt::runProgram(argc, argv, libraries, main, options);
  for (long t : rt::liveThreads()) rt::joinThread(t, std::chrono::seconds(2));
  uninstall();
  return halted >= 0 ? halted.load() : code;
}

}  // namespace qtui
