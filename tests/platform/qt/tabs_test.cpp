// A tab's page holds every control declared on the tab, also those inside a
// group or an option there; a prompt declared two lines high wraps.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include <string>

#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"
#include "support/two_pages.h"

namespace {

using namespace rt;

// Field numbers shared by all four tests; First and Second are tabs in the first test but the Hide
// and Show buttons in the second, so a change here changes both.
enum { Sheet = 1, First, Long, Second, Choice, Radio1, Radio2, Box, Name, Ok };

TEST(DesktopTabs, ControlsInGroupsAndOptionsShowOnlyOnTheirTab) {
  qtui::GuiTestDriver d;
  String<20> name;
  String<1> choice{"1"};
  // d.start runs the program's code on a runtime thread of its own and returns that thread's
  // number, which waitThreadEnd uses at the end; name and choice are captured by reference and
  // bound to the entry and option with use().
  long thread = d.start("Tabs", [&] {
    Window win(WINDOW("Tabs").at(0, 0, 200, 120).controls({
        SHEET(Sheet, {TAB(First, "First",
                          {PROMPT(Long, "A text that is far too long to stand on one line of this narrow page.")
                               .at(8, 20, 100, 20)}),
                      TAB(Second, "Second",
                          {OPTION(Choice, "Choice",
                                  {RADIO(Radio1, "One").at(12, 30).value("1"), RADIO(Radio2, "Two").at(12, 42).value("2")})
                               .at(8, 20, 90, 40)
                               .use(choice),
                           GROUP(Box, "Box", {ENTRY(Name, "@s20").at(110, 30, 60).use(name)}).at(104, 20, 80, 30)})})
            .at(4, 4, 192, 90),
        BUTTON(Ok, "OK").at(150, 100, 40, 14),
    }));
    win.OPEN();
    while (win.ACCEPT()) {
      if (EVENT() == EVENT_Accepted && FIELD() == Ok) break;
    }
    win.CLOSE();
  });
  // waitWindow waits until a window with this title is open; an empty ref means it never appeared,
  // so nothing after it can run.
  WindowRef w = d.waitWindow("Tabs");
  ASSERT_TRUE(w);
  // isVisible is true only when the widget and all its ancestors are shown, so a control on a page
  // that is not the current tab reads false; out stays false when the callback gets no widget.
  auto visible = [&](long feq) {
    bool out = false;
    d.onWidget(w, feq, [&](QWidget* x) { out = x && x->isVisible(); });
    return out;
  };
  EXPECT_TRUE(visible(Long));
  bool wraps = false;
  // qobject_cast gives null unless the prompt is a QLabel, so a prompt drawn by another widget
  // type fails the check.
  d.onWidget(w, Long, [&](QWidget* x) { wraps = qobject_cast<QLabel*>(x) && qobject_cast<QLabel*>(x)->wordWrap(); });
  EXPECT_TRUE(wraps);
  // Both radios sit inside the option and Name inside the group, all on the second tab, so none
  // may show while the first tab is current.
  for (long feq : {Radio1, Radio2, Name}) EXPECT_FALSE(visible(feq)) << feq << " shows on the first tab";
  // Tab numbers start at 1, so 2 is the Second tab; the checks after this depend on the page
  // having changed.
  ASSERT_TRUE(d.select(w, Sheet, 2));
  for (long feq : {Radio1, Radio2, Name}) EXPECT_TRUE(visible(feq)) << feq;
  EXPECT_FALSE(visible(Long));
  // OK produces EVENT_Accepted for Ok, which ends the program's loop.
  ASSERT_TRUE(d.press(w, Ok));
  EXPECT_TRUE(d.waitThreadEnd(thread));
}

// Hiding an option or a group hides what it holds, and unhiding shows it again.
TEST(DesktopTabs, ControlsGoAndComeBackWithTheirOptionOrGroup) {
  qtui::GuiTestDriver d;
  String<20> name;
  String<1> choice{"1"};
  long thread = d.start("Boxes", [&] {
    Window win(WINDOW("Boxes").at(0, 0, 200, 120).controls({
        OPTION(Choice, "Choice", {RADIO(Radio1, "One").at(12, 20).value("1"), RADIO(Radio2, "Two").at(12, 32).value("2")})
            .at(8, 10, 90, 40)
            .use(choice),
        GROUP(Box, "Box", {ENTRY(Name, "@s20").at(110, 20, 60).use(name)}).at(104, 10, 80, 30),
        BUTTON(First, "Hide").at(8, 100, 40, 14),
        BUTTON(Second, "Show").at(52, 100, 40, 14),
        BUTTON(Ok, "OK").at(150, 100, 40, 14),
    }));
    win.OPEN();
    while (win.ACCEPT()) {
      if (EVENT() != EVENT_Accepted) continue;
      // Only the containers are hidden; the test checks that the controls inside them follow
      // without being hidden one by one.
      if (FIELD() == First) win.HIDE(Choice), win.HIDE(Box);
      if (FIELD() == Second) win.UNHIDE(Choice), win.UNHIDE(Box);
      if (FIELD() == Ok) break;
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Boxes");
  ASSERT_TRUE(w);
  auto visible = [&](long feq) {
    bool out = false;
    d.onWidget(w, feq, [&](QWidget* x) { out = x && x->isVisible(); });
    return out;
  };
  for (long feq : {Radio1, Radio2, Name}) EXPECT_TRUE(visible(feq)) << feq;
  ASSERT_TRUE(d.press(w, First));
  // The press is handled on the program thread after d.press returns, so each control is polled
  // until it hides rather than checked once.
  for (long feq : {Choice, Radio1, Radio2, Box, Name})
    EXPECT_TRUE(d.waitUntil([&] { return !visible(feq); })) << feq << " shows while hidden";
  ASSERT_TRUE(d.press(w, Second));
  for (long feq : {Choice, Radio1, Radio2, Box, Name}) EXPECT_TRUE(d.waitUntil([&] { return visible(feq); })) << feq;
  ASSERT_TRUE(d.press(w, Ok));
  EXPECT_TRUE(d.waitThreadEnd(thread));
}

// A person turns to another page and types: the text goes to that page's
// first entry, never to the entry of the page left behind.
TEST(DesktopTabs, TypingAfterATabClickGoesToTheNewPage) {
  using two_pages::OnA, two_pages::OnB, two_pages::Done;
  qtui::GuiTestDriver d;
  // a starts with text so that a keystroke sent to the wrong page would show up as a change to it.
  String<10> a{"OK"}, b;
  long thread = d.start("Pages", [&] { two_pages::run(a, b); });
  WindowRef w = d.waitWindow("Pages");
  ASSERT_TRUE(w);
  // Clicking OnA and pressing End leaves the focus and caret in the first page's entry, the place
  // a misrouted key would go.
  ASSERT_TRUE(d.click(w, OnA));
  ASSERT_TRUE(d.key(w, 0, EndKey));
  ASSERT_TRUE(d.select(w, two_pages::Sheet, 2));
  // The focus moves after the tab change, so it is polled; the message prints which field holds
  // it.
  ASSERT_TRUE(d.waitUntil([&] { return w.focus() == OnB; })) << w.focus();
  ASSERT_TRUE(d.typeKeys(w, 0, "XYZ"));
  EXPECT_EQ(w.get(OnA, PROP_ScreenText), "OK");
  EXPECT_TRUE(d.waitUntil([&] { return w.get(OnB, PROP_ScreenText) == "XYZ"; })) << w.get(OnB, PROP_ScreenText);
  ASSERT_TRUE(d.press(w, Done));
  ASSERT_TRUE(d.waitThreadEnd(thread));
  // After the thread ends, the bound strings hold what the entries had; clip drops the blank
  // padding of the ten-character strings.
  EXPECT_EQ(a.clip(), "OK");
  EXPECT_EQ(b.clip(), "XYZ");
}

// A sheet hidden with its tabs (pages chosen from a tree, as a set-up window
// does) shows the page the program chose when it unhides them, the first
// time as every time after.
TEST(DesktopTabs, ThePageChosenWhileTheTabsWereHiddenShows) {
  enum { Pages = 1, Tab1, Tab2, Tab3, Show };
  qtui::GuiTestDriver d;
  long thread = d.start("Hidden", [] {
    Window win(WINDOW("Hidden").at(0, 0, 200, 120).controls({
        SHEET(Pages, {TAB(Tab1, "One", {}), TAB(Tab2, "Two", {}), TAB(Tab3, "Three", {})}).at(4, 4, 192, 90),
        BUTTON(Show, "&Show").at(150, 100, 40, 14),
    }));
    win.OPEN();
    // Everything is hidden right after OPEN, before the loop, so the sheet has never been shown
    // when SELECT runs.
    for (long feq : {Pages, Tab1, Tab2, Tab3}) win.HIDE(feq);
    while (win.ACCEPT()) {
      if (EVENT() != EVENT_Accepted || FIELD() != Show) continue;
      for (long feq : {Pages, Tab1, Tab2, Tab3}) win.UNHIDE(feq);
      // SELECT counts pages from 1 and runs after the unhiding; page 3 is QTabWidget index 2.
      win.SELECT(Pages, 3);
    }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Hidden");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, Show));
  // Returns -1 while the widget is no QTabWidget or is not visible, so the wait below keeps
  // polling until the sheet shows.
  auto current = [&] {
    int page = -1;
    d.onWidget(w, Pages, [&](QWidget* x) {
      if (auto* tw = qobject_cast<QTabWidget*>(x); tw && tw->isVisible()) page = tw->currentIndex();
    });
    return page;
  };
  EXPECT_TRUE(d.waitUntil([&] { return current() == 2; })) << current();
  // The window has no button that ends the loop; closing it makes ACCEPT return false, so the
  // thread reaches CLOSE and ends.
  ASSERT_TRUE(d.close(w));
  EXPECT_TRUE(d.waitThreadEnd(thread));
}

}  // namespace
