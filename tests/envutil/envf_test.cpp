#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "envutil/browses.h"
#include "envutil/envdata.h"
#include "envutil/envp.h"
#include "envutil/frame.h"
#include "lmev_fixture.h"
#include "platform/abc/equates.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/system.h"

namespace {

using namespace lmev;
using rt::WindowRef;

// The form's controls.
enum {
  LanguageCodeEntry = 10, LocaleList = 11, EnvFileEntry = 12, EnvFileLookup = 13, CollatingDrop = 14, SequenceEntry = 16, AmEntry = 17,
  UpperEntry = 20, FILLCASE = 22, ProperMonths = 24,
  MoreErrors = 31, Ok = 32, Cancel = 33, CreateButton = 34
};
// The error browse's and its form's.
enum { ErrInsert = 2, ErrClose = 5, ErrHelp = 6, ErrNumber = 3, ErrTranslation = 5, ErrOk = 7, ErrFormHelp = 9 };

class EnvForm : public LmevTest {
 protected:
  void SetUp() override {
    LmevTest::SetUp();
    recordDataFolder();
  }
  long start(long request) {
    return d.start("EnvF", [this, request] {
      Relate_Env->Open();
      response = EnvF(request);
      Relate_Env->Close();
    });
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
  // Adds error 5 through the form's "More Errors" browse; gives the row's
  // number as the browse showed it. The browse and its form run inside the
  // handling of a button: they are pressed from aside.
  std::string addErrorFive(const WindowRef& w) {
    auto pressing = [this](WindowRef on, long feq) {
      return std::async(std::launch::async, [this, on, feq] { return d.press(on, feq); });
    };
    auto more = pressing(w, MoreErrors);
    WindowRef b = d.waitWindow("Browse the Errors File");
    EXPECT_TRUE(b);
    auto insert = pressing(b, ErrInsert);
    WindowRef f = d.waitWindow("Adding a Errors Record");
    EXPECT_TRUE(f);
    EXPECT_TRUE(d.type(f, ErrNumber, "5"));
    EXPECT_TRUE(d.type(f, ErrTranslation, "Zugriff verweigert"));
    rt::clearHelpRequests();
    EXPECT_TRUE(d.press(f, ErrFormHelp));
    EXPECT_TRUE(d.press(f, ErrOk));
    EXPECT_TRUE(insert.get());
    std::string shown = b.cell(1, 1, 1);
    EXPECT_TRUE(d.press(b, ErrHelp));
    EXPECT_EQ(rt::helpRequests().size(), 2u);  // each Help button asks for help
    EXPECT_TRUE(d.press(b, ErrClose));
    EXPECT_TRUE(more.get());
    return shown;
  }
  // The line of the full month names.
  static std::string monthLine(const std::vector<std::string>& l) {
    for (const std::string& line : l)
      if (line.rfind("CLAMONTH=", 0) == 0) return line;
    return "";
  }
  long response = 0;
};

TEST_F(EnvForm, ANewRecordIsFilledFromTheSystemLocale) {
  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  EXPECT_GT(w.getLong(LocaleList, rt::PROP_Selected), 0);  // the locale's row is highlighted
  ASSERT_TRUE(d.press(w, Ok));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
  ENV_RECORD r = stored("ENU");
  EXPECT_EQ(r.LCID.str(), "1033");
  EXPECT_EQ(r.Country.clip(), "United States");
  EXPECT_EQ(r.Language.clip(), "English");
  EXPECT_EQ(r.FullMonthName[0].clip(), "January");
  EXPECT_EQ(r.FullMonthName[11].clip(), "December");
  EXPECT_EQ(r.ShortMonthName[8].clip(), "Sep");
  EXPECT_EQ(r.AM.clip(), "AM");
  EXPECT_EQ(r.PM.clip(), "PM");
  EXPECT_EQ(r.CollatingDrop.clip(), "None");
  EXPECT_EQ(r.LanguageCode.clip(), "enu");  // the codes' one case
  EXPECT_EQ(r.EnvironmentFile.clip(), rt::joinPath(dataFolder(), "enu.env"));
}

// The locale a person highlights in the list, by a click or by an arrow
// key, without Enter, is the one the environment file and the record get.
TEST_F(EnvForm, TheLocaleHighlightedIsTheOneSavedAndWritten) {
  struct Way {
    const char* name;
    std::function<bool(const WindowRef&, long)> choose;  // highlights the row given
  } ways[] = {
      {"click", [this](const WindowRef& w, long row) { return d.click(w, LocaleList, row, 1); }},
      {"Down", [this](const WindowRef& w, long row) {
         return d.click(w, LocaleList, row - 1, 1) && d.pressKey(w, rt::DownKey);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    long t = start(abc::InsertRecord);
    WindowRef w = d.waitWindow("EnvF");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.type(w, LanguageCodeEntry, "fra"));
    long france = 0;
    for (long row = 1; row < 1000 && !france && !w.cell(LocaleList, row, 1).empty(); ++row)
      if (rt::CLIP(w.cell(LocaleList, row, 3)) == "040C") france = row;
    ASSERT_GT(france, 1);
    ASSERT_TRUE(way.choose(w, france));
    ASSERT_EQ(w.getLong(LocaleList, rt::PROP_Selected), france);
    d.dialogs().script(rt::BUTTON_OK);  // "Create Environment File: ..."
    ASSERT_TRUE(d.press(w, CreateButton));
    ASSERT_TRUE(d.press(w, Ok));
    ASSERT_TRUE(d.waitThreadEnd(t));
    ENV_RECORD r = stored("fra");
    EXPECT_EQ(r.Country.clip(), "France");
    EXPECT_EQ(r.LCID.str(), "1036");
    EXPECT_EQ(r.FullMonthName[0].clip(), "janvier");
    EXPECT_EQ(r.EnvironmentFile.clip(), rt::joinPath(dataFolder(), "fra.env"));
    EXPECT_EQ(monthLine(lines(dataFolder() + "/fra.env")).substr(0, 18), "CLAMONTH=\"janvier\"");
    // Taken away again for the next way.
    Relate_Env->Open();
    rt::SET(Env);
    while (rt::NEXT(Env)) rt::DELETE(Env);
    Relate_Env->Close();
  }
}

TEST_F(EnvForm, TheFileIsWrittenFromTheScreenAndCancelLeavesItAndTheRecord) {
  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, AmEntry, "vorm."));
  d.dialogs().script(rt::BUTTON_YES);  // "Press YES to use API upper and lower case functions."
  ASSERT_TRUE(d.press(w, FILLCASE));
  EXPECT_EQ(rt::CLIP(w.get(UpperEntry, rt::PROP_ScreenText)).substr(0, 3), "ABC");
  d.dialogs().script(rt::BUTTON_OK);  // "Create Environment File: ..."
  ASSERT_TRUE(d.press(w, CreateButton));
  ASSERT_TRUE(d.press(w, Cancel));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
  std::vector<std::string> l = lines(dataFolder() + "/enu.env");
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[1], "CLAAMPM=vorm.,PM");
  EXPECT_EQ(l[2].substr(0, 20), "CLAMONTH=\"January\",\"");
  EXPECT_EQ(l.back().substr(0, 11), "CLACASE=ABC");
  Relate_Env->Open();
  EXPECT_EQ(rt::RECORDS(Env), 0);
  Relate_Env->Close();
}

