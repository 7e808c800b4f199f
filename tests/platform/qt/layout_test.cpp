// What a window's declaration says about places, alignment and style, as the
// desktop draws it; and the focus the program asks for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

enum { Tool1 = 1, Tool8 = 8, Columns, Centred, Sheet1, Tab1, OnTab, Prompt1, Name, Ok };

struct Layout {
  qtui::GuiTestDriver d;
  String<20> name;
  long thread = 0;
  WindowRef w;

  Layout() {
    thread = d.start("Layout", [this] {
      std::vector<ControlDecl> tools;
      for (long k = Tool1; k <= Tool8; ++k)
        tools.push_back(BUTTON(k, "Tool " + std::to_string(k)).at(static_cast<double>((k - 1) * 30), 0, 30, 12));
      WindowDecl decl = WINDOW("Layout").at(0, 0, 250, 150).controls({
          LIST(Columns).at(4, 4, 130, 40).from("a|b").format("40R(2)|M~Qty~40C(2)|M~Mid~40L(2)|M~Name~"),
          STRING(Centred, "Centred").at(140, 4, 100, 10).center(),
          SHEET(Sheet1, {TAB(Tab1, "Red", {STRING(OnTab, "On the tab").at(144, 30)}).font(std::nullopt, std::nullopt, COLOR_Red)})
              .at(140, 20, 100, 40),
          PROMPT(Prompt1, "&Name:").at(4, 70),
          ENTRY(Name, "@s20").at(40, 70, 80, 10).use(name),
          BUTTON(Ok, "&OK").at(40, 90, 40, 14),
      });
      decl.toolControls = tools;
      Window win(decl);
      win.OPEN();
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_OpenWindow) win.SELECT(Name);
        if (EVENT() == EVENT_Accepted && FIELD() == Ok) win.SELECT(Name);  // refused: back to the name
      }
      win.CLOSE();
    });
    w = d.waitWindow("Layout");
  }
  ~Layout() {
    EXPECT_TRUE(d.close(w));
    EXPECT_TRUE(d.waitThreadEnd(thread));
  }
  // f's answer about the control's widget, read on the GUI thread.
  template <class F>
  auto read(long feq, F f) {
    decltype(f(nullptr)) out{};
    d.onWidget(w, feq, [&](QWidget* x) {
      if (x) out = f(x);
    });
    return out;
  }
};

TEST(DesktopLayout, DeclaredPlacesAlignmentsAndStylesAreDrawn) {
  Layout l;
  ASSERT_TRUE(l.w);
  // Every toolbar button where it was declared (30 x 12 units), none hidden behind an arrow.
  for (long k = Tool1; k <= Tool8; ++k) {
    EXPECT_TRUE(l.read(k, [](QWidget* x) { return x->isVisible(); })) << "tool " << k;
    EXPECT_EQ(l.read(k, [](QWidget* x) { return x->geometry(); }), QRect(static_cast<int>(k - 1) * 45, 0, 45, 20))
        << "tool " << k;
  }
  // Headers take their column's alignment.
  const std::vector<Qt::Alignment> headers = {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(l.read(Columns,
                     [i](QWidget* x) { return static_cast<QTreeWidget*>(x)->headerItem()->textAlignment(i); }) &
                  Qt::AlignHorizontal_Mask,
              static_cast<int>(headers[static_cast<std::size_t>(i)]))
        << "column " << i + 1;
  EXPECT_TRUE(l.read(Centred, [](QWidget* x) { return (static_cast<QLabel*>(x)->alignment() & Qt::AlignHCenter) != 0; }));
  EXPECT_EQ(l.read(Sheet1, [](QWidget* x) { return static_cast<QTabWidget*>(x)->tabBar()->tabTextColor(0); }),
            QColor(Qt::red));
  // A prompt's text is level with the text of the entry beside it.
  const int promptMiddle = l.read(Prompt1, [](QWidget* x) { return x->geometry().center().y(); });
  const int entryMiddle = l.read(Name, [](QWidget* x) { return x->geometry().center().y(); });
  EXPECT_EQ(promptMiddle, entryMiddle);
}

// OK refused: the program gives the focus back to the name, where it was
// before the click, and the person types there again.
TEST(DesktopLayout, TheFocusTheProgramGivesIsTakenEvenWhereItWasBefore) {
  Layout l;
  ASSERT_TRUE(l.w);
  ASSERT_TRUE(l.d.waitUntil([&] { return l.read(Name, [](QWidget* x) { return x->hasFocus(); }); }));
  ASSERT_TRUE(l.d.click(l.w, Ok));
  EXPECT_TRUE(l.d.waitUntil([&] { return l.read(Name, [](QWidget* x) { return x->hasFocus(); }); }));
}

}  // namespace
