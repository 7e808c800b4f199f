// Lists a program shapes at run time and reads the mouse on: mark mode bound
// to a queue field, the mouse's place at a click, a column given an icon, a
// width and a header after the window opened, and the key code a program sets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/queue.h"
#include "platform/rt/system.h"
#include "platform/rt/types.h"
#include "platform/rt/window.h"
#include "platform/rt/windowbackend.h"

namespace {

using namespace rt;

enum { List = 1, Other };

struct Row {
  String<10> name;
  long icon = 0;
  String<6> kind;
  BYTE mark = 0;
};

struct Seen {
  long event, feq, keycode, mouseX, mouseY;
};

// A window with a list over three rows, in mark mode when asked; it records
// each event with the mouse's place, and runs `program` on EVENT:User.
struct Marks {
  std::shared_ptr<HeadlessBackend> backend = std::make_shared<HeadlessBackend>();
  TestDriver d;
  std::mutex mu;
  std::vector<Seen> seen;
  std::function<void(Window&, Queue<Row>&)> program;
  WindowRef w;
  long thread = 0;

  explicit Marks(bool markMode) {
    setBackend(backend);
    thread = d.start("Marks", [this, markMode] {
      Queue<Row> q(&Row::name, &Row::icon, &Row::kind, &Row::mark);
      for (auto n : {"one", "two", "three"}) {
        q.name = n;
        q.icon = 2;
        q.kind = "k";
        q.ADD();
      }
      ControlDecl list = LIST(List).at(20, 10, 150, 60).format("40L(2)|M@s10@60L~Name~@s10@#1#");
      if (markMode) list.mark(q, &Row::mark);
      else list.from(q);
      Window win(WINDOW("Marks").at(0, 0, 200, 100).controls({list, BUTTON(Other, "Other").at(20, 80, 40, 12)}));
      win.OPEN();
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_OpenWindow) continue;
        if (EVENT() == EVENT_User) {
          if (program) program(win, q);
          continue;
        }
        std::lock_guard lock(mu);
        seen.push_back({EVENT(), FIELD(), KEYCODE(), MOUSEX(), MOUSEY()});
      }
      win.CLOSE();
    });
    w = d.waitWindow("Marks");
  }
  ~Marks() {
    if (w.isOpen()) {
      d.post(w, EVENT_CloseWindow);
      d.waitThreadEnd(thread);
    }
    setBackend(nullptr);
  }
  std::vector<Seen> events() {
    std::lock_guard lock(mu);
    auto r = seen;
    seen.clear();
    return r;
  }
  bool run(std::function<void(Window&, Queue<Row>&)> f) {
    program = std::move(f);
    return d.post(w, EVENT_User);
  }
  std::vector<long> marked() {
    auto s = backend->snapshot(w);
    return s && s->find(List) ? s->find(List)->marked : std::vector<long>{};
  }
};

TEST(ListMarks, ClickAndSpaceToggleTheMarkFieldAndMarkedRowsShow) {
  Marks m(true);
  ASSERT_TRUE(m.w);
  ASSERT_TRUE(m.d.click(m.w, List, 2, 1));
  EXPECT_EQ(m.marked(), (std::vector<long>{2}));
  ASSERT_TRUE(m.d.pressKey(m.w, DownKey));
  ASSERT_TRUE(m.d.pressKey(m.w, SpaceKey));
  EXPECT_EQ(m.marked(), (std::vector<long>{2, 3}));
  ASSERT_TRUE(m.d.click(m.w, List, 2, 2));  // a second click takes the mark off
  EXPECT_EQ(m.marked(), (std::vector<long>{3}));
  ASSERT_TRUE(m.d.click(m.w, List, 0, 1, LISTZONE_Header));  // the header marks nothing
  ASSERT_TRUE(m.d.rightClick(m.w, List, 1, 1));              // nor does the right button
  EXPECT_EQ(m.marked(), (std::vector<long>{3}));
  // The program reads the marks in its queue.
  std::vector<int> marks;
  ASSERT_TRUE(m.run([&](Window&, Queue<Row>& q) {
    for (long i = 1; i <= q.RECORDS(); ++i) {
      q.GET(i);
      marks.push_back(q.mark);
    }
  }));
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 1}));
}

TEST(ListMarks, AListOutOfMarkModeMarksNothing) {
  Marks m(false);
  ASSERT_TRUE(m.w);
  ASSERT_TRUE(m.d.click(m.w, List, 2, 1));
  ASSERT_TRUE(m.d.pressKey(m.w, SpaceKey));
  EXPECT_TRUE(m.marked().empty());
}

