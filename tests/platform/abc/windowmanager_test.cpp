#include <gtest/gtest.h>

#include "platform/abc/resize.h"
#include "platform/abc/translator.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/driver.h"
#include "platform/rt/event.h"

namespace {

using namespace rt;

enum { Ok = 1, Cancel };

struct Counter : abc::WindowComponent {
  int alerts = 0, events = 0, kills = 0;
  void SetAlerts() override { ++alerts; }
  long TakeEvent() override {
    ++events;
    return abc::Level_Benign;
  }
  void Kill() override { ++kills; }
};

// A procedure overrides only its own steps; closing is refused once.
struct AskName : abc::WindowManager {
  Window w{WINDOW("Ask Name").controls({BUTTON(Ok, "OK"), BUTTON(Cancel, "Cancel")})};
  Counter component;
  int refusals = 0;
  long Init() override {
    AddItem(component);
    AddItem(Cancel, abc::RequestCancelled);
    AddItem(Ok, abc::RequestCompleted);
    Open(w);
    return abc::Level_Benign;
  }
  long TakeCloseEvent() override {
    if (Response == 0 && refusals++ == 0) return abc::Level_Notify;
    return abc::Level_Benign;
  }
};

TEST(WindowManager, RunAskTakeEventAndKill) {
  TestDriver d;
  long response = 0;
  AskName* seen = nullptr;
  long t = d.start("AskName", [&] {
    AskName p;
    seen = &p;
    response = p.Run();
    EXPECT_EQ(p.component.alerts, 1);
    EXPECT_EQ(p.component.kills, 1);
    EXPECT_GE(p.component.events, 3);
    EXPECT_EQ(p.refusals, 1);
  });
  WindowRef w = d.waitWindow("AskName");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.post(w, EVENT_CloseWindow));  // refused: Level_Notify cycles
  EXPECT_TRUE(w.isOpen());
  ASSERT_TRUE(d.press(w, Ok));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
}

TEST(WindowManager, InitNotifySkipsTheLoop) {
  struct Refuses : abc::WindowManager {
    bool asked = false;
    long Init() override { return abc::Level_Notify; }
    void Ask() override { asked = true; }
  } p;
  EXPECT_EQ(p.Run(), abc::RequestCancelled);
  EXPECT_FALSE(p.asked);
}

// Init's outcomes: Notify and Fatal skip the loop, a manager killed inside
// Init never loops, and the second Kill lets a derived Kill skip its steps.
TEST(WindowManager, InitLevelsAndTheSecondKill) {
  struct Proc : abc::WindowManager {
    long level = abc::Level_Benign;
    bool killInInit = false, dead = false;
    int asks = 0, ownKills = 0;
    Window w{WINDOW("P").controls({BUTTON(Ok, "OK")})};
    long Init() override {
      WindowManager::Init();
      Open(w);
      Dead = dead;
      if (killInInit) Kill();
      return level;
    }
    void Ask() override {
      ++asks;
      WindowManager::Ask();
    }
    long Kill() override {
      if (long r = WindowManager::Kill()) return r;
      ++ownKills;
      return abc::Level_Benign;
    }
  };
  struct Case {
    long level;
    bool killInInit, dead;
    int asks, ownKills;
  } cases[] = {{abc::Level_Notify, false, false, 0, 1},
               {abc::Level_Fatal, false, false, 0, 1},
               {abc::Level_Benign, true, false, 1, 1},
               {abc::Level_Benign, false, true, 0, 1}};
  for (const auto& c : cases) {
    Proc p;
    p.level = c.level;
    p.killInInit = c.killInInit;
    p.dead = c.dead;
    EXPECT_EQ(p.Run(), abc::RequestCancelled);
    EXPECT_EQ(p.asks, c.asks) << c.level;
    EXPECT_EQ(p.ownKills, c.ownKills) << c.level;
    EXPECT_FALSE(p.w.isOpen());
    EXPECT_EQ(p.Kill(), abc::Level_Notify);
  }
}

// The window of a manager with a translator is translated once, texts set
// after Open included, whether the procedure asks for it or Ask does.
TEST(WindowManager, WindowIsTranslatedOnce) {
  abc::TranslatorClass t;
  t.AddTranslation({{"A", "B"}, {"B", "C"}});
  TestDriver d;
  std::string titles;
  long th = d.start("Translated", [&] {
    for (bool own : {true, false}) {
      abc::WindowManager m;
      m.AddItem(t);
      Window w(WINDOW("A").controls({BUTTON(Ok, "x")}));
      m.Open(w);
      w.set(Ok, PROP_Text, "A");
      if (own) m.TranslateWindow();
      m.AddItem(Ok, abc::RequestCompleted);
      POST(EVENT_Accepted, Ok);
      m.Ask();
      titles += w.get(0, PROP_Text) + w.get(Ok, PROP_Text) + " ";
      m.Kill();
    }
  });
  ASSERT_TRUE(d.waitThreadEnd(th));
  EXPECT_EQ(titles, "BB BB ");
}

}  // namespace

namespace {

TEST(WindowResize, ControlsFollowTheirEdgesAndTheWindowKeepsItsMinimum) {
  rt::TestDriver d;
  rt::Window w{rt::WINDOW("Sized").at(0, 0, 200, 100).controls({
      rt::LIST(1).at(4, 4, 192, 70),
      rt::BUTTON(2, "Close").at(150, 80, 46, 14),
      rt::BUTTON(3, "Help").at(4, 80, 46, 14),
  })};
  w.OPEN();
  abc::WindowResizeClass resizer;
  resizer.Init(w, 2, true);
  resizer.SetParentDefaults();
  resizer.SetStrategy(1, 0x404, 0x0C);
  resizer.SetStrategy(2, 0x202, 3);
  // A size restored from the INI file: the controls follow once Resize runs.
  w.set(0, rt::PROP_Width, 300L);
  w.set(0, rt::PROP_Height, 150L);
  resizer.Resize();
  EXPECT_EQ(w.getLong(1, rt::PROP_Width), 292);
  EXPECT_EQ(w.getLong(1, rt::PROP_Height), 120);
  EXPECT_EQ(w.getLong(1, rt::PROP_Xpos), 4);
  EXPECT_EQ(w.getLong(2, rt::PROP_Xpos), 250);
  EXPECT_EQ(w.getLong(2, rt::PROP_Ypos), 130);
  EXPECT_EQ(w.getLong(2, rt::PROP_Width), 46);
  EXPECT_EQ(w.getLong(3, rt::PROP_Xpos), 4);  // no strategy: it stays
  // Smaller than it opened: back to the opening size, the controls to their places.
  w.set(0, rt::PROP_Width, 120L);
  resizer.Resize();
  EXPECT_EQ(w.getLong(0, rt::PROP_Width), 200);
  EXPECT_EQ(w.getLong(2, rt::PROP_Xpos), 150);
  w.CLOSE();
}

}  // namespace
