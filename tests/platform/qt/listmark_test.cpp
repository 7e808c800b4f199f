// A list on the desktop in mark mode and under the mouse: a click marks a
// row (shown selected), the space bar too, and the program hears where the
// mouse went down (row, column, its place); a page of a list is the rows it
// shows. A control's KEY presses it from anywhere; the wait cursor shows.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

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
    win.set(List, PROP_FontSize, 12);  // rows taller than the model would guess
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

// A program that pages a list by the rows it shows moves by the rows the
// desktop shows, whatever the model would make of the list's height: paging
// from the top to the bottom brings every row into view.
constexpr long kRows = 40;

TEST(DesktopLists, APageIsTheRowsTheListShows) {
  qtui::GuiTestDriver d;
  long t = d.start("Pages", [] {
    Queue<Row> q(&Row::name, &Row::icon, &Row::mark);
    for (long n = 1; n <= kRows; ++n) {
      q.name = "row " + std::to_string(n);
      q.icon = 1;
      q.ADD();
    }
    Window win(WINDOW("Pages").at(0, 0, 200, 120).controls({
        LIST(List).at(20, 10, 150, 100).from(q).format("[60L(2)|MI~Name~@s10@]|M~Names~").vscroll(),
    }));
    win.OPEN();
    win.set(List, PROP_IconList, "~BOXCHECK.ICO", 1);
    win.set(List, PROP_FontSize, 12);  // rows taller than the model would guess
    win.set(List, PROP_Alrt, PgDnKey, 1);
    win.set(List, PROP_Selected, 1);
    win.SELECT(List);
    while (win.ACCEPT())
      if (EVENT() == EVENT_AlertKey && KEYCODE() == PgDnKey)
        win.set(List, PROP_Selected, std::min(kRows, win.CHOICE(List) + win.rowsShown(List)));
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Pages");
  ASSERT_TRUE(w);
  std::vector<bool> seen(kRows + 1, false);
  auto look = [&] {
    d.onWidget(w, List, [&](QWidget* wd) {
      auto* tree = qobject_cast<QTreeWidget*>(wd);
      for (int r = 0; tree && r < tree->topLevelItemCount(); ++r)
        if (tree->viewport()->rect().contains(tree->visualItemRect(tree->topLevelItem(r))))
          seen[static_cast<std::size_t>(r + 1)] = true;
    });
  };
  for (int presses = 0; presses < kRows && w.getLong(List, PROP_Selected) < kRows; ++presses) {
    ASSERT_TRUE(d.waitUntil([&] {
      bool current = false;
      d.onWidget(w, List, [&](QWidget* wd) {
        auto* tree = qobject_cast<QTreeWidget*>(wd);
        current = tree->indexOfTopLevelItem(tree->currentItem()) + 1 == w.getLong(List, PROP_Selected);
      });
      return current;
    }));
    look();
    ASSERT_TRUE(d.key(w, List, PgDnKey));
  }
  ASSERT_EQ(w.getLong(List, PROP_Selected), kRows);
  ASSERT_TRUE(d.waitUntil([&] {
    look();
    return seen[kRows];
  }));
  for (long r = 1; r <= kRows; ++r) EXPECT_TRUE(seen[static_cast<std::size_t>(r)]) << "row " << r << " never shown";
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A plain list (not a page-loaded browse) pages by itself: PgDn and PgUp
// move the highlight by the rows it shows, down to the last row and back,
// and the program hears each new row.
TEST(DesktopLists, ThePlainListsOwnPagingMovesByTheRowsItShows) {
  qtui::GuiTestDriver d;
  long t = d.start("Own Pages", [] {
    Queue<Row> q(&Row::name, &Row::icon, &Row::mark);
    for (long n = 1; n <= kRows; ++n) {
      q.name = "row " + std::to_string(n);
      q.ADD();
    }
    Window win(WINDOW("Own Pages").at(0, 0, 200, 120).controls({
        LIST(List).at(20, 10, 150, 45).from(q).format("60L(2)|M~Name~@s10@").vscroll(),
    }));
    win.OPEN();
    win.set(List, PROP_Selected, 1);
    win.SELECT(List);
    while (win.ACCEPT()) {
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Own Pages");
  ASSERT_TRUE(w);
  // The rows the list shows whole now.
  auto whole = [&] {
    long n = 0;
    d.onWidget(w, List, [&](QWidget* wd) {
      auto* tree = qobject_cast<QTreeWidget*>(wd);
      for (int r = 0; tree && r < tree->topLevelItemCount(); ++r)
        n += tree->viewport()->rect().contains(tree->visualItemRect(tree->topLevelItem(r)));
    });
    return n;
  };
  for (long key : {PgDnKey, PgUpKey}) {
    const long end = key == PgDnKey ? kRows : 1;
    for (long at = key == PgDnKey ? 1 : kRows; at != end;) {
      const long shown = whole();
      ASSERT_GT(shown, 1);
      ASSERT_LT(shown, 10) << "a page of rows the list cannot show at once";
      at = key == PgDnKey ? std::min(kRows, at + shown) : std::max(1L, at - shown);
      ASSERT_TRUE(d.key(w, List, key));
      EXPECT_TRUE(d.waitUntil([&] { return w.getLong(List, PROP_Selected) == at; }))
          << "at " << w.getLong(List, PROP_Selected) << ", not " << at;
    }
  }
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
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
