#include "platform/qt/tray.h"

#include <gtest/gtest.h>

#include <QSystemTrayIcon>

#include "platform/qt/gui.h"
#include "platform/win/tray.h"

namespace {

// The offscreen desktop has no notification area: an icon is refused with a
// reason, so a window that would go to the tray stays where it is.
TEST(DesktopTray, ADesktopWithoutATrayRefusesTheIconWithAReason) {
  bool available = true;
  qtui::Gui::instance()->now([&] {
    qtui::installTray();
    available = QSystemTrayIcon::isSystemTrayAvailable();
  });
  win::NOTIFYICONDATA nid;
  nid.cbSize = 88;
  nid.hWnd = 4242;
  nid.uID = 1;
  nid.uFlags = win::NIF_MESSAGE | win::NIF_ICON | win::NIF_TIP;
  nid.uCallbackMessage = 0x660;
  nid.hIcon = win::LoadTrayIcon("APP_ICO");
  nid.szTip = "Tip";
  bool added = win::Shell_NotifyIcon(win::NIM_ADD, nid);
  EXPECT_EQ(added, available);
  if (!available) {
    EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(win::Shell_NotifyIcon(win::NIM_DELETE, nid)) << "nothing was added";
  } else {
    EXPECT_TRUE(win::Shell_NotifyIcon(win::NIM_DELETE, nid));
  }
  qtui::Gui::instance()->now([] { qtui::uninstallTray(); });
}

}  // namespace
