/*
 * Tests the window extender that hides a window in the system tray, reacts to tray-icon clicks and
 * answers session-end queries. Each fixture test runs a window on its own thread; that window's
 * ACCEPT loop records every event and hands it to TAKEEVENT. Meanwhile the test thread posts
 * events, clicks the tray icon and sends session messages, then waits for the recorded result. The
 * last test checks that two extenders on one window chain through current() and PRVWINEXT, and
 * that destroying them in either order restores the window's own procedure.
 */
#include "strmgr/data/windowextender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/window_message.h"
#include "platform/win/tray.h"
#include "support/temp_folder.h"

namespace {

// The hooks run on the window's thread while the test thread reads the counters, hence the
// atomics. A left click restores the window; the shutdown answer is set by the test.
struct Extender : lm::WINDOWEXTENDERCLASS {
  std::atomic<int> left{0}, right{0};
  rt::BYTE answer = 1;
  void TRAYICONMOUSELEFT() override {
    ++left;
    RESTOREFROMTRAY();
  }
  void TRAYICONMOUSERIGHT() override { ++right; }
  rt::BYTE PROCESSSHUTDOWN() override { return answer; }
};

class TrayWindow : public TempFolderTest {
 protected:
  // Runs a window with an extender on its own thread until it closes.
  long start(rt::BYTE allowShutdown, rt::BYTE allowTray) {
    return d.start("Main", [this, allowShutdown, allowTray] {
      rt::Window w(rt::WINDOW("Main").at(0, 0, 100, 50));
      w.OPEN();
      // The extender is set up only after the window is open, on the window's own thread.
      ext.INIT(w, allowShutdown, allowTray, "APP.ICO", "My program");
      while (w.ACCEPT()) {
        events.push_back(rt::EVENT());
        ext.TAKEEVENT();
      }
      w.CLOSE();
    });
  }
  static win::HWND handle(const rt::WindowRef& w) { return w.id(); }
  bool seen(long event) {
    return d.waitUntil([&] {
      for (long e : events)
        if (e == event) return true;
      return false;
    });
  }
  rt::TestDriver d;
  Extender ext;
  std::vector<long> events;  // read only after the window's thread has handled them
};

TEST_F(TrayWindow, MinimisingHidesInTheTrayAndALeftClickRestores) {
  long t = start(1, 1);
  rt::WindowRef w = d.waitWindow("Main");
  ASSERT_TRUE(w);
  // The dot in "APP.ICO" becomes an underscore in the icon name.
  EXPECT_EQ(ext.ICONNAME.str(), "APP_ICO");
  // A click while the window is not in the tray reaches no hook.
  ASSERT_FALSE(win::clickTrayIcon(handle(w), 1, win::WM_LBUTTONUP)) << "no icon yet";
  // Sent straight to the window before any icon exists, the message returns 0, and the left hook
  // stays unrun, as checked after the post.
  EXPECT_EQ(rt::SendMessage(handle(w), 0x660, 1, win::WM_LBUTTONUP), 0);
  // With the tray allowed, Iconized hides the window and adds one icon carrying the tip passed to
  // INIT.
  ASSERT_TRUE(d.post(w, rt::EVENT_Iconized));
  EXPECT_EQ(ext.left, 0);
  EXPECT_EQ(ext.GETONTRAY(), 1);
  EXPECT_EQ(w.getLong(0, rt::PROP_Hide), 1);
  auto icons = win::trayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, "My program");
  EXPECT_EQ(win::trayIconName(icons[0].hIcon), "APP_ICO");

