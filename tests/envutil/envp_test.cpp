#include "envutil/envp.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lmev_fixture.h"
#include "platform/win/newfile.h"
#include "support/held_child.h"
#include "support/ordinary_user.h"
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

// Written as every file of a person's: the name an earlier version wrote
// through (TARGET.~PID) is no longer used, a link stays, a private file keeps
// its mode and group, a read-only one is refused with a word, and a killed
// write's temporary goes with the next write.
TEST_F(EnvWriter, TheFileIsWrittenAsEveryFileOfAPersonsIs) {
  ENV_RECORD r = blank();
  r.AM = "vorm.  ";
  r.PM = "nachm.";
  const std::string bytes = "CLACOLSEQ=\"\"\r\nCLAAMPM=vorm.,nachm.\r\n";
  const std::string q = dir + "/q.env";
  writeFile(q, "old\r\n");
  writeFile(dir + "/notes.txt", "notes");
  std::filesystem::create_symlink("notes.txt", q + ".~" + std::to_string(::getpid()));
  ASSERT_EQ(EnvP(r, q), abc::RequestCompleted);
  EXPECT_EQ(readFile(q), bytes);
  EXPECT_FALSE(std::filesystem::is_symlink(q));
  EXPECT_EQ(readFile(dir + "/notes.txt"), "notes");

  writeFile(dir + "/real/l.env", "old");
  std::filesystem::create_symlink("real/l.env", dir + "/l.env");
  ASSERT_EQ(EnvP(r, dir + "/l.env"), abc::RequestCompleted);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/l.env"));
  EXPECT_EQ(readFile(dir + "/real/l.env"), bytes);

  const struct group* daemon = ::getgrnam("daemon");
  if (::geteuid() == 0 && daemon) {
    ASSERT_EQ(::chown(q.c_str(), 0, daemon->gr_gid), 0);
    ASSERT_EQ(::chmod(q.c_str(), 0600), 0);
    ASSERT_EQ(EnvP(r, q), abc::RequestCompleted);
    struct stat st {};
    ASSERT_EQ(::stat(q.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_gid, daemon->gr_gid);
  }

  // A killed write's temporary is removed by the next write, by its mark.
  {
    HeldChild killed([&] {
      static win::NewFile f;
      if (f.begin(q) == 0 && win::writeFully(f.fd(), "CLACOLSEQ=") == 0) writeFile(dir + "/killed", f.path());
    });
    ASSERT_TRUE(killed.reached());
  }
  const std::string left = readFile(dir + "/killed");
  std::filesystem::remove(dir + "/killed");
  ASSERT_TRUE(std::filesystem::exists(left));
  ASSERT_EQ(EnvP(r, q), abc::RequestCompleted);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_FALSE(std::filesystem::exists(left + "-lock"));

  // Read-only: refused, said, and left as it was, for root as for anyone.
  ASSERT_EQ(::chmod(q.c_str(), 0444), 0);
  EXPECT_EQ(EnvP(r, q), abc::RequestCancelled);
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(boxes().back().find("Access Denied"), std::string::npos) << boxes().back();
  EXPECT_NE(boxes().back().find("q.env"), std::string::npos) << boxes().back();
  EXPECT_EQ(statusAsOrdinaryUser([&] { return static_cast<int>(EnvP(r, q)); }), abc::RequestCancelled);
  EXPECT_EQ(readFile(q), bytes);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".q.env."), std::string::npos) << e.path();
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
