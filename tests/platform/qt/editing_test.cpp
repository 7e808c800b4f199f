// Editing on the desktop as a person does it: keys typed into an entry, then
// a button, menu item, toolbar button, Enter or the close box.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/testdriver.h"
#include "platform/rt/string.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

enum { FileMenu = 1, SaveItem, ToolSave, Name, City, Filter, Ok, Combo, Status };

// A form whose buttons note the name they find in the variable.
struct Form {
  qtui::GuiTestDriver d;
  String<30> name = "Ann";
  String<20> city = "Leeds";
  std::mutex mu;
  std::vector<std::pair<long, std::string>> seen;  // (field accepted, the name the procedure held then)
  bool closeOnOk = false;
  long thread = 0;
  WindowRef w;

  Form() {
    thread = d.start("Form", [this] {
      Window win(WINDOW("Form").at(0, 0, 200, 80)
                     .menubar({MENU(FileMenu, "&Records", {ITEM(SaveItem, "&Save")})})
                     .toolbar({BUTTON(ToolSave, "Save").at(0, 0, 30, 12)})
                     .controls({
                         PROMPT(0, "&Name:").at(4, 4),
                         ENTRY(Name, "@s30").at(40, 4, 120, 10).use(name),
                         PROMPT(0, "&City:").at(4, 18),
                         ENTRY(City, "@s20").at(40, 18, 80, 10).use(city),
                         BUTTON(Filter, "&Filter").at(40, 40, 40, 14),
                         BUTTON(Ok, "&OK").at(90, 40, 40, 14).isDefault(),
                     }));
      win.OPEN();
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_Accepted) {
          std::lock_guard lock(mu);
          seen.emplace_back(FIELD(), name.clip());
          if (FIELD() == Ok && closeOnOk) break;
        }
      }
      win.CLOSE();
    });
    w = d.waitWindow("Form");
  }
  std::vector<std::pair<long, std::string>> events() {
    std::lock_guard lock(mu);
    return seen;
  }
};

// Whatever ends the edit, the entry's text reaches the program first, then
// the action: the button, item or close box sees the new name.
TEST(DesktopEditing, AnActionReachedByKeyOrMouseCompletesTheEditFirst) {
  struct Case {
    const char* how;
    long field;  // the action's event, 0 for the close box
    std::function<bool(Form&)> act;
  };
  const std::vector<Case> cases = {
      {"Alt+F", Filter, [](Form& f) { return f.d.key(f.w, 0, AltKey('F')); }},
      {"Enter presses the default button", Ok, [](Form& f) { return f.d.key(f.w, 0, EnterKey); }},
      {"mouse on the button", Filter, [](Form& f) { return f.d.click(f.w, Filter); }},
      {"menu item", SaveItem, [](Form& f) { return f.d.press(f.w, SaveItem); }},
      {"toolbar button", ToolSave, [](Form& f) { return f.d.click(f.w, ToolSave); }},
      {"close box", 0, [](Form& f) { return f.d.close(f.w); }},
  };
  for (auto& c : cases) {
    Form f;
    ASSERT_TRUE(f.w) << c.how;
    ASSERT_TRUE(f.d.typeKeys(f.w, Name, "Bob")) << c.how;  // the text selected on the way in is replaced
    EXPECT_TRUE(f.events().empty()) << c.how << ": nothing is accepted while the person types";
    ASSERT_TRUE(c.act(f)) << c.how;
    std::vector<std::pair<long, std::string>> want = {{Name, "Bob"}};
    if (c.field) want.emplace_back(c.field, "Bob");
    EXPECT_EQ(f.events(), want) << c.how;
    if (c.field) {
      ASSERT_TRUE(f.d.close(f.w)) << c.how;
    }
    ASSERT_TRUE(f.d.waitThreadEnd(f.thread)) << c.how;
  }
}

// The window goes while an entry that was typed into holds the focus: the
// program ends the loop on OK (reached by its key) or on the close box.
TEST(DesktopEditing, AWindowClosedWhileItsEntryHoldsAnEditGoesCleanly) {
  for (long by : {long{Ok}, 0L}) {
    Form f;
    f.closeOnOk = true;
    ASSERT_TRUE(f.w);
    ASSERT_TRUE(f.d.typeKeys(f.w, City, "York"));
    ASSERT_TRUE(f.d.typeKeys(f.w, Name, "Cy"));
    if (by == Ok) {
      ASSERT_TRUE(f.d.key(f.w, 0, AltKey('O')));
      ASSERT_TRUE(f.d.waitClosed(f.w));
    } else {
      ASSERT_TRUE(f.d.close(f.w));
    }
    ASSERT_TRUE(f.d.waitThreadEnd(f.thread));
    EXPECT_EQ(f.name, "Cy");
    EXPECT_EQ(f.city, "York");
  }
}

