// LMEV's windows as a person sees them on the desktop (offscreen, with the
// pinned fonts and the program's own pictures).
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSize>
#include <QWidget>

#include <cmath>
#include <string>

#include "../lmev_fixture.h"
#include "envutil/browses.h"
#include "envutil/envdata.h"
#include "platform/abc/equates.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/windowbackend.h"

namespace {

using namespace lmev;

class LmevWindows : public LmevTest {
 protected:
  void SetUp() override {
    LmevTest::SetUp();
    recordDataFolder();
  }
  // The client area of the window's frame, in pixels.
  QSize clientSize(const rt::WindowRef& w) {
    QSize s;
    gui.onWidget(w, 0, [&](QWidget* frame) {
      auto* top = frame ? frame->findChild<QMainWindow*>() : nullptr;
      if (auto* m = qobject_cast<QMainWindow*>(frame)) top = m;
      if (top && top->centralWidget()) s = top->centralWidget()->size();
    });
    return s;
  }
  qtui::GuiTestDriver gui;
};

// The form opens at the size it declares each time, also once it has saved
// its place (its later openings set the window's place again while the
// window is first laid out): OK, Cancel and "Create Environment File." below
// the sheet show whole.
TEST_F(LmevWindows, TheEnvironmentRecordFormOpensAtItsDeclaredSizeEveryTime) {
  const rt::PixelScale scale = rt::pixelScale();
  const QSize declared(static_cast<int>(std::lround(364 * scale.x)), static_cast<int>(std::lround(240 * scale.y)));
  for (int opening = 1; opening <= 3; ++opening) {
    long t = gui.start("EnvF", [] {
      Relate_Env->Open();
      EnvF(abc::InsertRecord);
      Relate_Env->Close();
    });
    rt::WindowRef w = gui.waitWindow("EnvF");
    ASSERT_TRUE(w) << opening;
    // Its menu bar's layout may still be pending when it is first seen.
    QSize client;
    EXPECT_TRUE(gui.waitUntil([&] { return (client = clientSize(w)) == declared; }))
        << "opening " << opening << ": " << client.width() << "x" << client.height();
    ASSERT_TRUE(gui.key(w, 0, rt::EscKey));
    ASSERT_TRUE(gui.waitThreadEnd(t));
  }
}

}  // namespace
