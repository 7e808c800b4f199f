/*
 * Checks the data-file declarations against files in a fresh temporary folder. SetUp unsets the
 * dictionary-owner setting and points every file-name setting into that folder. The tests write
 * one record through each declaration and read it back. They also show which keys refuse
 * duplicates or leave out blank records, and open files through the translation engine's own
 * declarations. The last tests cover how the dictionary's owner is chosen and show that the
 * source-file declaration keeps its buffer, file and position per thread.
 */
#include "strmgr/data/datafiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/thread.h"
#include "strmgr/data/data_folder.h"
#include "support/temp_folder.h"
#include "translation/dictowner.h"
#include "translation/lmtyp.h"

namespace {

class DataFiles : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // With the setting unset, dictionaryOwner falls back to its default, so a value in the host's
    // environment cannot change which dictionaries open.
    setEnv("LM_DICT_OWNER", std::nullopt);
    // dir exists only after the base SetUp. Files with literal names (CTL and the tag files) are
    // not named by this call and are looked for in the current folder.
    nameDataFilesIn(dir);
  }
  // Adds one record filled by `fill`, reopens the file and reads it back.
  static void roundTrip(rt::File& f, const std::function<void()>& fill) {
    SCOPED_TRACE(f.label());
    ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
    rt::CLEAR(f);
    fill();
    // The whole record image is taken before ADD, so the comparison covers every field, including
    // those the fill left cleared.
    const std::string written(f.image());
    ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
    rt::CLOSE(f);
    ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
    rt::CLEAR(f);
    // SET with no key, then NEXT, reads in record order. Each file is new here, so the first
    // record read is the one just added.
    rt::SET(f);
    ASSERT_TRUE(rt::NEXT(f)) << rt::ERROR();
    EXPECT_EQ(std::string(f.image()), written);
    rt::CLOSE(f);
  }
  // ADD of a fresh record; the error code (0 when added).
  static long add(rt::File& f, const std::function<void()>& fill) {
    // CLEAR keeps fields set by the previous case out of this record.
    rt::CLEAR(f);
    fill();
    // ADD's result is dropped and ERRORCODE is returned instead, so a case can expect
    // rt::err::DupKey rather than just a failure.
    rt::ADD(f);
    return rt::ERRORCODE();
  }
};