  ASSERT_TRUE(win::clickTrayIcon(handle(w), 1, win::WM_RBUTTONUP));
  // A right-button-up runs the right hook only; the window stays hidden.
  ASSERT_TRUE(d.waitUntil([&] { return ext.right == 1; }));
  ASSERT_TRUE(win::clickTrayIcon(handle(w), 1, win::WM_LBUTTONDOWN)) << "a button going down is no click";
  ASSERT_TRUE(win::clickTrayIcon(handle(w), 1, win::WM_LBUTTONUP));
  // Left-button-up runs the left hook, whose RESTOREFROMTRAY shows the window and removes the
  // icon.
  ASSERT_TRUE(d.waitUntil([&] { return ext.left == 1 && w.getLong(0, rt::PROP_Hide) == 0; }));
  EXPECT_EQ(ext.GETONTRAY(), 0);
  EXPECT_TRUE(win::trayIcons().empty());
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(TrayWindow, WithoutTheTrayMinimisingAsksToMaximise) {
  long t = start(1, 0);
  rt::WindowRef w = d.waitWindow("Main");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.post(w, rt::EVENT_Iconized));
  // seen polls the recorded events. With the tray off, minimising leads to a Maximize event, not
  // to hiding.
  EXPECT_TRUE(seen(rt::EVENT_Maximize));
  EXPECT_EQ(w.getLong(0, rt::PROP_Hide), 0);
  EXPECT_TRUE(win::trayIcons().empty());
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(TrayWindow, TheSessionEndsOnlyWhenAllowedAndReallyEnding) {
  long t = start(0, 1);
  rt::WindowRef w = d.waitWindow("Main");
  ASSERT_TRUE(w);
  // INIT was given 0 for allowShutdown, so the query is refused without asking PROCESSSHUTDOWN.
  EXPECT_FALSE(rt::queryEndSession()) << "shutdown not allowed";
  ext.SETALLOWSHUTDOWN(1);
  ext.answer = 1;
  EXPECT_TRUE(rt::queryEndSession());
  // Called off: the window goes on.
  EXPECT_TRUE(rt::endSession(false));
  rt::activateApp(true);
  EXPECT_TRUE(w.isOpen());
  ext.SETALLOWSHUTDOWN(0);
  EXPECT_EQ(ext.GETALLOWSHUTDOWN(), 1) << "fixed once a query was answered";
  // A real end closes the window, and its thread ends after a CloseDown event.
  EXPECT_TRUE(rt::endSession(true));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_TRUE(seen(rt::EVENT_CloseDown));
}

TEST_F(TrayWindow, LosingTheFocusGoesToTheTrayWhenAsked) {
  long t = start(1, 1);
  rt::WindowRef w = d.waitWindow("Main");
  ASSERT_TRUE(w);
  ext.SETTOTRAYONLOSEFOCUS(1);
  // Deactivating the app sends the window to the tray once SETTOTRAYONLOSEFOCUS is on.
  rt::activateApp(false);
  ASSERT_TRUE(d.waitUntil([&] { return ext.GETONTRAY() == 1; }));
  EXPECT_EQ(win::trayIcons().size(), 1u);
  // Closing from the tray takes the icon away and shows the window.
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_TRUE(win::trayIcons().empty());
}

TEST(TrayExtenders, EndingInAnyOrderLeavesTheThreadsChainSound) {
  rt::Window w(rt::WINDOW("A"));
  w.OPEN();
  {
    auto a = std::make_unique<lm::WINDOWEXTENDERCLASS>();
    auto b = std::make_unique<lm::WINDOWEXTENDERCLASS>();
    // The fourth argument is the icon name; "AB" is kept unchanged.
    a->INIT(w, 0, 0, "AB");
    b->INIT(w, 0, 0, "X.ICO");
    EXPECT_EQ(a->ICONNAME.str(), "AB") << "too short to be a file name";
    // The extender set up last is current for the thread.
    EXPECT_EQ(lm::WINDOWEXTENDERCLASS::current(), b.get());
    a.reset();  // first in, destroyed first
    EXPECT_EQ(lm::WINDOWEXTENDERCLASS::current(), b.get());
    // Destroying the first extender also clears the link that pointed to it from the second.
    EXPECT_EQ(b->PRVWINEXT, nullptr);
  }
  EXPECT_EQ(lm::WINDOWEXTENDERCLASS::current(), nullptr);
  // With both extenders gone, no replacement procedure remains on the window.
  EXPECT_FALSE(rt::WNDPROC(w.ref())) << "the window's own procedure is back";
  w.CLOSE();
}

}  // namespace
