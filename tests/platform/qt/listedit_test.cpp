// Editing a list's cell in place on the desktop: a double click on the cell
// brings the program's entry over it, typing goes into it, Enter stores it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QScrollBar>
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
  String<1> hotKey;
};

struct Browse {
  qtui::GuiTestDriver d;
  WindowRef w;
  long thread = 0;
  std::mutex mu;
  std::vector<std::string> stored;
  std::atomic<bool> touch{true};

  // The list's width and format; its columns after the first are edited in place.
  explicit Browse(long listWidth = 190, std::string format = "80L~Lookup~@s10@80L~Replacement~@s10@") {
    thread = d.start("Browse", [this, listWidth, format] {
      Queue<Row> q(&Row::lookup, &Row::replacement, &Row::hotKey);
      for (auto [l, r] : {std::pair{"one", "un"}, {"two", "deux"}, {"three", "trois"}}) {
        q.lookup = l;
        q.replacement = r;
        q.hotKey = r;
        q.ADD();
      }
      Window win(WINDOW("Browse").at(0, 0, 200, 100).controls({
          ENTRY(Editor, "@s10").at(0, 0, 20, 10).hide(),
          LIST(List).at(4, 4, listWidth, 90).from(q).format(format).alrt(MouseLeft2).alrt(MouseRight2),
      }));
      win.OPEN();
      long editing = 0;
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_AlertKey && KEYCODE() == MouseRight2) {
          std::lock_guard lock(mu);
          stored.push_back("right2 on " + std::to_string(win.CHOICE(List)));
        } else if (EVENT() == EVENT_AlertKey && FIELD() == List && win.getLong(List, PROP_Column) >= 2) {
          editing = win.getLong(List, PROP_Column);
          q.GET(win.CHOICE(List));
          win.set(List, PROP_Edit, Editor, editing);
          if (editing == 2) win.setUse(Editor, q.replacement);
          else win.setUse(Editor, q.hotKey);
          if (touch) win.set(Editor, PROP_Touched, 1L);
          win.SELECT(Editor);
        } else if (EVENT() == EVENT_Accepted && FIELD() == Editor) {
          {
            std::lock_guard lock(mu);
            stored.push_back(q.lookup.clip() + "=" + q.replacement.clip());
          }
          q.PUT();
          win.set(List, PROP_Edit, 0L, editing);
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
  // Whether the entry is drawn wholly inside the list's rows.
  bool editorInsideList() {
    bool inside = false;
    qtui::Gui::instance()->now([&] {
      auto* e = qtui::Gui::instance()->widget(w.id(), Editor);
      auto* t = qobject_cast<QTreeWidget*>(qtui::Gui::instance()->widget(w.id(), List));
      if (!e || !t) return;
      const QRect rows(t->viewport()->mapToGlobal(QPoint(0, 0)), t->viewport()->size());
      inside = rows.contains(QRect(e->mapToGlobal(QPoint(0, 0)), e->size()));
    });
    return inside;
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

// A list narrower than its columns: the entry is drawn over its cell and
// inside the list, for a column cut by the list's right edge and for the last
// column, reached by scrolling the list to the right first. A click on a row
// keeps the list where it was scrolled.
TEST(DesktopListEdit, InANarrowListTheEntryIsDrawnOverItsCellInsideTheList) {
  for (long column : {2L, 3L}) {
    SCOPED_TRACE(column);
    Browse b(100, "40L~Lookup~@s10@80L~Replacement~@s10@12L~R~@s1@");
    auto across = [&](bool toTheEnd) {
      int value = 0;
      b.d.onWidget(b.w, List, [&](QWidget* list) {
        QScrollBar* bar = static_cast<QTreeWidget*>(list)->horizontalScrollBar();
        if (toTheEnd) bar->setValue(bar->maximum());
        value = bar->value();
      });
      return value;
    };
    const int scrolled = across(column == 3);
    ASSERT_TRUE(b.d.click(b.w, List, 2, column));
    ASSERT_TRUE(b.d.waitUntil([&] {
      bool shown = false;
      b.d.onWidget(b.w, List, [&](QWidget* list) {
        auto* t = static_cast<QTreeWidget*>(list);
        shown = t->currentItem() == t->topLevelItem(1);
      });
      return shown;
    }));
    EXPECT_EQ(across(false), scrolled);
    ASSERT_TRUE(b.d.doubleClick(b.w, List, 2, column));
    ASSERT_TRUE(b.editorOver(2, column));
    EXPECT_TRUE(b.editorInsideList());
  }
}

// A right double-click on a row is its own key (a popup's usual key), on that row.
TEST(DesktopListEdit, ARightDoubleClickIsAlertedOnTheRowUnderTheMouse) {
  Browse b;
  ASSERT_TRUE(b.d.rightDoubleClick(b.w, List, 3));
  EXPECT_TRUE(b.d.waitUntil([&] { return b.rows() == std::vector<std::string>{"right2 on 3"}; }));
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

namespace {

// A list whose first column carries its cells' colours and whose second is a tree.
// A text holding a line break (a translation's <13,10>) is shown on its row's one line.
TEST(DesktopList, ALineBreakInACellIsShownOnItsRowsOneLine) {
  enum { Texts = 1 };
  qtui::GuiTestDriver d;
  long t = d.start("Texts", [] {
    Window win(WINDOW("Texts").at(0, 0, 120, 60).controls({LIST(Texts).at(4, 4, 110, 50).from("\r\none|two|three")}));
    win.OPEN();
    while (win.ACCEPT()) {
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Texts");
  ASSERT_TRUE(w);
  // Qt grows a row (and with even heights, every row) for each line its text holds.
  QString first;
  qtui::Gui::instance()->now([&] {
    auto* tw = qobject_cast<QTreeWidget*>(qtui::Gui::instance()->widget(w.id(), Texts));
    if (tw && tw->topLevelItemCount() == 3) first = tw->topLevelItem(0)->text(0);
  });
  EXPECT_EQ(first, QString("  one"));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST(DesktopList, CellColoursAndTreeLevelsAreDrawn) {
  enum { Tree = 1 };
  struct Node {
    String<10> name;
    long text = COLOR_None, background = COLOR_None, selectedText = COLOR_None, selectedBackground = COLOR_None;
    String<10> node;
    long level = 1;
  };
  qtui::GuiTestDriver d;
  long t = d.start("Tree", [] {
    Queue<Node> q(&Node::name, &Node::text, &Node::background, &Node::selectedText, &Node::selectedBackground,
                  &Node::node, &Node::level);
    for (auto [name, bg, level] : {std::tuple{"a", COLOR_None, 1L}, {"b", 0x00FF00L, 2L}, {"c", COLOR_None, -2L},
                                   {"d", COLOR_None, 3L}, {"e", COLOR_None, 1L}}) {
      q.name = name;
      q.node = name;
      q.background = bg;
      q.text = bg == COLOR_None ? COLOR_None : 0x0000FFL;
      q.selectedBackground = bg == COLOR_None ? COLOR_None : 0xFF0000L;
      q.level = level;
      q.ADD();
    }
    Window win(WINDOW("Tree").at(0, 0, 200, 100).controls({
        LIST(Tree).at(4, 4, 190, 90).from(q).format("60L*~Name~@s10@80LT~Node~@s10@"),
    }));
    win.OPEN();
    while (win.ACCEPT()) {
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Tree");
  ASSERT_TRUE(w);
  struct Seen {
    QColor text, background, selectedBackground, drawn;
    std::vector<long> levels;
    std::vector<bool> children;
  } seen;
  qtui::Gui::instance()->now([&] {
    auto* tw = qobject_cast<QTreeWidget*>(qtui::Gui::instance()->widget(w.id(), Tree));
    ASSERT_TRUE(tw && tw->topLevelItemCount() == 5);
    QTreeWidgetItem* b = tw->topLevelItem(1);
    seen.text = b->foreground(0).color();
    seen.background = b->background(0).color();
    seen.selectedBackground = b->data(0, Qt::UserRole + 4).value<QColor>();
    // Right of the cell's text, as the screen shows it.
    const QRect cell = tw->visualItemRect(b);
    const QImage shot = tw->viewport()->grab().toImage();
    seen.drawn = shot.pixelColor(tw->header()->sectionSize(0) - 3, cell.center().y());
    for (int i = 0; i < 5; ++i) {
      seen.levels.push_back(tw->topLevelItem(i)->data(1, Qt::UserRole + 1).toLongLong());
      seen.children.push_back(tw->topLevelItem(i)->data(1, Qt::UserRole + 2).toBool());
    }
  });
  EXPECT_EQ(seen.text, QColor(255, 0, 0));
  EXPECT_EQ(seen.background, QColor(0, 255, 0));
  EXPECT_EQ(seen.selectedBackground, QColor(0, 0, 255));
  EXPECT_EQ(seen.drawn, QColor(0, 255, 0));
  EXPECT_EQ(seen.levels, (std::vector<long>{1, 2, -2, 3, 1}));
  EXPECT_EQ(seen.children, (std::vector<bool>{true, false, true, false, false}));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A tree whose roots are level 0 (as a set-up window numbers them) indents
// the level-1 rows under them, as one whose roots are level 1 indents its
// level-2 rows: a page's text starts a step right of a root's.
TEST(DesktopList, TreeRowsIndentBelowTheShallowestLevel) {
  enum { Tree = 1 };
  struct Page {
    String<20> text;
    long level = 0;
  };
  qtui::GuiTestDriver d;
  long t = d.start("Pages", [] {
    Queue<Page> q(&Page::text, &Page::level);
    for (auto [text, level] : {std::pair{"Setup", 0L}, {"Language", 1L}, {"Fonts", 1L}, {"About", 0L}}) {
      q.text = text;
      q.level = level;
      q.ADD();
    }
    Window win(WINDOW("Pages").at(0, 0, 120, 100).controls({LIST(Tree).at(4, 4, 110, 90).from(q).format("400L(2)T@s20@")}));
    win.OPEN();
    while (win.ACCEPT()) {
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Pages");
  ASSERT_TRUE(w);
  // Where each row's first pixel of ink stands (the first row is highlighted).
  std::vector<int> starts;
  qtui::Gui::instance()->now([&] {
    auto* tw = qobject_cast<QTreeWidget*>(qtui::Gui::instance()->widget(w.id(), Tree));
    ASSERT_TRUE(tw && tw->topLevelItemCount() == 4);
    const QImage shot = tw->viewport()->grab().toImage();
    for (int i = 0; i < 4; ++i) {
      const QRect r = tw->visualItemRect(tw->topLevelItem(i));
      int first = -1;
      for (int x = 0; x < shot.width() && first < 0; ++x)
        for (int y = r.top(); y <= r.bottom() && first < 0; ++y)
          if (shot.pixelColor(x, y).lightness() < 128) first = x;
      starts.push_back(first);
    }
  });
  ASSERT_EQ(starts.size(), 4u);
  // "Fonts" (a page) against "About" (a root without pages): neither draws a mark.
  EXPECT_GT(starts[2], starts[3] + 4) << starts[2] << " " << starts[3];
  EXPECT_EQ(starts[1], starts[2]);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A list whose height holds four rows and a half shows four whole rows,
// not half of a fifth: what is left is its blank foot.
TEST(DesktopList, AListShowsWholeRows) {
  qtui::GuiTestDriver d;
  long t = d.start("Rows", [] {
    Window win(WINDOW("Rows").at(0, 0, 120, 100).controls(
        {LIST(List).at(4, 4, 110, 50).from("one|two|three|four|five|six|seven|eight").format("60L(2)~Name~@s10@")}));
    win.OPEN();
    while (win.ACCEPT()) {
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Rows");
  ASSERT_TRUE(w);
  int area = 0, row = 0;
  d.onWidget(w, List, [&](QWidget* x) {
    auto* tw = qobject_cast<QTreeWidget*>(x);
    if (!tw) return;
    area = tw->viewport()->height();
    row = tw->visualItemRect(tw->topLevelItem(0)).height();
  });
  ASSERT_GT(row, 0);
  EXPECT_EQ(area % row, 0) << area << " over rows of " << row;
  EXPECT_GE(area / row, 2);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

}  // namespace
