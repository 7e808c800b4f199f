// A person at the keyboard and mouse, through the driver: every action goes
// through the keystroke handling the desktop uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/rt/clipboard.h"
#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/queue.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "platform/rt/windowbackend.h"
#include "support/two_pages.h"
#include "support/wait_until.h"

namespace {

using namespace rt;

enum { FileMenu = 1, SaveItem, ToolSave, NamePrompt, Name, Code, Age, Notes, Ok, Cancel, List, Last };

struct Seen {
  long event, feq, keycode, keychar;
  std::string name;  // the USE variable of Name when the event came
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "{" << std::hex << s.event << ", " << std::dec << s.feq << ", " << std::hex << s.keycode << ", "
           << s.keychar << std::dec << ", \"" << s.name << "\"}";
}

struct Row {
  String<10> text;
};

// A form with a menu, a toolbar, entries, a text, a list and OK (the default
// button). It records every event after opening; EVENT:User runs `program`
// on its thread, as the procedure's own code would.
struct Form {
  TestDriver d;
  String<30> name = "Ann";
  String<5> code;
  long age = 0;
  std::string notes;
  std::mutex mu;
  std::vector<Seen> seen;
  std::function<void(Window&)> program;
  std::function<void(Window&)> declare;  // extra set-up after OPEN
  WindowRef w;
  long thread = 0;

  explicit Form(std::function<void(Window&)> setup = {}) : declare(std::move(setup)) {
    thread = d.start("Form", [this] {
      Queue<Row> q(&Row::text);
      for (auto t : {"one", "two", "three"}) {
        q.text = t;
        q.ADD();
      }
      Window win(WINDOW("Form").at(0, 0, 200, 120).resize().menubar({
          MENU(FileMenu, "&File", {ITEM(SaveItem, "&Save")}),
      }).toolbar({
          BUTTON(ToolSave, "Save").at(0, 0, 20, 12),
      }).controls({
          PROMPT(NamePrompt, "&Name:"),
          ENTRY(Name, "@s30").use(name),
          ENTRY(Code, "@s5").use(code),
          ENTRY(Age, "@n3").use(age),
          TEXT(Notes).use(notes),
          LIST(List).from(q).format("40L~Text~@s10@"),
          BUTTON(Ok, "&OK").isDefault(),
          BUTTON(Cancel, "Cancel"),
      }));
      win.OPEN();
      if (declare) declare(win);
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_OpenWindow) continue;
        if (EVENT() == EVENT_User) {
          if (program) program(win);
          continue;
        }
        std::lock_guard lock(mu);
        seen.push_back({EVENT(), FIELD(), KEYCODE(), KEYCHAR(), name.clip()});
      }
      win.CLOSE();
    });
    w = d.waitWindow("Form");
  }
  ~Form() {
    if (w.isOpen()) {
      d.post(w, EVENT_CloseWindow);
      d.waitThreadEnd(thread);
    }
  }
  std::vector<Seen> events() {
    std::lock_guard lock(mu);
    auto r = seen;
    seen.clear();
    return r;
  }
  // Runs code on the form's thread, as the program would.
  bool run(std::function<void(Window&)> f) {
    program = std::move(f);
    return d.post(w, EVENT_User);
  }
  std::string screen(long feq) const { return w.get(feq, PROP_ScreenText); }
  std::pair<long, long> selection(long feq) const { return {w.getLong(feq, PROP_SelStart), w.getLong(feq, PROP_SelEnd)}; }
};

using Steps = std::function<bool(Form&)>;

bool keys(Form& f, std::initializer_list<long> ks) {
  for (long k : ks)
    if (!f.d.pressKey(f.w, k)) return false;
  return true;
}

