// The class library's popup menu goes to the same chooser as the runtime's
// POPUP: the driver answers it like a box, and a mimic entry presses its button.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/abc/popup.h"
#include "platform/rt/driver.h"
#include "platform/rt/event.h"

namespace {

TEST(PopupClass, TheDriverAnswersItAndAMimicEntryPressesItsButton) {
  enum { Menu = 1, Save };
  rt::TestDriver d;
  std::atomic<int> saves{0};
  std::string chosen;
  long t = d.start("Popup", [&] {
    rt::Window w(rt::WINDOW("Popup").at(0, 0, 100, 40).controls({
        rt::BUTTON(Menu, "Menu").at(4, 4, 40, 14),
        rt::BUTTON(Save, "&Save").at(50, 4, 40, 14),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
      if (rt::EVENT() != rt::EVENT_Accepted) continue;
      if (rt::FIELD() == Save) ++saves;
      if (rt::FIELD() != Menu) continue;
      abc::PopupClass p;
      p.Init(w);
      p.AddItem("&Open");
      p.AddItem("-");
      p.AddItemMimic("Save", Save);
      chosen = p.Ask();
    }
    w.CLOSE();
  });
  rt::WindowRef w = d.waitWindow("Popup");
  ASSERT_TRUE(w);
  d.dialogs().choose("Save");
  ASSERT_TRUE(d.press(w, Menu));
  ASSERT_TRUE(d.waitUntil([&] { return saves == 1; }));
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, rt::DialogKind::Popup);
  EXPECT_EQ(calls[0].entries.size(), 3u);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(chosen, "Save");
}

}  // namespace
