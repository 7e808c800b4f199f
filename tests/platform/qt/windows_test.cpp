// Windows on the desktop: where they live (inside the frame, above it),
// coming to the front when the program asks, and their size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/clipboard.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "support/wait_until.h"

namespace {

using namespace rt;

enum { FileMenu = 1, ToolItem, ChildItem };

// An application frame whose menu starts a tool window on a thread of its
// own, or brings it to the front when it runs (as a host's menu does), and
// opens an MDI child on its own thread.
struct Frame {
  qtui::GuiTestDriver d;
  std::atomic<long> toolThread{0};
  long thread = 0;
  WindowRef w;

  Frame() {
    thread = d.start("Frame", [this] {
      Window frame(APPLICATION("Frame").at(0, 0, 300, 200).menubar(
          {MENU(FileMenu, "&File", {ITEM(ToolItem, "&Tool"), ITEM(ChildItem, "&Child")})}));
      frame.OPEN();
      while (frame.ACCEPT()) {
        if (EVENT() != EVENT_Accepted) continue;
        if (FIELD() == ChildItem) {
          Window child(WINDOW("Child").at(0, 0, 100, 50).center().mdi());
          child.OPEN();
          while (child.ACCEPT()) {
          }
          child.CLOSE();
        } else if (long t = toolThread; t && threadRunning(t)) {
          POST(EVENT_User, 0, t);
        } else {
          toolThread = START([](const auto&) {
            Window tool(WINDOW("Tool").at(0, 0, 100, 50));
            tool.OPEN();
            while (tool.ACCEPT())
              if (EVENT() == EVENT_User) tool.set(0, PROP_Active, 1);
            tool.CLOSE();
          });
        }
      }
      frame.CLOSE();
    });
    w = d.waitWindow("Frame");
  }
  // The tool, started from the frame's menu.
  WindowRef openTool() {
    return d.press(w, ToolItem) ? d.waitWindow("Tool") : WindowRef();
  }
  template <class T>
  T onTop(const WindowRef& of, const std::function<T(QWidget*)>& f) {
    T out{};
    d.onWidget(of, 0, [&](QWidget* top) { out = top ? f(top) : T{}; });
    return out;
  }
};

TEST(DesktopWindows, AnMdiChildLivesInItsFrameAndAnotherWindowStaysAboveIt) {
  Frame f;
  ASSERT_TRUE(f.w);
  WindowRef tool = f.openTool();
  ASSERT_TRUE(tool);
  QWidget* frameTop = f.onTop<QWidget*>(f.w, [](QWidget* t) { return t->window(); });
  EXPECT_EQ(f.onTop<QWidget*>(tool, [](QWidget* t) { return t->parentWidget(); }), frameTop)
      << "the tool window belongs to the frame, so the frame never buries it";

  UserInput open;  // posted without waiting: the frame's thread then runs the child's loop
  open.event = EVENT_Accepted;
  open.feq = ChildItem;
  ASSERT_NE(postInput(f.w, open), 0u);
  WindowRef child = f.d.waitWindow("Child");
  ASSERT_TRUE(child);
  EXPECT_EQ(f.onTop<QWidget*>(child, [](QWidget* t) { return t->window(); }), frameTop) << "inside the frame";
  // A centred child is centred in the frame's area, not left where a new child goes.
  EXPECT_LE(f.onTop<QPoint>(child,
                            [](QWidget* t) {
                              auto* sub = qobject_cast<QMdiSubWindow*>(t->parentWidget());
                              if (!sub || !sub->mdiArea()) return QPoint(-1, -1);
                              const QPoint area = sub->mdiArea()->viewport()->rect().center();
                              return sub->geometry().center() - area;
                            })
                .manhattanLength(),
            1);
  ASSERT_TRUE(f.d.close(child));
  ASSERT_TRUE(f.d.close(tool));
  ASSERT_TRUE(f.d.close(f.w));
  ASSERT_TRUE(f.d.waitThreadEnd(f.thread));
}

// Choosing the tool again while it is open brings its window to the front.
TEST(DesktopWindows, ChoosingAnOpenProceduresWindowAgainBringsItToTheFront) {
  Frame f;
  ASSERT_TRUE(f.w);
  WindowRef tool = f.openTool();
  ASSERT_TRUE(tool);
  auto active = [&](const WindowRef& w) { return f.onTop<bool>(w, [](QWidget* t) { return t->isActiveWindow(); }); };
  // The person clicks on the frame: the tool window is behind now.
  f.onTop<bool>(f.w, [](QWidget* t) {
    t->window()->activateWindow();
    return true;
  });
  ASSERT_TRUE(f.d.waitUntil([&] { return active(f.w); }));
  ASSERT_TRUE(f.d.press(f.w, ToolItem));
  EXPECT_TRUE(f.d.waitUntil([&] { return active(tool); }));
  ASSERT_TRUE(f.d.close(tool));
  ASSERT_TRUE(f.d.close(f.w));
  ASSERT_TRUE(f.d.waitThreadEnd(f.thread));
}

// The Edit and Window menus' standard items: Cut takes the selected text of
// the entry in the active child to the clipboard, Tile lays the children
// side by side, and the program sees neither.
TEST(DesktopWindows, StandardMenuItemsCutInTheActiveChildAndTileTheChildren) {
  enum { EditMenu = 1, CutItem, WindowMenu, TileItem, Entry = 1 };
  qtui::GuiTestDriver d;
  std::atomic<int> frameEvents{0};
  long t = d.start("Frame", [&] {
    Window frame(APPLICATION("Frame").at(0, 0, 400, 300).menubar({
        MENU(EditMenu, "&Edit", {ITEM(CutItem, "Cu&t").standard(STD_Cut)}),
        MENU(WindowMenu, "&Window", {ITEM(TileItem, "T&ile").standard(STD_TileWindow)}),
    }));
    frame.OPEN();
    std::vector<long> children;
    for (const char* title : {"One", "Two"})
      children.push_back(START([title](const std::vector<std::string>&) {
        String<20> text;
        Window c(WINDOW(title).at(0, 0, 120, 60).mdi().controls({ENTRY(Entry, "@s20").at(4, 4, 80).use(text)}));
        c.OPEN();
        while (c.ACCEPT()) {
          if (EVENT() != EVENT_User) continue;
          String<20> formText;
          Window form(WINDOW("Form").at(0, 0, 100, 40).controls({ENTRY(Entry, "@s20").at(4, 4, 80).use(formText)}));
          form.OPEN();
          while (form.ACCEPT()) {
          }
          form.CLOSE();
        }
      }));
    while (frame.ACCEPT())
      if (EVENT() == EVENT_Accepted) ++frameEvents;
    for (long c : children) joinThread(c, kWaitLimit);
  });
  WindowRef frame = d.waitWindow("Frame"), one = d.waitWindow("One"), two = d.waitWindow("Two");
  ASSERT_TRUE(frame && one && two);
  ASSERT_TRUE(d.typeKeys(two, Entry, "abc"));
  ASSERT_TRUE(d.key(two, Entry, ShiftKey(HomeKey)));
  SETCLIPBOARD("");
  ASSERT_TRUE(d.press(frame, CutItem));
  EXPECT_TRUE(d.waitUntil([&] { return CLIPBOARD() == "abc"; }));
  auto placed = [&](const WindowRef& w) {
    QRect r;
    d.onWidget(w, 0, [&](QWidget* top) { r = top ? top->parentWidget()->geometry() : QRect(); });
    return r;
  };
  ASSERT_TRUE(placed(one).intersects(placed(two))) << "both open at the same place";
  ASSERT_TRUE(d.press(frame, TileItem));
  EXPECT_TRUE(d.waitUntil([&] { return !placed(one).intersects(placed(two)); }));
  EXPECT_EQ(frameEvents.load(), 0);
  // A form the child opened takes the child's input: Cut acts on its entry,
  // though choosing the frame's menu made the frame the active window.
  UserInput open;  // posted without waiting: the child's thread then runs the form's loop
  open.event = EVENT_User;
  ASSERT_NE(postInput(two, open), 0u);
  WindowRef form = d.waitWindow("Form");
  ASSERT_TRUE(form);
  ASSERT_TRUE(d.typeKeys(form, Entry, "xyz"));
  ASSERT_TRUE(d.key(form, Entry, ShiftKey(HomeKey)));
  SETCLIPBOARD("");
  ASSERT_TRUE(d.press(frame, CutItem));
  EXPECT_TRUE(d.waitUntil([&] { return CLIPBOARD() == "xyz" && form.get(Entry, PROP_ScreenText).empty(); }));
  EXPECT_EQ(two.get(Entry, PROP_ScreenText), "");
  ASSERT_TRUE(d.close(form));
  ASSERT_TRUE(d.close(one));
  ASSERT_TRUE(d.close(two));
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A click in a region is its EVENT:Accepted, and a window that another one
// takes the activation from hears EVENT:LoseFocus (a splash closes on both).
TEST(DesktopWindows, ARegionClickedAndTheFocusLostReachTheProgram) {
  enum { Region = 1 };
  qtui::GuiTestDriver d;
  std::atomic<int> clicked{0}, lost{0};
  long t = d.start("Splash", [&] {
    Window w(WINDOW("Splash").at(0, 0, 100, 50).controls({REGION(Region).at(0, 0, 100, 50)}));
    w.OPEN();
    while (w.ACCEPT()) {
      if (EVENT() == EVENT_Accepted && FIELD() == Region) ++clicked;
      if (EVENT() == EVENT_LoseFocus) ++lost;
    }
  });
  long other = d.start("Other", [] {
    Window w(WINDOW("Other").at(0, 0, 100, 50));
    w.OPEN();
    while (w.ACCEPT()) {
    }
  });
  WindowRef splash = d.waitWindow("Splash"), next = d.waitWindow("Other");
  ASSERT_TRUE(splash && next);
  ASSERT_TRUE(d.click(splash, Region));
  EXPECT_TRUE(d.waitUntil([&] { return clicked.load() == 1; }));
  d.onWidget(next, 0, [](QWidget* top) { top->activateWindow(); });
  EXPECT_TRUE(d.waitUntil([&] { return lost.load() >= 1; }));
  ASSERT_TRUE(d.close(next));
  ASSERT_TRUE(d.close(splash));
  ASSERT_TRUE(d.waitThreadEnd(t));
  ASSERT_TRUE(d.waitThreadEnd(other));
}

// A form opened over an MDI child disables the child's body while it runs,
// which moves Qt's focus into the frame (its toolbar); a box the child shows
// (a printed file named, a question) takes it too. When either closes the
// child's list has the focus again, so the person's next key (Esc) is the
// child's, never the frame's, where it would end the program.
TEST(DesktopWindows, AFormOrABoxClosedOverAnMdiChildGivesItsFocusBack) {
  enum { ToolButton = 1, List = 1, FormButton, AskButton, Entry = 1 };
  qtui::GuiTestDriver d;
  long t = d.start("Frame", [&] {
    Window frame(APPLICATION("Frame").at(0, 0, 400, 300).toolbar({BUTTON(ToolButton, "Tool").at(0, 0, 30, 12)}));
    frame.OPEN();
    long child = START([](const std::vector<std::string>&) {
      Window c(WINDOW("Child").at(0, 0, 160, 90).mdi().controls({LIST(List).at(4, 4, 100, 60).from("a|b|c"),
                                                                 BUTTON(FormButton, "&Form").at(110, 4),
                                                                 BUTTON(AskButton, "&Ask").at(110, 24)}));
      c.OPEN();
      while (c.ACCEPT()) {
        if (EVENT() != EVENT_Accepted) continue;
        if (FIELD() == AskButton) MESSAGE("The report was saved", "Printing");
        if (FIELD() != FormButton) continue;
        String<20> text;
        Window form(WINDOW("Form").at(0, 0, 100, 40).modal().controls({ENTRY(Entry, "@s20").at(4, 4, 80).use(text)}));
        form.OPEN();
        while (form.ACCEPT()) {
        }
        form.CLOSE();
      }
    });
    while (frame.ACCEPT()) {
    }
    joinThread(child, kWaitLimit);
  });
  WindowRef frame = d.waitWindow("Frame"), child = d.waitWindow("Child");
  ASSERT_TRUE(frame && child);
  // The list is its window's focus (which the window system activates when
  // the form, a window of its own, is gone) or the application's.
  auto listHasFocus = [&](bool application) {
    return [&, application] {
      bool has = false;
      d.onWidget(child, List, [&](QWidget* w) {
        has = w && (application ? QApplication::focusWidget() : w->window()->focusWidget()) == w;
      });
      return has;
    };
  };
  // Posted without waiting: the child's thread then runs the form's loop, or waits for the box.
  auto pressWithoutWaiting = [&](long button) {
    UserInput in;
    in.event = EVENT_Accepted;
    in.feq = button;
    return postInput(child, in) != 0u;
  };
  ASSERT_TRUE(d.focus(child, List));
  ASSERT_TRUE(pressWithoutWaiting(FormButton));
  WindowRef form = d.waitWindow("Form");
  ASSERT_TRUE(form);
  ASSERT_TRUE(d.close(form));
  EXPECT_TRUE(d.waitUntil(listHasFocus(false))) << "after the form";
  ASSERT_TRUE(pressWithoutWaiting(AskButton));
  ASSERT_EQ(d.waitBox().value_or(""), "The report was saved");
  ASSERT_TRUE(d.answer(BUTTON_OK));
  EXPECT_TRUE(d.waitUntil(listHasFocus(true))) << "after the box";
  ASSERT_TRUE(d.close(child));
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// Each window shows its own ICON, else the program's (its frame's), never
// the toolkit's; a window declared without a title (a splash) has no title
// bar; a modal window and a box have no minimise or maximise box.
TEST(DesktopWindows, WindowsShowTheirIconsAndTitleBarsAsDeclared) {
  enum { AskButton = 1 };
  qtui::GuiTestDriver d;
  long t = d.start("Frame", [&] {
    Window frame(APPLICATION("Frame").at(0, 0, 400, 300).icon("ENV.ICO"));
    frame.OPEN();
    Window plain(WINDOW("Plain").at(0, 0, 100, 50).mdi());
    plain.OPEN();
    Window own(WINDOW("Own").at(0, 0, 100, 50).mdi().icon("Filter.ico"));
    own.OPEN();
    Window splash(WINDOW().at(0, 0, 100, 50).center().timer(6000));
    splash.OPEN();
    Window modal(WINDOW("Modal").at(0, 0, 100, 50).modal().resize().controls({BUTTON(AskButton, "&Ask").at(4, 4)}));
    modal.OPEN();
    while (modal.ACCEPT())
      if (EVENT() == EVENT_Accepted && FIELD() == AskButton) MESSAGE("Done", "Printing");
  });
  ASSERT_TRUE(d.waitWindow("Modal"));
  // The others run no loop of their own: found by title once they show.
  auto shown = [&](const char* title) {
    WindowRef found;
    d.waitUntil([&] {
      for (const WindowRef& r : openWindows())
        if (r.title() == title) d.onWidget(r, 0, [&](QWidget* top) { found = top ? r : WindowRef(); });
      return bool(found);
    });
    return found;
  };
  WindowRef plain = shown("Plain"), own = shown("Own"), splash = shown(""), modal = shown("Modal");
  ASSERT_TRUE(plain && own && splash && modal);
  auto image = [](const QIcon& i) { return i.pixmap(16, 16).toImage(); };
  auto sub = [&](const WindowRef& w) {
    QImage out;
    d.onWidget(w, 0, [&](QWidget* top) {
      auto* s = top ? qobject_cast<QMdiSubWindow*>(top->parentWidget()) : nullptr;
      if (s) out = image(s->windowIcon());
    });
    return out;
  };
  QImage env, filter;
  qtui::Gui::instance()->now([&] { env = image(qtui::iconFile("ENV.ICO")), filter = image(qtui::iconFile("Filter.ico")); });
  ASSERT_FALSE(env.isNull());
  EXPECT_EQ(sub(plain), env);
  EXPECT_EQ(sub(own), filter);
  auto flags = [&](const WindowRef& w) {
    Qt::WindowFlags f;
    d.onWidget(w, 0, [&](QWidget* top) { f = top ? top->window()->windowFlags() : Qt::WindowFlags(); });
    return f;
  };
  EXPECT_TRUE(flags(splash) & Qt::FramelessWindowHint);
  EXPECT_FALSE(flags(modal) & Qt::FramelessWindowHint);
  EXPECT_FALSE(flags(modal) & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  UserInput ask;
  ask.event = EVENT_Accepted;
  ask.feq = AskButton;
  ASSERT_NE(postInput(modal, ask), 0u);
  ASSERT_TRUE(d.waitBox());
  Qt::WindowFlags box;
  QImage boxIcon;
  qtui::Gui::instance()->now([&] {
    for (auto& b : qtui::Gui::instance()->dialogs())
      if (b) box = b->windowFlags(), boxIcon = image(b->windowIcon());
  });
  EXPECT_TRUE(box & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(box & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(boxIcon, env);
  ASSERT_TRUE(d.answer(BUTTON_OK));
  ASSERT_TRUE(d.close(modal));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// Two threads each open a window and over it a form with a menu (as two
// browses open their forms): each form belongs to its owner as a dialog of
// it, so the window system keeps it above; it has no maximise box, as it
// cannot be resized; it opens at its declared size; the second opens apart
// from the first.
TEST(DesktopWindows, OwnedFormsStayAboveOpenAtTheirSizeAndApart) {
  enum { Menu = 1, Item };
  qtui::GuiTestDriver d;
  auto run = [](const char* owner) {
    return [owner] {
      Window o(WINDOW(owner).at(0, 0, 100, 50));
      o.OPEN();
      Window f(WINDOW("Form").at(0, 0, 120, 60).center().menubar({MENU(Menu, "&Actions", {ITEM(Item, "&Do")})}));
      f.OPEN();
      while (f.ACCEPT()) {
      }
      f.CLOSE();
      o.CLOSE();
    };
  };
  long one = d.start("One", run("Owner one"));
  ASSERT_TRUE(d.waitWindow("Form"));
  long two = d.start("Two", run("Owner two"));
  std::vector<WindowRef> forms;
  ASSERT_TRUE(d.waitUntil([&] {
    forms.clear();
    for (const WindowRef& r : openWindows())
      if (r.title() == "Form") forms.push_back(r);
    return forms.size() == 2;
  }));
  const PixelScale scale = pixelScale();
  const QSize declared(static_cast<int>(std::lround(120 * scale.x)), static_cast<int>(std::lround(60 * scale.y)));
  std::vector<QPoint> places;
  for (const WindowRef& f : forms) {
    // The window's own size is final from the start; only the menu bar's
    // layout inside it may still be pending when the form is first seen.
    QSize first;
    d.onWidget(f, 0, [&](QWidget* w) {
      auto* top = w ? qobject_cast<QMainWindow*>(w->window()) : nullptr;
      ASSERT_TRUE(top);
      EXPECT_EQ(top->windowType(), Qt::Dialog);
      EXPECT_TRUE(top->parentWidget());
      EXPECT_FALSE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
      first = top->size();
      places.push_back(top->pos());
    });
    QSize central, now;
    EXPECT_TRUE(d.waitUntil([&] {
      d.onWidget(f, 0, [&](QWidget* w) {
        auto* top = w ? qobject_cast<QMainWindow*>(w->window()) : nullptr;
        if (top) central = top->centralWidget()->size(), now = top->size();
      });
      return central == declared;
    })) << central.width() << "x" << central.height();
    EXPECT_EQ(now, first);
  }
  ASSERT_EQ(places.size(), 2u);
  EXPECT_NE(places[0], places[1]);
  for (const WindowRef& f : forms) ASSERT_TRUE(d.close(f));
  ASSERT_TRUE(d.waitThreadEnd(one));
  ASSERT_TRUE(d.waitThreadEnd(two));
}

}  // namespace
