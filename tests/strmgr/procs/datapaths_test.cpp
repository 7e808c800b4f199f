// The data folder: the file names derived from the control record, the
// control form, and the key rebuild.
#include "strmgr/procs/utilities/datapaths.h"

#include <filesystem>
#include <optional>

#include "forms_program.h"
#include "platform/abc/equates.h"
#include "platform/rt/file.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "strmgr/procs/browses/ctlf.h"
#include "support/field_fits.h"

namespace {

using namespace lm;

class DataPaths : public FormsProgram {
 protected:
  // The stored control record's folder; nullopt when there is none.
  static std::optional<std::string> storedFolder() {
    RELATE_CTL->Open();
    rt::SET(*CTL);
    std::optional<std::string> r;
    if (ACCESS_CTL->Next() == abc::Level_Benign) r = CTL->rec.PATHTOFILES.clip();
    RELATE_CTL->Close();
    return r;
  }
  static void storeFolder(const std::string& folder) {
    RELATE_CTL->Open();
    ACCESS_CTL->PrimeRecord();
    CTL->rec.PATHTOFILES = folder;
    EXPECT_EQ(ACCESS_CTL->Insert(), abc::Level_Benign);
    RELATE_CTL->Close();
  }
};

TEST_F(DataPaths, FileNamesComeFromTheControlRecordsFolder) {
  const std::string longName(60, 'd');
  struct Case {
    const char* what;
    std::string sub;                    // the current folder, inside the test's
    std::optional<std::string> stored;  // the record there beforehand
    std::string projects;               // G:PROJECTS ("~" stands for the current folder)
    std::string kept;                   // the record's folder afterwards
  } cases[] = {
      {"no record", "a", std::nullopt, "~/Projects.tps", "~"},  // this disk's folder, its separator
      {"trailing backslash", "b", "/x/data\\", "/x/data/Projects.tps", "/x/data\\"},
      {"blank folder", "c", "", ".\\Projects.tps", ""},
      // Too long for the record: named as the folder the control file lies in.
      {"current folder too long", longName, std::nullopt, ".\\Projects.tps", "."},
  };
  // The current folder is stored whole where it fits: under a temporary
  // folder too long for the field, that case cannot be shown.
  const char* skipped = nullptr;
  run([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      std::string here = dir + "/" + c.sub;
      if (c.kept == "~" && !fitsField(here, CTL->rec.PATHTOFILES.size)) {
        skipped = c.what;
        continue;
      }
      std::filesystem::create_directory(here);
      ASSERT_TRUE(rt::SETPATH(here));
      auto tilde = [&](std::string s) { return s.rfind('~', 0) == 0 ? here + s.substr(1) : s; };
      if (c.stored) storeFolder(*c.stored);
      d.dialogs().clear();
      UT_SETFILEPATHS();
      EXPECT_EQ(G_PROJECTS.clip(), tilde(c.projects));
      EXPECT_EQ(storedFolder(), tilde(c.kept));
      EXPECT_TRUE(boxes().empty());
    }
    // The other three names follow the same folder.
    EXPECT_EQ(G_FILELIST.clip(), ".\\Filelist.tps");
    EXPECT_EQ(G_COD.clip(), ".\\Codes.tps");
    EXPECT_EQ(G_LABELS.clip(), ".\\Labels.tps");
  });
  if (skipped) GTEST_SKIP() << "\"" << skipped << "\" not run: the temporary folder is too long for the data folder field";
}

