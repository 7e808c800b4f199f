// Editing a list's cell in place on the desktop: a double click on the cell
// brings the program's entry over it, typing goes into it, Enter stores it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

enum { Editor = 1, List };

struct Row {
  String<10> lookup;
  String<10> replacement;
};

struct Browse {
  qtui::GuiTestDriver d;
  WindowRef w;
  long thread = 0;
  std::mutex mu;
  std::vector<std::string> stored;
  std::atomic<bool> touch{true};

  Browse() {
    thread = d.start("Browse", [this] {
      Queue<Row> q(&Row::lookup, &Row::replacement);
      for (auto [l, r] : {std::pair{"one", "un"}, {"two", "deux"}, {"three", "trois"}}) {
        q.lookup = l;
        q.replacement = r;
        q.ADD();
      }
      Window win(WINDOW("Browse").at(0, 0, 200, 100).controls({
          ENTRY(Editor, "@s10").at(0, 0, 20, 10).hide(),
          LIST(List).at(4, 4, 190, 90).from(q).format("80L~Lookup~@s10@80L~Replacement~@s10@").alrt(MouseLeft2),
      }));
      win.OPEN();
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_AlertKey && FIELD() == List && win.getLong(List, PROP_Column) == 2) {
          q.GET(win.CHOICE(List));
          win.set(List, PROP_Edit, Editor, 2);
          win.setUse(Editor, q.replacement);
          if (touch) win.set(Editor, PROP_Touched, 1L);
          win.SELECT(Editor);
        } else if (EVENT() == EVENT_Accepted && FIELD() == Editor) {
          {
            std::lock_guard lock(mu);
            stored.push_back(q.lookup.clip() + "=" + q.replacement.clip());
          }
          q.PUT();
          win.set(List, PROP_Edit, 0L, 2);
          win.SELECT(List);
        }
      }
      win.CLOSE();
    });
    w = d.waitWindow("Browse");
  }
  ~Browse() {
    if (w.isOpen()) d.close(w);
    d.waitThreadEnd(thread);
  }
  std::vector<std::string> rows() {
    std::lock_guard lock(mu);
    return stored;
  }
  // Whether the entry shows, with the focus, over the cell of the row and column.
  bool editorOver(long row, long column) {
    bool over = false;
    d.waitUntil([&] {
      qtui::Gui::instance()->now([&] {
        auto* e = qobject_cast<QLineEdit*>(qtui::Gui::instance()->widget(w.id(), Editor));
        auto* t = qobject_cast<QTreeWidget*>(qtui::Gui::instance()->widget(w.id(), List));
        if (!e || !t || !e->isVisible() || !e->hasFocus()) return;
        QRect cell = t->visualItemRect(t->topLevelItem(static_cast<int>(row - 1)));
        cell.setLeft(t->header()->sectionViewportPosition(static_cast<int>(column - 1)));
        cell.setWidth(t->header()->sectionSize(static_cast<int>(column - 1)));
        const QPoint middle = e->mapToGlobal(e->rect().center());
        over = QRect(t->viewport()->mapToGlobal(cell.topLeft()), cell.size()).contains(middle);
      });
      return over;
    });
    return over;
  }
};

TEST(DesktopListEdit, TheEntryOpensOverTheDoubleClickedCellAndEnterStoresWhatWasTyped) {
  Browse b;
  ASSERT_TRUE(b.d.doubleClick(b.w, List, 2, 2));
  ASSERT_TRUE(b.editorOver(2, 2));
  ASSERT_TRUE(b.d.typeKeys(b.w, 0, "zwei"));
  ASSERT_TRUE(b.d.key(b.w, 0, EnterKey));
  ASSERT_TRUE(b.d.waitUntil([&] { return b.rows() == std::vector<std::string>{"two=zwei"}; }));
  EXPECT_EQ(CLIP(b.w.cell(List, 2, 2)), "zwei");
  EXPECT_EQ(b.w.get(Editor, PROP_Visible), "");
}

// A touched entry is stored by Enter though nothing was typed; an untouched one is not.
TEST(DesktopListEdit, EnterStoresATouchedEntryThatWasNotTypedInto) {
  for (bool touch : {true, false}) {
    SCOPED_TRACE(touch);
    Browse b;
    b.touch = touch;
    ASSERT_TRUE(b.d.doubleClick(b.w, List, 1, 2));
    ASSERT_TRUE(b.editorOver(1, 2));
    ASSERT_TRUE(b.d.key(b.w, 0, EnterKey));
    if (touch) ASSERT_TRUE(b.d.waitUntil([&] { return b.rows() == std::vector<std::string>{"one=un"}; }));
    else EXPECT_TRUE(b.rows().empty());
  }
}

}  // namespace
