// A list on the desktop in mark mode and under the mouse: a click marks a
// row (shown selected), the space bar too, and the program hears where the
// mouse went down (row, column, its place). A control's KEY presses it from
// anywhere; the wait cursor shows.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTreeWidget>

#include <atomic>
#include <mutex>

#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/queue.h"
#include "platform/rt/system.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

enum { List = 1, Other };

struct Row {
  String<10> name;
  long icon = 0;
  BYTE mark = 0;
};

struct Clicks {
  qtui::GuiTestDriver d;
  std::mutex mu;
  long mouseX = -1, mouseY = -1, alerts = 0, pressed = 0;
  long thread = 0;
  WindowRef w;

  Clicks() {
    thread = d.start("Marks", [this] {
      Queue<Row> q(&Row::name, &Row::icon, &Row::mark);
      for (auto n : {"one", "two", "three"}) {
        q.name = n;
        q.icon = 1;
        q.ADD();
      }
      Window win(WINDOW("Marks").at(0, 0, 200, 100).controls({
          LIST(List).at(20, 10, 150, 60).mark(q, &Row::mark).format("40L(2)|M@s10@60L~Name~@s10@#1#"),
          BUTTON(Other, "Other").at(20, 80, 40, 12).key(ShiftKey(F1Key + 1)),
      }));
      win.OPEN();
      win.ALERT(MouseLeft);
      win.set(List, PROPLIST_Icon, 1, 1);
      win.set(List, PROP_IconList, "~BOXCHECK.ICO", 1);
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_Accepted && FIELD() == Other) {
          std::lock_guard lock(mu);
          ++pressed;
        }
        if (EVENT() != EVENT_AlertKey || KEYCODE() != MouseLeft) continue;
        std::lock_guard lock(mu);
        mouseX = MOUSEX();
        mouseY = MOUSEY();
        ++alerts;
      }
      win.CLOSE();
    });
    w = d.waitWindow("Marks");
  }
  ~Clicks() {
    if (w.isOpen()) d.close(w);
    d.waitThreadEnd(thread);
  }
  // The rows the widget shows selected.
  std::vector<int> shownSelected() {
    std::vector<int> rows;
    d.onWidget(w, List, [&](QWidget* wd) {
      auto* t = qobject_cast<QTreeWidget*>(wd);
      for (int r = 0; t && r < t->topLevelItemCount(); ++r)
        if (t->topLevelItem(r)->isSelected()) rows.push_back(r + 1);
    });
    return rows;
  }
};

TEST(DesktopLists, ClicksAndTheSpaceBarMarkRowsShownSelected) {
  Clicks c;
  ASSERT_TRUE(c.w);
  ASSERT_TRUE(c.d.click(c.w, List, 2, 2));
  ASSERT_TRUE(c.d.waitUntil([&] { return c.shownSelected() == std::vector<int>{2}; }));
  EXPECT_EQ(c.w.getLong(List, PROP_Selected), 2);
  ASSERT_TRUE(c.d.key(c.w, List, DownKey));
  ASSERT_TRUE(c.d.key(c.w, List, SpaceKey));
  ASSERT_TRUE(c.d.waitUntil([&] { return c.shownSelected() == std::vector<int>{2, 3}; }));
  ASSERT_TRUE(c.d.click(c.w, List, 2, 1));
  ASSERT_TRUE(c.d.waitUntil([&] { return c.shownSelected() == std::vector<int>{3}; }));
}

TEST(DesktopLists, TheProgramHearsWhereTheMouseWentDown) {
  Clicks c;
  ASSERT_TRUE(c.w);
  ASSERT_TRUE(c.d.click(c.w, List, 3, 1));
  ASSERT_TRUE(c.d.waitUntil([&] {
    std::lock_guard lock(c.mu);
    return c.alerts == 1;
  }));
  EXPECT_EQ(c.w.getLong(List, PROPLIST_MouseDownRow), 3);
  EXPECT_EQ(c.w.getLong(List, PROPLIST_MouseDownField), 1);
  EXPECT_EQ(c.w.getLong(List, PROPLIST_MouseDownZone), LISTZONE_Field);
  {
    std::lock_guard lock(c.mu);
    EXPECT_GE(c.mouseX, 20);
    EXPECT_LT(c.mouseX, 20 + 40);
    EXPECT_GT(c.mouseY, 10);
    EXPECT_LT(c.mouseY, 10 + 60);
  }
  ASSERT_TRUE(c.d.click(c.w, List, 0, 2));  // the header of column 2
  ASSERT_TRUE(c.d.waitUntil([&] { return c.w.getLong(List, PROPLIST_MouseDownZone) == LISTZONE_Header; }));
  EXPECT_EQ(c.w.getLong(List, PROPLIST_MouseDownRow), 0);
  EXPECT_EQ(c.w.getLong(List, PROPLIST_MouseDownField), 2);
}

TEST(DesktopKeys, AControlsKeyPressesItWhereverTheFocusIs) {
  Clicks c;
  ASSERT_TRUE(c.w);
  ASSERT_TRUE(c.d.key(c.w, List, ShiftKey(F1Key + 1)));
  EXPECT_TRUE(c.d.waitUntil([&] {
    std::lock_guard lock(c.mu);
    return c.pressed == 1;
  }));
}

TEST(DesktopCursor, TheWaitCursorShowsWhileAskedFor) {
  Clicks c;
  ASSERT_TRUE(c.w);
  auto waiting = [&] {
    bool on = false;
    c.d.onWidget(c.w, 0, [&](QWidget*) {
      on = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    return on;
  };
  SETCURSOR(CURSOR_Wait);
  EXPECT_TRUE(c.d.waitUntil(waiting));
  SETCURSOR();
  EXPECT_TRUE(c.d.waitUntil([&] { return !waiting(); }));
}

}  // namespace