TEST(Input, TypingEditsTheTextAtTheCaret) {
  struct Case {
    const char* what;
    Steps steps;
    long feq;
    std::string screen;
    std::pair<long, long> selection;
  };
  const Case cases[] = {
      {"an entry opens with its clipped value selected: typing replaces it",
       [](Form& f) { return f.d.typeKeys(f.w, "Bob"); }, Name, "Bob", {4, 3}},
      {"a character no key of the keyboard types goes in as it is",
       [](Form& f) { return f.d.typeKeys(f.w, "Zo\xeb"); }, Name, "Zo\xeb", {4, 3}},
      {"End, then typing appends",
       [](Form& f) { return keys(f, {EndKey}) && f.d.typeKeys(f.w, " Jr"); }, Name, "Ann Jr", {7, 6}},
      {"Home and Delete", [](Form& f) { return keys(f, {HomeKey, DeleteKey}); }, Name, "nn", {1, 0}},
      {"Backspace takes the selection away", [](Form& f) { return keys(f, {BSKey}) && f.d.typeKeys(f.w, "x"); }, Name,
       "x", {2, 1}},
      {"Backspace before the caret", [](Form& f) { return keys(f, {EndKey, LeftKey, BSKey}); }, Name, "An", {2, 1}},
      {"Shift+Left selects what typing replaces",
       [](Form& f) { return keys(f, {EndKey, ShiftKey(LeftKey), ShiftKey(LeftKey)}) && f.d.typeKeys(f.w, "dy"); },
       Name, "Ady", {4, 3}},
      {"a click puts the caret before the character clicked",
       [](Form& f) { return f.d.click(f.w, Name, 0, 2) && f.d.typeKeys(f.w, "l"); }, Name, "Alnn", {3, 2}},
      {"an entry takes at most its picture's width",
       [](Form& f) { return f.d.click(f.w, Code) && f.d.typeKeys(f.w, "abcdefg"); }, Code, "abcde", {6, 5}},
      {"Ctrl+V pastes as typing would: as much as fits",
       [](Form& f) {
         SETCLIPBOARD("12\t3456789");
         return f.d.click(f.w, Code) && f.d.typeKeys(f.w, "x") && keys(f, {CtrlKey('V')});
       },
       Code, "x1234", {6, 5}},
      {"Ctrl+A selects the whole text: typing replaces all of it, not at the caret",
       [](Form& f) { return keys(f, {EndKey, LeftKey, CtrlKey('A')}) && f.d.typeKeys(f.w, "Bo"); }, Name, "Bo",
       {3, 2}},
      {"Ctrl+X cuts the selection, Ctrl+V puts it back at the caret",
       [](Form& f) { return keys(f, {CtrlKey('X'), CtrlKey('V'), HomeKey, CtrlKey('V')}); }, Name, "AnnAnn", {4, 3}},
      {"SELECT(feq, start, end) chooses what typing replaces",
       [](Form& f) { return f.run([](Window& w) { w.SELECT(Name, 2, 3); }) && f.d.typeKeys(f.w, "l"); }, Name,
       "Al", {3, 2}},
      {"the selection properties are writable",
       [](Form& f) {
         return f.run([](Window& w) {
           w.set(Name, PROP_SelStart, 1);
           w.set(Name, PROP_SelEnd, 1);
         }) && f.d.typeKeys(f.w, "D");
       },
       Name, "Dnn", {2, 1}},
      {"UPR: typed letters go in as capitals",
       [](Form& f) {
         return f.run([](Window& w) { w.set(Code, PROP_Upr, 1); }) && f.d.click(f.w, Code) && f.d.typeKeys(f.w, "aB1");
       },
       Code, "AB1", {4, 3}},
      {"OVR: typing replaces the character at the caret",
       [](Form& f) { return f.run([](Window& w) { w.set(Name, PROP_Ovr, 1); }) && keys(f, {HomeKey}) && f.d.typeKeys(f.w, "Je"); },
       Name, "Jen", {3, 2}},
      {"a TEXT control takes Enter as a line break",
       [](Form& f) { return f.d.click(f.w, Notes) && f.d.typeKeys(f.w, "a") && keys(f, {EnterKey}) && f.d.typeKeys(f.w, "b"); },
       Notes, "a\r\nb", {5, 4}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Form f;
    ASSERT_TRUE(f.w);
    ASSERT_TRUE(c.steps(f));
    EXPECT_EQ(f.screen(c.feq), c.screen);
    EXPECT_EQ(f.selection(c.feq), c.selection);
  }
}

// A button, its accelerator, the default button by Enter, a menu item, a
// toolbar button and the close box complete the edit in progress first.
TEST(Input, PressingAnythingCompletesTheEditFirst) {
  struct Case {
    const char* what;
    Steps press;
    Seen last;
  };
  const Case cases[] = {
      {"mouse on OK", [](Form& f) { return f.d.click(f.w, Ok); }, {EVENT_Accepted, Ok, MouseLeft, 0, "Bob"}},
      {"Alt+O", [](Form& f) { return keys(f, {AltKey('O')}); }, {EVENT_Accepted, Ok, AltKey('O'), 0, "Bob"}},
      {"Enter: the default button", [](Form& f) { return keys(f, {EnterKey}); },
       {EVENT_Accepted, Ok, EnterKey, '\r', "Bob"}},
      {"menu item", [](Form& f) { return f.d.click(f.w, SaveItem); }, {EVENT_Accepted, SaveItem, MouseLeft, 0, "Bob"}},
      {"toolbar button", [](Form& f) { return f.d.click(f.w, ToolSave); },
       {EVENT_Accepted, ToolSave, MouseLeft, 0, "Bob"}},
      {"close box", [](Form& f) { return f.d.closeBox(f.w); }, {EVENT_CloseWindow, 0, 0, 0, "Bob"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Form f;
    ASSERT_TRUE(f.w);
    ASSERT_TRUE(f.d.typeKeys(f.w, "Bob"));
    EXPECT_EQ(f.name.clip(), "Ann");  // typed, not yet taken
    ASSERT_TRUE(c.press(f));
    auto e = f.events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].event, EVENT_Accepted);
    EXPECT_EQ(e[0].feq, Name);
    EXPECT_EQ(e[0].name, "Bob");
    EXPECT_EQ(e[1], c.last);
  }
}

TEST(Input, EnterPressesTheDefaultButtonUnlessTheControlTakesItself) {
  Form f;
  ASSERT_TRUE(f.w);
  ASSERT_TRUE(keys(f, {EnterKey}));  // nothing typed: only OK
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_Accepted, Ok, EnterKey, '\r', "Ann"}}));
  ASSERT_TRUE(f.d.click(f.w, List, 2, 1));
  f.events();
  ASSERT_TRUE(keys(f, {EnterKey}));  // a list takes Enter
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_Accepted, List, EnterKey, '\r', "Ann"}}));
  ASSERT_TRUE(keys(f, {TabKey, TabKey}));  // on Cancel, a button presses itself
  f.events();
  ASSERT_EQ(f.d.focus(f.w), Cancel);
  ASSERT_TRUE(keys(f, {EnterKey}));
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_Accepted, Cancel, EnterKey, '\r', "Ann"}}));
  // Esc leaves the window: what was typed is not taken.
  ASSERT_TRUE(f.d.click(f.w, Name));
  ASSERT_TRUE(f.d.typeKeys(f.w, "x"));
  f.events();
  ASSERT_TRUE(keys(f, {EscKey}));
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_CloseWindow, 0, EscKey, 0x1B, "Ann"}}));
}