TEST_F(DataPaths, ControlFormKeepsTheHostsPathsValueAndRefusesABlankFolder) {
  // The form primes DIR/data/ into the control record's fixed-length field.
  if (!fitsField(dir + "/data/", CTL->rec.PATHTOFILES.size))
    GTEST_SKIP() << "the temporary folder is too long for the data folder field";
  const std::string ini = dir + "/LMSM.ini";
  run([&] {
    // A new record starts in <current folder>\data\ and writes [Paths] back as it was.
    ASSERT_TRUE(rt::PUTINI("Paths", "LibSrc", "C:\\src", ini));
    long t = start("CtlF", abc::InsertRecord, CTLF);
    rt::WindowRef w = d.waitWindow("CtlF");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.get(6, rt::PROP_Text), "Adding a Record");
    EXPECT_EQ(rt::CLIP(w.get(4, rt::PROP_ScreenText)), dir + "/data/");
    ASSERT_TRUE(d.type(w, 4, ""));
    ASSERT_TRUE(d.press(w, 7));  // OK on a blank folder: the form stays
    EXPECT_TRUE(w.isOpen());
    ASSERT_TRUE(d.type(w, 4, "/data/here"));
    ASSERT_TRUE(d.press(w, 7));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
    EXPECT_EQ(rt::GETINI("Paths", "LibSrc", std::nullopt, ini), "C:\\src");
    EXPECT_EQ(storedFolder(), "/data/here");
    // A folder chosen that does not fit the record is refused, not cut.
    d.dialogs().script(chosen("/" + std::string(60, 'f')), rt::DialogKind::FileDialog);
    t = start("CtlF", abc::ChangeRecord, [] {
      RELATE_CTL->Open();
      rt::SET(*CTL);
      ACCESS_CTL->Next();
      CTLF();
      RELATE_CTL->Close();
    });
    w = d.waitWindow("CtlF");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.press(w, 5));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Path Too Long: ", 0), 0u) << boxes()[0];
    EXPECT_EQ(rt::CLIP(w.get(4, rt::PROP_ScreenText)), "/data/here");
    ASSERT_TRUE(d.press(w, 8));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCancelled);
    // A delete is refused without showing the form.
    d.dialogs().clear();
    t = start("CtlF", abc::DeleteRecord, CTLF);
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCancelled);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("cannot be deleted"), std::string::npos) << boxes()[0];
    EXPECT_EQ(storedFolder(), "/data/here");
  });
}

// Records each key rebuild by the file's name; refuses the one of `refused`.
struct Builds : rt::FileCallback {
  std::vector<std::string> names;
  rt::File* refused = nullptr;
  bool FUNCTIONCALLED(long op, const rt::CallbackParams& p, std::string& code, std::string& msg) override {
    if (op != rt::fileop::Build) return true;
    names.push_back(rt::CLIP(rt::NAME(*p.file)));
    if (p.file != refused) return true;
    code = "9";
    msg = "refused";
    return false;
  }
  bool FUNCTIONDONE(long, const rt::CallbackParams&, std::string&, std::string&) override { return true; }
};

// The translation file's keys first, then the four data files' in their
// order; a file that refuses is reported as "Keys Not Rebuilt" and the
// others are still rebuilt.
TEST_F(DataPaths, KeyRebuildRebuildsTheTranslationFileAndTheFourFiles) {
  run([&] {
    UT_SETFILEPATHS();
    G_LANGFILE = "trn.ltf";
    RELATE_LANGFILE->Open();
    RELATE_LANGFILE->Close();
    LMTrn.INIT("trn.ltf", std::nullopt, 1);
    ASSERT_TRUE(LMTrn.FILE);
    Builds builds;
    builds.refused = &*LABELS;
    rt::File* files[] = {&*LMTrn.FILE, &*CODES, &*FILELIST, &*LABELS, &*PROJECTS};
    for (rt::File* f : files) rt::CALLBACK(*f, &builds);
    UT_REBUILDFILES();
    for (rt::File* f : files) rt::CALLBACK(*f, &builds, true);
    EXPECT_EQ(builds.names,
              (std::vector<std::string>{"trn.ltf", G_COD.clip(), G_FILELIST.clip(), G_LABELS.clip(), G_PROJECTS.clip()}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Keys Not Rebuilt: ", 0), 0u) << boxes()[0];
    EXPECT_NE(boxes()[0].find("Labels"), std::string::npos) << boxes()[0];
  });
}

TEST_F(DataPaths, KeyRebuildKeepsEveryRecord) {
  run([&] {
    UT_SETFILEPATHS();
    RELATE_CODES->Open();
    ACCESS_CODES->PrimeRecord();
    CODES->rec.COD = "DEU";
    ASSERT_EQ(ACCESS_CODES->Insert(), abc::Level_Benign);
    RELATE_CODES->Close();
    UT_REBUILDFILES();
    EXPECT_TRUE(boxes().empty());
    RELATE_CODES->Open();
    EXPECT_EQ(rt::RECORDS(*CODES), 1);
    RELATE_CODES->Close();
  });
}

}  // namespace