// What is typed after a tab is clicked goes to the page that tab shows.
TEST_F(EnvForm, TypingAfterATabClickGoesToTheNewPage) {
  enum { ButtonTab = 6, ErrorTab = 7, OkButtonEntry = 140, NoFileErrEntry = 200 };
  Relate_Env->Open();
  Access_Env->PrimeRecord();
  Env.rec.LanguageCode = "fra";
  Env.rec.LCID = "1036";
  Env.rec.ButtonGroup.OkButton = "OK";
  Env.rec.ButtonGroup.HelpButton = "&Aide";  // the button entries show
  ASSERT_EQ(Access_Env->Insert(), abc::Level_Benign);
  Relate_Env->Close();
  long t = d.start("EnvF", [this] {
    Relate_Env->Open();
    rt::CLEAR(Env);
    Env.rec.LanguageCode = "fra";
    Access_Env->Fetch(Env.KLanguageCode);
    response = EnvF(abc::ChangeRecord);
    Relate_Env->Close();
  });
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.click(w, ButtonTab));
  ASSERT_TRUE(d.click(w, OkButtonEntry));
  ASSERT_TRUE(d.pressKey(w, rt::EndKey));
  ASSERT_TRUE(d.click(w, ErrorTab));
  ASSERT_TRUE(d.typeKeys(w, "XYZ"));
  EXPECT_EQ(w.get(NoFileErrEntry, rt::PROP_ScreenText), "XYZ");
  ASSERT_TRUE(d.click(w, Ok));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
  ENV_RECORD r = stored("fra");
  EXPECT_EQ(r.ButtonGroup.OkButton.clip(), "OK");
  EXPECT_EQ(r.ErrorGroup.NoFileErr.clip(), "XYZ");
}

