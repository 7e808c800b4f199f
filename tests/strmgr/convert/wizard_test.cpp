// The translation-file wizard driven as a person drives it, then the
// dispatcher run as the host runs it: each choice reaches its conversion, and
// a cancelled wizard changes no setting and converts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/driver.h"
#include "platform/rt/thread.h"
#include "strmgr/convert/convert_fixture.h"
#include "strmgr/procs/processes/convert.h"
#include "strmgr/procs/processes/trngroup.h"

namespace {

// The wizard's controls, in the order the window declares them.
enum : long {
  Wizard = 1, IntroTab, IntroText, L_CHOICE, Radio1, Radio2, Radio3, Radio4, Radio5, Radio6, Radio7, Radio8, Radio9,
  OpenTab, OpenStep, OpenHint, OpenGroup, LDS_Prompt, LDS, SourceBtn,
  SaveTab, SaveStep, SaveHint, SaveGroup, LDT_Prompt, LDT, TargetBtn,
  TrnTab, TrnStep, TrnHint, TrnGroup, L_TRNTYPE, TrnSingle, TrnPairs, L_GROUPNAME_Prompt, L_GROUPNAME,
  DctTab, DctStep, DctHint, DctGroup, L_LANGUAGE_Prompt, L_LANGUAGE, LOOKUP, L_DCT_Prompt, L_DCT, DctBtn,
  FinishTab, FinishStep, FinishHint, FinishGroup, Source_Prompt, SourceName, Target_Prompt, TargetName,
  BackBtn, NextBtn, FinishBtn, CancelBtn
};
enum Page : long { Intro = 1, Open, Save, Trn, Dct, Finish };

using Pairs = std::vector<std::pair<std::string, std::string>>;

class ConvertWizard : public ConvertTest {
 protected:
  ConvertWizard() { ownDataFiles = false; }

  // Starts the wizard as the host's menu does: the conversion chosen runs
  // when the wizard completed, and the thread ends with it.
  long startWizard() {
    return driver.start("PRO:CONVERT", [this] {
      lm::PRO_CONVERT();
      response = lm::GLOBALRESPONSE;
      if (response == abc::RequestCompleted)
        if (long t = lm::PRO_EXEC(lm::G_CONVERT)) rt::joinThread(t);
    });
  }
  static rt::DialogAnswer chosen(const std::string& file) {
    rt::DialogAnswer a;
    a.result = 1;
    a.file = file;
    return a;
  }
  static long page(const rt::WindowRef& w) { return w.getLong(Wizard, rt::PROP_Selected); }