// One entry of five characters and a plain OK button (no default); the
// program notes each accepted field and may keep its own value on the entry's.
struct OneEntry {
  qtui::GuiTestDriver d;
  String<5> code;
  std::vector<long> accepted;
  std::function<void(String<5>&)> onEntry = [](String<5>&) {};
  long thread = 0;
  WindowRef w;

  OneEntry() {
    thread = d.start("Code", [this] {
      Window win(WINDOW("Code").at(0, 0, 100, 40).controls({
          ENTRY(Name, "@s5").at(4, 4, 60, 10).use(code),
          BUTTON(Ok, "&OK").at(4, 20, 40, 14),
      }));
      win.OPEN();
      while (win.ACCEPT()) {
        if (EVENT() != EVENT_Accepted) continue;
        accepted.push_back(FIELD());
        if (FIELD() == Name) onEntry(code);
      }
      win.CLOSE();
    });
    w = d.waitWindow("Code");
  }
  ~OneEntry() {
    EXPECT_TRUE(d.close(w));
    EXPECT_TRUE(d.waitThreadEnd(thread));
  }
};

// Enter in an entry with no default button leaves the buttons alone.
TEST(DesktopEditing, EnterWithoutADefaultButtonOnlyCompletesTheEdit) {
  OneEntry e;
  ASSERT_TRUE(e.w);
  ASSERT_TRUE(e.d.typeKeys(e.w, Name, "x"));
  ASSERT_TRUE(e.d.key(e.w, 0, EnterKey));
  EXPECT_EQ(e.code, "x");
  EXPECT_EQ(e.accepted, std::vector<long>{Name});
}

// An entry holds what its picture can show and shows the program's value
// once the edit is over, when the program kept something else.
TEST(DesktopEditing, AnEntryHoldsItsPicturesWidthAndShowsWhatTheProgramKept) {
  struct Case {
    const char* typed;
    std::function<void(String<5>&)> keep;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"abcdefgh", [](String<5>&) {}, "abcde"},               // typing stops at the width
      {"ab", [](String<5>& v) { v = UPPER(v); }, "AB"},        // the program's own value
      {"xyz", [](String<5>& v) { v = ""; }, ""},               // refused: the program keeps what it had
  };
  for (auto& c : cases) {
    OneEntry e;
    e.onEntry = c.keep;
    ASSERT_TRUE(e.w) << c.typed;
    ASSERT_TRUE(e.d.type(e.w, Name, c.typed)) << c.typed;
    std::string shown;
    e.d.waitUntil([&] {
      e.d.onWidget(e.w, Name, [&](QWidget* x) { shown = static_cast<QLineEdit*>(x)->text().toStdString(); });
      return shown == c.shown;
    });
    EXPECT_EQ(shown, c.shown) << c.typed;
  }
}