// Each tab keeps its own colour by its place (alternately teal and cyan);
// the selected one has none, black text and weight 700, whichever it is and
// however it was reached.
TEST_F(EnvForm, OnlyTheSelectedTabIsWithoutItsColour) {
  enum { Sheet = 3 };
  const long tabs[] = {4, 5, 6, 7, 8, 9};
  const long own[] = {0x808000, 0xFFFF00, 0x808000, 0xFFFF00, 0x808000, 0xFFFF00};
  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  auto colours = [&](long selected) {
    std::string out;
    for (long i = 0; i < 6; ++i) {
      const bool on = i + 1 == selected;
      if (w.getLong(tabs[i], rt::PROP_Color) != (on ? rt::COLOR_None : own[i]) ||
          w.getLong(tabs[i], rt::PROP_FontColor) != (on ? 0 : rt::COLOR_None) ||
          w.getLong(tabs[i], rt::PROP_FontStyle) != (on ? 700 : 100))
        out += " tab " + std::to_string(i + 1) + ": " + w.get(tabs[i], rt::PROP_Color) + "/" +
               w.get(tabs[i], rt::PROP_FontColor) + "/" + w.get(tabs[i], rt::PROP_FontStyle);
    }
    return out;
  };
  EXPECT_EQ(colours(1), "");
  for (long selected : {2L, 1L, 4L, 2L}) {
    ASSERT_TRUE(d.click(w, tabs[selected - 1]));
    ASSERT_EQ(w.getLong(Sheet, rt::PROP_Selected), selected);
    EXPECT_EQ(colours(selected), "") << "tab " << selected << " selected";
  }
  ASSERT_TRUE(d.press(w, Cancel));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(EnvForm, AutoCollatingAsksOnlyWhenTheLanguageIsNotTheUsers) {
  // A WIN.INI without [Intl] sLanguage: the user's locale (English) answers for it.
  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.doubleClick(w, CollatingDrop, 3));  // "Auto"
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(rt::CLIP(w.get(SequenceEntry, rt::PROP_ScreenText)).empty());
  ASSERT_TRUE(d.type(w, LanguageCodeEntry, "deu"));
  d.dialogs().script(rt::BUTTON_CANCEL);
  ASSERT_TRUE(d.doubleClick(w, CollatingDrop, 3));  // "Auto"
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].substr(0, 24), "Language Mismatch: deu: ");
  EXPECT_EQ(w.getLong(CollatingDrop, rt::PROP_Selected), 4);  // "Other"
  ASSERT_TRUE(d.press(w, Ok));
  ASSERT_TRUE(d.waitThreadEnd(t));
  ENV_RECORD r = stored("deu");
  EXPECT_EQ(r.CollatingDrop.clip(), "Other");
  EXPECT_EQ(r.CollatingSequence.view(), LMEnv.GETCOLSEQ());  // computed all the same
}

