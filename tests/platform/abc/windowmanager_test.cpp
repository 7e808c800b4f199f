#include <gtest/gtest.h>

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

}  // namespace
