/*
 * Checks the environment utility's browses on a fresh folder: the dictionary browse with its tabs
 * and filter, the environment browse's file writing and layout, a form opened from a row, and the
 * NLS file window. Records go in through the Relate and Access objects while the browse is closed.
 * Each browse then runs on a driver thread and is found by its window title. A press that opens a
 * window of its own runs through pressing, which leaves the test thread free to answer that window
 * before the press can end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "envutil/browses.h"
#include "lmev_fixture.h"
#include "platform/abc/equates.h"
#include "platform/rt/date.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"

namespace {

using namespace lmev;
using rt::WindowRef;

class Browses : public LmevTest {
 protected:
  // A future from std::async waits in its destructor, so an assertion that leaves early still
  // blocks until the press has ended.
  std::future<bool> pressing(WindowRef on, long feq) {
    return std::async(std::launch::async, [this, on, feq] { return d.press(on, feq); });
  }
  // Switches the dictionary browse's filter on with the text, as a person
  // does: the button, the text typed into the filter window, OK.
  void filterBy(const WindowRef& w, const std::string& text) {
    // Control numbers in the browse and in its Filter window.
    enum { FILTERBTN = 1, FilterEntry = 2, FilterOk = 3 };
    auto pressed = pressing(w, FILTERBTN);
    WindowRef f = d.waitWindow("Filter");
    ASSERT_TRUE(f);
    ASSERT_TRUE(d.type(f, FilterEntry, text));
    ASSERT_TRUE(d.press(f, FilterOk));
    // The press is collected only after OK, so the browse has finished refiltering before the
    // caller checks the list.
    ASSERT_TRUE(pressed.get());
  }
  void dictEntry(const char* language, const char* lookup, const char* replacement, long added) {
    // The dictionary file is created by the first entry only; later calls add to it.
    if (!rt::EXISTS(G_DICTFILE.clip())) {
      ASSERT_TRUE(rt::CREATE(*DictFile));
    }
    // The file is opened and closed around each insert, so it is closed again when the browse
    // starts.
    Relate_DictFile->Open();
    rt::CLEAR(*DictFile);
    DictFile->rec.LANGUAGE = language;
    DictFile->rec.LOOKUP = lookup;
    DictFile->rec.REPLACEMENT = replacement;
    DictFile->rec.ADDED = added;
    // Any level other than Level_Benign means the insert failed.
    ASSERT_EQ(Access_DictFile->Insert(), abc::Level_Benign);
    Relate_DictFile->Close();
  }
  void envRecord(const char* code, const std::string& file) {
    Relate_Env->Open();
    // PrimeRecord readies the buffer for a new record. The EnvID values read back later follow
    // insert order: 1 for the first record, 2 for the second.
    Access_Env->PrimeRecord();
    Env.rec.LanguageCode = code;
    Env.rec.EnvironmentFile = file;
    ASSERT_EQ(Access_Env->Insert(), abc::Level_Benign);
    Relate_Env->Close();
  }
};

TEST_F(Browses, DictionaryFilterFindsTheDateAndSaysWhenNothingMatches) {
  enum { FILTERBTN = 1, List = 2 };
  // The two dates fall in different years, so the year's text matches only one entry.
  const long older = rt::DATE(3, 1, 2024), newer = rt::DATE(5, 2, 2025);
  dictEntry("DEU", "Yes", "Ja", older);
  dictEntry("FRA", "No", "Non", newer);
  long t = d.start("BrowseDictionary", [] { BrowseDictionary(); });
  WindowRef w = d.waitWindow("Browse the DictFile File");
  ASSERT_TRUE(w);
  auto lookup = [&](long row) { return rt::CLIP(w.cell(List, row, 2)); };
  // The second lookup appearing shows the list has loaded.
  ASSERT_TRUE(d.waitUntil([&] { return lookup(2) == "No"; }));

  // A text that only the date added holds (in the long form of the filter).
  std::string year = rt::FORMAT(newer, "@d17");
  // The last four characters of the @d17 text are the year, which only the date-added column
  // holds.
  year = year.substr(year.size() - 4);
  filterBy(w, year);
  EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter On");
  EXPECT_EQ(lookup(1), "No");
  // An empty second row means only one entry matched.
  EXPECT_EQ(lookup(2), "");
  ASSERT_TRUE(d.press(w, FILTERBTN));  // off again
  EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter Off");

  // With no match, a box names the text, the filter stays off and the full list remains.
  filterBy(w, "zzz");
  EXPECT_EQ(boxes().back(), "No Records: No Records match: zzz");
  EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter Off");
  EXPECT_EQ(lookup(2), "No");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// The "Current Languages" tab holds the entries of sLanguage whatever the case
// of their code, and the filter finds a date typed as the list shows it.
TEST_F(Browses, DictionaryTabAndFilterFindWhatThePersonSees) {
  enum { FILTERBTN = 1, List = 2, AllTab = 10, CurrentTab = 11 };
  // The current code is lower case while the entries below store it in three cases and one other
  // language.
  G_SLANGUAGE = "enu";
  const long shown = rt::DATE(12, 14, 2026), other = rt::DATE(3, 1, 2024);
  dictEntry("ENU", "Close", "Fermer", other);
  dictEntry("Enu", "Save", "Sauver", other);
  dictEntry("deu", "Yes", "Ja", shown);
  dictEntry("enu", "Open", "Ouvrir", shown);
  long t = d.start("BrowseDictionary", [] { BrowseDictionary(); });
  WindowRef w = d.waitWindow("Browse the DictFile File");
  ASSERT_TRUE(w);
  auto lookups = [&] {
    std::vector<std::string> out;
    // Rows are read until the first blank lookup.
    for (long row = 1; !rt::CLIP(w.cell(List, row, 2)).empty(); ++row) out.push_back(rt::CLIP(w.cell(List, row, 2)));
    return out;
  };
  using Rows = std::vector<std::string>;
  ASSERT_TRUE(d.waitUntil([&] { return lookups().size() == 4; }));
  ASSERT_TRUE(d.click(w, CurrentTab));
  // The three entries whose code is "enu" in any case; "deu" is left out.
  EXPECT_EQ(lookups(), (Rows{"Close", "Save", "Open"}));
  ASSERT_TRUE(d.click(w, AllTab));
  EXPECT_EQ(lookups().size(), 4u);

  // The date as the list shows it; the form the filter names keeps working.
  const std::string seen = rt::CLIP(w.cell(List, 4, 6));
  ASSERT_NE(seen.find("2026"), std::string::npos);
  for (const std::string& typed : {seen.substr(seen.find_first_not_of(' ')), rt::CLIP(rt::FORMAT(shown, "@d17"))}) {
    SCOPED_TRACE(typed);
    filterBy(w, typed);
    EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter On");
    // Both entries added on the shown date match, whichever form of the date was typed.
    EXPECT_EQ(lookups(), (Rows{"Yes", "Open"}));
    ASSERT_TRUE(d.press(w, FILTERBTN));  // off again
  }
  // Neither filter pass raised a No Records box.
  EXPECT_TRUE(boxes().empty());
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(Browses, EnvironmentBrowseWritesToTheRecordsOwnPathOrTheDataFolder) {
  enum { List = 3, CreateFile = 4 };
  recordDataFolder();
  std::filesystem::create_directories(dir + "/own");
  envRecord("DEU", "own/DEU.env");  // relative to the test's folder, to fit the field
  // A file name with no folder of its own is written in the data folder.
  envRecord("ENU", "ENU");
  long t = d.start("EnvB", [] { EnvB(); });
  WindowRef w = d.waitWindow("Environmental Files");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.waitUntil([&] { return w.cell(List, 2, 1) == "ENU"; }));
  ASSERT_TRUE(d.select(w, List, 1));
  ASSERT_TRUE(d.press(w, CreateFile));
  ASSERT_TRUE(d.select(w, List, 2));
  ASSERT_TRUE(d.press(w, CreateFile));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(lines(dir + "/own/DEU.env"), std::vector<std::string>{"CLACOLSEQ=\"\""});
  EXPECT_EQ(lines(dataFolder() + "/ENU.env"), std::vector<std::string>{"CLACOLSEQ=\"\""});
}

TEST_F(Browses, TheEnvironmentBrowseGrowsItsListAndKeepsItsButtonsAtItsFoot) {
  enum { List = 3, CreateFile = 4, Close = 9 };
  long t = d.start("EnvB", [] { EnvB(); });
  WindowRef w = d.waitWindow("Environmental Files");
  ASSERT_TRUE(w);
  // At 517×304 the list is 8 narrower than the window (509) and 34 shorter (270). Both buttons sit
  // at y 280, Create File at x 4 and Close at x 473. The wait allows for the browse thread
  // handling the resize.
  ASSERT_TRUE(d.resize(w, 517, 304));
  EXPECT_TRUE(d.waitUntil([&] { return w.getLong(List, rt::PROP_Width) == 509; })) << w.get(List, rt::PROP_Width);
  EXPECT_EQ(w.getLong(List, rt::PROP_Height), 270);
  EXPECT_EQ(w.getLong(Close, rt::PROP_Xpos), 473);
  EXPECT_EQ(w.getLong(Close, rt::PROP_Ypos), 280);
  EXPECT_EQ(w.getLong(CreateFile, rt::PROP_Xpos), 4);
  EXPECT_EQ(w.getLong(CreateFile, rt::PROP_Ypos), 280);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// Two environment browses share the table's one record buffer and file
// position. A form opened from one keeps its edit to its own record whatever
// the other browse reads meanwhile.
TEST_F(Browses, TwoEnvironmentBrowsesKeepAFormsEditInItsOwnRecord) {
  enum { List = 3, CreateFile = 4, Change = 6 };
  enum { LanguageCodeEntry = 10, AmEntry = 17, FormOk = 32, FormCancel = 33 };
  recordDataFolder();
  struct Case {
    const char* what;
    bool otherWrites;  // the other browse writes FRA's file ("Create File")
    bool renames;      // the form changes the code DEU to DEX
  };
  const Case cases[] = {
      {"the other browse writes another record's file", true, false},
      {"the same, and the form changes the record's code", true, true},
      {"the other browse is only opened", false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Env is closed before its name changes, so each case starts on a new file holding just DEU
    // and FRA.
    rt::CLOSE(Env);
    ENVFILENAME = dir + "/Env" + std::to_string(++n) + ".tps";
    envRecord("DEU", "DEU");
    envRecord("FRA", "FRA");
    // Clearing the dialog record lets the box check see only this case's boxes.
    d.dialogs().clear();
    long t1 = d.start("EnvB", [] { EnvB(); });
    WindowRef a = d.waitWindow("Environmental Files");
    ASSERT_TRUE(a);
    ASSERT_TRUE(d.waitUntil([&] { return a.cell(List, 2, 1) == "FRA"; }));
    ASSERT_TRUE(d.click(a, List, 1));
    // Change opens the form and its press lasts until the form closes.
    auto change = pressing(a, Change);
    WindowRef f = d.waitWindow("Environment Record");
    ASSERT_TRUE(f);

    // The second browse opens while the form is open.
    long t2 = d.start("Second browse", [] { EnvB(); });
    WindowRef b = d.waitWindow("Second browse");  // its list loaded
    ASSERT_TRUE(b);
    ASSERT_EQ(b.cell(List, 2, 1), "FRA");
    if (c.otherWrites) {
      ASSERT_TRUE(d.click(b, List, 2));
      ASSERT_TRUE(d.press(b, CreateFile));
      // The second browse writes FRA's file while the form is open on DEU, reading through the
      // shared buffer.
      EXPECT_EQ(lines(dataFolder() + "/FRA.env"), std::vector<std::string>{"CLACOLSEQ=\"\""});
    }

    ASSERT_TRUE(d.click(f, AmEntry));
    ASSERT_TRUE(d.typeKeys(f, "vorm."));
    if (c.renames) {
      ASSERT_TRUE(d.click(f, LanguageCodeEntry));
      // Backspace removes the code's last letter and "X" is typed in its place: "DEU" becomes
      // "DEX".
      ASSERT_TRUE(d.pressKey(f, rt::BSKey));
      ASSERT_TRUE(d.typeKeys(f, "X"));
    }
    ASSERT_TRUE(d.click(f, FormOk));
    bool saved = d.waitClosed(f);
    EXPECT_TRUE(saved) << "the form stayed open";
    // If OK did not close the form, Cancel does, so the pending Change press can end.
    if (!saved) {
      ASSERT_TRUE(d.click(f, FormCancel));
    }
    ASSERT_TRUE(change.get());
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    ASSERT_TRUE(d.close(a));
    ASSERT_TRUE(d.close(b));
    ASSERT_TRUE(d.waitThreadEnd(t1));
    ASSERT_TRUE(d.waitThreadEnd(t2));

    Relate_Env->Open();
    // Still two records: the edit changed record 1 in place and added none.
    EXPECT_EQ(rt::RECORDS(Env), 2);
    for (long id : {1L, 2L}) {
      rt::CLEAR(Env);
      Env.rec.EnvID = id;
      // Record 1 is DEU, inserted first and edited by the form. Record 2 is FRA, whose fields must
      // be untouched and whose AM stays empty.
      ASSERT_EQ(Access_Env->TryFetch(Env.KEnvID), abc::Level_Benign) << id;
      const bool edited = id == 1;
      EXPECT_EQ(Env.rec.LanguageCode.clip(), edited ? (c.renames ? "DEX" : "DEU") : "FRA") << id;
      EXPECT_EQ(Env.rec.EnvironmentFile.clip(), edited ? "DEU" : "FRA") << id;
      EXPECT_EQ(Env.rec.AM.clip(), edited ? "vorm." : "") << id;
    }
    Relate_Env->Close();
  }
}

TEST_F(Browses, ARowOpensItsFormOnce) {
  enum { List = 3, FormOk = 32 };
  envRecord("DEU", "DEU");
  long t = d.start("EnvB", [] { EnvB(); });
  WindowRef b = d.waitWindow("Environmental Files");
  ASSERT_TRUE(b);
  ASSERT_TRUE(d.waitUntil([&] { return b.cell(List, 1, 1) == "DEU"; }));
  struct Case {
    const char* how;
    // open and leave capture f by reference, so leave acts on the form found in the current pass.
    std::function<bool()> open, leave;
  };
  WindowRef f;
  const Case cases[] = {
      {"double-click, OK", [&] { return d.doubleClick(b, List, 1); }, [&] { return d.click(f, FormOk); }},
      {"double-click, Esc", [&] { return d.doubleClick(b, List, 1); }, [&] { return d.pressKey(f, rt::EscKey); }},
      {"Enter, Esc",
       [&] { return d.click(b, List, 1) && d.pressKey(b, rt::EnterKey); },
       [&] { return d.pressKey(f, rt::EscKey); }},
  };
  auto forms = [] {
    int n = 0;
    for (const WindowRef& r : rt::openWindows()) n += r.title() == "Environment Record";
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Opening runs apart from the test thread because a double-click or Enter blocks while its
    // form is open.
    auto opening = std::async(std::launch::async, c.open);
    f = d.waitWindow("Environment Record");
    ASSERT_TRUE(f);
    ASSERT_TRUE(c.leave());
    ASSERT_TRUE(d.waitClosed(f));
    // Done once the browse has handled the action; a second form would open first.
    ASSERT_TRUE(d.waitUntil([&] {
      return forms() > 0 || opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(forms(), 0);
    // A second form, if one opened, is closed with Esc so its action can end and the loop can go
    // on.
    if (WindowRef again = forms() ? d.waitWindow("Environment Record") : WindowRef()) {
      d.pressKey(again, rt::EscKey);
    }
    EXPECT_TRUE(opening.get());
  }
  ASSERT_TRUE(d.close(b));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(Browses, NlsFileFollowsTheLocaleAndACancelWritesNothing) {
  enum { LOCALELIST = 1, CURRLIST, CREATEFILE, CLOSEBUTTON };
  // The program's locale is set and its NLS group saved, so the end can check that the window put
  // it back.
  LMPic.INIT(1033, 0, 0);
  lm::NLSGT before;
  LMPic.GETCURRENTNLSGROUP(before);
  long t = d.start("CreateNlsFile", [] { CreateNlsFile(); });
  WindowRef w = d.waitWindow("Create NLS File");
  ASSERT_TRUE(w);
  long rows = w.getLong(LOCALELIST, rt::PROP_Items);
  ASSERT_GT(rows, 3);
  // Walked with the keys, the locale list keeps the focus and the currency follows.
  EXPECT_EQ(w.focus(), LOCALELIST);
  for (long row : {2, 3}) {
    ASSERT_TRUE(d.pressKey(w, rt::DownKey));
    EXPECT_EQ(w.focus(), LOCALELIST);
    EXPECT_EQ(w.getLong(LOCALELIST, rt::PROP_Selected), row);
    // The currency list's selected row follows the locale row.
    EXPECT_EQ(w.getLong(CURRLIST, rt::PROP_Selected), row);
  }
  EXPECT_EQ(w.cell(CURRLIST, 3), w.cell(LOCALELIST, 3));
  // Answering 0 cancels the file dialog, so the press writes no file.
  d.dialogs().script(0, rt::DialogKind::FileDialog);  // cancelled
  ASSERT_TRUE(d.press(w, CREATEFILE));
  // The last dialog shown is the one titled "NLS File".
  EXPECT_EQ(d.dialogs().calls().back().title.value_or(""), "NLS File");
  EXPECT_FALSE(rt::EXISTS(dir + "/x.nls"));
  rt::DialogAnswer chosen;
  chosen.result = 1;
  chosen.file = dir + "/x.nls";
  d.dialogs().script(chosen, rt::DialogKind::FileDialog);
  ASSERT_TRUE(d.press(w, CREATEFILE));
  // Answered with a file, the same press creates it.
  EXPECT_TRUE(rt::EXISTS(dir + "/x.nls"));
  ASSERT_TRUE(d.press(w, CLOSEBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(t));
  lm::NLSGT after;
  LMPic.GETCURRENTNLSGROUP(after);
  EXPECT_EQ(after.SCOUNTRY.clip(), before.SCOUNTRY.clip());  // the program's own locale is back
}

}  // namespace