TEST_F(EnvForm, TheFileLookupStartsOnThisDiskAndRefusesANameTooLongForTheField) {
  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, EnvFileEntry, "C:\\Env\\fra.env"));
  rt::DialogAnswer chosen;
  chosen.result = 1;
  chosen.file = "/" + std::string(70, 'x') + ".env";
  d.dialogs().script(chosen, rt::DialogKind::FileDialog);
  ASSERT_TRUE(d.press(w, EnvFileLookup));
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, dir + "/c/Env/fra.env");
  EXPECT_EQ(calls[1].caption.value_or(""), "File Limitation");
  EXPECT_EQ(rt::CLIP(w.get(EnvFileEntry, rt::PROP_ScreenText)), "C:\\Env\\fra.env");
  chosen.file = "/tmp/fra.env";  // only chosen: Cancel writes nothing
  d.dialogs().script(chosen, rt::DialogKind::FileDialog);
  ASSERT_TRUE(d.press(w, EnvFileLookup));
  EXPECT_EQ(rt::CLIP(w.get(EnvFileEntry, rt::PROP_ScreenText)), "/tmp/fra");  // on no drive: as the box gave it
  ASSERT_TRUE(d.press(w, Cancel));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// Drive C: in the per-user folder (LM_DRIVE_C unset) and the data folder
// LMEV makes there by default: a file chosen in it is set as the system
// names it, without the extension the writer adds back; only a name that
// does not fit the field in that form is refused.
TEST_F(EnvForm, TheFileLookupSetsTheFileChosenAsTheSystemNamesIt) {
  for (char drive = 'A'; drive <= 'Z'; ++drive) setEnv(std::string("LM_DRIVE_") + drive, std::nullopt);
  const std::string data = GetDataFolder();
  ASSERT_EQ(data, "C:\\Users\\Public\\Documents\\Vemranox\\VXEnv");
  Relate_CTL->Open();
  rt::SET(*CTL);
  ASSERT_EQ(Access_CTL->Next(), abc::Level_Benign);
  CTL->rec.PATHTOFILES = data;
  ASSERT_EQ(Access_CTL->Update(), abc::Level_Benign);
  Relate_CTL->Close();
  const std::string folder = rt::diskPath(data);
  const std::string fits(23, 'n');  // the folder, "\" and 23 characters fill the field's 64
  struct Case {
    std::string chosen, field;  // "" : refused
  } cases[] = {
      {"mine.env", data + "\\mine"},
      {"MINE.ENV", data + "\\MINE"},
      {"notes.txt", data + "\\notes.txt"},  // kept whole: the writer would add ".env"
      {"my.data.env", data + "\\my.data.env"},
      {fits + ".env", data + "\\" + fits},
      {fits + "n.env", ""},
  };
  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    ASSERT_TRUE(d.type(w, EnvFileEntry, data + "\\enu"));
    d.dialogs().clear();
    rt::DialogAnswer chosen;
    chosen.result = 1;
    chosen.file = folder + "/" + c.chosen;
    d.dialogs().script(chosen, rt::DialogKind::FileDialog);
    ASSERT_TRUE(d.press(w, EnvFileLookup));
    auto calls = d.dialogs().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].folder, folder);  // it starts in the data folder
    const std::string shown = rt::CLIP(w.get(EnvFileEntry, rt::PROP_ScreenText));
    if (c.field.empty()) {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[1].caption.value_or("") + ": " + calls[1].text,
                "File Limitation: The path " + data + "\\" + fits + "n is too long.\r\n\r\nPlease select another file");
      EXPECT_EQ(shown, data + "\\enu");
    } else {
      EXPECT_EQ(calls.size(), 1u);
      EXPECT_EQ(shown, c.field);
    }
  }
  // What the field names is the file chosen.
  ASSERT_TRUE(d.type(w, EnvFileEntry, data + "\\mine"));
  d.dialogs().script(rt::BUTTON_OK);  // "Create Environment File: ..."
  ASSERT_TRUE(d.press(w, CreateButton));
  EXPECT_FALSE(lines(folder + "/mine.env").empty());
  ASSERT_TRUE(d.press(w, Cancel));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(EnvForm, ErrorRowsOfANewRecordThatIsCancelledGoWithIt) {
  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  addErrorFive(w);
  ASSERT_EQ(ExtraErrors(1).size(), 1u);  // under the number the new record was given
  ASSERT_TRUE(d.press(w, Cancel));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
  EXPECT_TRUE(ExtraErrors(1).empty());  // the next new record, numbered 1 again, starts without them
}

