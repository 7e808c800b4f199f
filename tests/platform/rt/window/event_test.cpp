#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/rt/clock.h"
#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/queue.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "platform/rt/window_detail.h"

namespace {

using namespace rt;

// A progress window fed by its timer, as a load in batches runs: each timer
// event reads a tenth and moves the bar; at 100 % the window closes.
TEST(Events, TimerDrivenWindowRunsToCompletionOnTheManualClock) {
  auto clk = std::make_shared<ManualClock>(1000000);
  setClock(clk);
  enum { LPROGRESS = 1, STRING1 };
  long pct = 0;
  Window w(WINDOW("Loading File").icon("Lion.ico").timer(10).controls({
      PROGRESS(LPROGRESS).range(0, 100).use(pct),
      STRING(STRING1, "VX Lingmark"),
  }));
  w.OPEN();
  std::vector<long> events;
  while (w.ACCEPT()) {
    events.push_back(EVENT());
    if (EVENT() != EVENT_Timer) continue;
    pct += 10;
    if (pct >= 100) POST(EVENT_CloseWindow);
  }
  EXPECT_EQ(w.get(LPROGRESS, PROP_Progress), "100");
  w.CLOSE();
  setClock(nullptr);
  ASSERT_EQ(events.size(), 12u);
  EXPECT_EQ(events.front(), EVENT_OpenWindow);
  EXPECT_EQ(events.back(), EVENT_CloseWindow);
  EXPECT_EQ(clk->nowMs(), 1000000 + 10 * 100);  // ten ticks of a tenth of a second, none of them waited for
}

TEST(Events, PostAndNotifyAcrossThreads) {
  TestDriver d;
  std::atomic<long> userEvent{0}, userField{0}, code{0}, sender{0}, param{0};
  long t = d.start("Receiver", [&] {
    Window w(WINDOW("Receiver"));
    w.OPEN();
    while (w.ACCEPT()) {
      long c, s, p;
      if (EVENT() >= EVENT_User) {
        userField = FIELD();
        userEvent = EVENT();
      } else if (NOTIFICATION(c, &s, &p)) {
        sender = s;
        param = p;
        code = c;
      }
    }
    w.CLOSE();
  });
  ASSERT_TRUE(d.waitWindow("Receiver"));
  POST(EVENT_User + 1, 5, t);
  ASSERT_TRUE(d.waitUntil([&] { return userEvent == EVENT_User + 1; }));
  EXPECT_EQ(userField, 5);
  NOTIFY(7, t, 99);
  ASSERT_TRUE(d.waitUntil([&] { return code == 7; }));
  EXPECT_EQ(sender, THREAD());
  EXPECT_EQ(param, 99);
  POST(EVENT_CloseWindow, 0, t);
  EXPECT_TRUE(d.waitThreadEnd(t));
}

// The language chooser's window: a list of languages with icons, a check box
// and OK; Enter on the list (an alert key) or OK picks the highlighted row.
TEST(Events, ModalListWindowDrivenLikeAUser) {
  struct Lang {
    String<120> LANGUAGE;
    long ICONNO = 0;
  };
  enum { LIST = 1, DEFAULTCK, SELECT };
  TestDriver d;
  std::string picked;
  long defaultCk = 0;
  std::vector<long> seen;
  long t = d.start("LMInit", [&] {
    Queue<Lang> q(&Lang::LANGUAGE, &Lang::ICONNO);
    for (auto n : {"English", "Deutsch", "Fran\xe7" "ais"}) {
      q.LANGUAGE = n;
      q.ICONNO = q.RECORDS() + 1;
      q.ADD();
    }
    Window w(WINDOW().controls({
        rt::LIST(LIST).at(4, 4, 120, 60).from(q).format("20L(2)|_MJ").alrt(EnterKey),
        CHECK(DEFAULTCK, "Save Selection As Default").use(defaultCk),
        BUTTON(SELECT, "OK"),
    }));
    w.OPEN();
    for (long i = 1; i <= q.RECORDS(); ++i) w.set(LIST, PROP_IconList, "lang" + std::to_string(i) + ".ico", i);
    w.SELECT(LIST, 1);
    while (w.ACCEPT()) {
      seen.push_back(EVENT());
      if ((FIELD() == LIST && EVENT() == EVENT_AlertKey) || (FIELD() == SELECT && EVENT() == EVENT_Accepted)) {
        q.GET(w.CHOICE(LIST));
        picked = q.LANGUAGE.clip();
        POST(EVENT_CloseWindow);
      }
    }
    w.CLOSE();
  });
  WindowRef w = d.waitWindow("LMInit");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(LIST, PROP_IconList, 2), "lang2.ico");
  EXPECT_EQ(w.cell(LIST, 3), "Fran\xe7" "ais");
  ASSERT_TRUE(d.press(w, DEFAULTCK));
  ASSERT_TRUE(d.select(w, LIST, 2));
  EXPECT_FALSE(d.key(w, LIST, F1Key));  // not alerted: nothing happens
  ASSERT_TRUE(d.key(w, LIST, EnterKey));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(picked, "Deutsch");
  EXPECT_EQ(defaultCk, 1);
  EXPECT_EQ(seen.front(), EVENT_OpenWindow);
  EXPECT_NE(std::find(seen.begin(), seen.end(), EVENT_NewSelection), seen.end());
}