  rt::TestDriver driver;
  long response = -1;
};

TEST_F(ConvertWizard, EachChoiceReachesItsConversion) {
  struct Case {
    long radio;
    const char* source;
    const char* target;
    std::function<void(const std::string& folder)> check;
  };
  const Entry save{"Save", "S", "Sichern", "S", "Text"};
  const Entry saveText{"&Save", "", "&Sichern", "", "String"};
  auto stringsOf = [](const std::string& f) { return lm::G_STRINGS = f, strings(); };
  auto entriesOf = [](const std::string& f) { return lm::G_LANGFILE = f, entries(); };
  auto holds = [](const std::string& f, const std::string& part) {
    EXPECT_NE(readFile(f).find(part), std::string::npos) << part << " in\n" << readFile(f);
  };
  const Case cases[] = {
      {Radio1, "a.ltf", "t.str", [&](auto& f) { EXPECT_EQ(stringsOf(f + "t.str"), (Pairs{{"&Save", "&Sichern"}})); }},
      {Radio2, "a.ltf", "t.trn", [&](auto& f) { holds(f + "t.trn", lm::trnGroupLine("G")), holds(f + "t.trn", "'&Save'"); }},
      {Radio3, "a.str", "t.ltf", [&](auto& f) { EXPECT_EQ(entriesOf(f + "t.ltf"), std::vector<Entry>{saveText}); }},
      {Radio4, "a.str", "t.trn", [&](auto& f) { holds(f + "t.trn", lm::trnGroupLine("G")), holds(f + "t.trn", "'&Save'"); }},
      {Radio5, "a.trn", "t.ltf", [&](auto& f) { EXPECT_EQ(entriesOf(f + "t.ltf"), std::vector<Entry>{saveText}); }},
      // Single entries: each text is a source of its own.
      {Radio6, "a.trn", "t.str", [&](auto& f) { EXPECT_EQ(stringsOf(f + "t.str"), (Pairs{{"&Save", ""}, {"&Sichern", ""}})); }},
      {Radio7, "a.trn", "t.trn", [&](auto& f) { holds(f + "t.trn", "PSTRING('&Sauver')"); }},
      // The radio "8 Merge STRs" merges string files, "9 Merge TYPs" language files.
      {Radio8, "a.str", "b.str", [&](auto& f) { EXPECT_EQ(stringsOf(f + "b.str"), (Pairs{{"&Save", "&Sichern"}, {"Old", ""}})); }},
      {Radio9, "a.ltf", "b.ltf", [&](auto& f) {
         EXPECT_EQ(entriesOf(f + "b.ltf"), (std::vector<Entry>{{"Old", "", "", "", "String"}, save}));
       }},
  };
  runLoaded([&] {
    lm::G_LTFEXT = "ltf";
    lm::G_COD = dir + "/Codes.tps";
    ASSERT_EQ(lm::RELATE_CODES->Open(), 0);
    lm::CODES->rec.COD = "fra";
    ASSERT_EQ(lm::ACCESS_CODES->Insert(), 0);
    lm::RELATE_CODES->Close();
    // The sources, read by every conversion; the targets go to a folder per choice.
    const std::string src = dir + "/";
    lm::G_LANGFILE = src + "a.ltf";
    addEntries({save});
    lm::G_STRINGS = src + "a.str";
    addStrings({{"&Save", "&Sichern"}});
    std::string trn;
    for (const auto& l : std::vector<std::string>{lm::trnGroupLine("G"), lm::trnCountLine(1)}) trn += l + "\r\n";
    for (const auto& l : lm::trnEntryLines("&Save", false)) trn += l + "\r\n";
    for (const auto& l : lm::trnEntryLines("&Sichern", true)) trn += l + "\r\n";
    writeFile(src + "a.trn", trn + lm::trnEndLine() + "\r\n");
    lm::G_DCT = src + "d.ldf";
    ASSERT_EQ(lm::RELATE_DICTFILE->Open(), 0);
    lm::DICTFILE->rec.LANGUAGE = "fra", lm::DICTFILE->rec.LOOKUP = "&Save", lm::DICTFILE->rec.REPLACEMENT = "&Sauver";
    ASSERT_EQ(lm::ACCESS_DICTFILE->Insert(), 0);
    lm::RELATE_DICTFILE->Close();
    for (const Case& c : cases) {
      const long choice = c.radio - Radio1 + 1;
      SCOPED_TRACE("radio " + std::to_string(choice));
      const std::string f = dir + "/c" + std::to_string(choice) + "/";
      responder->clear();
      std::filesystem::create_directories(f);
      lm::G_LANGFILE = f + "b.ltf";
      addEntries({{"Old", "", "", "", "String"}});
      lm::G_STRINGS = f + "b.str";
      addStrings({{"Old", ""}});
      // The exports that may append are told to start their existing target anew.
      const bool startsAnew = choice == 1 || choice == 3 || choice == 5 || choice == 6;
      if (startsAnew) {
        std::filesystem::copy_file(f + (c.target == std::string("t.str") ? "b.str" : "b.ltf"), f + c.target);
        responder->script(rt::BUTTON_NO, rt::DialogKind::Message);   // append? No
        responder->script(rt::BUTTON_YES, rt::DialogKind::Message);  // empty it? Yes
      }

      long t = startWizard();
      rt::WindowRef w = driver.waitWindow("Translation File Wizard");
      ASSERT_TRUE(w);
      ASSERT_TRUE(driver.press(w, c.radio));
      ASSERT_TRUE(driver.press(w, NextBtn));
      responder->script(chosen(src + c.source), rt::DialogKind::FileDialog);
      ASSERT_TRUE(driver.press(w, SourceBtn));
      ASSERT_TRUE(driver.press(w, NextBtn));
      ASSERT_EQ(page(w), Save);
      responder->script(chosen(f + c.target), rt::DialogKind::FileDialog);
      ASSERT_TRUE(driver.press(w, TargetBtn));
      ASSERT_TRUE(driver.press(w, NextBtn));
      if (choice == 2 || choice == 4) { ASSERT_TRUE(driver.type(w, L_GROUPNAME, "G")); }
      // Each takes the type that is not the one a blank type gives.
      if (choice == 5) { ASSERT_TRUE(driver.press(w, TrnPairs)); }
      if (choice == 6) { ASSERT_TRUE(driver.press(w, TrnSingle)); }
      if (page(w) == Trn) { ASSERT_TRUE(driver.press(w, NextBtn)); }
      if (choice == 7) {
        ASSERT_EQ(page(w), Dct);
        ASSERT_TRUE(driver.press(w, NextBtn));
        EXPECT_EQ(page(w), Dct) << "not without a language code and a dictionary";
        EXPECT_EQ(driver.focus(w), L_LANGUAGE);
        ASSERT_TRUE(driver.type(w, L_LANGUAGE, "fra"));
        responder->script(chosen(src + "d.ldf"), rt::DialogKind::FileDialog);
        ASSERT_TRUE(driver.press(w, DctBtn));
        ASSERT_TRUE(driver.press(w, NextBtn));
      }
      ASSERT_EQ(page(w), Finish);
      EXPECT_EQ(rt::CLIP(w.get(TargetName, rt::PROP_ScreenText)), rt::UPPER(c.target));
      ASSERT_TRUE(driver.press(w, FinishBtn));
      ASSERT_TRUE(driver.waitThreadEnd(t));
      EXPECT_EQ(response, abc::RequestCompleted);
      EXPECT_EQ(lm::G_CONVERT, c.radio == Radio8 ? 9 : c.radio == Radio9 ? 8 : choice);
      c.check(f);
    }
    EXPECT_EQ(lm::PRO_EXEC(0), 0);
    EXPECT_EQ(lm::PRO_EXEC(10), 0);
  });
}

// Files picked for one choice are dropped when the choice changes, and
// Cancel puts back every setting the selections changed.
TEST_F(ConvertWizard, ANewChoiceDropsThePickedFilesAndCancelChangesNothing) {
  runLoaded([&] {
    lm::G_LTFEXT = "ltf";
    addEntries({{"Save", "S", "", "", "Text"}});  // app.ltf
    lm::G_STRINGS = dir + "/a.str";
    addStrings({{"Open", ""}});
    const std::string target = dir + "/b.ltf";
    lm::G_LANGFILE = target;
    addEntries({{"Old", "", "", "", "String"}});
    lm::G_LANGFILE = "kept.ltf";
    lm::G_STRINGS = "kept.str";
    lm::G_CONVERT = 4;

    long t = startWizard();
    rt::WindowRef w = driver.waitWindow("Translation File Wizard");
    ASSERT_TRUE(w);
    ASSERT_TRUE(driver.press(w, NextBtn));
    responder->script(chosen(dir + "/app.ltf"), rt::DialogKind::FileDialog);
    ASSERT_TRUE(driver.press(w, SourceBtn));
    EXPECT_EQ(lm::G_LANGFILE.clip(), dir + "/app.ltf");
    EXPECT_EQ(rt::CLIP(w.get(LDS, rt::PROP_ScreenText)), dir + "/app.ltf");
    ASSERT_TRUE(driver.select(w, Wizard, Intro));  // Back is off on the Open page; the tab is not
    ASSERT_TRUE(driver.press(w, Radio3));  // STR to TYP
    ASSERT_TRUE(driver.press(w, NextBtn));
    EXPECT_EQ(rt::CLIP(w.get(LDS, rt::PROP_ScreenText)), "");
    EXPECT_EQ(lm::G_LANGFILE.clip(), "kept.ltf");
    ASSERT_TRUE(driver.press(w, NextBtn));
    EXPECT_EQ(page(w), Open);
    EXPECT_EQ(responder->calls().back().text, "Please select a Source File");

    responder->script(chosen(dir + "/a.str"), rt::DialogKind::FileDialog);
    ASSERT_TRUE(driver.press(w, SourceBtn));
    ASSERT_TRUE(driver.press(w, NextBtn));
    responder->script(rt::BUTTON_NO, rt::DialogKind::Message);   // append? No: a new file
    responder->script(chosen(target), rt::DialogKind::FileDialog);
    responder->script(rt::BUTTON_YES, rt::DialogKind::Message);  // empty the one there? Yes
    ASSERT_TRUE(driver.press(w, TargetBtn));
    EXPECT_EQ(lm::G_LANGFILE.clip(), target);
    ASSERT_TRUE(driver.press(w, CancelBtn));
    ASSERT_TRUE(driver.waitThreadEnd(t));

    EXPECT_EQ(response, abc::RequestCancelled);
    EXPECT_EQ(lm::G_CONVERT, 4);
    EXPECT_EQ(lm::G_LANGFILE.clip(), "kept.ltf");
    EXPECT_EQ(lm::G_STRINGS.clip(), "kept.str");
    lm::G_LANGFILE = target;
    EXPECT_EQ(entries(), (std::vector<Entry>{{"Old", "", "", "", "String"}})) << "emptied only when the wizard finishes";
  });
}

// The whole road with the keyboard alone: the accelerators turn the pages, and
// the focus is where a person can see it, so Tab reaches the page's button.
TEST_F(ConvertWizard, TheKeyboardAloneReachesTheConversion) {
  runLoaded([&] {
    lm::G_LTFEXT = "ltf";
    addEntries({{"Save", "S", "Sichern", "S", "Text"}});  // app.ltf
    long t = startWizard();
    rt::WindowRef w = driver.waitWindow("Translation File Wizard");
    ASSERT_TRUE(w);
    // Next by its accelerator; the page shown, then Shift+Tab back through
    // `stops` to the page's "..." button, whose file dialog picks `file`.
    auto nextPicking = [&](long expected, std::vector<long> stops, const std::string& file) {
      ASSERT_TRUE(driver.pressKey(w, rt::AltKey('N')));
      EXPECT_EQ(page(w), expected);
      EXPECT_EQ(w.focus(), NextBtn) << "on page " << expected;
      for (long stop : stops) {
        ASSERT_TRUE(driver.pressKey(w, rt::ShiftKey(rt::TabKey)));
        EXPECT_EQ(w.focus(), stop) << "on page " << expected;
      }
      responder->script(chosen(file), rt::DialogKind::FileDialog);
      ASSERT_TRUE(driver.pressKey(w, rt::EnterKey));
    };
    ASSERT_TRUE(driver.pressKey(w, rt::AltKey('2')));  // TYP to TRN
    nextPicking(Open, {SourceBtn}, dir + "/app.ltf");
    nextPicking(Save, {BackBtn, TargetBtn}, dir + "/out.trn");
    ASSERT_TRUE(driver.pressKey(w, rt::AltKey('N')));
    EXPECT_EQ(page(w), Trn);
    ASSERT_TRUE(driver.pressKey(w, rt::AltKey('G')));
    ASSERT_TRUE(driver.typeKeys(w, "Grp"));
    ASSERT_TRUE(driver.pressKey(w, rt::AltKey('N')));
    EXPECT_EQ(page(w), Finish);
    EXPECT_EQ(w.focus(), FinishBtn) << "Next is off on the last page";
    ASSERT_TRUE(driver.pressKey(w, rt::EnterKey));
    ASSERT_TRUE(driver.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
    EXPECT_NE(readFile(dir + "/out.trn").find(lm::trnGroupLine("Grp")), std::string::npos) << readFile(dir + "/out.trn");
  });
}

}  // namespace