TEST_F(EnvForm, MoreErrorsAddsRowsToThisEnvironmentAndOpeningKeepsTheCode) {
  // A record whose code is not the one its locale would give.
  Relate_Env->Open();
  Access_Env->PrimeRecord();
  Env.rec.LanguageCode = "XYZ";
  Env.rec.LCID = "1033";
  Access_Env->Insert();
  Access_Env->PrimeRecord();
  Env.rec.LanguageCode = "ENU";
  Env.rec.LCID = "1033";
  Access_Env->Insert();
  ENV_RECORD second = Env.rec;
  Relate_Env->Close();
  ASSERT_EQ(second.EnvID, 2);

  long t = d.start("EnvF", [this] {
    Relate_Env->Open();
    Env.rec.EnvID = 1;
    Access_Env->Fetch(Env.KEnvID);
    response = EnvF(abc::ChangeRecord);
    Relate_Env->Close();
  });
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  EXPECT_EQ(addErrorFive(w), "  5");  // right-aligned in three places
  ASSERT_TRUE(d.press(w, Ok));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(ExtraErrors(1).size(), 1u);
  EXPECT_EQ(ExtraErrors(2).size(), 0u);
  EXPECT_EQ(stored("XYZ").EnvID, 1);  // the code was not taken from the locale
}

}  // namespace

namespace {

// Answers each box only once another thread has taken the shared Env
// buffer's hold and let it go, and counts the boxes for which it could. A
// box shown under the hold would stop every other browse of the program.
struct HoldFreeResponder : rt::Responder {
  std::shared_ptr<rt::Responder> next;
  std::atomic<int> shown{0}, free{0};
  std::vector<std::future<void>> others;  // ended after the form's thread
  rt::DialogAnswer answer(const rt::DialogRequest& r) override {
    ++shown;
    others.push_back(std::async(std::launch::async, [] { EnvHold hold; }));
    // A long bound: it ends as soon as the other thread has had the hold.
    if (others.back().wait_for(std::chrono::seconds(60)) == std::future_status::ready) ++free;
    return next->answer(r);
  }
};

TEST_F(EnvForm, ARefusedSaveShowsItsBoxOnceTheSharedRecordIsFree) {
  Relate_Env->Open();
  Access_Env->PrimeRecord();
  Env.rec.LanguageCode = "deu";
  ASSERT_EQ(Access_Env->Insert(), abc::Level_Benign);
  Relate_Env->Close();
  auto checking = std::make_shared<HoldFreeResponder>();
  checking->next = rt::responder();
  rt::setResponder(checking);

  long t = start(abc::InsertRecord);
  WindowRef w = d.waitWindow("EnvF");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, LanguageCodeEntry, "deu"));
  ASSERT_TRUE(d.press(w, Ok));
  ASSERT_TRUE(d.waitUntil([&] { return !boxes().empty(); }));
  ASSERT_TRUE(d.press(w, Cancel));
  ASSERT_TRUE(d.waitThreadEnd(t));
  rt::setResponder(checking->next);
  checking->others.clear();
  EXPECT_EQ(response, abc::RequestCancelled);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("duplicate entry for the key: Language Code Key"), std::string::npos) << boxes()[0];
  EXPECT_EQ(checking->shown, 1);
  EXPECT_EQ(checking->free, 1);
}

}  // namespace
