/*
 * Shows the program's tray icons in the desktop's notification area through QSystemTrayIcon and
 * turns their clicks into the owning window's callback message. It also passes the application's
 * activation changes and the session manager's end-of-session request to the runtime. installTray
 * creates one QtTray, makes it the tray backend and connects two application signals;
 * uninstallTray undoes each step. Icon calls run on the GUI thread, and the icons are keyed by
 * window handle and icon id.
 */
#include "platform/qt/tray.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QSessionManager>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>

#include <map>
#include <memory>
#include <utility>

#include "platform/qt/gui.h"
#include "platform/rt/window_message.h"
#include "platform/win/tray.h"

namespace qtui {

namespace {

// The icon of a tray handle: the icon file its resource name came from
// ("APP_ICO" is "APP.ICO") when it is there, else the program's own.
QIcon iconOf(win::HICON handle) {
  std::string name = win::trayIconName(handle);
  // Only the last underscore becomes a dot; a name without one is looked up as it stands.
  auto dot = name.rfind('_');
  if (dot != std::string::npos) name[dot] = '.';
  if (!name.empty() && QFileInfo::exists(QString::fromLocal8Bit(name.c_str()))) return QIcon(QString::fromLocal8Bit(name.c_str()));
  QIcon own = QApplication::windowIcon();
  // When the application has no window icon, the style's computer icon is used.
  return own.isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon) : own;
}

class QtTray : public win::TrayBackend {
 public:
  bool add(const win::TrayIcon& icon) override {
    bool ok = false;
    onGui([&] {
      // With no notification area, ok stays false and add sets ERROR_NOT_SUPPORTED.
      if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
      auto* t = new QSystemTrayIcon(iconOf(icon.hIcon));
      t->setToolTip(QString::fromLocal8Bit(icon.tip.c_str()));
      // The lambda captures icon by value, so the handler still has the window, message and id
      // after add returns.
      QObject::connect(t, &QSystemTrayIcon::activated, [icon](QSystemTrayIcon::ActivationReason why) {
        // A click is reported as the button's release, a double click as itself.
        win::UINT mouse = why == QSystemTrayIcon::Trigger       ? win::WM_LBUTTONUP
                          : why == QSystemTrayIcon::Context     ? win::WM_RBUTTONUP
                          : why == QSystemTrayIcon::DoubleClick ? win::WM_LBUTTONDBLCLK
                                                                : 0;
        // Any other activation reason maps to 0 and sends nothing.
        if (mouse) win::sendMessage(icon.hWnd, icon.uCallbackMessage, icon.uID, mouse);
      });
      t->show();
      // modify and remove look the icon up by this same window and id pair.
      icons_[{icon.hWnd, icon.uID}] = t;
      ok = true;
    });
    if (!ok) win::SetLastError(win::ERROR_NOT_SUPPORTED);
    return ok;
  }
  bool modify(const win::TrayIcon& icon) override {
    bool ok = false;
    onGui([&] {
      auto it = icons_.find({icon.hWnd, icon.uID});
      // A QPointer that has gone null counts as absent, so modify returns false.
      if (it == icons_.end() || !it->second) return;
      it->second->setIcon(iconOf(icon.hIcon));
      it->second->setToolTip(QString::fromLocal8Bit(icon.tip.c_str()));
      ok = true;
    });
    return ok;
  }
  void remove(win::HWND hWnd, win::UINT uID) override {
    onGui([&] {
      auto it = icons_.find({hWnd, uID});
      if (it == icons_.end()) return;
      // data() may be null here; deleting null does nothing, and the entry is dropped either way.
      delete it->second.data();
      icons_.erase(it);
    });
  }
  ~QtTray() override {
    for (auto& [key, t] : icons_) delete t.data();
  }

 private:
  static void onGui(const std::function<void()>& f) {
    // On the GUI thread f runs inline; from any other thread it goes through Gui::now.
    if (QThread::currentThread() == qApp->thread())
      f();
    else
      Gui::instance()->now(f);
  }
  // Touched on the GUI thread only.
  std::map<std::pair<win::HWND, win::UINT>, QPointer<QSystemTrayIcon>> icons_;
};

std::shared_ptr<QtTray> tray;
QMetaObject::Connection stateWatch, sessionWatch;

}  // namespace

void installTray() {
  tray = std::make_shared<QtTray>();
  win::setTrayBackend(tray);
  stateWatch = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
    // Only the active and inactive states are passed on; hidden and suspended are ignored.
    if (s == Qt::ApplicationActive || s == Qt::ApplicationInactive) rt::activateApp(s == Qt::ApplicationActive);
  });
  sessionWatch = QObject::connect(qApp, &QGuiApplication::commitDataRequest, [](QSessionManager& m) {
    // A window that refuses the end of the session keeps it going.
    bool ending = rt::queryEndSession();
    // Cancelling keeps the session going, and endSession hears the outcome either way.
    if (!ending) m.cancel();
    rt::endSession(ending);
  });
}

void uninstallTray() {
  QObject::disconnect(stateWatch);
  QObject::disconnect(sessionWatch);
  win::setTrayBackend(nullptr);
  // Resetting drops this file's reference; ~QtTray deletes the icons still in the map.
  tray.reset();
}

}  // namespace qtui
