// The project import: the project form, then every file of the project into
// the project's one language file.
#include "strmgr/procs/processes/filelistp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/driver.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "strmgr/convert/convert_fixture.h"

namespace {

constexpr long kFormOk = 13;  // the project form's OK button

class ProjectImport : public ConvertTest {
 protected:
  ProjectImport() { ownDataFiles = false; }
  static long addProject(const std::string& name, const std::string& langFile) {
    EXPECT_EQ(lm::RELATE_PROJECTS->Open(), 0);
    lm::ACCESS_PROJECTS->PrimeRecord();
    lm::PROJECTS->rec.PROJECT = name;
    lm::PROJECTS->rec.RESOURCEFILENAME = langFile;
    lm::PROJECTS->rec.CLEARFILE = 1;
    EXPECT_EQ(lm::ACCESS_PROJECTS->Insert(), 0);
    long id = lm::PROJECTS->rec.PROID;
    lm::RELATE_PROJECTS->Close();
    return id;
  }
  static void addFile(long project, const std::string& path, bool source) {
    EXPECT_EQ(lm::RELATE_FILELIST->Open(), 0);
    lm::ACCESS_FILELIST->PrimeRecord();
    lm::FILELIST->rec.PROID = project;
    lm::FILELIST->rec.FILENAME = path;
    lm::FILELIST->rec.SOURCEFILE = source;
    EXPECT_EQ(lm::ACCESS_FILELIST->Insert(), 0);
    lm::RELATE_FILELIST->Close();
  }
  rt::TestDriver d;
};

TEST_F(ProjectImport, ThreeSourcesAndATextListOfTheProjectItWasStartedForGoIntoItsOneFile) {
  runLoaded([&] {
    lm::G_CHANGEMESSAGE = "Changing a Record";
    writeFile(dir + "/a.clw", "W WINDOW('Alpha'),AT(0,0,10,10)\r\n");
    writeFile(dir + "/b.clw", "  BUTTON('&Bravo'),USE(?B)\r\n");
    writeFile(dir + "/c.clw", "  PROMPT('Charlie:'),USE(?C)\r\n");
    writeFile(dir + "/d.tlf", "Text=Delta\r\nnot an entry\r\n");
    const long other = addProject("Other", dir + "/other.ltf");
    const long demo = addProject("Demo", dir + "/demo.ltf");
    for (const char* f : {"a.clw", "b.clw", "c.clw", "gone.clw"}) addFile(demo, dir + "/" + f, true);
    addFile(demo, dir + "/d.tlf", false);
    addFile(other, dir + "/a.clw", true);
    lm::G_LANGFILE = dir + "/demo.ltf";
    addEntries({{"Stale", "", "", "", "String"}});
    // Thread 1 shows another project; the browse's thread holds Demo.
    lm::PROJECTS->rec.PROID = other;
    long t = d.start("PRO:FileListP", [demo] {
      lm::PROJECTS->rec.PROID = demo;
      lm::PRO_FILELISTP();
    });
    rt::WindowRef form = d.waitWindow("Project Name and Processing");
    ASSERT_TRUE(form);
    ASSERT_TRUE(d.press(form, kFormOk));
    ASSERT_TRUE(d.waitThreadEnd(t));

    lm::G_LANGFILE = dir + "/demo.ltf";
    EXPECT_EQ(entries(), (std::vector<Entry>{{"Alpha", "", "", "", "WinTitle"},
                                             {"Bravo", "B", "", "", "Text"},
                                             {"Charlie:", "", "", "", "Text"},
                                             {"Delta", "", "", "", "Text"}}));
    EXPECT_FALSE(rt::EXISTS(dir + "/other.ltf"));
    EXPECT_EQ(rt::GETINI("Import Strings", "Files Processed", std::nullopt, ".\\LMSM_Log.txt"), "4");
    EXPECT_EQ(lm::G_ISBATCH, 0);
  });
}

}  // namespace
