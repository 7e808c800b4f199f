#pragma once
// The desktop's part of the tray and the session: the program's tray icons
// shown in the desktop's notification area (QSystemTrayIcon), and the
// desktop's end of session and the program's activation changes passed to
// the windows' message procedures. A desktop without a notification area
// refuses each icon (ERROR_NOT_SUPPORTED), so a window that would hide in the
// tray stays where it is.
//
// installTray runs on the GUI thread once the application object exists
// (the desktop's install step calls it); uninstallTray before it goes.

namespace qtui {

void installTray();
void uninstallTray();

}  // namespace qtui
