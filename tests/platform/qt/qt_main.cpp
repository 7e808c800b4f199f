// The Qt backend's tests: Qt owns the main thread, GoogleTest runs on a
// thread of its own, offscreen, with a fixed style and the pinned fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include <cstdlib>
#include <thread>

#include "platform/qt/desktop.h"
#include "platform/qt/gui.h"
#include "platform/rt/command.h"
#include "platform/rt/thread.h"
#include "support/test_folders.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  TestFolders::install();
  rt::setCommandLine(argc, argv);
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  for (const char* f : {"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSans.ttf"})
    QFontDatabase::addApplicationFont(QString("/usr/share/fonts/truetype/dejavu/") + f);
  QApplication::setFont(QFont("DejaVu Sans Condensed", 8));
  qtui::install();
  int rc = 1;
  std::thread tests([&rc] {
    rt::leaveRuntime();  // the robot plays the user: it is no runtime thread
    rc = RUN_ALL_TESTS();
    qtui::Gui::instance()->later([] { QCoreApplication::exit(0); });
  });
  QApplication::exec();
  tests.join();
  qtui::uninstall();
  return rc;
}
