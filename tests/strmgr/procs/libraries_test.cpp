// The procedure libraries loaded as a host loads them: their objects, the
// guarded INIT/KILL chain, the process skeleton and the unload order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "examples/procs/procs.h"
#include "platform/abc/equates.h"
#include "platform/rt/driver.h"
#include "platform/rt/ini.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/tags.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "support/temp_folder.h"
#include "translation/library.h"

namespace {

using namespace lm;

class Libraries : public TempFolderTest {
 protected:
  // Runs main as thread 1 of a program of the four libraries; `between` is
  // listed between LMSMP and LMSMB, so its unload runs right after LMSMB's,
  // and `last` after LMSMB, so its unload runs right before.
  int run(const std::function<int()>& main, rt::Library between = {}, rt::Library last = {}) {
    char arg0[] = "lmsm";
    char* argv[] = {arg0};
    return rt::runProgram(
        1, argv,
        {translationLibrary(), lmsmfLibrary(), lmsmuLibrary(), lmsmpLibrary(), between, lmsmbLibrary(), last}, main);
  }
  static std::vector<DllLibrary*> libs() { return {&lmsmu(), &lmsmp(), &lmsmb()}; }
};

TEST_F(Libraries, LoadGivesEachLibraryItsOwnManagersAndUnloadNullsThem) {
  run([] {
    for (DllLibrary* l : libs()) {
      EXPECT_EQ(l->DllErrorsRef(), &l->DllErrors());
      EXPECT_EQ(l->DllIniRef(), &l->DllIni());
      EXPECT_EQ(l->DllFuzzy().Option(1), 1);
      EXPECT_EQ(l->DllFuzzy().Option(2), 0);
    }
    EXPECT_EQ(lmsmu().DllIni().FileName, "LMSMU.INI");
    EXPECT_EQ(lmsmp().DllIni().FileName, "LMSMP.INI");
    EXPECT_EQ(lmsmb().DllIni().FileName, "LMSMB.INI");
    EXPECT_NE(threadSelectCt(), nullptr);
    return 0;
  });
  for (DllLibrary* l : libs()) {
    EXPECT_FALSE(l->loaded());
    EXPECT_EQ(l->DllErrorsRef(), nullptr);
    EXPECT_EQ(l->DllIniRef(), nullptr);
  }
}

TEST_F(Libraries, InitChainWithNullsKeepsOwnManagersAndStillBindsTheFileManagers) {
  run([] {
    LMSMB_INIT(nullptr, nullptr);
    EXPECT_TRUE(lmsmfInitialised());
    for (DllLibrary* l : libs()) {
      EXPECT_TRUE(l->initialised());
      EXPECT_EQ(l->DllErrorsRef(), &l->DllErrors());
      EXPECT_EQ(l->DllIniRef(), &l->DllIni());
    }
    // Each INIT binds its list in chain order: LMSMB, LMSMF, LMSMU, LMSMP.
    // The nine files of LMSMP's list end on LMSMP's manager, the tag files
    // (LMSMB's and LMSMF's lists only) on LMSMF's.
    EXPECT_EQ(ACCESS_CTL->Errors, &lmsmp().DllErrors());
    EXPECT_EQ(ACCESS_STRINGS->Errors, &lmsmp().DllErrors());
    EXPECT_EQ(ACCESS_LABELS->Errors, &lmsmp().DllErrors());
    EXPECT_EQ(ACCESS_TAGFILE_->Errors, &lmsmfOwnErrors());
    LMSMB_KILL();
    EXPECT_TRUE(lmsmfStopped());
    for (DllLibrary* l : libs()) EXPECT_TRUE(l->stopped());
    return 0;
  });
}

TEST_F(Libraries, SecondInitWithOtherManagersChangesNothing) {
  VXTYPPICERRORCLASS hostErrors, otherErrors;
  abc::IniClass hostIni, otherIni;
  run([&] {
    LMSMP_INIT(&hostErrors, &hostIni);
    EXPECT_FALSE(lmsmb().initialised()) << "nothing calls upward";
    for (DllLibrary* l : {&lmsmu(), &lmsmp()}) {
      EXPECT_EQ(l->DllErrorsRef(), &hostErrors);
      EXPECT_EQ(l->DllIniRef(), &hostIni);
    }
    EXPECT_EQ(ACCESS_SOURCEFILE->Errors, &hostErrors);
    LMSMP_INIT(&otherErrors, &otherIni);
    LMSMB_INIT(&otherErrors, &otherIni);  // reaches LMSMP and LMSMU again: guarded
    for (DllLibrary* l : {&lmsmu(), &lmsmp()}) {
      EXPECT_EQ(l->DllErrorsRef(), &hostErrors);
      EXPECT_EQ(l->DllIniRef(), &hostIni);
    }
    EXPECT_EQ(lmsmb().DllErrorsRef(), &otherErrors);
    EXPECT_EQ(ACCESS_SOURCEFILE->Errors, &hostErrors) << "not in LMSMB's list";
    EXPECT_EQ(ACCESS_TAGSET_->Errors, &otherErrors);
    return 0;
  });
}

// The tags are set again once every thread has ended (LMSMF's thread end
// frees them too), just before LMSMB unloads: its own step frees them.
TEST_F(Libraries, UnloadingLmsmbFreesTheTagsBeforeTheLowerLibrariesGo) {
  long tagsBeforeLmsmb = -1, tagsAfterLmsmb = -1;
  auto tag = [] {
    NEWTAG_PTRM(1);
    SETTAG_PTRM(1, 5);
    NEWTAG_POSM(2);
    SETTAG_POSM(2, "p");
  };
  rt::Library before{"before", {}, [&] {
                       EXPECT_TRUE(lmsmb().loaded());
                       tag();
                       tagsBeforeLmsmb = CNTTAG_PTRM(1) + CNTTAG_POSM(2);
                     }, {}, {}};
  rt::Library probe{"probe",
                    {},
                    [&] {
                      EXPECT_FALSE(lmsmb().loaded());
                      EXPECT_TRUE(lmsmp().loaded());
                      tagsAfterLmsmb = CNTTAG_PTRM(1) + CNTTAG_POSM(2);
                    },
                    {},
                    {}};
  run(
      [&] {
        tag();
        EXPECT_EQ(CNTTAG_PTRM(1) + CNTTAG_POSM(2), 2);
        return 0;
      },
      probe, before);
  EXPECT_EQ(tagsBeforeLmsmb, 2);
  EXPECT_EQ(tagsAfterLmsmb, 0);
}

class Skeleton : public Libraries {
 protected:
  void SetUp() override {
    Libraries::SetUp();
    writeFile("labels.txt", "kept\r\n");
  }
  // Runs the example process on its own thread; gives its response. The
  // procedure name its error manager holds afterwards is kept.
  long listLabels() {
    long response = -1;
    long t = d.start("PRO:ListLabels", [&] {
      response = examples::PRO_LISTLABELS();
      nameAfter = lmsmp().DllErrorsRef()->status().ProcedureName;
    });
    EXPECT_TRUE(d.waitThreadEnd(t));
    return response;
  }
  std::string nameAfter = "unset";
  void addLabel(const char* label, const char* type) {
    RELATE_LABELS->Open();
    ACCESS_LABELS->PrimeRecord();
    LABELS->rec.LABEL = label;
    LABELS->rec.TYPE = type;
    EXPECT_EQ(ACCESS_LABELS->Insert(), abc::Level_Benign);
    RELATE_LABELS->Close();
  }
  rt::TestDriver d;
};

TEST_F(Skeleton, ProcessWalksItsFileAndSavesItsPositionWithTheManagerInForce) {
  abc::IniClass hostIni;
  hostIni.Init("host.ini");
  run([&] {
    G_LABELS = "labels.tps";
    addLabel("BOX", "Text");
    addLabel("LINE", "String");
    EXPECT_EQ(listLabels(), abc::RequestCompleted) << "walked to its end";
    EXPECT_EQ(readFile("labels.txt"), "BOX Text\r\nLINE String\r\n");
    EXPECT_EQ(nameAfter, "") << "the procedure's name is cleared at Kill";
    EXPECT_FALSE(rt::GETINI("PRO:ListLabels", "Width", std::nullopt, "LMSMP.INI").empty())
        << "before INIT, the library's own INI manager";
    LMSMB_INIT(nullptr, &hostIni);
    listLabels();
    EXPECT_FALSE(rt::GETINI("PRO:ListLabels", "Width", std::nullopt, "host.ini").empty());
    EXPECT_EQ(VXWINQ.RECORDS(), 0);
    return 0;
  });
}

TEST_F(Skeleton, SecondCopyIsRefusedBeforeItWritesAnything) {
  run([&] {
    G_LABELS = "labels.tps";
    addLabel("BOX", "Text");
    VXWINQCT open;  // a window of the procedure is open (on this thread)
    rt::Window w{rt::WINDOW("Processing Records")};
    EXPECT_EQ(open.INIT(VXWINQ, w, "PRO:ListLabels"), 0);
    EXPECT_EQ(listLabels(), abc::RequestCancelled);
    EXPECT_EQ(readFile("labels.txt"), "kept\r\n") << "the refused copy emptied the file";
    EXPECT_TRUE(rt::GETINI("PRO:ListLabels", "Width", std::nullopt, "LMSMP.INI").empty());
    EXPECT_EQ(VXWINQ.RECORDS(), 1) << "the open window stays registered, the refused one is gone";
    open.KILL();
    listLabels();
    EXPECT_EQ(readFile("labels.txt"), "BOX Text\r\n");
    return 0;
  });
}

}  // namespace
