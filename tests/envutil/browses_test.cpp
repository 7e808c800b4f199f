#include <gtest/gtest.h>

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
  std::future<bool> pressing(WindowRef on, long feq) {
    return std::async(std::launch::async, [this, on, feq] { return d.press(on, feq); });
  }
  void dictEntry(const char* language, const char* lookup, const char* replacement, long added) {
    if (!rt::EXISTS(G_DICTFILE.clip())) {
      ASSERT_TRUE(rt::CREATE(*DictFile));
    }
    Relate_DictFile->Open();
    rt::CLEAR(*DictFile);
    DictFile->rec.LANGUAGE = language;
    DictFile->rec.LOOKUP = lookup;
    DictFile->rec.REPLACEMENT = replacement;
    DictFile->rec.ADDED = added;
    ASSERT_EQ(Access_DictFile->Insert(), abc::Level_Benign);
    Relate_DictFile->Close();
  }
  void envRecord(const char* code, const std::string& file) {
    Relate_Env->Open();
    Access_Env->PrimeRecord();
    Env.rec.LanguageCode = code;
    Env.rec.EnvironmentFile = file;
    ASSERT_EQ(Access_Env->Insert(), abc::Level_Benign);
    Relate_Env->Close();
  }
};

TEST_F(Browses, DictionaryFilterFindsTheDateAndSaysWhenNothingMatches) {
  enum { FILTERBTN = 1, List = 2, FilterEntry = 2, FilterOk = 3 };
  const long older = rt::DATE(3, 1, 2024), newer = rt::DATE(5, 2, 2025);
  dictEntry("DEU", "Yes", "Ja", older);
  dictEntry("FRA", "No", "Non", newer);
  long t = d.start("BrowseDictionary", [] { BrowseDictionary(); });
  WindowRef w = d.waitWindow("Browse the DictFile File");
  ASSERT_TRUE(w);
  auto lookup = [&](long row) { return rt::CLIP(w.cell(List, row, 2)); };
  ASSERT_TRUE(d.waitUntil([&] { return lookup(2) == "No"; }));

  // A text that only the date added holds (in the long form of the filter).
  std::string year = rt::FORMAT(newer, "@d17");
  year = year.substr(year.size() - 4);
  auto pressed = pressing(w, FILTERBTN);
  WindowRef f = d.waitWindow("Filter");
  ASSERT_TRUE(f);
  ASSERT_TRUE(d.type(f, FilterEntry, year));
  ASSERT_TRUE(d.press(f, FilterOk));
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter On");
  EXPECT_EQ(lookup(1), "No");
  EXPECT_EQ(lookup(2), "");
  ASSERT_TRUE(d.press(w, FILTERBTN));  // off again
  EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter Off");

  pressed = pressing(w, FILTERBTN);
  f = d.waitWindow("Filter");
  ASSERT_TRUE(f);
  ASSERT_TRUE(d.type(f, FilterEntry, "zzz"));
  ASSERT_TRUE(d.press(f, FilterOk));
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(boxes().back(), "No Records: No Records match: zzz");
  EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter Off");
  EXPECT_EQ(lookup(2), "No");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(Browses, EnvironmentBrowseWritesToTheRecordsOwnPathOrTheDataFolder) {
  enum { List = 3, CreateFile = 4 };
  Relate_CTL->Open();
  rt::CLEAR(*CTL);
  CTL->rec.PATHTOFILES = dir + "/data";
  Access_CTL->Insert();
  Relate_CTL->Close();
  std::filesystem::create_directories(dir + "/data");
  std::filesystem::create_directories(dir + "/own");
  envRecord("DEU", dir + "/own/DEU.env");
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
  EXPECT_EQ(lines(dir + "/data/ENU.env"), std::vector<std::string>{"CLACOLSEQ=\"\""});
}

TEST_F(Browses, TheEnvironmentBrowseGrowsItsListAndKeepsItsButtonsAtItsFoot) {
  enum { List = 3, CreateFile = 4, Close = 9 };
  long t = d.start("EnvB", [] { EnvB(); });
  WindowRef w = d.waitWindow("Environmental Files");
  ASSERT_TRUE(w);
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

TEST_F(Browses, NlsFileFollowsTheLocaleAndACancelWritesNothing) {
  enum { LOCALELIST = 1, CURRLIST, CREATEFILE, CLOSEBUTTON };
  LMPic.INIT(1033, 0, 0);
  lm::NLSGT before;
  LMPic.GETCURRENTNLSGROUP(before);
  long t = d.start("CreateNlsFile", [] { CreateNlsFile(); });
  WindowRef w = d.waitWindow("Create NLS File");
  ASSERT_TRUE(w);
  long rows = w.getLong(LOCALELIST, rt::PROP_Items);
  ASSERT_GT(rows, 3);
  ASSERT_TRUE(d.select(w, LOCALELIST, 3));
  EXPECT_EQ(w.getLong(CURRLIST, rt::PROP_Selected), 3);
  EXPECT_EQ(w.cell(CURRLIST, 3), w.cell(LOCALELIST, 3));
  d.dialogs().script(0, rt::DialogKind::FileDialog);  // cancelled
  ASSERT_TRUE(d.press(w, CREATEFILE));
  EXPECT_EQ(d.dialogs().calls().back().title.value_or(""), "NLS File");
  EXPECT_FALSE(rt::EXISTS(dir + "/x.nls"));
  rt::DialogAnswer chosen;
  chosen.result = 1;
  chosen.file = dir + "/x.nls";
  d.dialogs().script(chosen, rt::DialogKind::FileDialog);
  ASSERT_TRUE(d.press(w, CREATEFILE));
  EXPECT_TRUE(rt::EXISTS(dir + "/x.nls"));
  ASSERT_TRUE(d.press(w, CLOSEBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(t));
  lm::NLSGT after;
  LMPic.GETCURRENTNLSGROUP(after);
  EXPECT_EQ(after.SCOUNTRY.clip(), before.SCOUNTRY.clip());  // the program's own locale is back
}

}  // namespace
