// The environment record's locale on the desktop: the row a person
// highlights in the list, by typing or a click, is the one saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../lmev_fixture.h"
#include "envutil/browses.h"
#include "envutil/envdata.h"
#include "platform/abc/equates.h"
#include "platform/qt/testdriver.h"
#include "support/desktop_keys.h"

namespace {

using namespace lmev;
using rt::WindowRef;

enum { LanguageCodeEntry = 10, LocaleList = 11, Ok = 32, CreateButton = 34 };  // the form's

class LmevLocale : public DesktopBoxes, public LmevTest {
 protected:
  void SetUp() override {
    LmevTest::SetUp();
    showBoxesOnTheDesktop();
    recordDataFolder();
  }
  ENV_RECORD stored(const char* code) {
    Relate_Env->Open();
    rt::CLEAR(Env);
    Env.rec.LanguageCode = code;
    EXPECT_EQ(Access_Env->TryFetch(Env.KLanguageCode), abc::Level_Benign) << code;
    ENV_RECORD r = Env.rec;
    Relate_Env->Close();
    return r;
  }
  qtui::GuiTestDriver gui;
};

// Insert, the code "fra" typed, a click into the Locale list and "Fr" typed:
// France is highlighted. Create Environment File and OK write and save
// France's locale, with no Enter or double click on its row.
TEST_F(LmevLocale, TheLocaleTypedInTheListIsTheOneSavedAndWritten) {
  long t = gui.start("EnvF", [] {
    Relate_Env->Open();
    EnvF(abc::InsertRecord);
    Relate_Env->Close();
  });
  WindowRef w = gui.waitWindow("EnvF");
  ASSERT_TRUE(w);
  ASSERT_TRUE(gui.type(w, LanguageCodeEntry, "fra"));
  ASSERT_TRUE(gui.click(w, LocaleList, 1));
  ASSERT_TRUE(gui.typeKeys(w, 0, "Fr"));
  auto highlighted = [&](long column) { return rt::CLIP(w.cell(LocaleList, w.getLong(LocaleList, rt::PROP_Selected), column)); };
  ASSERT_TRUE(gui.waitUntil([&] { return highlighted(1) == "France"; })) << highlighted(1);
  EXPECT_EQ(highlighted(2), "FRA");
  EXPECT_EQ(highlighted(3), "040C");
  EXPECT_EQ(thenBox(gui, [&] { return gui.press(w, CreateButton); }, rt::BUTTON_OK).rfind("Create Environment File:", 0),
            0u);
  ASSERT_TRUE(gui.press(w, Ok));
  ASSERT_TRUE(gui.waitThreadEnd(t));
  ENV_RECORD r = stored("fra");
  EXPECT_EQ(r.Country.clip(), "France");
  EXPECT_EQ(r.LCID.str(), "1036");
  std::string months;
  for (const std::string& line : lines(dataFolder() + "/fra.env"))
    if (line.rfind("CLAMONTH=", 0) == 0) months = line;
  EXPECT_EQ(months.substr(0, 18), "CLAMONTH=\"janvier\"");
}

}  // namespace
