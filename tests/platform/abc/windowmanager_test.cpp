#include <gtest/gtest.h>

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

// The translator registered with the manager translates the window at Open;
// the procedure's own call afterwards must not translate the result again.
TEST(WindowManager, WindowIsTranslatedOnce) {
  abc::TranslatorClass t;
  t.AddTranslation({{"A", "B"}, {"B", "C"}});
  abc::WindowManager m;
  m.AddItem(t);
  Window w(WINDOW("A"));
  m.Open(w);
  m.TranslateWindow();
  EXPECT_EQ(w.get(0, PROP_Text), "B");
  m.Kill();
}

}  // namespace
