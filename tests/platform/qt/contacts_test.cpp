// The contacts example's browse and form on the desktop, used as a person
// uses them: clicks, keys and the close box on the real widgets.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QWidget>

#include <future>

#include "examples/contacts/contacts.h"
#include "platform/qt/testdriver.h"
#include "support/temp_folder.h"

namespace {

using rt::WindowRef;

enum { List = 1, Select, Insert, Change, Delete, FilterText, Filter, Close };  // the browse's controls
enum { FormName = 2, FormCity, FormOk, FormCancel };                           // the form's

class DesktopContacts : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    auto& c = examples::CONTACTS();
    ASSERT_EQ(c.relate.Open(), abc::Level_Benign);
    for (const char* name : {"Ann", "Bob", "Cyd"}) {
      c.access.PrimeRecord();
      c.rec.Name = name;
      c.rec.City = "Leeds";
      ASSERT_EQ(c.access.Insert(), abc::Level_Benign);
    }
    c.relate.Close();
  }
  bool enabled(const WindowRef& w) {
    bool on = false;
    d.onWidget(w, 0, [&](QWidget* top) { on = top && static_cast<QMainWindow*>(top)->centralWidget()->isEnabled(); });
    return on;
  }
  qtui::GuiTestDriver d;
};

// The browse is disabled while its form takes the thread's input, and
// answers again however the form was ended and however often.
TEST_F(DesktopContacts, BrowseAnswersEveryChangeAfterTheFormIsCancelledOrClosed) {
  long t = d.start("BrowseContacts", [] { examples::BrowseContacts(); });
  WindowRef browse = d.waitWindow("Contacts");
  ASSERT_TRUE(browse);
  for (int round = 1; round <= 6; ++round) {
    // The click is handled once the form it opens is over.
    auto pressed = std::async(std::launch::async, [&] { return d.press(browse, Change); });
    WindowRef form = d.waitWindow("Changing a Contact");
    ASSERT_TRUE(form) << "round " << round;
    ASSERT_TRUE(d.waitUntil([&] { return !enabled(browse); })) << "round " << round;
    if (round < 6) {
      ASSERT_TRUE(d.press(form, FormCancel)) << "round " << round;
    } else {
      ASSERT_TRUE(d.close(form)) << "round " << round;  // the close box
    }
    ASSERT_TRUE(d.waitClosed(form));
    ASSERT_TRUE(pressed.get()) << "round " << round;
    ASSERT_TRUE(d.waitUntil([&] { return enabled(browse); })) << "round " << round;
  }
  ASSERT_TRUE(d.press(browse, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

}  // namespace
