// POPUP(text), answered by the driver as it answers a box: a person
// right-clicks and picks an entry (or none).
#include <gtest/gtest.h>

#include <atomic>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

enum { List = 1 };

// A window whose list shows a popup menu on a right click and keeps what it gave.
struct Menu {
  TestDriver d;
  WindowRef w;
  long thread = 0;
  std::atomic<long> chosen{-1};

  explicit Menu(std::function<long(Window&)> ask) {
    thread = d.start("Menu", [this, ask] {
      Window win(WINDOW("Menu").at(0, 0, 100, 60).controls({
          LIST(List).at(4, 4, 90, 30).from("a|b").alrt(MouseRight),
      }));
      win.OPEN();
      while (win.ACCEPT()) {
        if (EVENT() == EVENT_AlertKey && FIELD() == List) chosen = ask(win);
      }
      win.CLOSE();
    });
    w = d.waitWindow("Menu");
  }
  ~Menu() {
    d.close(w);
    d.waitThreadEnd(thread);
  }
};

TEST(Popup, TheItemChosenIsNumberedWithoutSeparatorsAndDisabledItemsGiveNothing) {
  struct Case {
    const char* answer;  // the entry picked; nullptr: the menu is closed
    long result;
  };
  for (const Case& c : {Case{"Open", 1}, Case{"Save", 3}, Case{"Print", 4}, Case{"Delete", 0}, Case{nullptr, 0}}) {
    SCOPED_TRACE(c.answer ? c.answer : "none");
    Menu m([](Window&) { return POPUP("&Open|-|~&Delete|&Save|-|Print"); });
    if (c.answer) m.d.dialogs().choose(c.answer);
    ASSERT_TRUE(m.d.rightClick(m.w, List, 1, 1));
    EXPECT_EQ(m.chosen, c.result);
    auto calls = m.d.dialogs().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, DialogKind::Popup);
    std::vector<std::pair<std::string, bool>> shown;
    for (auto& e : calls[0].entries) shown.emplace_back(e.text, e.enabled);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{
                         {"&Open", true}, {"-", false}, {"&Delete", false}, {"&Save", true}, {"-", false}, {"Print", true}}));
  }
}

}  // namespace
