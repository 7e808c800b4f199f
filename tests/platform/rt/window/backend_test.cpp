// What a backend drawing on a thread of its own relies on: snapshots handed
// over by the window's thread, non-blocking input, placements recorded
// without echo, its own pixel scale, owners and frames, and threads the
// runtime does not number.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/queue.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "platform/rt/windowbackend.h"

namespace {

using namespace rt;
using namespace std::chrono_literals;

// Installs a headless backend for as long as the object lives and removes it again in the
// destructor, so the test's snapshots and log come from a backend no other test shares.
struct Installed {
  std::shared_ptr<HeadlessBackend> b = std::make_shared<HeadlessBackend>();
  Installed() { setBackend(b); }
  ~Installed() { setBackend(nullptr); }
};

struct Row {
  String<10> name;
  long qty = 0;
};

TEST(Snapshots, OnePerPassOnlyWhenWhatTheWindowShowsChanged) {
  enum { Name = 1, Qty, Items, Ok };
  Installed in;
  TestDriver d;
  std::atomic<long> ticks{0};
  String<10> name = "Ann";
  long qty = 3;
  // The lambda runs on a thread the driver numbers; its window's USE variables name and qty live
  // in this test, so later changes made on that thread show in snapshots read here.
  long t = d.start("Shows", [&] {
    Queue<Row> q(&Row::name, &Row::qty);
    Window w(WINDOW("Shows").controls({
        ENTRY(Name, "@s10").use(name),
        STRING(Qty, "@n3").use(qty),
        LIST(Items).from(q).format("40L~Name~@s10@20R~Qty~@n3@"),
        BUTTON(Ok, "OK"),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
      if (EVENT() != EVENT_Accepted || FIELD() != Ok) continue;
      ++ticks;
      // Two presses make ticks 2, so qty becomes 42, and the picture @n3 shows it as " 42".
      qty = 40 + ticks;  // shown by the next pass, with no DISPLAY
      q.name = "row" + std::to_string(ticks.load());
      q.qty = ticks;
      q.ADD();
      if (ticks == 2) w.SELECT(Items, 2);
    }
  });
  WindowRef w = d.waitWindow("Shows");
  ASSERT_TRUE(w);
  auto first = in.b->snapshot(w);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->accepting);
  EXPECT_EQ(first->find(Name)->screen, "Ann");
  EXPECT_TRUE(first->find(Items)->rows.empty());
  // The count of snapshots handed over so far, the base for both checks on how many passes
  // produced one.
  const long before = in.b->snapshots(w);

  // A pass that changes nothing hands over nothing.
  ASSERT_TRUE(d.post(w, EVENT_Timer));
  EXPECT_EQ(in.b->snapshots(w), before);

  ASSERT_TRUE(d.press(w, Ok));
  ASSERT_TRUE(d.press(w, Ok));
  auto s = in.b->snapshot(w);
  EXPECT_EQ(s->find(Qty)->screen, " 42");
  const auto& list = *s->find(Items);
  ASSERT_EQ(list.rows.size(), 2u);
  // The picture @s10 pads "row2" to ten characters, and @n3 right-aligns 2 in three.
  EXPECT_EQ(list.rows[1], (std::vector<std::string>{"row2      ", "  2"}));
  // Each ADD changes the queue, so a later snapshot of the list carries a higher queue version
  // than the first one.
  EXPECT_GT(list.queueVersion, first->find(Items)->queueVersion);
  EXPECT_EQ(list.choice, 2);
  EXPECT_EQ(s->focus, Items);
  // The two presses and the SELECT's event: at most one snapshot per pass.
  EXPECT_LE(in.b->snapshots(w) - before, 3);

  ASSERT_TRUE(d.type(w, Name, "Bob"));
  EXPECT_EQ(in.b->snapshot(w)->find(Name)->screen, "Bob");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST(UserInput, PostedWithoutWaitingAndWaitedForWithATimeOut) {
  enum { Go = 1 };
  TestDriver d;
  std::atomic<bool> release{false};
  long t = d.start("Busy", [&] {
    Window w(WINDOW("Busy").controls({BUTTON(Go, "Go")}));
    w.OPEN();
    while (w.ACCEPT())
      if (EVENT() == EVENT_Accepted)
        while (!release) std::this_thread::sleep_for(1ms);
  });
  WindowRef w = d.waitWindow("Busy");
  ASSERT_TRUE(w);
  UserInput click;
  click.event = EVENT_Accepted;
  click.feq = Go;
  // postInput returns without waiting and gives a nonzero number to wait on; for a closed window
  // it returns 0, as the last check shows.
  std::uint64_t n = postInput(w, click);
  ASSERT_NE(n, 0u);
  // The procedure spins until release is set, so this 50 ms wait gives up.
  EXPECT_FALSE(waitHandled(w, n, 50ms));  // the procedure is still busy with it
  release = true;
  EXPECT_TRUE(waitHandled(w, n, 5s));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(postInput(w, click), 0u);  // closed: nothing to post to
}

struct ScaledBackend : HeadlessBackend {
  // Pixels per dialog unit: 2 across, 4 down.
  PixelScale pixelScale() const override { return {2.0, 4.0}; }
};

TEST(Placement, UserMoveIsRecordedInTheBackendsScaleWithoutEcho) {
  auto b = std::make_shared<ScaledBackend>();
  setBackend(b);
  Window w(WINDOW("Placed").at(10, 10, 100, 50));
  w.OPEN();
  b->clear();
  // The pixels are divided by the backend's scale: x 40/2=20, y 80/4=20, width 400/2=200. No
  // height is given, so it stays at the declared 50.
  recordUserPlacement(w.ref(), 0, 40, 80, 400, std::nullopt);
  // Recording a placement made by the user does not call back into the backend.
  EXPECT_TRUE(b->log().empty());
  EXPECT_EQ(w.get(0, PROP_Xpos), "20");
  EXPECT_EQ(w.get(0, PROP_Ypos), "20");
  EXPECT_EQ(w.get(0, PROP_Width), "200");
  EXPECT_EQ(w.get(0, PROP_Height), "50");
  // With PROP_Pixels set, reads are in pixels: width 200 dialog units times 2 gives 400.
  w.set(0, PROP_Pixels, 1);
  EXPECT_EQ(w.get(0, PROP_Width), "400");
  // The 100 pixels are stored as 100/4=25 dialog units, which is what the read shows once
  // PROP_Pixels is off.
  w.set(0, PROP_Height, 100L);  // pixels in, dialog units kept
  w.set(0, PROP_Pixels, 0);
  EXPECT_EQ(w.get(0, PROP_Height), "25");
  w.CLOSE();
  setBackend(nullptr);
}

TEST(Owners, MdiChildKnowsItsFrameAndADialogItsOwnerWindow) {
  Installed in;
  TestDriver d;
  // The scripted answer lets MESSAGE return without a person clicking.
  d.dialogs().script(BUTTON_OK);
  WindowRef childSeen, frameSeen;
  long t = d.start("Frame", [&] {
    Window frame(APPLICATION("Frame"));
    frame.OPEN();
    frameSeen = frame.ref();
    // A window opened on this second thread as mdi finds the frame of the application on the first
    // thread.
    long child = START([&](const std::vector<std::string>&) {
      Window c(WINDOW("Child").mdi());
      c.OPEN();
      childSeen = c.ref();
      Window box(WINDOW("Modal").modal());
      box.OPEN();
      EXPECT_EQ(box.ref().owner(), c.ref());
      EXPECT_FALSE(box.ref().frame());
      MESSAGE("Hello");
      box.CLOSE();
      c.CLOSE();
    });
    joinThread(child, 10s);
    frame.CLOSE();
  });
  ASSERT_TRUE(d.waitThreadEnd(t));
  ASSERT_TRUE(childSeen);
  EXPECT_EQ(childSeen.frame(), frameSeen);
  EXPECT_EQ(childSeen.owner(), frameSeen);
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 1u);
  // The one message call records the modal window as its owner.
  EXPECT_EQ(calls[0].owner.title(), "Modal");
}

TEST(Threads, AWindowDestroyedAwayFromItsThreadLeavesTheDesktop) {
  Installed in;
  std::unique_ptr<Window> w;
  std::atomic<bool> opened{false}, gone{false};
  std::thread owner([&] {
    w = std::make_unique<Window>(WINDOW("Orphan"));
    w->OPEN();
    opened = true;
    while (!gone) std::this_thread::sleep_for(1ms);
  });
  while (!opened) std::this_thread::sleep_for(1ms);
  // The Window is destroyed on the main thread while its own thread is still alive; the window
  // must still leave the open list and reach the backend's close.
  w.reset();
  gone = true;
  owner.join();
  EXPECT_TRUE(openWindows().empty());
  auto log = in.b->log();
  EXPECT_NE(std::find(log.begin(), log.end(), "close Orphan"), log.end());
}

TEST(Threads, AThreadLeavingTheRuntimeHasNoNumberAndFreesItsOwn) {
  TestDriver d;
  long seen = -1, inside = 0;
  std::thread robot([&] {
    // Inside the runtime the thread has a positive number; after leaveRuntime, THREAD() gives 0
    // and that number no longer counts as running.
    inside = THREAD();
    leaveRuntime();
    seen = THREAD();
  });
  robot.join();
  EXPECT_GT(inside, 0);
  EXPECT_EQ(seen, 0);
  EXPECT_FALSE(threadRunning(inside));
  // Such a thread still drives windows: POST to a numbered thread reaches it.
  std::atomic<long> got{0};
  long t = d.start("Target", [&] {
    Window w(WINDOW("Target"));
    w.OPEN();
    while (w.ACCEPT())
      if (EVENT() == EVENT_User) {
        got = EVENT();
        break;
      }
    w.CLOSE();
  });
  ASSERT_TRUE(d.waitWindow("Target"));
  std::thread poster([&] {
    leaveRuntime();
    // A post addressed to thread t is delivered, while the one without a thread has no queue to go
    // to.
    POST(EVENT_User, 0, t);
    POST(EVENT_User);  // no queue of its own: dropped
  });
  poster.join();
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(got, EVENT_User);
}

}  // namespace