TEST(Input, ImmediateEntryReportsEachKeystrokeWithItsKeyAndCharacter) {
  Form f([](Window& w) { w.set(Code, PROP_Imm, 1); });
  ASSERT_TRUE(f.w);
  ASSERT_TRUE(f.d.click(f.w, Code));
  f.events();
  ASSERT_TRUE(f.d.typeKeys(f.w, "aB"));
  ASSERT_TRUE(keys(f, {LeftKey}));  // the text did not change: no event
  ASSERT_TRUE(keys(f, {DeleteKey}));
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_NewSelection, Code, 'A', 'a', "Ann"},
                                           {EVENT_NewSelection, Code, ShiftKey('B'), 'B', "Ann"},
                                           {EVENT_NewSelection, Code, DeleteKey, 0, "Ann"}}));
  EXPECT_EQ(f.code.clip(), "a");  // taken at each keystroke
  EXPECT_EQ(f.w.getLong(Code, PROP_SelStart), 2);
  ASSERT_TRUE(f.run([](Window& w) { w.SELECT(Code); }));  // all of it selected
  ASSERT_TRUE(keys(f, {BSKey}));
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_Selected, Code, 0, 0, "Ann"},
                                           {EVENT_NewSelection, Code, BSKey, 8, "Ann"}}));
  EXPECT_EQ(f.code.clip(), "");
  ASSERT_TRUE(keys(f, {TabKey}));  // leaving a changed entry still accepts it
  auto e = f.events();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0].event, EVENT_Accepted);
  EXPECT_EQ(e[0].feq, Code);
}

