// The window commands against the process's own windows.

#include "idetools/zevrin/zevrin_fixture.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"

namespace {

class WindowCommands : public ZevrinTest {
 protected:
  // A window titled "Target" running its event loop on a thread of its own;
  // it counts the close requests it was given.
  rt::WindowRef openTarget() {
    thread = driver->start("Target", [this] {
      rt::Window w(rt::WINDOW("Target").at(0, 0, 100, 40));
      w.OPEN();
      while (w.ACCEPT())
        if (rt::EVENT() == rt::EVENT_CloseWindow) ++closeRequests;
      w.CLOSE();
    });
    return driver->waitWindow("Target");
  }
  long thread = 0;
  std::atomic<int> closeRequests{0};
};

TEST_F(WindowCommands, ShowAndBringToFront) {
  auto w = openTarget();
  ASSERT_TRUE(w);
  EXPECT_EQ(zevrin({"SHOWWINDOW", "Target", "0"}), 0);
  EXPECT_EQ(w.get(0, rt::PROP_Hide), "1");
  EXPECT_EQ(zevrin({"SHOWWINDOW", "Target", "6"}), 0);
  EXPECT_EQ(w.get(0, rt::PROP_Hide), "");
  EXPECT_EQ(w.get(0, rt::PROP_Iconize), "1");
  // Trailing blanks of the title do not count.
  EXPECT_EQ(zevrin({"BRINGTOFRONT", "Target   "}), 0);
  EXPECT_EQ(w.get(0, rt::PROP_Iconize), "");
  EXPECT_EQ(w.get(0, rt::PROP_Active), "1");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"SHOWWINDOW Target 0  ", "SHOWWINDOW Target 6  ",
                                                  "BRINGTOFRONT Target   "}));
}

TEST_F(WindowCommands, CloseRequestsAndOtherMessages) {
  auto w = openTarget();
  ASSERT_TRUE(w);
  // Messages other than the close request do not cross to another program.
  EXPECT_EQ(zevrin({"SENDMESSAGE", "Target", "273", "1", "0"}), zevrin::kFailed);
  EXPECT_EQ(closeRequests, 0);
  EXPECT_EQ(zevrin({"SENDMESSAGE", "Target", "16", "0", "0"}), 0);
  EXPECT_EQ(closeRequests, 1);
  EXPECT_TRUE(driver->waitClosed(w));
  EXPECT_EQ(zevrin({"CLOSE", "Target", "0"}), zevrin::kFailed);
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "SENDMESSAGE Target 273 1 ",
                            "SENDMESSAGE Target 273 1 ERROR ********* 50: The request is not supported.",
                            "SENDMESSAGE Target 16 0 ",
                            "CLOSE Target 0  ",
                            "CLOSE Target 0  ERROR ********* \"Target\" not found.",
                        }));
}

TEST_F(WindowCommands, ClosingPolitelyOrByForce) {
  auto w = openTarget();
  ASSERT_TRUE(w);
  EXPECT_EQ(zevrin({"CLOSE", "Target", "0"}), 0);
  EXPECT_TRUE(driver->waitClosed(w));
  EXPECT_EQ(closeRequests, 1);
  EXPECT_TRUE(driver->waitThreadEnd(thread));

  // By force the window's task ends without being asked.
  closeRequests = 0;
  w = openTarget();
  ASSERT_TRUE(w);
  EXPECT_EQ(zevrin({"CLOSE", "Target", "1"}), 0);
  EXPECT_TRUE(driver->waitThreadEnd(thread));
  EXPECT_EQ(closeRequests, 0);
}

}  // namespace
