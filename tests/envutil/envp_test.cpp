#include "envutil/envp.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "lmev_fixture.h"
#include "platform/abc/equates.h"
#include "platform/rt/locale.h"
#include "platform/rt/thread.h"

namespace {

using namespace lmev;
using Lines = std::vector<std::string>;

class EnvWriter : public LmevTest {
 protected:
  // A record as the form leaves it: blank but for the language code.
  static ENV_RECORD blank() {
    ENV_RECORD r;
    rt::CLEAR(Env);
    r = Env.rec;
    r.LanguageCode = "DEU";
    return r;
  }
  long addEnv(ENV_RECORD& r) {
    Relate_Env->Open();
    Access_Env->PrimeRecord();
    long id = Env.rec.EnvID;
    Env.rec = r;
    Env.rec.EnvID = id;
    EXPECT_EQ(Access_Env->Insert(), abc::Level_Benign);
    r = Env.rec;
    Relate_Env->Close();
    return id;
  }
  void addError(long envID, long number, const std::string& translation) {
    Relate_Errors->Open();
    rt::CLEAR(*Errors);
    Errors->rec.EnvID = envID;
    Errors->rec.ErrorNumber = number;
    Errors->rec.Source = "src";
    Errors->rec.Translation = translation;
    EXPECT_EQ(Access_Errors->Insert(), abc::Level_Benign);
    Relate_Errors->Close();
  }
};

TEST_F(EnvWriter, ABlankRecordOrALoneAmTextGivesOnlyAnEmptyCollatingLine) {
  ENV_RECORD r = blank();
  EXPECT_EQ(EnvLines(r, {}), Lines{"CLACOLSEQ=\"\""});
  // An AM text without its PM text makes no pair to write.
  r.AM = "vorm.";
  EXPECT_EQ(EnvLines(r, {}), Lines{"CLACOLSEQ=\"\""});
}

TEST_F(EnvWriter, WindowsSettingsAndEveryLineInOrder) {
  ENV_RECORD r = blank();
  r.CollatingSequence = "Windows";
  r.AM = "windows";
  r.UpperCase = "WINDOWS";
  EXPECT_EQ(EnvLines(r, {}), (Lines{"CLACOLSEQ=WINDOWS", "CLAAMPM=WINDOWS", "CLACASE=WINDOWS"}));

  r.CollatingSequence = "AaBb";
  r.AM = "vorm.";
  r.PM = "nachm.";
  r.FullMonthName[0] = "Januar";
  r.FullMonthName[11] = "Dezember";
  r.ShortMonthName[0] = "Jan";
  r.Digraphs = "AEAe";
  r.UpperCase = "\xC4\xD6";
  r.LowerCase = "\xE4\xF6";
  r.ButtonGroup.OkButton = "OK";
  r.ButtonGroup.YesButton = "&Ja";
  r.ButtonGroup.HelpButton = "&Hilfe";
  r.ErrorGroup.NoFileErr = "Datei nicht gefunden.";
  r.ErrorGroup.InvKeyError = "Ung\xFCltige Schl\xFCsseldatei";
  r.ErrorGroup.NotOpenErr = "Datei nicht offen.";
  r.ErrorGroup.NoLogoutErr = "Kein Logout";
  r.ErrorGroup.DupKeyErr = "Doppelter Schl\xFCssel";  // 40: its field comes before 38's
  EXPECT_EQ(EnvLines(r, {{5, "Zugriff verweigert."}}),
            (Lines{"CLACOLSEQ=\"AaBb\"", "CLAAMPM=vorm.,nachm.",
                   "CLAMONTH=\"Januar\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Dezember\"",
                   "CLAMON=\"Jan\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"", "CLADIGRAPH=AEAe",
                   "CLACASE=\xC4\xD6,\xE4\xF6", "CLABUTTON=OK,&Ja,,,,,,&Hilfe", "ClaMsg2=Datei nicht gefunden.",
                   "ClaMsg37=Datei nicht offen.", "ClaMsg38=Ung\xFCltige Schl\xFCsseldatei",
                   "ClaMsg40=Doppelter Schl\xFCssel", "ClaMsg91=Kein Logout",
                   "ClaMsg5=Zugriff verweigert."}));
}

TEST_F(EnvWriter, QuotesAndCommasAreEscapedAsTheReaderReadsThem) {
  ENV_RECORD r = blank();
  // An automatic sequence holds one double quote; a typed one may hold more.
  r.CollatingSequence = "a\"b\"c";
  r.AM = "a,m";
  r.PM = "p\"m";
  r.FullMonthName[0] = "Jan\"uar";
  r.ButtonGroup.OkButton = "O,K";
  r.ButtonGroup.YesButton = "\"Ja\"";
  Lines got = EnvLines(r, {});
  EXPECT_EQ(got[0], "CLACOLSEQ=\"a\"\"b\"\"c\"");
  EXPECT_EQ(got[1], "CLAAMPM=\"a,m\",\"p\"\"m\"");
  EXPECT_EQ(got[3], "CLABUTTON=\"O,K\",\"\"\"Ja\"\"\",,,,,,");

  // Written and read back by the runtime's own reader, every value is what was typed.
  ASSERT_EQ(EnvP(r, dir + "/DEU"), abc::RequestCompleted);
  ASSERT_TRUE(rt::LOCALE(dir + "/DEU.env"));
  EXPECT_EQ(rt::localeSetting("CLACOLSEQ"), "a\"b\"c");
  EXPECT_EQ(rt::amText(), "a,m");
  EXPECT_EQ(rt::pmText(), "p\"m");
  EXPECT_EQ(rt::monthName(1), "Jan\"uar");
  EXPECT_EQ(rt::buttonText(rt::StdButton::Ok), "O,K");
  EXPECT_EQ(rt::buttonText(rt::StdButton::Yes), "\"Ja\"");
}

TEST_F(EnvWriter, FileHoldsTheRecordsLinesAndItsExtraErrorRows) {
  ENV_RECORD r = blank();
  r.ErrorGroup.NoAccessErr = "Zugriff verweigert.";
  r.ErrorGroup.NoFileErr = "Datei fehlt.";
  long id = addEnv(r);
  ENV_RECORD other = blank();
  other.LanguageCode = "FRA";
  long otherId = addEnv(other);
  addError(id, 99, "Neunundneunzig");
  addError(id, 5, "Kein Zugriff.");  // replaces the record's own ClaMsg5
  addError(id, 7, "");               // no translation: nothing written
  addError(otherId, 6, "Six");       // another environment's row
  EXPECT_EQ(ExtraErrors(id).size(), 2u);

  // The file's name gets ".env"; an older file of that name is replaced whole.
  writeFile(dir + "/out/DEU.env", "CLACOLSEQ=OLD\r\nCLAMON=old\r\n");
  ASSERT_EQ(EnvP(r, dir + "/out/DEU"), abc::RequestCompleted);
  EXPECT_EQ(lines(dir + "/out/DEU.env"),
            (Lines{"CLACOLSEQ=\"\"", "ClaMsg2=Datei fehlt.", "ClaMsg5=Kein Zugriff.", "ClaMsg99=Neunundneunzig"}));
  EXPECT_EQ(readFile(dir + "/out/DEU.env").substr(0, 14), "CLACOLSEQ=\"\"\r\n");
  EXPECT_EQ(std::filesystem::directory_iterator(dir + "/out")->path().filename(), "DEU.env");  // no leftovers
  // A name with an extension is kept.
  EXPECT_EQ(EnvFileName("C:\\x\\ENU.env"), "C:\\x\\ENU.env");
  EXPECT_EQ(EnvFileName("C:\\x.d\\ENU"), "C:\\x.d\\ENU.env");
}

TEST_F(EnvWriter, AFailedWriteLeavesWhatWasThere) {
  ENV_RECORD r = blank();
  // The target's name is taken by a folder: the rename fails, and nothing is left behind.
  writeFile(dir + "/out/DEU.env/keep", "kept");
  EXPECT_EQ(EnvP(r, dir + "/out/DEU.env"), abc::RequestCancelled);
  EXPECT_EQ(readFile(dir + "/out/DEU.env/keep"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/out"), {}), 1);
  // A folder that does not exist.
  EXPECT_EQ(EnvP(r, dir + "/none/DEU.env"), abc::RequestCancelled);
  EXPECT_EQ(d.dialogs().calls().size(), 2u);  // each failure was reported
}

TEST_F(EnvWriter, TwoWritersAtOnceEachWriteTheirWholeFile) {
  ENV_RECORD a = blank(), b = blank();
  for (int m = 0; m < 12; ++m) {
    a.FullMonthName[m] = "a" + std::to_string(m);
    b.FullMonthName[m] = "b" + std::to_string(m);
  }
  auto run = [this](const ENV_RECORD& r, std::string name) {
    return std::async(std::launch::async, [this, &r, name] {
      lmev::InitDataLayer();
      long result = abc::RequestCancelled;
      for (int i = 0; i < 10; ++i) result = EnvP(r, dir + "/" + name);
      lmev::KillDataLayer();
      return result;
    });
  };
  auto fa = run(a, "A"), fb = run(b, "B");
  EXPECT_EQ(fa.get(), abc::RequestCompleted);
  EXPECT_EQ(fb.get(), abc::RequestCompleted);
  EXPECT_EQ(lines(dir + "/A.env"), EnvLines(a, {}));
  EXPECT_EQ(lines(dir + "/B.env"), EnvLines(b, {}));
}

}  // namespace