TEST(Input, TheEntryShowsTheProgramsValueAgainWhenTheyDiffer) {
  Form f;
  ASSERT_TRUE(f.w);
  ASSERT_TRUE(f.d.click(f.w, Age));
  ASSERT_TRUE(keys(f, {BSKey}));
  ASSERT_TRUE(f.d.typeKeys(f.w, "007"));
  ASSERT_TRUE(keys(f, {TabKey}));
  EXPECT_EQ(f.age, 7);
  EXPECT_EQ(f.screen(Age), "7");
  // Blanks typed at the end stand for the same value: they stay.
  ASSERT_TRUE(f.d.click(f.w, Name));
  ASSERT_TRUE(f.d.typeKeys(f.w, " "));
  ASSERT_TRUE(keys(f, {TabKey}));
  EXPECT_EQ(f.screen(Name), "Ann ");
  // The program changes the value: the entry shows it.
  ASSERT_TRUE(f.run([&](Window&) { f.name = "ANN"; }));
  EXPECT_EQ(f.screen(Name), "ANN");
  ASSERT_TRUE(f.run([](Window& w) { w.CHANGE(Name, "Zed"); }));
  EXPECT_EQ(f.screen(Name), "Zed");
  EXPECT_EQ(f.name.clip(), "Zed");
}

TEST(Input, TabOrderSkipsWhatCannotTakeTheFocus) {
  Form f([](Window& w) {
    w.set(Code, PROP_Skip, 1);
    w.HIDE(Age);
    w.DISABLE(Cancel);
  });
  ASSERT_TRUE(f.w);
  std::vector<long> order;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(keys(f, {TabKey}));
    order.push_back(f.d.focus(f.w));
  }
  EXPECT_EQ(order, (std::vector<long>{Notes, List, Ok, Name, Notes}));
  ASSERT_TRUE(keys(f, {ShiftKey(TabKey), ShiftKey(TabKey)}));
  EXPECT_EQ(f.d.focus(f.w), Ok);
  auto e = f.events();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e[0], (Seen{EVENT_Selected, Notes, TabKey, '\t', "Ann"}));
  // A prompt's letter moves to the control after it.
  ASSERT_TRUE(keys(f, {AltKey('N')}));
  EXPECT_EQ(f.d.focus(f.w), Name);
}