// An IMM entry reports each keystroke with the key and the character typed.
TEST(DesktopEditing, AnImmEntryReportsEachKeystroke) {
  qtui::GuiTestDriver d;
  String<10> text;
  std::mutex mu;
  std::vector<std::tuple<long, long, std::string>> seen;  // KEYCODE, KEYCHAR, the variable
  long t = d.start("Imm", [&] {
    Window win(WINDOW("Imm").at(0, 0, 100, 40).controls({ENTRY(Name, "@s10").at(4, 4, 60, 10).use(text).imm()}));
    win.OPEN();
    while (win.ACCEPT())
      if (EVENT() == EVENT_NewSelection) {
        std::lock_guard lock(mu);
        seen.emplace_back(KEYCODE(), KEYCHAR(), text.clip());
      }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Imm");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.typeKeys(w, Name, "aB"));
  ASSERT_TRUE(d.waitUntil([&] {
    std::lock_guard lock(mu);
    return seen.size() == 2;
  }));
  EXPECT_EQ(seen, (std::vector<std::tuple<long, long, std::string>>{{'A', 'a', "a"}, {ShiftKey('B'), 'B', "aB"}}));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// What is typed into a combo stays while the program changes something else
// about the window or the combo, and reaches the program as the combo is
// left, also over a choice picked from its list before.
TEST(DesktopEditing, AComboKeepsWhatIsTypedWhileTheWindowIsRedrawn) {
  qtui::GuiTestDriver d;
  String<10> value;
  long t = d.start("Combo", [&] {
    Window win(WINDOW("Combo").at(0, 0, 120, 40).controls({
        COMBO(Combo, "@s10").at(4, 4, 60, 12).drop(5).from("|x|y").use(value),
        STRING(Status, "").at(4, 20, 60, 10),
        ENTRY(Name, "@s5").at(70, 4, 40, 10),
    }));
    win.OPEN();
    long n = 0;
    while (win.ACCEPT())
      if (EVENT() == EVENT_User) {
        win.set(Status, PROP_Text, std::to_string(++n));
        win.set(Combo, PROP_Tip, "Tip " + std::to_string(n));
      }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Combo");
  ASSERT_TRUE(w);
  // A choice picked from the list, then typed on.
  ASSERT_TRUE(d.select(w, Combo, 2));
  ASSERT_EQ(value, "x");
  ASSERT_TRUE(d.typeKeys(w, Combo, "zz"));
  // The program changes another control while the typing is in the combo.
  POST(EVENT_User, 0, t);
  ASSERT_TRUE(d.waitUntil([&] {
    std::string shown;
    d.onWidget(w, Status, [&](QWidget* x) { shown = static_cast<QLabel*>(x)->text().toStdString(); });
    return shown == "1";
  }));
  std::string typed;
  d.onWidget(w, Combo, [&](QWidget* x) { typed = static_cast<QComboBox*>(x)->currentText().toStdString(); });
  EXPECT_EQ(typed, "xzz");
  ASSERT_TRUE(d.key(w, 0, TabKey));
  EXPECT_EQ(value, "xzz");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A mask typed over a combo's choice stays when the person comes back to
// the combo and leaves it unchanged, by Enter or by Tab: what is typed is
// never added to the combo's list, whose rows are the program's.
TEST(DesktopEditing, ATypedComboTextStaysWhenTheComboIsLeftUnchanged) {
  qtui::GuiTestDriver d;
  String<12> mask = "*.CLW";
  std::mutex mu;
  std::vector<std::string> taken;  // the mask at each accepted event of the combo
  long t = d.start("Mask", [&] {
    Window win(WINDOW("Mask").at(0, 0, 160, 40).controls({
        PROMPT(0, "&Mask:").at(4, 4),
        COMBO(Combo, "s12").at(40, 4, 60, 12).drop(7).from("*.CLW|*.TLF|*.TXA|*.TPL|*.TPW|*.TRN|*.INC").use(mask),
        ENTRY(Name, "@s5").at(104, 4, 40, 10),
    }));
    win.OPEN();
    win.set(Combo, PROP_Selected, 1);
    while (win.ACCEPT())
      if (EVENT() == EVENT_Accepted && FIELD() == Combo) {
        std::lock_guard lock(mu);
        taken.push_back(mask.clip());
      }
    win.CLOSE();
  });
  WindowRef w = d.waitWindow("Mask");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.key(w, 0, AltKey('M')));
  ASSERT_TRUE(d.key(w, 0, CtrlKey('A')));
  ASSERT_TRUE(d.typeKeys(w, 0, "*.*"));
  ASSERT_TRUE(d.key(w, 0, TabKey));
  ASSERT_EQ(mask.clip(), "*.*");
  for (long leave : {EnterKey, TabKey}) {
    ASSERT_TRUE(d.key(w, 0, AltKey('M')));
    ASSERT_TRUE(d.key(w, 0, leave));
    EXPECT_EQ(mask.clip(), "*.*") << leave;
    std::string shown;
    int rows = 0;
    d.onWidget(w, Combo, [&](QWidget* x) {
      shown = static_cast<QComboBox*>(x)->currentText().toStdString();
      rows = static_cast<QComboBox*>(x)->count();
    });
    EXPECT_EQ(shown, "*.*") << leave;
    EXPECT_EQ(rows, 7) << leave;
  }
  {
    std::lock_guard lock(mu);
    for (const std::string& m : taken) EXPECT_EQ(m, "*.*");
  }
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

}  // namespace
