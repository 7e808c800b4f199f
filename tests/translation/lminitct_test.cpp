#include "translation/lminitct.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "translation/lmtypct.h"
#include "translation/typct_fixture.h"

using lm::LMPICCT;

namespace {

using W = lm::LMInit::P4_WINDOW;

class Chooser : public Typct {
 protected:
  void SetUp() override {
    Typct::SetUp();
    writeTyp("de.ltf", {{"Open", "O", "\xD6" "ffnen", "f", "Text"}});
    writeTyp("fr.ltf", {{"Open", "O", "Ouvrir", "O", "Text"}});
    trn.INIT(std::nullopt, std::nullopt, 5);  // the default file, accelerators
  }
  void TearDown() override {
    trn.KILL();
    Typct::TearDown();
  }
  // The program's languages: English has no file of its own.
  void addLanguages(lm::LMINITCT& c) {
    c.ADDLANGUAGE("English", "VXLM_.typ", "en.ico", "enu", "enu", 1033);
    c.ADDLANGUAGE("Deutsch", "de.ltf", "de.ico", "enu", "deu", 1031, "Arial", 0);
    c.ADDLANGUAGE("Fran\xE7" "ais", "fr.ltf", "fr.ico", "enu", "fra", 1036);
  }
  void init(lm::LMINITCT& c, std::optional<std::string_view> inifile = std::nullopt) {
    c.INIT(trn, inifile);
    addLanguages(c);
  }
  std::string open() { return trn.TRANSLATESTRING("&Open", lm::entrytype::Text); }
  // SELECTLANGUAGE on a thread of its own, as a program's frame calls it.
  long start(lm::LMINITCT& c) {
    return d.start("LMInit", [this, &c] { result = c.SELECTLANGUAGE(); });
  }
  // Started, and its window once open (an empty ref when none opened).
  rt::WindowRef show(lm::LMINITCT& c, long& thread) {
    thread = start(c);
    return d.waitWindow("LMInit");
  }

  lm::LMTYPCT trn;
  rt::TestDriver d;
  std::atomic<int> result{-1};
};

TEST_F(Chooser, NothingToChooseOrADefaultShowsNoWindow) {
  lm::LMINITCT none;
  none.INIT(trn, ".\\app.ini");
  ASSERT_TRUE(d.waitThreadEnd(start(none)));
  EXPECT_EQ(result, 3);
  EXPECT_EQ(open(), "&Open");
  EXPECT_FALSE(rt::EXISTS("app.ini"));

  rt::PUTINI("LMInit", "Language", "Deutsch", ".\\app.ini");
  rt::PUTINI("LMInit", "DefaultOn", "1", ".\\app.ini");
  LMPICCT pic;
  pic.INIT(1033, 0, 0);
  lm::LMINITPICCT c;
  c.INIT(trn, pic, ".\\app.ini");
  addLanguages(c);
  ASSERT_TRUE(d.waitThreadEnd(start(c)));
  EXPECT_EQ(result, 3);
  EXPECT_EQ(open(), "\xD6&" "ffnen");
  EXPECT_EQ(pic.CURRENTLCID, 1031u);
  EXPECT_EQ(trn.WINFONTG.TYPEFACE, "Arial");
  EXPECT_EQ(trn.RPTFONTG.TYPEFACE, "Arial");
  EXPECT_EQ(rt::GETINI("LMInit", "Language", std::nullopt, ".\\app.ini"), "Deutsch");
}

TEST_F(Chooser, AStoredDefaultNoLongerListedShowsTheWindow) {
  rt::PUTINI("LMInit", "Language", "Klingon", ".\\app.ini");
  rt::PUTINI("LMInit", "DefaultOn", "1", ".\\app.ini");
  lm::LMINITCT c;
  init(c, ".\\app.ini");
  long t = 0;
  rt::WindowRef w = show(c, t);
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(W::DEFAULTCK, rt::PROP_Hide), "");
  EXPECT_EQ(w.get(W::DEFAULTCK, rt::PROP_Checked), "1");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(result, 3);
  EXPECT_EQ(open(), "&Open");
}