// An option's or a group's letter is a control's letter too. Shared with a
// button, each press moves on to the next control that marks it (into the
// option, onto its chosen radio) and presses nothing; Enter presses the
// button reached. Marked by a group alone, it moves onto the group's first
// control without changing it.
TEST(Input, AnOptionOrAGroupTakesItsLetterWithoutPressingAnything) {
  enum { Shown = 1, AllRadio, OneRadio, Box, Tick, Rows, Delete, Go };
  TestDriver d;
  std::atomic<long> pressed{0};
  long thread = d.start("Letters", [&pressed] {
    Queue<Row> q(&Row::text);
    long shown = 2;
    bool tick = false;
    Window win(WINDOW("Letters").at(0, 0, 200, 120).controls({
        OPTION(Shown, "&Display", {RADIO(AllRadio, "All").at(4, 10).value("1"), RADIO(OneRadio, "One").at(4, 22).value("2")})
            .at(2, 2, 60, 34)
            .use(shown),
        GROUP(Box, "&Box", {CHECK(Tick, "Tick").at(70, 10).use(tick)}).at(66, 2, 60, 34),
        LIST(Rows).at(2, 40, 120, 50).from(q).format("40L~Text~@s10@"),
        BUTTON(Delete, "&Delete").at(2, 96, 40, 14),
        BUTTON(Go, "&Go").at(44, 96, 40, 14),
    }));
    win.OPEN();
    while (win.ACCEPT())
      if (EVENT() == EVENT_Accepted) pressed = FIELD();
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Letters");
  ASSERT_TRUE(w);
  struct Case {
    std::vector<long> keys;
    long focus, pressed;
  };
  const Case cases[] = {
      {{AltKey('D')}, OneRadio, 0},
      {{AltKey('D'), AltKey('D')}, Delete, 0},
      {{AltKey('D'), AltKey('D'), AltKey('D')}, OneRadio, 0},
      {{AltKey('D'), AltKey('D'), EnterKey}, Delete, Delete},
      {{AltKey('B')}, Tick, 0},
      {{AltKey('G')}, Rows, Go},  // pressed; the focus stays in the list
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(d.click(w, Rows));  // the focus in the list, as the person left it
    pressed = 0;
    std::string keys;
    for (long k : c.keys) {
      ASSERT_TRUE(d.pressKey(w, k));
      keys += std::to_string(k) + " ";
    }
    EXPECT_EQ(d.focus(w), c.focus) << keys;
    EXPECT_EQ(pressed, c.pressed) << keys;
  }
  EXPECT_EQ(w.get(Shown, PROP_ScreenText), "2");
  EXPECT_EQ(w.get(Tick, PROP_Checked), "");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

// Turning a sheet's page takes the focus onto the page shown; a control
// that is not shown takes no keys, however its page went away.
TEST(Input, KeysNeverReachAControlOnAPageNotShown) {
  using namespace two_pages;
  struct Case {
    const char* how;
    std::function<bool(TestDriver&, const WindowRef&)> turn;
    const char* typedOnB;  // what the second page's entry then shows
  };
  const Case cases[] = {
      {"a click on the tab", [](TestDriver& d, const WindowRef& w) { return d.click(w, TabB); }, "XYZ"},
      {"the tab's letter", [](TestDriver& d, const WindowRef& w) { return d.pressKey(w, AltKey('S')); }, "XYZ"},
      {"the page chosen as the program does", [](TestDriver& d, const WindowRef& w) { return d.select(w, Sheet, 2); },
       "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TestDriver d;
    String<10> a{"OK"}, b{"old"};
    long thread = d.start("Pages", [&] { two_pages::run(a, b); });
    WindowRef w = d.waitWindow("Pages");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.click(w, OnA));
    ASSERT_TRUE(d.pressKey(w, EndKey));
    ASSERT_TRUE(c.turn(d, w));
    ASSERT_TRUE(d.typeKeys(w, "XYZ"));
    EXPECT_EQ(w.get(OnA, PROP_ScreenText), "OK");
    EXPECT_EQ(w.get(OnB, PROP_ScreenText), c.typedOnB);
    ASSERT_TRUE(d.press(w, Done));
    ASSERT_TRUE(d.waitThreadEnd(thread));
    EXPECT_EQ(a.clip(), "OK");
  }
}

TEST(Input, AlertedKeysOnTheWindowAndOnAControl) {
  Form f([](Window& w) {
    w.ALERT_CONTROL(Name, F1Key + 1);
    w.ALERT(InsertKey);
  });
  ASSERT_TRUE(f.w);
  ASSERT_TRUE(keys(f, {F1Key + 1, InsertKey}));
  ASSERT_TRUE(f.d.click(f.w, Code));
  f.events();
  ASSERT_TRUE(keys(f, {F1Key + 1, InsertKey}));  // the control's key only where it is
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_AlertKey, Code, InsertKey, 0, "Ann"}}));
  ASSERT_TRUE(f.run([](Window& w) {
    w.UNALERT(InsertKey);
    w.UNALERT_CONTROL(Name);
  }));
  ASSERT_TRUE(f.d.click(f.w, Name));
  f.events();
  ASSERT_TRUE(keys(f, {F1Key + 1, InsertKey}));
  EXPECT_TRUE(f.events().empty());
}

TEST(Input, ListsAnswerTheMouseAndTheWheel) {
  Form f([](Window& w) { w.ALERT_CONTROL(List, MouseRight); });
  ASSERT_TRUE(f.w);
  ASSERT_TRUE(f.d.click(f.w, List, 2, 1));
  ASSERT_TRUE(f.d.rightClick(f.w, List, 3, 1));
  ASSERT_TRUE(f.d.doubleClick(f.w, List, 3, 1));
  ASSERT_TRUE(f.d.wheel(f.w, List, 2));  // not a page-loaded list: the view scrolls, no event
  auto e = f.events();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0], (Seen{EVENT_Selected, List, MouseLeft, 0, "Ann"}));
  EXPECT_EQ(e[1], (Seen{EVENT_NewSelection, List, MouseLeft, 0, "Ann"}));
  EXPECT_EQ(e[2], (Seen{EVENT_NewSelection, List, MouseRight, 0, "Ann"}));
  EXPECT_EQ(e[3], (Seen{EVENT_AlertKey, List, MouseRight, 0, "Ann"}));
  EXPECT_EQ(e[4], (Seen{EVENT_Accepted, List, MouseLeft2, 0, "Ann"}));
  EXPECT_EQ(f.w.getLong(List, PROP_Selected), 3);
  ASSERT_TRUE(f.d.click(f.w, List, 0, 1, LISTZONE_Header));
  EXPECT_EQ(f.w.getLong(List, PROPLIST_MouseDownRow), 0);
  EXPECT_EQ(f.w.getLong(List, PROPLIST_MouseDownField), 1);
  EXPECT_EQ(f.w.getLong(List, PROPLIST_MouseDownZone), LISTZONE_Header);
  EXPECT_TRUE(f.events().empty());
  ASSERT_TRUE(f.run([](Window& w) { w.set(List, PROP_Imm, 1); }));
  ASSERT_TRUE(f.d.wheel(f.w, List, -2));
  ASSERT_TRUE(keys(f, {PgDnKey}));
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_ScrollUp, List, 0, 0, "Ann"},
                                           {EVENT_ScrollUp, List, 0, 0, "Ann"},
                                           {EVENT_PageDown, List, PgDnKey, 0, "Ann"}}));
}

