#include "strmgr/data/vxmergect.h"

#include <gtest/gtest.h>

#include "platform/rt/driver.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/windowbackend.h"
#include "support/temp_folder.h"

namespace {

// The caller's window: an entry on a text and a button that runs the picker,
// with the caret after the fifth character.
struct Caller {
  enum { Text = 1, Pick };
  rt::String<20> text;
  static rt::UserInput pick() {
    rt::UserInput click;
    click.event = rt::EVENT_Accepted;
    click.feq = Pick;
    return click;
  }
  void run(lm::VXMERGECT& m) {
    text = "Hello world";
    rt::Window w(rt::WINDOW("Letter").at(0, 0, 120, 40).controls({
        rt::ENTRY(Text, "@s20").at(4, 4, 100).use(text),
        rt::BUTTON(Pick, "Token").at(4, 20, 40, 14),
    }));
    w.OPEN();
    w.set(Text, rt::PROP_SelStart, 6L);
    while (w.ACCEPT())
      if (rt::EVENT() == rt::EVENT_Accepted && rt::FIELD() == Pick) m.SELECTTOKEN(w, Text, text);
    w.CLOSE();
  }
};

class Merge : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    m.INIT();
    rt::BIND("CUS:Name", name);
    rt::BIND("CUS:Town", town);
  }
  void TearDown() override {
    m.KILL();
    rt::UNBIND("CUS:Name");
    rt::UNBIND("CUS:Town");
    TempFolderTest::TearDown();
  }
  std::string merge(std::string_view text) {
    rt::String<60> t;
    t = text;
    m.MERGE(t);
    return t.clip();
  }
  lm::VXMERGECT m;
  rt::String<20> name, town;
  rt::TestDriver d;
  // The caller's window on its thread, with the picker its button opened.
  // The button counts as handled only once the picker has closed, so it is
  // posted, and waited for afterwards (pressed).
  Caller caller;
  long thread = 0;
  rt::WindowRef w, picker;
  std::uint64_t pressed = 0;
  void openPicker() {
    thread = d.start("Letter", [this] { caller.run(m); });
    w = d.waitWindow("Letter");
    if (w) pressed = rt::postInput(w, Caller::pick());
    if (pressed) picker = d.waitWindow("Select Merge Token Field");
  }
};

TEST_F(Merge, FieldsInBracesAreFilledAndEverythingElseStays) {
  name = "Smith";
  town = "Leeds";
  m.ADDEXPRESSION("name", "CUS:Name");
  m.ADDEXPRESSION("TOWN", "CUS:Town");
  m.ADDEXPRESSION("blank", "");
  m.ADDEXPRESSION("Name", "'ignored'");  // a repeat keeps the first expression
  struct Case {
    const char* text;
    const char* merged;
  } cases[] = {
      {"Dear {name},", "Dear Smith,"},
      {"{Name} of {town}", "Smith of Leeds"},
      {"{other} {name}", "{other} Smith"},
      {"{blank}!", "{blank}!"},
      {"name{x}", "name{x}"},             // a plain word equal to a token name stays
      {"X{name}Y{TOWN}", "XSmithYLeeds"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(merge(c.text), c.merged) << c.text;
  EXPECT_EQ(m.EXPRESSIONQ->RECORDS(), 3);

  // The result is cut to the variable's length.
  name = std::string(20, 'n');
  rt::String<10> shortText;
  shortText = "Hi {name}!";
  m.MERGE(shortText);
  EXPECT_EQ(shortText.str(), "Hi nnnnnnn");
}

TEST_F(Merge, AnEmptyListLeavesTheTextAlone) {
  EXPECT_EQ(merge("Dear {name},"), "Dear {name},");
}


TEST_F(Merge, APickedTokenGoesInAtTheCaret) {
  m.ADDEXPRESSION("name", "CUS:Name");
  m.ADDEXPRESSION("town", "CUS:Town");
  openPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(rt::CLIP(picker.cell(1, 1)), "NAME");
  ASSERT_TRUE(d.select(picker, 1, 1));
  ASSERT_TRUE(d.press(picker, 2));
  ASSERT_TRUE(rt::waitHandled(w, pressed, d.timeout()));
  EXPECT_EQ(caller.text.clip(), "Hello{NAME} world");
  EXPECT_EQ(rt::CLIP(w.get(Caller::Text, rt::PROP_ScreenText)), "Hello{NAME} world") << "redisplayed";
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

TEST_F(Merge, WithoutTokensThePickerSaysSoAndChangesNothing) {
  openPicker();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(d.press(picker, 3));  // Close
  ASSERT_TRUE(rt::waitHandled(w, pressed, d.timeout()));
  ASSERT_EQ(d.dialogs().calls().size(), 1u);
  EXPECT_EQ(d.dialogs().calls()[0].text, "There are no tokens available");
  EXPECT_EQ(caller.text.clip(), "Hello world");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

}  // namespace