// Enter on the list picks the highlighted row; without an INI file the check
// box is hidden and nothing is written.
TEST_F(Chooser, EnterOnTheListPicksTheHighlightedLanguage) {
  lm::LMINITCT c;
  init(c);
  long t = 0;
  rt::WindowRef w = show(c, t);
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(W::DEFAULTCK, rt::PROP_Hide), "1");
  EXPECT_EQ(w.get(W::LIST, rt::PROP_IconList, 3), "fr.ico");
  EXPECT_EQ(w.cell(W::LIST, 2), "Deutsch");
  EXPECT_EQ(w.get(W::LIST, rt::PROP_Selected), "1");
  ASSERT_TRUE(d.select(w, W::LIST, 3));
  ASSERT_TRUE(d.key(w, W::LIST, rt::EnterKey));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(open(), "&Ouvrir");
  EXPECT_EQ(trn.WINFONTG.FLAG, 0) << "a language without a font leaves the fonts alone";

  // The engine keeps the file it was given, whatever the queue holds next.
  c.ADDLANGUAGE("Italiano", "it.ltf", "it.ico", std::nullopt, std::nullopt, 1040);
  EXPECT_EQ(trn.FULLPATH.get(), "fr.ltf");
  c.KILL();
  EXPECT_FALSE(c.STRQ);
  EXPECT_FALSE(trn.REPLQ) << "the typed engine ended with its own tables";
}

// OK picks only when pressed; a cleared check box keeps the stored default,
// a ticked one replaces it.
TEST_F(Chooser, OkPicksWhenPressedAndTheCheckBoxDecidesTheDefault) {
  rt::PUTINI("LMInit", "Language", "English", ".\\app.ini");
  rt::PUTINI("LMInit", "DefaultOn", "0", ".\\app.ini");
  lm::LMINITCT c;
  init(c, ".\\app.ini");
  for (bool tick : {false, true}) {
    long t = 0;
    rt::WindowRef w = show(c, t);
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.select(w, W::LIST, 2));
    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, W::SELECT));  // the focus alone picks nothing
    EXPECT_TRUE(w.isOpen());
    if (tick) {
      ASSERT_TRUE(d.press(w, W::DEFAULTCK));
    }
    ASSERT_TRUE(d.press(w, W::SELECT));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(open(), "\xD6&" "ffnen");
    EXPECT_EQ(rt::GETINI("LMInit", "Language", std::nullopt, ".\\app.ini"), tick ? "Deutsch" : "English");
    EXPECT_EQ(rt::GETINI("LMInit", "DefaultOn", std::nullopt, ".\\app.ini"), tick ? "1" : "0");
  }
  c.CLEARDEFAULT();
  EXPECT_EQ(rt::GETINI("LMInit", "Language", "x", ".\\app.ini"), "");
  EXPECT_EQ(rt::GETINI("LMInit", "DefaultOn", std::nullopt, ".\\app.ini"), "0");
}

// A window closed without a pick leaves the translator as it was, even after
// an earlier pick.
TEST_F(Chooser, ClosingWithoutAPickChangesNothing) {
  lm::LMINITCT c;
  init(c);
  long t = 0;
  rt::WindowRef w = show(c, t);
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.select(w, W::LIST, 2));
  ASSERT_TRUE(d.press(w, W::SELECT));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(open(), "\xD6&" "ffnen");

  trn.SETFILE("fr.ltf");
  trn.FREE();
  trn.LOAD();
  w = show(c, t);
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(result, 3);
  EXPECT_EQ(open(), "&Ouvrir");
  EXPECT_EQ(trn.FULLPATH.get(), "fr.ltf");
}

}  // namespace