TEST(Input, ResizingKeepsTheMinimumSize) {
  Form f([](Window& w) { w.set(0, PROP_MinWidth, 150); });
  ASSERT_TRUE(f.w);
  ASSERT_TRUE(f.d.resize(f.w, 100, 300));
  EXPECT_EQ(f.w.getLong(0, PROP_Width), 150);
  EXPECT_EQ(f.w.getLong(0, PROP_Height), 300);
  ASSERT_TRUE(f.d.resize(f.w, 400, 50));  // no least height: the declared one
  EXPECT_EQ(f.w.getLong(0, PROP_Width), 400);
  EXPECT_EQ(f.w.getLong(0, PROP_Height), 120);
  EXPECT_EQ(f.events(), (std::vector<Seen>{{EVENT_Sized, 0, 0, 0, "Ann"}, {EVENT_Sized, 0, 0, 0, "Ann"}}));
  ASSERT_TRUE(f.run([](Window& w) { w.set(0, PROP_Resize, 0); }));
  ASSERT_TRUE(f.d.resize(f.w, 500, 500));  // without RESIZE the window keeps its size
  EXPECT_EQ(f.w.getLong(0, PROP_Width), 400);
  EXPECT_TRUE(f.events().empty());
}

TEST(Input, ClipboardAndKeyCharacters) {
  SETCLIPBOARD("kept");
  EXPECT_EQ(CLIPBOARD(), "kept");
  struct Case {
    char c;
    long code;
  };
  for (auto [c, code] : std::initializer_list<Case>{
           {'a', 'A'}, {'A', ShiftKey('A')}, {'7', '7'}, {'&', ShiftKey('7')}, {' ', SpaceKey}, {'.', 0xBE}}) {
    EXPECT_EQ(keyCodeOfChar(c), code) << c;
    EXPECT_EQ(charOfKeyCode(code), static_cast<unsigned char>(c)) << c;
  }
  EXPECT_EQ(charOfKeyCode(CtrlKey('V')), 0);
}

