// LMEV's windows as a person sees them on the desktop (offscreen, with the
// pinned fonts and the program's own pictures).
#include <gtest/gtest.h>

#include <QColor>
#include <QMainWindow>
#include <QPalette>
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

// The page of the selected tab shows no colour of its own, also once the
// person comes back to it from another page; a page left shows its own.
TEST_F(LmevWindows, TheSelectedPageShowsNoColourOfItsOwn) {
  enum { Sheet = 3, GeneralTab = 4, MonthTab = 5 };
  long t = gui.start("EnvF", [] {
    Relate_Env->Open();
    EnvF(abc::InsertRecord);
    Relate_Env->Close();
  });
  rt::WindowRef w = gui.waitWindow("EnvF");
  ASSERT_TRUE(w);
  const QColor teal(0, 0x80, 0x80), cyan(0, 0xFF, 0xFF);
  // The colour a page fills itself with; invalid when it fills none.
  auto fill = [&](long tab) {
    QColor out;
    gui.onWidget(w, tab, [&](QWidget* page) {
      if (page && page->autoFillBackground()) out = page->palette().color(QPalette::Window);
    });
    return out;
  };
  EXPECT_TRUE(gui.waitUntil([&] { return !fill(GeneralTab).isValid() && fill(MonthTab) == cyan; }));
  ASSERT_TRUE(gui.select(w, Sheet, 2));
  EXPECT_TRUE(gui.waitUntil([&] { return fill(GeneralTab) == teal && !fill(MonthTab).isValid(); }))
      << fill(GeneralTab).name().toStdString() << " " << fill(MonthTab).name().toStdString();
  ASSERT_TRUE(gui.select(w, Sheet, 1));
  EXPECT_TRUE(gui.waitUntil([&] { return !fill(GeneralTab).isValid() && fill(MonthTab) == cyan; }))
      << fill(GeneralTab).name().toStdString() << " " << fill(MonthTab).name().toStdString();
  ASSERT_TRUE(gui.key(w, 0, rt::EscKey));
  ASSERT_TRUE(gui.waitThreadEnd(t));
}

}  // namespace