TEST(ListMouse, AClickGivesTheMousesPlaceInsideTheRowAndColumn) {
  Marks m(false);
  ASSERT_TRUE(m.w);
  ASSERT_TRUE(m.d.click(m.w, List, 2, 2));
  ASSERT_TRUE(m.d.click(m.w, List, 0, 1, LISTZONE_Header));
  ASSERT_TRUE(m.d.click(m.w, Other));
  auto e = m.events();
  ASSERT_EQ(e.size(), 2u);  // the list has the focus already; the header gives no event
  const Seen& row = e[0];
  EXPECT_EQ(row.event, EVENT_NewSelection);
  EXPECT_GE(row.mouseX, 20 + 40);  // in column 2, past column 1's 40 units
  EXPECT_LT(row.mouseX, 20 + 150);
  EXPECT_GT(row.mouseY, 10 + 10);  // below the header, in the second row
  EXPECT_LT(row.mouseY, 10 + 60);
  EXPECT_EQ(m.w.getLong(List, PROPLIST_MouseDownRow), 0);
  EXPECT_EQ(m.w.getLong(List, PROPLIST_MouseDownZone), LISTZONE_Header);
  const Seen& button = e.back();
  EXPECT_EQ(button.feq, Other);
  EXPECT_GE(button.mouseX, 20);
  EXPECT_LT(button.mouseX, 60);
  EXPECT_GE(button.mouseY, 80);
  EXPECT_LT(button.mouseY, 92);
}

TEST(ListColumns, IconWidthHeaderAndBorderChangeAtRunTime) {
  Marks m(false);
  ASSERT_TRUE(m.w);
  EXPECT_EQ(CLIP(m.w.cell(List, 1, 2)), "one");
  ASSERT_TRUE(m.run([](Window& w, Queue<Row>&) {
    w.set(List, PROPLIST_Header, "", 1);  // no header: stays without one
    w.set(List, PROPLIST_Width, 11, 1);
    w.set(List, PROPLIST_Icon, 1, 1);
    w.set(List, PROPLIST_IconTrn, 1, 1);
    w.set(List, PROPLIST_RightBorder, 0, 1);
    w.set(List, PROPLIST_Header, "Named", 2);
    w.set(List, PROP_IconList, "~BOXCHECK.ICO", 1);
  }));
  EXPECT_EQ(m.w.getLong(List, PROPLIST_Width, 1), 11);
  EXPECT_EQ(m.w.get(List, PROPLIST_Icon, 1), "1");
  EXPECT_EQ(m.w.get(List, PROPLIST_IconTrn, 1), "1");
  EXPECT_EQ(m.w.get(List, PROPLIST_RightBorder, 1), "");
  EXPECT_EQ(m.w.get(List, PROPLIST_Header, 2), "Named");
  EXPECT_EQ(m.w.get(List, PROP_Format), "11L(2)JM@s10@60L~Named~@s10@#1#");
  // The column shows its icon from the queue field after its own.
  ASSERT_TRUE(m.run([](Window&, Queue<Row>&) {}));
  auto s = m.backend->snapshot(m.w);
  ASSERT_TRUE(s && s->find(List));
  ASSERT_EQ(s->find(List)->icons.size(), 3u);
  EXPECT_EQ(s->find(List)->icons[0][0], "2");
  ASSERT_TRUE(m.run([](Window& w, Queue<Row>&) { w.set(List, PROPLIST_Icon, 0, 1); }));
  EXPECT_EQ(m.w.get(List, PROPLIST_Icon, 1), "");
  EXPECT_EQ(m.w.get(List, PROP_Format), "11L(2)M@s10@60L~Named~@s10@#1#");
}

TEST(KeyCodes, SetKeyCodeAndPostedEventsKeepTheKey) {
  Marks m(false);
  ASSERT_TRUE(m.w);
  ASSERT_TRUE(m.run([](Window&, Queue<Row>&) {
    SETKEYCODE(MouseRight);
    POST(EVENT_Accepted, Other);
  }));
  ASSERT_TRUE(m.d.waitUntil([&] {
    std::lock_guard lock(m.mu);
    return !m.seen.empty();
  }));
  auto e = m.events();
  EXPECT_EQ(e[0].feq, Other);
  EXPECT_EQ(e[0].keycode, MouseRight);
}

TEST(Cursor, TheBackendHearsTheWaitCursor) {
  struct Watching : HeadlessBackend {
    std::vector<std::string> cursors;
    void cursorChanged(std::string_view c) override { cursors.emplace_back(c); }
  };
  auto b = std::make_shared<Watching>();
  setBackend(b);
  SETCURSOR(CURSOR_Wait);
  EXPECT_EQ(currentCursor(), CURSOR_Wait);
  SETCURSOR();
  setBackend(nullptr);
  EXPECT_EQ(b->cursors, (std::vector<std::string>{"~Wait", ""}));
}

}  // namespace
