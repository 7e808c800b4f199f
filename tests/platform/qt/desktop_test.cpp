/*
 * Exercises the Qt desktop backend by running windows declared with the rt model on worker threads
 * while a GuiTestDriver plays the user from the test thread. EveryControl starts a thread that
 * opens a window with one control of each kind and loops on ACCEPT, logging each (event, field)
 * pair under a mutex and passing accepted events to a hook the test can replace. Tests press,
 * type, select and close through the driver, then read the widgets back on the GUI thread through
 * onWidget or check the bound variables. Other tests start their own threads for message boxes,
 * file dialogs, popups and reopened windows, or run a halting program as a child process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QHeaderView>
#include <QTreeWidget>

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/abc/popup.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"
#include "platform/rt/windowbackend.h"

namespace {

using namespace rt;
using namespace std::chrono_literals;

// Field numbers start at 1, which leaves 0 for the window itself, as in read(0, ...) and
// saw(EVENT_CloseWindow, 0).
enum {
  FileMenu = 1, ExitItem, ToolButton, Label, Prompt1, Entry1, Button1, Option1, Radio1, Radio2, Check1, Group1,
  List1, Combo1, Spin1, Text1, Region1, Box1, Image1, Progress1, Sheet1, Tab1, OnTab, Drop1
};

// Row type for the queue that List1 shows; its two members line up with the Code and Qty columns
// of the list's format.
struct Line {
  String<10> code;
  long qty = 0;
};

// Variables bound to controls through use() and from(); the window's thread writes them as it
// handles input, and tests read them after a driver call returns. The defaults are what the first
// tests expect to see on the widgets: "Ann", 40, 3 and Radio1 checked for "A".
struct Vars {
  String<10> name = "Ann";
  String<1> flag = "N";
  String<5> choice = "A";
  std::string note = "hello";
  long pct = 40;
  long spin = 3;
  String<5> picked;
  // The queue is given its two members; tests fill its buffer through q.code and q.qty and append
  // the row with ADD.
  Queue<Line> q{&Line::code, &Line::qty};
};

// Sizes and places are in dialog units, which pixelScale turns into pixels. Drop1's "#" entries
// are the values a selection stores, so choosing row 2 sets picked to "2".
WindowDecl everyControl(Vars& v) {
  return WINDOW("Every Control")
      .at(0, 0, 300, 200)
      .status({-1, 60})
      .menubar({MENU(FileMenu, "&File", {ITEM(ExitItem, "E&xit")})})
      .toolbar({BUTTON(ToolButton, "Tool")})
      .controls({
          STRING(Label, "Constant").at(4, 4),
          PROMPT(Prompt1, "&Name:").at(4, 18),
          ENTRY(Entry1, "@s10").at(40, 18, 60, 10).use(v.name).tip("Name tip"),
          BUTTON(Button1, "&OK").at(4, 34, 40, 14),
          OPTION(Option1, "Pick", {RADIO(Radio1, "A").at(110, 10), RADIO(Radio2, "B").at(110, 22)})
              .at(104, 2, 60, 34)
              .use(v.choice),
          CHECK(Check1, "Flag").at(4, 52).value("Y", "N").use(v.flag),
          GROUP(Group1, "Group", {}).at(170, 2, 60, 30),
          LIST(List1).at(4, 66, 120, 50).from(v.q).format("40L(2)|M~Code~@s10@20R(2)~Qty~@n3@"),
          COMBO(Combo1, "@s20").at(130, 66, 60, 12).from("x|y"),
          SPIN(Spin1, "@n3").at(130, 82, 40, 12).range(1, 9).use(v.spin),
          TEXT(Text1).at(130, 98, 80, 20).use(v.note),
          REGION(Region1).at(240, 2, 20, 20),
          BOX(Box1).at(240, 26, 20, 20),
          IMAGE(Image1, "none.png").at(264, 2, 20, 20),
          PROGRESS(Progress1).at(4, 122, 120, 8).range(0, 100).use(v.pct),
          SHEET(Sheet1, {TAB(Tab1, "General", {STRING(OnTab, "On the tab").at(140, 140)})}).at(130, 122, 100, 40),
          LIST(Drop1).at(4, 136, 60, 12).drop(5).from("One|#1|Two|#2").use(v.picked),
      });
}

// Runs the every-control window on a thread of its own; the test plays the user.
struct EveryControl {
  // Each EveryControl owns its own driver, so every test starts with a fresh window and thread.
  qtui::GuiTestDriver d;
  Vars v;
  std::vector<std::pair<long, long>> events;  // (event, field) as the procedure saw them
  // Guards events, which the window's thread appends to while saw reads it from the test thread.
  std::mutex mu;
  // Id returned by start; waitThreadEnd uses it to wait for the window's loop to finish.
  long thread = 0;
  // Found by title after the thread opens the window; tests assert it before using it, since it
  // stays empty if the window never appears.
  WindowRef w;
  // Tests assign this between driver calls, and only the window's thread calls it, from inside the
  // ACCEPT loop.
  std::function<void(Window&)> onAccepted = [](Window&) {};

  // The window is built, opened, driven and closed entirely on the started thread; ACCEPT returns
  // false once the window is closed, after which CLOSE runs.
  EveryControl() {
    thread = d.start("Every", [this] {
      Window win(everyControl(v));
      win.OPEN();
      while (win.ACCEPT()) {
        {
          std::lock_guard lock(mu);
          // Recorded before the hook runs, so saw finds the event even when the hook changes the
          // window.
          events.emplace_back(EVENT(), FIELD());
        }
        if (EVENT() == EVENT_Accepted) onAccepted(win);
      }
      win.CLOSE();
    });
    w = d.waitWindow("Every Control");
  }
  // Linear search over every recorded pair; a pair seen more than once still counts once.
  bool saw(long event, long feq) {
    std::lock_guard lock(mu);
    return std::find(events.begin(), events.end(), std::make_pair(event, feq)) != events.end();
  }
  template <class W>
  W* widget(long feq) {
    W* out = nullptr;
    d.onWidget(w, feq, [&](QWidget* x) { out = qobject_cast<W*>(x); });
    return out;
  }
  // Reads a widget on the GUI thread.
  template <class T>
  T read(long feq, const std::function<T(QWidget*)>& f) {
    // A missing widget yields T{}, so the check compares against an empty string, 0 or false
    // instead of dereferencing null.
    T out{};
    d.onWidget(w, feq, [&](QWidget* x) { out = x ? f(x) : T{}; });
    return out;
  }
};

TEST(Desktop, PixelScaleOfThePinnedFontIsTheModelsDialogUnit) {
  PixelScale s = pixelScale();
  EXPECT_DOUBLE_EQ(s.x, 1.5);
  EXPECT_DOUBLE_EQ(s.y, 1.625);
}

TEST(Desktop, EveryControlTypeHasItsWidget) {
  EveryControl e;
  ASSERT_TRUE(e.w);
  const std::map<long, const char*> kinds = {
      {Label, "QLabel"},          {Prompt1, "QLabel"},        {Entry1, "QLineEdit"},   {Button1, "QPushButton"},
      {Option1, "QGroupBox"},     {Radio1, "QRadioButton"},   {Check1, "QCheckBox"},   {Group1, "QGroupBox"},
      {List1, "QTreeWidget"},     {Combo1, "QComboBox"},      {Spin1, "QSpinBox"},     {Text1, "QPlainTextEdit"},
      {Region1, "QWidget"},       {Box1, "QFrame"},           {Image1, "QLabel"},      {Progress1, "QProgressBar"},
      {Sheet1, "QTabWidget"},     {OnTab, "QLabel"},          {Drop1, "QComboBox"},    {ToolButton, "QPushButton"},
  };
  // className must match exactly, so a subclass widget would fail; Region1 is expected to be a
  // plain QWidget.
  for (auto [feq, kind] : kinds)
    EXPECT_EQ(e.read<std::string>(feq, [](QWidget* x) { return std::string(x->metaObject()->className()); }), kind)
        << "feq " << feq;
  // Texts, values and places as the model holds them.
  // An entry shows its value without the blanks that fill it, and holds no more than its picture.
  EXPECT_EQ(e.read<std::string>(Entry1, [](QWidget* x) { return static_cast<QLineEdit*>(x)->text().toStdString(); }),
            "Ann");
  // The picture @s10 caps the entry at ten characters.
  EXPECT_EQ(e.read<int>(Entry1, [](QWidget* x) { return static_cast<QLineEdit*>(x)->maxLength(); }), 10);
  // The model's selection: the entry with the focus opens with all of its text selected.
  EXPECT_EQ(e.read<std::string>(Entry1, [](QWidget* x) { return static_cast<QLineEdit*>(x)->selectedText().toStdString(); }),
            "Ann");
  EXPECT_EQ(e.read<std::string>(Entry1, [](QWidget* x) { return x->toolTip().toStdString(); }), "Name tip");
  EXPECT_EQ(e.read<int>(Progress1, [](QWidget* x) { return static_cast<QProgressBar*>(x)->value(); }), 40);
  EXPECT_EQ(e.read<int>(Spin1, [](QWidget* x) { return static_cast<QSpinBox*>(x)->value(); }), 3);
  EXPECT_EQ(e.read<bool>(Radio1, [](QWidget* x) { return static_cast<QAbstractButton*>(x)->isChecked(); }), true);
  // With the 1.5 by 1.625 scale, the button at (4,34) sized 40x14 becomes (6, 55.25) sized
  // 60x22.75, which round to (6,55) and 60x23.
  EXPECT_EQ(e.read<QRect>(Button1, [](QWidget* x) { return x->geometry(); }), QRect(6, 55, 60, 23));
  EXPECT_EQ(e.read<std::string>(0, [](QWidget* x) { return static_cast<QMainWindow*>(x)->menuBar()->actions().front()->text().toStdString(); }),
            "&File");
  // The prompt's letter leads to the entry after it.
  EXPECT_EQ(e.read<QWidget*>(Prompt1, [](QWidget* x) { return static_cast<QLabel*>(x)->buddy(); }),
            e.widget<QLineEdit>(Entry1));
  // Into a folder of its own, which goes again: a run beside this one writes its own.
  std::string shots = (std::filesystem::temp_directory_path() / "lmshotXXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the string's own buffer and returns null when it
  // cannot create the folder.
  ASSERT_NE(::mkdtemp(shots.data()), nullptr);
  EXPECT_TRUE(e.d.screenshot(e.w, shots + "/every_control.png"));
  std::filesystem::remove_all(shots);
  // Closing through the close box makes ACCEPT return false on the window's thread.
  ASSERT_TRUE(e.d.close(e.w));
}

TEST(Desktop, TypingClickingChoosingAndClosingReachTheModel) {
  EveryControl e;
  ASSERT_TRUE(e.w);
  e.v.q.code = "A-1";
  // v.name is read straight after this call, so the check relies on type returning only after the
  // window's thread has taken the new value.
  ASSERT_TRUE(e.d.type(e.w, Entry1, "Bob"));
  EXPECT_EQ(e.v.name, "Bob");
  EXPECT_TRUE(e.saw(EVENT_Accepted, Entry1));

  // The check's value("Y", "N") pair turns the flag from its default "N" to "Y".
  ASSERT_TRUE(e.d.press(e.w, Check1));
  EXPECT_EQ(e.v.flag, "Y");
  ASSERT_TRUE(e.d.press(e.w, Radio2));
  EXPECT_EQ(e.v.choice, "B");
  // The option reports its choice as a 1-based position: Radio2 is "2".
  EXPECT_EQ(e.d.prop(e.w, Option1, PROP_Selected), "2");
  ASSERT_TRUE(e.d.press(e.w, Button1));
  EXPECT_TRUE(e.saw(EVENT_Accepted, Button1));
  ASSERT_TRUE(e.d.press(e.w, ExitItem));
  EXPECT_TRUE(e.saw(EVENT_Accepted, ExitItem));
  ASSERT_TRUE(e.d.select(e.w, Drop1, 2));
  EXPECT_EQ(e.v.picked, "2");
  ASSERT_TRUE(e.d.type(e.w, Text1, "new note"));
  EXPECT_EQ(e.v.note, "new note");

  // A control the user cannot reach takes no input.
  e.onAccepted = [](Window& w) {
    // Runs on the window's thread while it handles Button1, so Check1 is already disabled when
    // that press returns and the next press fails.
    if (FIELD() == Button1) w.DISABLE(Check1);
  };
  ASSERT_TRUE(e.d.press(e.w, Button1));
  EXPECT_FALSE(e.d.press(e.w, Check1));

  ASSERT_TRUE(e.d.close(e.w));
  // Closing the window is seen as EVENT_CloseWindow with field 0.
  EXPECT_TRUE(e.saw(EVENT_CloseWindow, 0));
  ASSERT_TRUE(e.d.waitThreadEnd(e.thread));
}

TEST(Desktop, ListFollowsItsQueueAndReportsTheChosenRow) {
  EveryControl e;
  ASSERT_TRUE(e.w);
  auto rows = [&] { return e.read<int>(List1, [](QWidget* x) { return static_cast<QTreeWidget*>(x)->topLevelItemCount(); }); };
  // The queue starts empty, so the list has no rows.
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(e.read<std::string>(List1, [](QWidget* x) {
              return static_cast<QTreeWidget*>(x)->headerItem()->text(1).toStdString();
            }),
            "Qty");
  // The procedure fills the queue on its own thread; the list shows it after the pass.
  e.onAccepted = [&e](Window&) {
    if (FIELD() != Button1) return;
    for (long i = 1; i <= 3; ++i) {
      e.v.q.code = "L-" + std::to_string(i);
      e.v.q.qty = i * 10;
      e.v.q.ADD();
    }
  };
  ASSERT_TRUE(e.d.press(e.w, Button1));
  // Checked at once, with no waiting: the rows added by the hook are on the list once the press
  // returns.
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(e.read<std::string>(List1, [](QWidget* x) {
              return static_cast<QTreeWidget*>(x)->topLevelItem(2)->text(1).toStdString();
            }),
            " 30");
  // A fixed-length field's padding is not shown, so a narrow column is not elided.
  EXPECT_EQ(e.read<std::string>(List1, [](QWidget* x) {
              return static_cast<QTreeWidget*>(x)->topLevelItem(2)->text(0).toStdString();
            }),
            "L-3");
  ASSERT_TRUE(e.d.select(e.w, List1, 2));
  EXPECT_EQ(e.d.prop(e.w, List1, PROP_Selected), "2");
  EXPECT_TRUE(e.saw(EVENT_NewSelection, List1));
  // The person drags the first column wider: the list's format keeps the width.
  const std::string before = e.d.prop(e.w, List1, PROP_Format);
  // The section is resized in pixels; at a scale of 1.5, 300 pixels is 200 units, the width the
  // format must now carry.
  e.d.onWidget(e.w, List1, [](QWidget* x) { static_cast<QTreeWidget*>(x)->header()->resizeSection(0, 300); });
  const long units = std::lround(300 / pixelScale().x);
  EXPECT_EQ(parseListFormat(e.d.prop(e.w, List1, PROP_Format)).columns[0].width, units) << before;
  // A column the program gives no width is hidden.
  e.onAccepted = [](Window& w) {
    // Giving Code a width of 0 must hide that column.
    if (FIELD() == Button1) w.set(List1, PROP_Format, "0L~Code~@s10@40R~Qty~@n3@");
  };
  ASSERT_TRUE(e.d.press(e.w, Button1));
  EXPECT_TRUE(e.read<bool>(List1, [](QWidget* x) { return static_cast<QTreeWidget*>(x)->isColumnHidden(0); }));
  ASSERT_TRUE(e.d.close(e.w));
}

TEST(Desktop, PropertyChangedOnTheWindowsThreadShowsOnTheWidget) {
  EveryControl e;
  ASSERT_TRUE(e.w);
  e.onAccepted = [&e](Window& w) {
    if (FIELD() != Button1) return;
    w.set(Label, PROP_Text, "Changed \xe9t\xe9");  // Windows-1252 bytes
    // The colour is set while the box is hidden; the checks below expect it to apply anyway.
    w.HIDE(Box1);
    w.set(Box1, PROP_Color, COLOR_Red);
    w.set(0, PROP_StatusText, "Ready", 1);
    // Only the variable changes here; the progress bar is expected to show 75 once the press
    // returns.
    e.v.pct = 75;
  };
  ASSERT_TRUE(e.d.press(e.w, Button1));
  EXPECT_EQ(e.read<QString>(Label, [](QWidget* x) { return static_cast<QLabel*>(x)->text(); }),
            QString::fromUtf8("Changed \xc3\xa9t\xc3\xa9"));
  EXPECT_FALSE(e.read<bool>(Box1, [](QWidget* x) { return x->isVisible(); }));
  // A box's colour draws its border; inside it, what it frames stays in sight.
  EXPECT_EQ(e.read<QColor>(Box1, [](QWidget* x) { return x->palette().color(QPalette::WindowText); }), QColor(Qt::red));
  EXPECT_FALSE(e.read<bool>(Box1, [](QWidget* x) { return x->autoFillBackground(); }));
  EXPECT_EQ(e.read<int>(Progress1, [](QWidget* x) { return static_cast<QProgressBar*>(x)->value(); }), 75);
  EXPECT_EQ(e.read<std::string>(0, [](QWidget* x) {
              auto labels = static_cast<QMainWindow*>(x)->statusBar()->findChildren<QLabel*>();
              return labels.isEmpty() ? std::string() : labels.front()->text().toStdString();
            }),
            "Ready");
  ASSERT_TRUE(e.d.close(e.w));
}

TEST(Desktop, MessageBoxOnAWorkerIsAnsweredByAClickWhileAnotherWindowStaysResponsive) {
  enum { Ask = 1, Ping };
  qtui::GuiTestDriver d;
  // Atomic because the worker threads write these and the test thread reads them.
  std::atomic<long> answer{0}, pings{0};
  long asker = d.start("Asker", [&] {
    Window w(WINDOW("Asker").at(0, 0, 120, 40).controls({BUTTON(Ask, "Ask").at(4, 4, 40, 14)}));
    w.OPEN();
    while (w.ACCEPT())
      if (EVENT() == EVENT_Accepted && FIELD() == Ask) {
        // MESSAGE blocks the asker's thread until the box is answered; BUTTON_YES is named as the
        // default button.
        answer = MESSAGE("Save the changes?", "Question", ICON_Question, BUTTON_YES | BUTTON_NO, BUTTON_YES);
        // Posting a close ends the loop, so the thread can finish and waitThreadEnd(asker)
        // succeeds.
        POST(EVENT_CloseWindow);
      }
    w.CLOSE();
  });
  long other = d.start("Other", [&] {
    Window w(WINDOW("Other").at(0, 0, 120, 40).controls({BUTTON(Ping, "Ping").at(4, 4, 40, 14)}));
    w.OPEN();
    while (w.ACCEPT())
      if (EVENT() == EVENT_Accepted) ++pings;
    w.CLOSE();
  });
  WindowRef a = d.waitWindow("Asker"), o = d.waitWindow("Other");
  ASSERT_TRUE(a && o);
  // The click posts without waiting for the box the procedure then opens.
  UserInput click;
  click.event = EVENT_Accepted;
  click.feq = Ask;
  // postInput returns 0 on failure; press is not used here because it would wait for the
  // procedure, which is now blocked in the box.
  ASSERT_NE(postInput(a, click), 0u);
  auto text = d.waitBox();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "Save the changes?");
  // While the asker waits in its box, the other thread's window works.
  ASSERT_TRUE(d.press(o, Ping));
  ASSERT_TRUE(d.press(o, Ping));
  EXPECT_EQ(pings, 2);
  // Still 0, which shows the box is open and MESSAGE has not returned yet.
  EXPECT_EQ(answer, 0);
  ASSERT_TRUE(d.answer(BUTTON_NO));
  ASSERT_TRUE(d.waitThreadEnd(asker));
  EXPECT_EQ(answer, BUTTON_NO);
  ASSERT_TRUE(d.close(o));
  ASSERT_TRUE(d.waitThreadEnd(other));
}

TEST(Desktop, FileDialogAnswersIntoTheVariable) {
  qtui::GuiTestDriver d;
  std::string file = "start.txt";
  std::atomic<int> chosen{-1};
  long t = d.start("Files", [&] {
    Window w(WINDOW("Files").at(0, 0, 100, 30));
    w.OPEN();
    // FILEDIALOG writes the chosen path into file and returns true when a file is chosen.
    chosen = FILEDIALOG("Pick", file, "Text|*.txt", FILE_Save) ? 1 : 0;
    w.CLOSE();
  });
  ASSERT_TRUE(d.waitBox());
  const std::string target = (std::filesystem::temp_directory_path() / "chosen.txt").string();
  ASSERT_TRUE(d.answerFile(target));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(file, target);
}

// One driver, one title, window after window: each wait finds the window
// just opened, never the one closed a moment before.
TEST(Desktop, AWindowOpenedAgainUnderTheSameTitleIsTheOneFound) {
  enum { Ok = 1 };
  qtui::GuiTestDriver d;
  // Starts at 0, so the first round also checks that a window's id is not 0.
  std::uint64_t previous = 0;
  for (int round = 0; round < 5; ++round) {
    // The thread captures this by reference; waitThreadEnd at the end of the round makes sure the
    // thread is done before the variable goes out of scope.
    std::atomic<int> presses{0};
    long t = d.start("Again", [&] {
      Window w(WINDOW("Again").at(0, 0, 80, 30).controls({BUTTON(Ok, "OK").at(4, 4, 40, 14)}));
      w.OPEN();
      while (w.ACCEPT())
        if (EVENT() == EVENT_Accepted) ++presses;
      w.CLOSE();
    });
    WindowRef w = d.waitWindow("Again");
    ASSERT_TRUE(w) << "round " << round;
    EXPECT_NE(w.id(), previous);
    previous = w.id();
    ASSERT_TRUE(d.press(w, Ok));
    EXPECT_EQ(presses, 1);
    ASSERT_TRUE(d.close(w));
    ASSERT_TRUE(d.waitThreadEnd(t));
  }
}

// A popup menu asked on the window's thread shows as a context menu: its
// separator, a mimicked button's text and state, and a level as a submenu.
// The thread waits for the click and gets the item back; a mimic presses its
// button; a popup closed without a click gives nothing.
TEST(Desktop, PopupIsAContextMenuWhoseChoiceReturnsToTheAskingThread) {
  // Delete starts disabled, and its mimic entry is expected to show as disabled.
  enum { MenuButton = 1, Save, Delete };
  qtui::GuiTestDriver d;
  std::mutex mu;
  std::vector<std::string> chosen;
  std::atomic<int> saves{0};
  long t = d.start("Popup", [&] {
    Window w(WINDOW("Popup").at(0, 0, 150, 40).controls({
        BUTTON(MenuButton, "Menu").at(4, 4, 40, 14),
        BUTTON(Save, "&Save").at(50, 4, 40, 14),
        BUTTON(Delete, "&Delete").at(96, 4, 40, 14).disable(),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
      if (EVENT() != EVENT_Accepted) continue;
      if (FIELD() == Save) ++saves;
      if (FIELD() != MenuButton) continue;
      // A new popup is built on each MenuButton click, on the window's thread.
      abc::PopupClass p;
      p.Init(w);
      p.AddItem("&Open");
      p.AddItem("-");
      // The mimic takes its text from the button, so it is listed as "&Save", not "Save".
      p.AddItemMimic("Save", Save);
      p.AddItemMimic("Delete", Delete);
      p.AddItem("S&ort");
      // AddItem's return value is passed to SetLevel, which puts the item one level down, in the
      // submenu under "S&ort".
      p.SetLevel(p.AddItem("By &Name"), 1);
      p.SetLevel(p.AddItem("By &Date"), 1);
      p.AddItem("Close");
      // Ask blocks this thread until an item is chosen or the popup is closed; it returns the
      // item's text without "&", or "" when nothing was chosen.
      std::string c = p.Ask();
      std::lock_guard lock(mu);
      chosen.push_back(c);
    }
    w.CLOSE();
  });
  WindowRef w = d.waitWindow("Popup");
  ASSERT_TRUE(w);
  auto ask = [&] {
    UserInput click;  // posted without waiting: the procedure then waits in its popup
    click.event = EVENT_Accepted;
    click.feq = MenuButton;
    return postInput(w, click) != 0;
  };
  // Waits until exactly n answers have been recorded by the popup thread.
  auto answers = [&](std::size_t n) {
    return d.waitUntil([&] {
      std::lock_guard lock(mu);
      return chosen.size() == n;
    });
  };

  ASSERT_TRUE(ask());
  auto shown = d.waitPopup();
  ASSERT_TRUE(shown);
  const std::vector<std::tuple<std::string, bool, long>> expected = {
      {"&Open", true, 0}, {"-", false, 0},       {"&Save", true, 0},     {"&Delete", false, 0},
      {"S&ort", true, 0}, {"By &Name", true, 1}, {"By &Date", true, 1}, {"Close", true, 0},
  };
  ASSERT_EQ(shown->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(std::make_tuple((*shown)[i].text, (*shown)[i].enabled, (*shown)[i].level), expected[i]) << "entry " << i;
  // choose fails on a disabled entry and on a submenu's own entry, and the popup stays open for
  // the next choice.
  EXPECT_FALSE(d.choose("Delete"));  // disabled
  EXPECT_FALSE(d.choose("Sort"));    // opens its submenu, chooses nothing
  ASSERT_TRUE(d.choose("By Date"));
  ASSERT_TRUE(answers(1));

  ASSERT_TRUE(ask());
  // Choosing the mimic returns "Save" from Ask and also presses the Save button, which the loop
  // counts.
  ASSERT_TRUE(d.choose("Save"));
  ASSERT_TRUE(answers(2));
  // Waited for, because the mimicked press reaches the loop only after Ask has returned.
  ASSERT_TRUE(d.waitUntil([&] { return saves == 1; }));

  ASSERT_TRUE(ask());
  // An empty choice closes the popup without picking anything, so Ask returns "".
  ASSERT_TRUE(d.choose(""));
  ASSERT_TRUE(answers(3));
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(chosen, (std::vector<std::string>{"By Date", "Save", ""}));
  }
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST(Desktop, HaltOnAnyThreadEndsTheProgramWithItsCode) {
  // The halt program runs twice, once on the default backend and once with LM_BACKEND=headless;
  // the offscreen platform means neither run needs a display.
  for (const char* backend : {"", "LM_BACKEND=headless "}) {
    std::string cmd = std::string("QT_QPA_PLATFORM=offscreen ") + backend + LM_QT_HALT_PROGRAM + " 7";
    // std::system returns a wait status; WIFEXITED is false if the child was killed by a signal,
    // and WEXITSTATUS must be the 7 passed as its argument.
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << backend;
    EXPECT_EQ(WEXITSTATUS(status), 7) << backend;
  }
}

}  // namespace
