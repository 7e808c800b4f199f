#include "strmgr/data/winq.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/rt/driver.h"
#include "platform/rt/equates.h"
#include "platform/rt/event.h"

namespace {

using namespace lm;

// A procedure as the libraries write one: it registers its window, refuses to
// run when its name is already open, and otherwise runs until it is closed,
// recording the user events it gets.
struct Procedure {
  std::atomic<int> initResult{-1};
  std::atomic<long> lastUserEvent{0};
  void run(const std::string& name) {
    VXWINQCT winq;
    rt::Window w(rt::WINDOW(name));
    w.OPEN();
    initResult = winq.INIT(VXWINQ, w, name);
    if (initResult == 1) {
      w.CLOSE();
      return;
    }
    while (w.ACCEPT())
      if (rt::EVENT() >= rt::EVENT_User) lastUserEvent = rt::EVENT();
    w.CLOSE();
  }
};

class Registry : public testing::Test {
 protected:
  void TearDown() override { VXWINQ.FREE(); }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (long i = 1; i <= VXWINQ.RECORDS(); ++i) out.push_back(VXWINQ.entry(i).PROCNAME);
    return out;
  }
};

TEST_F(Registry, RefusesASecondWindowOfOneProcedureAndPostsByName) {
  // This thread registers a window too: its number is taken first, so that it
  // is none of the started threads' numbers (a number is free again when its
  // thread ends).
  rt::THREAD();
  rt::TestDriver d;
  Procedure projects, files, second;
  long t1 = d.start("ProB", [&] { projects.run("ProB"); });
  ASSERT_TRUE(d.waitUntil([&] { return projects.initResult == 0; }));
  long t2 = d.start("FilB", [&] { files.run("FilB"); });
  ASSERT_TRUE(d.waitUntil([&] { return files.initResult == 0; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"PROB", "FILB"}));

  // Another case of the same name is the same procedure; its refused row goes with it.
  long t3 = d.start("PROB", [&] { second.run("PROB"); });
  ASSERT_TRUE(d.waitThreadEnd(t3));
  EXPECT_EQ(second.initResult, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"PROB", "FILB"}));
  EXPECT_EQ(VXWINQ.entry(1).THREAD, t1);

  VXWINQCT poster;
  EXPECT_EQ(poster.POST("ProB", rt::EVENT_User + 2), 0) << "an object that never registered posts nothing";
  rt::Window w(rt::WINDOW("Poster"));
  poster.INIT(VXWINQ, w, "Poster");
  EXPECT_EQ(poster.POST("prob", rt::EVENT_User + 2), 1);
  EXPECT_TRUE(d.waitUntil([&] { return projects.lastUserEvent == rt::EVENT_User + 2; }));
  EXPECT_EQ(poster.POST("Nobody", rt::EVENT_User + 2), 0);
  EXPECT_EQ(poster.TAKEEVENT(), 0);
  poster.KILL();

  EXPECT_EQ(poster.POST("FilB", rt::EVENT_CloseWindow), 1);
  EXPECT_EQ(poster.POST("ProB", rt::EVENT_CloseWindow), 1);
  ASSERT_TRUE(d.waitThreadEnd(t1));
  ASSERT_TRUE(d.waitThreadEnd(t2));
  EXPECT_EQ(VXWINQ.RECORDS(), 0);
}

// A window's identity is reused by the runtime; a finished procedure's object
// removed again must not take a later procedure's row with it.
TEST_F(Registry, AnObjectRemovesOnlyItsOwnRow) {
  rt::Window w(rt::WINDOW("Same window"));
  auto first = std::make_unique<VXWINQCT>();
  EXPECT_EQ(first->INIT(VXWINQ, w, "UT:SETUP"), 0);
  first->KILL();
  VXWINQCT later;
  EXPECT_EQ(later.INIT(VXWINQ, w, "UT:SETUP"), 0);
  first.reset();  // its destructor removes its row once more
  ASSERT_EQ(VXWINQ.RECORDS(), 1);
  EXPECT_EQ(VXWINQ.entry(1).WHND, later.WHND);

  VXWINQCT unbound;
  unbound.KILL();  // never registered: nothing
  EXPECT_EQ(VXWINQ.RECORDS(), 1);
}

}  // namespace