TEST_F(DataFiles, EveryFileIsCreatedUnderItsNameAndReadsBackWhatWasWritten) {
  using namespace lm;
  roundTrip(*CTL, [] {
    CTL->rec.USRID = 7;
    CTL->rec.PATHTOFILES = "C:\\LMSM\\DATA";
    CTL->rec.COLLATINGSTRING = "AaBb";
    CTL->rec.PROID = -3;
  });
  roundTrip(*STRINGS, [] { STRINGS->rec.SOURCE = "&Open"; STRINGS->rec.REPLACEMENT = "&Ouvrir"; });
  roundTrip(*PROJECTS, [] {
    PROJECTS->rec.PROID = 1;
    PROJECTS->rec.PROJECT = "Invoices";
    PROJECTS->rec.COLLATINGFILE = "coll.txt";
    // All 32 bits set, to show the full value survives the write and the read.
    PROJECTS->rec.FLAGS = 0xFFFFFFFFL;
    PROJECTS->rec.TAGGEDLANGUAGES = 1;
  });
  roundTrip(*FILELIST, [] { FILELIST->rec.PROID = 1; FILELIST->rec.FILENAME = "inv.clw"; FILELIST->rec.TAG = 1; });
  roundTrip(*LANGFILE, [] { LANGFILE->rec.LOOKUP = "Open"; LANGFILE->rec.LUHOTKEY = "O"; LANGFILE->rec.ENTRYTYPE = "Menu"; });
  roundTrip(*DICTFILE, [] { DICTFILE->rec.LANGUAGE = "fra"; DICTFILE->rec.LOOKUP = "Open"; DICTFILE->rec.ADDED = 80000; });
  roundTrip(*SOURCEFILE, [] { SOURCEFILE->rec.STR = "  BUTTON('&OK'),USE(?OK)"; });
  // 4000000000 is above 2^31, so the image comparison shows the code number is stored without
  // loss.
  roundTrip(*CODES, [] { CODES->rec.CODID = 4000000000L; CODES->rec.COD = "fra"; CODES->rec.DESCRIPTIONS = "French"; });
  roundTrip(*LABELS, [] { LABELS->rec.LABEL = "ALERT"; LABELS->rec.FLAGS = 1; LABELS->rec.TYPE = "Text"; });
  roundTrip(*TAGSET_, [] { TAGSET_->rec.TBL = -2; TAGSET_->rec.USR = 5; TAGSET_->rec.SOURCE = "Projects"; });
  roundTrip(*TAGFILE_, [] { TAGFILE_->rec.USR = 5; TAGFILE_->rec.TBL = 2; TAGFILE_->rec.PTR = 99; });
  roundTrip(*TAGFILEPOS_, [] { TAGFILEPOS_->rec.USR = 5; TAGFILEPOS_->rec.POS = std::string(256, 'p'); });

  // Literal names lie in the current folder; TAGFILEPOS_ under its short name.
  for (const char* name : {"CTL.tps", "TAGSET_.tps", "TAGFILE_.tps", "TAGFILEP.tps"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  // TAGFILEPOS_ is stored under the short name TAGFILEP, not under its label.
  EXPECT_FALSE(std::filesystem::exists("TAGFILEPOS_.tps"));
  // The source file is plain text: the one record is written as a single line ending in CR LF.
  EXPECT_EQ(readFile(dir + "/source.clw"), "  BUTTON('&OK'),USE(?OK)\r\n");
}

TEST_F(DataFiles, KeysFollowTheirUniqueOptAndCaseRules) {
  using namespace lm;
  // Each file stays open through all the cases, so a duplicate check sees the records that earlier
  // cases added.
  for (rt::File* f : std::initializer_list<rt::File*>{&*STRINGS, &*PROJECTS, &*FILELIST, &*LANGFILE, &*DICTFILE,
                                                       &*CODES, &*LABELS, &*TAGSET_})
    ASSERT_TRUE(rt::OPEN(*f)) << f->label() << " " << rt::ERROR();
  auto& fil = FILELIST->rec;
  // FIL:KPROID enters every record; FIL:KFILEIDNAME leaves out the one whose fields are all blank or zero.
  EXPECT_EQ(add(*FILELIST, [&] { fil.PROID = 0; fil.FILENAME = "a.clw"; }), 0);
  // This second record has PROID 0 and a blank name. KPROID counts both records, while KFILEIDNAME
  // counts only the one named a.clw.
  EXPECT_EQ(add(*FILELIST, [&] { fil.PROID = 0; }), 0);
  EXPECT_EQ(rt::RECORDS(FILELIST->KPROID), 2);
  EXPECT_EQ(rt::RECORDS(FILELIST->KFILEIDNAME), 1);
  // A blank source is stored but not in STR:KSOURCE.
  EXPECT_EQ(add(*STRINGS, [] {}), 0);
  EXPECT_EQ(rt::RECORDS(*STRINGS), 1);
  EXPECT_EQ(rt::RECORDS(STRINGS->KSOURCE), 0);

  auto& ltf = LANGFILE->rec;
  auto& dct = DICTFILE->rec;
  auto& pro = PROJECTS->rec;
  auto& lab = LABELS->rec;
  auto& ts = TAGSET_->rec;
  struct Case {
    const char* what;
    rt::File& file;
    std::function<void()> fill;
    long error;
  };
  // The cases run in order and build on each other: each DupKey case repeats a record added
  // earlier in this table. The language and dictionary keys tell case apart; the project name and
  // label keys do not. The codes allow even equal codes. A second PROID is refused as well.
  const Case cases[] = {
      {"lookup in a second type", *LANGFILE, [&] { ltf.LOOKUP = "Open"; ltf.ENTRYTYPE = "Text"; }, 0},
      {"", *LANGFILE, [&] { ltf.LOOKUP = "Open"; ltf.ENTRYTYPE = "Menu"; }, 0},
      {"lookup differing in case", *LANGFILE, [&] { ltf.LOOKUP = "open"; ltf.ENTRYTYPE = "Text"; }, 0},
      {"same lookup and type", *LANGFILE, [&] { ltf.LOOKUP = "Open"; ltf.ENTRYTYPE = "Text"; }, rt::err::DupKey},
      {"dictionary text", *DICTFILE, [&] { dct.LANGUAGE = "fra"; dct.LOOKUP = "Open"; }, 0},
      {"differing in case", *DICTFILE, [&] { dct.LANGUAGE = "fra"; dct.LOOKUP = "open"; }, 0},
      {"in a second language", *DICTFILE, [&] { dct.LANGUAGE = "deu"; dct.LOOKUP = "Open"; }, 0},
      {"same language and text", *DICTFILE, [&] { dct.LANGUAGE = "fra"; dct.LOOKUP = "Open"; }, rt::err::DupKey},
      {"project", *PROJECTS, [&] { pro.PROID = 1; pro.PROJECT = "Alpha"; }, 0},
      {"project name in other case", *PROJECTS, [&] { pro.PROID = 2; pro.PROJECT = "ALPHA"; }, rt::err::DupKey},
      {"project number again", *PROJECTS, [&] { pro.PROID = 1; pro.PROJECT = "Beta"; }, rt::err::DupKey},
      {"two codes alike", *CODES, [] { CODES->rec.CODID = 1; CODES->rec.COD = "fra"; }, 0},
      {"", *CODES, [] { CODES->rec.CODID = 2; CODES->rec.COD = "FRA"; }, 0},
      {"label", *LABELS, [&] { lab.LABEL = "BUTTON"; }, 0},
      {"label in other case", *LABELS, [&] { lab.LABEL = "button"; }, rt::err::DupKey},
      {"table 0 is in TS_:TBLKEY", *TAGSET_, [&] { ts.TBL = 0; ts.USR = 1; }, 0},
      {"so a second table 0 is refused", *TAGSET_, [&] { ts.TBL = 0; ts.USR = 2; }, rt::err::DupKey},
  };
  for (const auto& c : cases) EXPECT_EQ(add(c.file, c.fill), c.error) << c.file.label() << ": " << c.what;
  // Only the first table-0 record is in TBLKEY; the refused one added nothing.
  EXPECT_EQ(rt::RECORDS(TAGSET_->TBLKEY), 1);
  for (rt::File* f : std::initializer_list<rt::File*>{&*STRINGS, &*PROJECTS, &*FILELIST, &*LANGFILE, &*DICTFILE,
                                                       &*CODES, &*LABELS, &*TAGSET_})
    rt::CLOSE(*f);
}

// Records written through these declarations must be found through the engine's LMTyp and LMStr
// declarations by KSOURCE, so the two sides agree on field layout and key.
TEST_F(DataFiles, TranslationFilesWrittenHereOpenInTheEnginesDeclarations) {
  ASSERT_TRUE(rt::OPEN(*lm::LANGFILE)) << rt::ERROR();
  ASSERT_EQ(add(*lm::LANGFILE, [] { lm::LANGFILE->rec.LOOKUP = "Open"; lm::LANGFILE->rec.ENTRYTYPE = "Menu"; }), 0);
  rt::CLOSE(*lm::LANGFILE);
  ASSERT_TRUE(rt::OPEN(*lm::STRINGS)) << rt::ERROR();
  ASSERT_EQ(add(*lm::STRINGS, [] { lm::STRINGS->rec.SOURCE = "Close"; }), 0);
  rt::CLOSE(*lm::STRINGS);

  lm::LMTyp::File typed;
  // clip() drops the padding of the fixed-width setting before it is used as a file name.
  typed.setName(lm::G_LANGFILE.clip());
  ASSERT_TRUE(rt::OPEN(typed)) << rt::ERROR();
  typed.rec.SOURCE = "Open";
  typed.rec.TYPE = "Menu";
  EXPECT_TRUE(rt::GET(typed, typed.KSOURCE));
  rt::CLOSE(typed);
  lm::LMStr::File plain;
  plain.setName(lm::G_STRINGS.clip());
  ASSERT_TRUE(rt::OPEN(plain)) << rt::ERROR();
  plain.rec.SOURCE = "Close";
  EXPECT_TRUE(rt::GET(plain, plain.KSOURCE));
  rt::CLOSE(plain);
}

// A second declaration of the dictionary, as another program makes it.
struct OtherDictionary : rt::FileOf<lm::DCT_RECORD> {
  // Binds to the same G_DCT name as DICTFILE but with the owner the caller gives. This lets a test
  // write or open a dictionary under an owner other than the one dictionaryOwner returns.
  explicit OtherDictionary(const std::string& owner)
      : FileOf("DICTFILE", rt::Driver::TopSpeed, rt::Owner | rt::Encrypt | rt::Create | rt::Reclaim | rt::Thread) {
    bindName(lm::G_DCT);
    setOwner(owner);
  }
  rt::Key LOOKUPKEY{*this, "DCT:LOOKUPKEY", {rec.LANGUAGE, rec.LOOKUP}, rt::Opt};
};

TEST_F(DataFiles, DictionaryOwnerComesFromTheSettingWithTheOldDefault) {
  EXPECT_EQ(lm::dictionaryOwner(), "QZR5839K");
  // A setting of blanks only counts as unset, so the default is returned.
  setEnv("LM_DICT_OWNER", "   ");
  EXPECT_EQ(lm::dictionaryOwner(), "QZR5839K");

  // A dictionary written before the setting existed opens as it did.
  {
    // A dictionary written under the default owner opens through DICTFILE and holds its one
    // record.
    OtherDictionary old("QZR5839K");
    ASSERT_TRUE(rt::OPEN(old)) << rt::ERROR();
    old.rec.LANGUAGE = "fra";
    old.rec.LOOKUP = "Open";
    ASSERT_TRUE(rt::ADD(old));
    rt::CLOSE(old);
  }
  ASSERT_TRUE(rt::OPEN(*lm::DICTFILE)) << rt::ERROR();
  EXPECT_EQ(rt::RECORDS(*lm::DICTFILE), 1);
  rt::CLOSE(*lm::DICTFILE);

  // With another password set, that dictionary is refused, and the password shows in no error text.
  setEnv("LM_DICT_OWNER", "Tr1cky-Pass");
  EXPECT_EQ(lm::dictionaryOwner(), "Tr1cky-Pass");
  // Under a different owner the existing file is refused with NoAccess. Neither owner value may
  // appear in ERROR or FILEERROR.
  EXPECT_FALSE(rt::OPEN(*lm::DICTFILE));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  for (const std::string& text : {rt::ERROR(), rt::FILEERROR()}) {
    EXPECT_EQ(text.find("Tr1cky"), std::string::npos) << text;
    EXPECT_EQ(text.find("QZR5839K"), std::string::npos) << text;
  }
  // A new dictionary is written under the password set.
  lm::G_DCT = dir + "/New.ldf";
  // A new file name lets DICTFILE make a fresh dictionary under the owner set, which the
  // default-owner declaration then fails to open.
  ASSERT_TRUE(rt::OPEN(*lm::DICTFILE)) << rt::ERROR();
  rt::CLOSE(*lm::DICTFILE);
  OtherDictionary byDefault("QZR5839K");
  EXPECT_FALSE(rt::OPEN(byDefault));
}

TEST_F(DataFiles, EachThreadReadsItsOwnSourceFile) {
  writeFile(dir + "/a.clw", "a1\r\na2\r\na3\r\n");
  // b.clw ends its lines with LF alone, and each line is still read as one record.
  writeFile(dir + "/b.clw", "b1\nb2\n");
  lm::G_SOU = dir + "/a.clw";
  ASSERT_TRUE(rt::OPEN(*lm::SOURCEFILE)) << rt::ERROR();
  rt::SET(*lm::SOURCEFILE);
  ASSERT_TRUE(rt::NEXT(*lm::SOURCEFILE));
  EXPECT_EQ(lm::SOURCEFILE->rec.STR.clip(), "a1");

  // Another thread reads a file of its own meanwhile, through the same declaration.
  std::vector<std::string> other;
  long t = rt::START([&](const std::vector<std::string>&) {
    // The started thread finds SOURCEFILE shut even though this thread has it open.
    EXPECT_FALSE(lm::SOURCEFILE->isOpen());
    lm::G_SOU = dir + "/b.clw";
    // If the open fails, the thread returns without reading. other then stays empty, and the
    // comparison below fails.
    if (!rt::OPEN(*lm::SOURCEFILE)) return;
    rt::SET(*lm::SOURCEFILE);
    while (rt::NEXT(*lm::SOURCEFILE)) other.push_back(lm::SOURCEFILE->rec.STR.clip());
    rt::CLOSE(*lm::SOURCEFILE);
  });
  // Joining first means other is complete and no longer written by the thread when it is compared.
  ASSERT_TRUE(rt::joinThread(t));
  EXPECT_EQ(other, (std::vector<std::string>{"b1", "b2"}));

  // This thread's buffer, file and position are untouched.
  EXPECT_EQ(lm::SOURCEFILE->rec.STR.clip(), "a1");
  // NEXT carries on from a1 to a2 in a.clw, proving the other thread's reading of b.clw did not
  // move this thread's position.
  ASSERT_TRUE(rt::NEXT(*lm::SOURCEFILE));
  EXPECT_EQ(lm::SOURCEFILE->rec.STR.clip(), "a2");
  rt::CLOSE(*lm::SOURCEFILE);
}

}  // namespace