// The Edit and Window menus of an application frame do the runtime's
// standard actions: cut and paste act on the entry being edited in the
// active child (on its own thread) or in the form the child opened, the
// arrangements go to the backend, and the program sees no event for them.
TEST(Input, StandardMenuItemsActOnTheActiveChild) {
  auto headless = std::make_shared<HeadlessBackend>();
  setBackend(headless);
  enum { EditMenu = 1, CutItem, PasteItem, WindowMenu, TileItem, Entry = 1 };
  TestDriver d;
  std::mutex mu;
  std::vector<long> frameEvents;
  String<20> text, formText;
  long t = d.start("Frame", [&] {
    Window frame(APPLICATION("Frame").menubar({
        MENU(EditMenu, "&Edit", {ITEM(CutItem, "Cu&t").standard(STD_Cut), ITEM(PasteItem, "&Paste").standard(STD_Paste)}),
        MENU(WindowMenu, "&Window", {ITEM(TileItem, "T&ile").standard(STD_TileWindow)}),
    }));
    frame.OPEN();
    long child = START([&](const std::vector<std::string>&) {
      Window c(WINDOW("Child").mdi().controls({ENTRY(Entry, "@s20").use(text)}));
      c.OPEN();
      while (c.ACCEPT()) {
        if (EVENT() != EVENT_User) continue;
        Window form(WINDOW("Form").controls({ENTRY(Entry, "@s20").use(formText)}));
        form.OPEN();
        while (form.ACCEPT()) {
        }
        form.CLOSE();
      }
    });
    while (frame.ACCEPT()) {
      std::lock_guard lock(mu);
      if (EVENT() == EVENT_Accepted) frameEvents.push_back(FIELD());
    }
    joinThread(child, kWaitLimit);
  });
  WindowRef frame = d.waitWindow("Frame"), child = d.waitWindow("Child");
  ASSERT_TRUE(frame && child);
  ASSERT_TRUE(d.click(child, Entry));
  ASSERT_TRUE(d.typeKeys(child, "hello"));
  ASSERT_TRUE(d.pressKey(child, ShiftKey(HomeKey)));
  SETCLIPBOARD("");
  ASSERT_TRUE(d.click(frame, CutItem));
  // The entry empties before the clipboard takes the text: wait for both.
  EXPECT_TRUE(d.waitUntil([&] { return child.get(Entry, PROP_ScreenText).empty() && CLIPBOARD() == "hello"; }));
  ASSERT_TRUE(d.click(frame, PasteItem));
  ASSERT_TRUE(d.click(frame, PasteItem));
  ASSERT_TRUE(d.waitUntil([&] { return child.get(Entry, PROP_ScreenText) == "hellohello"; }));
  ASSERT_TRUE(d.click(frame, TileItem));
  auto log = headless->log();
  EXPECT_NE(std::find(log.begin(), log.end(), "arrange Frame tile"), log.end());
  // A form the child opened takes its thread's input: the items act on its entry.
  UserInput open;  // posted without waiting: the child's thread then runs the form's loop
  open.event = EVENT_User;
  ASSERT_NE(postInput(child, open), 0u);
  WindowRef form = d.waitWindow("Form");
  ASSERT_TRUE(form);
  ASSERT_TRUE(d.typeKeys(form, "abc"));
  ASSERT_TRUE(d.pressKey(form, ShiftKey(HomeKey)));
  ASSERT_TRUE(d.click(frame, CutItem));
  EXPECT_TRUE(d.waitUntil([&] { return form.get(Entry, PROP_ScreenText).empty() && CLIPBOARD() == "abc"; }));
  ASSERT_TRUE(d.click(frame, PasteItem));
  EXPECT_TRUE(d.waitUntil([&] { return form.get(Entry, PROP_ScreenText) == "abc"; }));
  EXPECT_EQ(child.get(Entry, PROP_ScreenText), "hellohello");
  ASSERT_TRUE(d.closeBox(form));
  ASSERT_TRUE(d.waitClosed(form));
  ASSERT_TRUE(d.closeBox(child));
  ASSERT_TRUE(d.closeBox(frame));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(text, "hellohello");
  {
    std::lock_guard lock(mu);
    EXPECT_TRUE(frameEvents.empty());
  }
  setBackend(nullptr);
}

// The Parts' own numbers, where one number means two things by the object.
TEST(Input, PropertyNumbersAreTheRuntimes) {
  Form f;
  ASSERT_TRUE(f.w);
  ASSERT_TRUE(keys(f, {EndKey, LeftKey}));
  EXPECT_EQ(f.w.getLong(Name, 0x7C8F), 3);   // an entry's selection start
  EXPECT_EQ(f.w.getLong(List, 0x7C20), 0);   // a list's mouse-down row ...
  EXPECT_NE(SYSTEM.get(0x7C20), "");         // ... and SYSTEM's typeface
  EXPECT_EQ(f.w.getLong(0, 0x7C96), static_cast<long>(f.w.id()));
  EXPECT_EQ(f.w.get(0, 0x7C97), "1");
  ASSERT_TRUE(f.run([](Window& w) {
    w.set(0, PROP_Iconize, 1);
    w.set(0, 0x7C97, 0);
  }));
  EXPECT_EQ(f.w.get(0, PROP_Active), "");
  ASSERT_TRUE(f.run([](Window& w) { w.set(0, PROP_Active, 1); }));  // made active, it is restored
  EXPECT_EQ(f.w.get(0, PROP_Active), "1");
  EXPECT_EQ(f.w.get(0, 0x7C69), "");
}

}  // namespace
