/*
 * Checks the font replacements of the string translator. WINFONTG and RPTFONTG each hold a
 * replacement font with an on/off FLAG, and ASSIGNFONT applies them to a control. SETFONTS,
 * PUTFONTS and GETFONTS move the fonts between the object and the INI sections "LM Win Fonts" and
 * "LM Rpt Fonts". The selector picks the target: 0 for the window font, 1 for the report font, 2
 * for both, and 3 for neither. SELECTFONT opens the font dialog through the headless responder,
 * stores the choice in the object and writes it to the file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/report.h"
#include "platform/rt/window.h"
#include "support/temp_folder.h"
#include "translation/lmstrct.h"

namespace {

const char* kIni = "fonts.ini";

// FLAG and SIZE are narrowed to the byte fields of the group.
lm::VXFONTGT font(const char* face, int size, long color, long style, long charset, int flag = 0) {
  lm::VXFONTGT g;
  g.FLAG = static_cast<lm::BYTE>(flag);
  g.TYPEFACE = face;
  g.SIZE = static_cast<lm::BYTE>(size);
  g.COLOR = color;
  g.STYLE = style;
  g.CHARSET = charset;
  return g;
}

std::string show(const lm::VXFONTGT& g) {
  // The typeface is clipped and bracketed, so an empty name shows as "[]".
  return std::to_string(g.FLAG) + " [" + g.TYPEFACE.clip() + "] " + std::to_string(g.SIZE) + " " +
         std::to_string(long(g.COLOR)) + " " + std::to_string(long(g.STYLE)) + " " + std::to_string(long(g.CHARSET));
}

class StrctFonts : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    rt::SYSTEM.reset();
    rt::setResponder(box);
    // The dialog title is given a translation here so the SELECTFONT test can see that the title
    // passes through the translator.
    e.INIT(std::nullopt, std::nullopt, 0);
    e.ADDTRANSLATION("Select Window and Report Font", "Police des fenetres et des etats");
  }
  void TearDown() override {
    e.KILL();
    rt::setResponder(nullptr);
    rt::SYSTEM.reset();
    TempFolderTest::TearDown();
  }
  std::shared_ptr<rt::HeadlessResponder> box = std::make_shared<rt::HeadlessResponder>();
  lm::LMSTRCT e;
};

// The control's font after ASSIGNFONT, as "name size color style charset".
std::string controlFont(rt::Window& w, long feq) {
  return w.get(feq, rt::PROP_FontName) + " " + w.get(feq, rt::PROP_FontSize) + " " +
         w.get(feq, rt::PROP_FontColor) + " " + w.get(feq, rt::PROP_FontStyle) + " " +
         w.get(feq, rt::PROP_FontCharSet);
}

TEST_F(StrctFonts, EachWindowTypeTakesItsOwnReplacement) {
  enum { Text = 1, Band };
  // A fresh window and a fresh report give the starting font. Both must start the same, so one
  // value, before, can stand for "unchanged" on every control.
  rt::Window window(rt::WINDOW("Window").controls({rt::STRING(Text, "x")}));
  rt::Report report(rt::REPORT("Report").controls({rt::DETAIL(Band, {rt::STRING(Text, "x")})}));
  const std::string before = controlFont(window, Text);
  ASSERT_EQ(before, controlFont(report, Text));

  struct Case {
    const char* what;
    lm::VXFONTGT win, rpt;
    std::string frame, window, report;
  };
  // The window replacement reaches the application frame and the window but not the report. The
  // report replacement reaches only the report. A replacement changes nothing when it is on but
  // every field is blank or 0, or when it is filled in but its flag is 0.
  const Case cases[] = {
      {"window replacement on", font("Tahoma", 9, 255, 700, 238, 1), {}, "Tahoma 9 255 700 238",
       "Tahoma 9 255 700 238", before},
      {"report replacement on", {}, font("Courier New", 10, 128, 400, 161, 1), before, before,
       "Courier New 10 128 400 161"},
      {"on, but every field blank or 0", font("", 0, 0, 0, 0, 1), font("", 0, 0, 0, 0, 1), before, before, before},
      {"filled in, but off", font("Tahoma", 9, 255, 700, 238), font("Tahoma", 9, 255, 700, 238), before, before,
       before},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New controls are built on each pass, so a font from an earlier case cannot remain.
    rt::Window f2(rt::APPLICATION("Frame").controls({rt::STRING(Text, "x")}));
    rt::Window w2(rt::WINDOW("Window").controls({rt::STRING(Text, "x")}));
    rt::Report r2(rt::REPORT("Report").controls({rt::DETAIL(Band, {rt::STRING(Text, "x")})}));
    e.WINFONTG = c.win;
    e.RPTFONTG = c.rpt;
    e.ASSIGNFONT(&f2, Text);
    e.ASSIGNFONT(&w2, Text);
    e.ASSIGNFONT(&r2, Text);
    EXPECT_EQ(controlFont(f2, Text), c.frame);
    EXPECT_EQ(controlFont(w2, Text), c.window);
    EXPECT_EQ(controlFont(r2, Text), c.report);
  }
}

TEST_F(StrctFonts, ReplacementsRoundTripThroughTheIniFile) {
  // SETFONTS switches the flag on. The fonts are built with flag 0, yet the file and the read-back
  // both show 1.
  e.SETFONTS(font("Tahoma", 9, 255, 700, 238), 0);
  e.SETFONTS(font("Courier New", 10, 0, 400, 0), 1);
  e.PUTFONTS(kIni, 2);

  std::vector<std::string> keys;
  // The test compares the exact key names and their order as PUTFONTS writes them.
  for (const auto& en : rt::iniEntries("LM Win Fonts", kIni)) keys.push_back(en.name + "=" + en.value);
  EXPECT_EQ(keys, (std::vector<std::string>{"FontName=Tahoma", "FontSize=9", "FontStyle=700", "FontColor=255",
                                            "FontCharSet=238", "FontFlag=1"}));

  lm::LMSTRCT other;
  other.GETFONTS(kIni, 2);
  EXPECT_EQ(show(other.WINFONTG), "1 [Tahoma] 9 255 700 238");
  EXPECT_EQ(show(other.RPTFONTG), "1 [Courier New] 10 0 400 0");

  // Switching the report font off rewrites its section alone.
  rt::PUTINI("LM Win Fonts", "FontSize", "12", kIni);
  // The window font stays on and the report font goes off. Only the report section is rewritten,
  // so the FontSize of 12 changed by hand in the window section survives.
  e.SETDEFAULTFONTS(kIni, 1, 0);
  EXPECT_EQ(e.WINFONTG.FLAG, 1);
  EXPECT_EQ(e.RPTFONTG.FLAG, 0);
  EXPECT_EQ(rt::GETINI("LM Rpt Fonts", "FontFlag", std::nullopt, kIni), "0");
  EXPECT_EQ(rt::GETINI("LM Win Fonts", "FontSize", std::nullopt, kIni), "12");

  // A file without the sections reads as replacements that are off; 3 selects nothing.
  other.GETFONTS("none.ini", 0);
  EXPECT_EQ(show(other.WINFONTG), "0 [] 0 0 0 0");
  EXPECT_EQ(show(other.RPTFONTG), "1 [Courier New] 10 0 400 0");
  other.GETFONTS("none.ini", 3);
  other.SETFONTS(font("Arial", 8, 0, 0, 0), 3);
  other.PUTFONTS("three.ini", 3);
  EXPECT_EQ(show(other.RPTFONTG), "1 [Courier New] 10 0 400 0");
  EXPECT_TRUE(rt::iniSections("three.ini").empty());
}

TEST_F(StrctFonts, SelectFontAsksTheFontDialogAndStoresTheChoice) {
  // Selector 3 returns 0 at once without raising a dialog.
  EXPECT_EQ(e.SELECTFONT(kIni, 3), 0);
  EXPECT_TRUE(box->calls().empty()) << "no dialog for a selector above 2";

  e.SETFONTS(font("Tahoma", 9, 255, 700, 238), 2);
  e.PUTFONTS(kIni, 2);
  // A scripted result of 0 stands for a cancelled dialog. SELECTFONT then returns 0 and the file
  // keeps the Tahoma written just before.
  box->script(0, rt::DialogKind::FontDialog);
  EXPECT_EQ(e.SELECTFONT(kIni, 1), 0);
  EXPECT_EQ(rt::GETINI("LM Rpt Fonts", "FontName", std::nullopt, kIni), "Tahoma") << "cancelled: nothing stored";

  rt::DialogAnswer chosen;
  chosen.result = 1;
  chosen.font = rt::FontChoice{"Verdana", 11, 128, 400, 161};
  box->script(chosen, rt::DialogKind::FontDialog);
  // With selector 2, the chosen font goes into both replacements, switched on, and is written to
  // the file. A second object that reads the file back matches.
  EXPECT_EQ(e.SELECTFONT(kIni, 2), 1);
  rt::DialogRequest r = box->calls().back();
  EXPECT_EQ(r.title, "Police des fenetres et des etats");
  EXPECT_EQ(r.font.typeface, "Tahoma") << "opened with the window font of the file";
  EXPECT_EQ(r.font.size, 9);
  EXPECT_TRUE(r.hasCharset);
  EXPECT_EQ(r.flag, 2);
  EXPECT_EQ(show(e.WINFONTG), "1 [Verdana] 11 128 400 161");
  EXPECT_EQ(show(e.RPTFONTG), "1 [Verdana] 11 128 400 161");
  lm::LMSTRCT other;
  other.GETFONTS(kIni, 2);
  EXPECT_EQ(show(other.WINFONTG), show(e.WINFONTG));
  EXPECT_EQ(show(other.RPTFONTG), show(e.RPTFONTG));
}

}  // namespace
