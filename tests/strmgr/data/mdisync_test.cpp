#include "strmgr/data/mdisync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "support/temp_folder.h"

namespace {

using MdiSync = TempFolderTest;

// Each procedure handles its open-window event once its window is active,
// one at a time; none of them hangs.
TEST_F(MdiSync, ChildrenOpenedFromSeveralThreadsEachOpenOnceWithoutAHang) {
  std::atomic<int> opened{0}, inside{0}, overlap{0};
  rt::TestDriver d;
  auto child = [&](std::string title) {
    return [&, title] {
      lm::MDISYNCHRONIZATION sync;
      rt::Window w(rt::WINDOW(title).at(0, 0, 80, 40).mdi());
      w.OPEN();
      int mine = 0;
      while (w.ACCEPT()) {
        if (sync.TAKEEVENT()) continue;
        if (rt::EVENT() == rt::EVENT_OpenWindow) {
          if (inside++ > 0) ++overlap;
          EXPECT_TRUE(w.getLong(0, rt::PROP_Active) || w.getLong(0, rt::PROP_Iconize)) << title;
          ++mine;
          ++opened;
          --inside;
        }
      }
      EXPECT_EQ(mine, 1) << title;
      EXPECT_EQ(sync.LOCKED, 0) << "the lock went back once the window was ready";
    };
  };
  long a = d.start("A", child("A")), b = d.start("B", child("B")), c = d.start("C", child("C"));
  ASSERT_TRUE(d.waitUntil([&] { return opened == 3; }));
  for (const char* title : {"A", "B", "C"}) {
    rt::WindowRef w = d.waitWindow(title);
    ASSERT_TRUE(w);
    // A later gain of focus is handled once the window is ready again.
    ASSERT_TRUE(d.post(w, rt::EVENT_GainFocus));
    ASSERT_TRUE(d.close(w)) << title;
  }
  for (long t : {a, b, c}) ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(overlap, 0);
}

TEST_F(MdiSync, AfterTheCloseIsPostedAgainEverythingPasses) {
  rt::TestDriver d;
  std::atomic<int> gains{0};
  std::atomic<bool> passedAfterClose{false};
  long t = d.start("A", [&] {
    lm::MDISYNCHRONIZATION sync;
    rt::Window w(rt::WINDOW("A").at(0, 0, 80, 40));
    w.OPEN();
    while (w.ACCEPT()) {
      if (sync.TAKEEVENT()) continue;
      if (rt::EVENT() == rt::EVENT_GainFocus) ++gains;
      if (rt::EVENT() == rt::EVENT_CloseWindow) {
        // The close came back: from now on events pass at once.
        passedAfterClose = sync.CLOSEFLAG == 1 && sync.LOCKED == 0;
      }
    }
  });
  rt::WindowRef w = d.waitWindow("A");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_TRUE(passedAfterClose);
}

}  // namespace
