// Editing a list's cells in place, as a person does it: the program puts an
// entry over the highlighted cell (PROP:Edit of the list's column), bound to
// the queue field through its USE; typing goes into it; Enter or leaving it
// stores the row, Esc drops the edit.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

enum { List = 1, Editor, Ok };

struct Row {
  String<10> lookup;
  String<10> replacement;
  String<1> hotKey;
};

// A browse with a hidden entry that edits the replacement and hot-key
// columns of the row the user double-clicks or presses Enter on, the way
// an editor program drives it.
struct Browse {
  TestDriver d;
  WindowRef w;
  long thread = 0;
  std::mutex mu;
  std::vector<std::string> stored;  // the rows PUT back, "lookup=replacement/hotKey"
  std::vector<long> editorAccepted;  // PROP:Touched of the editor when it was accepted
  std::atomic<bool> touch{true};

  Browse() {
    thread = d.start("Browse", [this] {
      Queue<Row> q(&Row::lookup, &Row::replacement, &Row::hotKey);
      for (auto [l, r] : {std::pair{"one", "un"}, {"two", "deux"}, {"three", "trois"}}) {
        q.lookup = l;
        q.replacement = r;
        q.hotKey = "";
        q.ADD();
      }
      long editing = 0;  // the column being edited
      Window win(WINDOW("Browse").at(0, 0, 200, 120).controls({
          ENTRY(Editor, "@s20").hide(),
          LIST(List).at(4, 4, 190, 90).from(q).format("60L~Lookup~@s10@60L~Replacement~@s10@10L~R~@s1@").alrt(MouseLeft2).alrt(EnterKey),
          BUTTON(Ok, "&OK").isDefault(),
      }));
      win.OPEN();
      win.ALERT_CONTROL(Editor, EscKey);
      auto endEdit = [&] {
        win.set(List, PROP_Edit, 0L, editing);
        editing = 0;
        win.SELECT(List);
      };
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_AlertKey && FIELD() == List) {
          long column = win.getLong(List, PROP_Column);
          if (column < 2) continue;
          q.GET(win.CHOICE(List));
          editing = column;
          win.set(Editor, PROP_Text, win.get(List, PROPLIST_Picture, column));
          win.set(List, PROP_Edit, Editor, column);
          if (column == 2) win.setUse(Editor, q.replacement);
          else win.setUse(Editor, q.hotKey);
          if (touch) win.set(Editor, PROP_Touched, 1L);
          win.SELECT(Editor);
        } else if (EVENT() == EVENT_AlertKey && FIELD() == Editor) {
          endEdit();  // Esc: nothing stored
        } else if (EVENT() == EVENT_Accepted && FIELD() == Editor) {
          {
            std::lock_guard lock(mu);
            editorAccepted.push_back(win.getLong(Editor, PROP_Touched));
            stored.push_back(q.lookup.clip() + "=" + q.replacement.clip() + "/" + q.hotKey.clip());
          }
          q.PUT();
          endEdit();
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
  bool editorShown() const { return w.get(Editor, PROP_Visible) == "1"; }
};

TEST(ListEdit, ADoubleClickedCellIsEditedInPlaceAndEnterStoresTheRow) {
  Browse b;
  ASSERT_TRUE(b.d.doubleClick(b.w, List, 2, 2));
  EXPECT_EQ(b.w.getLong(List, PROP_Column), 2);
  EXPECT_EQ(b.w.getLong(List, PROP_Edit, 2), Editor);
  EXPECT_TRUE(b.editorShown());
  EXPECT_EQ(b.d.focus(b.w), Editor);
  // The entry shows the row's value, all of it selected, so typing replaces it.
  EXPECT_EQ(b.w.get(Editor, PROP_ScreenText), "deux");
  EXPECT_EQ(b.w.getLong(Editor, PROP_SelEnd), 4);
  ASSERT_TRUE(b.d.typeKeys(b.w, "zwei"));
  EXPECT_EQ(CLIP(b.w.cell(List, 2, 2)), "deux");  // nothing stored while typing
  ASSERT_TRUE(b.d.pressKey(b.w, EnterKey));
  EXPECT_EQ(b.rows(), std::vector<std::string>{"two=zwei/"});
  EXPECT_EQ(CLIP(b.w.cell(List, 2, 2)), "zwei");
  EXPECT_EQ(b.w.getLong(List, PROP_Edit, 2), 0);
  EXPECT_FALSE(b.editorShown());
  EXPECT_EQ(b.d.focus(b.w), List);
}

TEST(ListEdit, TheKeyboardPicksTheColumnEscDropsTheEditAndLeavingItStoresIt) {
  Browse b;
  ASSERT_TRUE(b.d.click(b.w, List, 1, 1));
  ASSERT_TRUE(b.d.pressKey(b.w, RightKey));
  ASSERT_TRUE(b.d.pressKey(b.w, RightKey));
  ASSERT_TRUE(b.d.pressKey(b.w, RightKey));  // stays on the last column
  EXPECT_EQ(b.w.getLong(List, PROP_Column), 3);
  ASSERT_TRUE(b.d.pressKey(b.w, EnterKey));
  EXPECT_EQ(b.w.getLong(List, PROP_Edit, 3), Editor);
  // The hot-key column's picture lets one character in.
  ASSERT_TRUE(b.d.typeKeys(b.w, "xy"));
  EXPECT_EQ(b.w.get(Editor, PROP_ScreenText), "x");
  ASSERT_TRUE(b.d.pressKey(b.w, EscKey));
  EXPECT_FALSE(b.editorShown());
  EXPECT_EQ(b.d.focus(b.w), List);
  EXPECT_TRUE(b.w.isOpen());

  ASSERT_TRUE(b.d.pressKey(b.w, LeftKey));
  ASSERT_TRUE(b.d.pressKey(b.w, EnterKey));
  // What was typed before is gone: the entry shows the row again.
  EXPECT_EQ(b.w.get(Editor, PROP_ScreenText), "un");
  ASSERT_TRUE(b.d.typeKeys(b.w, "eins"));
  // Clicking another row completes the edit, as leaving any entry does.
  ASSERT_TRUE(b.d.click(b.w, List, 3, 2));
  EXPECT_FALSE(b.editorShown());
  EXPECT_EQ(b.rows(), std::vector<std::string>{"one=eins/"});
  EXPECT_EQ(CLIP(b.w.cell(List, 1, 2)), "eins");
  EXPECT_EQ(CLIP(b.w.cell(List, 3, 2)), "trois");
}

// PROP:Touched marks the entry as changed: leaving it accepts it even when
// nothing was typed. Without it an unchanged entry is not accepted.
TEST(ListEdit, ATouchedEditorIsAcceptedWithoutTyping) {
  struct Case {
    bool touch;
    std::vector<std::string> stored;
  };
  for (const Case& c : {Case{true, {"one=un/"}}, Case{false, {}}}) {
    SCOPED_TRACE(c.touch);
    Browse b;
    b.touch = c.touch;
    ASSERT_TRUE(b.d.doubleClick(b.w, List, 1, 2));
    EXPECT_EQ(b.w.getLong(Editor, PROP_Touched), c.touch ? 1 : 0);
    ASSERT_TRUE(b.d.pressKey(b.w, EnterKey));
    EXPECT_EQ(b.rows(), c.stored);
  }
}

}  // namespace
