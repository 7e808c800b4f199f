/*
 * Runs a form with a toolbar of navigation buttons on a driver thread, once per request. It reads
 * the tips the form leaves on the insert, down and last buttons. Without its own target, the tips
 * depend on the request: insert gives the same "add another" tip to insert and down, change gives
 * a tip to each of the three buttons, and view gives none. An OwnTips target replaces that
 * handling. It only counts a display, so no tips appear, and the test checks that it still
 * receives the form's request.
 */
#include <gtest/gtest.h>

#include "platform/abc/form.h"
#include "platform/rt/driver.h"
#include "support/temp_folder.h"

namespace {

// A form on no file with the whole toolbar: what the toolbar's buttons show
// once the form has taken it over.
struct ToolbarForm : abc::FormManager {
  enum { Ok = 1, Cancel };
  rt::Window w{rt::WINDOW("Form")
                   .at(0, 0, 200, 60)
                   .toolbar({
                       rt::BUTTON(3001, "Ins").at(0, 0, 16, 12),  rt::BUTTON(3005, "Last").at(16, 0, 16, 12),
                       rt::BUTTON(3006, "First").at(32, 0, 16, 12), rt::BUTTON(3007, "PgDn").at(48, 0, 16, 12),
                       rt::BUTTON(3008, "PgUp").at(64, 0, 16, 12), rt::BUTTON(3009, "Down").at(80, 0, 16, 12),
                       rt::BUTTON(3010, "Up").at(96, 0, 16, 12),
                   })
                   .controls({
                       rt::BUTTON(Ok, "&OK").at(100, 40, 45, 14),
                       rt::BUTTON(Cancel, "Cancel").at(150, 40, 45, 14),
                   })};
  // A form on no file gets its window and its OK and Cancel control numbers here, so Run has them
  // before it opens the window.
  ToolbarForm() {
    FormWindow = &w;
    OkControl = Ok;
    CancelControl = Cancel;
  }
};

// A target that takes the toolbar over on its own, as a translating one does.
struct OwnTips : abc::ToolbarUpdateClass {
  int displayed = 0;
  // Taking the toolbar only calls DisplayButtons, which only counts. No tip is set, so the
  // own-target case expects all three tips empty.
  void TakeToolbar() override { DisplayButtons(); }
  void DisplayButtons() override { ++displayed; }
};

class ToolbarTest : public TempFolderTest {
 protected:
  rt::TestDriver d;
};

TEST_F(ToolbarTest, FormTipsFollowTheRequestUnlessTheTargetSetsItsOwn) {
  const std::string saveAnother = "Save record and add another";
  struct Case {
    long request;
    bool ownTarget;
    std::string ins, down, last;  // the tips of 3001, 3009 and 3005
  } cases[] = {
      {abc::InsertRecord, false, saveAnother, saveAnother, ""},
      {abc::ChangeRecord, false, "Save this record and add a new one", "Save changes and go to next record",
       "Save changes and go to last record"},
      {abc::ViewRecord, false, "", "", ""},
      {abc::InsertRecord, true, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "request " << c.request << (c.ownTarget ? ", own target" : ""));
    // `own` is declared outside the thread's lambda, so its count and request can be read after
    // the form opened on that thread.
    OwnTips own;
    long t = d.start("Form", [&] {
      ToolbarForm f;
      // The target and the request are set before Run, so the form uses them from its first
      // display.
      if (c.ownTarget) f.FormTarget = &own;
      f.Request = c.request;
      f.Run();
    });
    rt::WindowRef w = d.waitWindow("Form");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.get(3001, rt::PROP_Tip), c.ins);
    EXPECT_EQ(w.get(3009, rt::PROP_Tip), c.down);
    EXPECT_EQ(w.get(3005, rt::PROP_Tip), c.last);
    if (c.ownTarget) {
      EXPECT_EQ(own.displayed, 1);
      EXPECT_EQ(own.Request, c.request);
    }
    ASSERT_TRUE(d.close(w));
    ASSERT_TRUE(d.waitThreadEnd(t));
  }
}

}  // namespace