TEST(Events, TypedValuesReachUseVariablesBeforeTheEvent) {
  enum { Name = 1, Age, Kind, KindA, KindB, Ok };
  TestDriver d;
  String<10> name;
  long age = 0;
  String<1> kind = "A";
  std::string seenName;
  long t = d.start("Form", [&] {
    Window w(WINDOW("Form").controls({
        ENTRY(Name, "@s10").use(name),
        ENTRY(Age, "@n3").use(age),
        OPTION(Kind, "Kind", {RADIO(KindA, "A"), RADIO(KindB, "B")}).use(kind),
        BUTTON(Ok, "OK").disable(),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
      if (EVENT() == EVENT_Accepted && FIELD() == Name) {
        seenName = name.clip();
        w.ENABLE(Ok);
      }
      if (EVENT() == EVENT_Accepted && FIELD() == Ok) break;
    }
    w.CLOSE();
  });
  WindowRef w = d.waitWindow("Form");
  ASSERT_TRUE(w);
  EXPECT_FALSE(d.press(w, Ok));  // disabled: the user cannot press it
  ASSERT_TRUE(d.type(w, Name, "Smith"));
  EXPECT_EQ(seenName, "Smith");
  ASSERT_TRUE(d.type(w, Age, "42"));
  ASSERT_TRUE(d.press(w, KindB));
  EXPECT_EQ(w.get(Kind, PROP_Selected), "2");
  ASSERT_TRUE(d.press(w, Ok));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(age, 42);
  EXPECT_EQ(kind, "B");
}

TEST(TestDriver, TimesOutCleanlyOnAWindowThatNeverCloses) {
  TestDriver d;
  long t = d.start("Stubborn", [] {
    Window w(WINDOW("Stubborn"));
    w.OPEN();
    while (w.ACCEPT())
      if (EVENT() == EVENT_CloseWindow) CYCLE();
    w.CLOSE();
  });
  WindowRef w = d.waitWindow("Stubborn");
  ASSERT_TRUE(w);
  // Only the waits meant to give up have a short time-out: a busy machine
  // may take longer than that to open a window or end a thread.
  const auto normal = d.timeout();
  d.setTimeout(std::chrono::milliseconds(200));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(d.close(w));  // the close was refused; the wait gives up
  EXPECT_FALSE(d.waitWindow("Never Opened"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, normal) << "the waits gave up at their own time-out";
  d.setTimeout(normal);
  EXPECT_TRUE(w.isOpen());
  d.abandon(t);
  EXPECT_TRUE(d.waitThreadEnd(t));
  EXPECT_FALSE(w.isOpen());
}

// A window that stopped being open is still listed for a moment while its
// thread takes it away. Here one is held in that state: the driver must look
// past it to the window of the same title opened next, and a wait for it to
// close lasts until it is off the list.
TEST(TestDriver, AWindowOnItsWayOutIsNeitherFoundNorClosedYet) {
  TestDriver d;
  const auto normal = d.timeout();
  d.setTimeout(std::chrono::milliseconds(300));  // for the two waits meant to give up
  Window leaving(WINDOW("Same"));
  auto& r = detail::registry();
  {
    std::lock_guard lock(r.mu);
    r.open.push_back(leaving.ref().state());
  }
  auto unlist = [&] {
    std::lock_guard lock(r.mu);
    std::erase(r.open, leaving.ref().state());
  };
  EXPECT_FALSE(d.waitWindow("Same"));
  EXPECT_FALSE(d.waitClosed(leaving.ref()));
  d.setTimeout(normal);

  enum { Ok = 1 };
  long t = d.start("Same", [] {
    Window w(WINDOW("Same").controls({BUTTON(Ok, "OK")}));
    w.OPEN();
    while (w.ACCEPT()) {
    }
    w.CLOSE();
  });
  WindowRef w = d.waitWindow("Same");
  ASSERT_TRUE(w);
  EXPECT_NE(w.id(), leaving.ref().id());
  EXPECT_TRUE(d.press(w, Ok));
  unlist();
  EXPECT_TRUE(d.waitClosed(leaving.ref()));
  ASSERT_TRUE(d.close(w));
  EXPECT_TRUE(d.waitThreadEnd(t));
}

// A driver that abandons a thread just as it ends, or an event posted to a
// thread that has ended, must not pass on to the next thread given the same
// number: its window would close the moment its ACCEPT began, or take a click
// nobody made.
TEST(TestDriver, ANumberGivenOutAgainStartsWithAFreshEventLoop) {
  enum { Ok = 1 };
  TestDriver d;
  THREAD();  // this thread's own number is taken before the one watched here
  long first = d.start("Brief", [] {});
  ASSERT_TRUE(d.waitThreadEnd(first));
  d.abandon(first);
  POST(EVENT_Accepted, Ok, first);  // meant for the thread that is gone

  std::atomic<int> presses{0};
  long second = d.start("Next", [&] {
    Window w(WINDOW("Next").controls({BUTTON(Ok, "OK")}));
    w.OPEN();
    while (w.ACCEPT())
      if (EVENT() == EVENT_Accepted) ++presses;
    w.CLOSE();
  });
  ASSERT_EQ(second, first) << "the freed number is given out again";
  WindowRef w = d.waitWindow("Next");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, Ok));
  EXPECT_EQ(presses, 1);
  ASSERT_TRUE(d.close(w));
  EXPECT_TRUE(d.waitThreadEnd(second));
}

}  // namespace
