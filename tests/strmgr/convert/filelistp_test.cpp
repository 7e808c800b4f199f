// The project import: the project form, then every file of the project into
// the project's one language file.
#include "strmgr/procs/processes/filelistp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/date.h"
#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/windowbackend.h"
#include "strmgr/convert/convert_fixture.h"

namespace {

constexpr long kFormOk = 13;  // the project form's OK button

// The projects' files are named relative to the test's folder, the current
// one, as a user may type them, so that the names fit the records' fields
// however long the folder is.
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
  static void addFile(long project, const std::string& path, bool source, bool tagged = false) {
    EXPECT_EQ(lm::RELATE_FILELIST->Open(), 0);
    lm::ACCESS_FILELIST->PrimeRecord();
    lm::FILELIST->rec.PROID = project;
    lm::FILELIST->rec.FILENAME = path;
    lm::FILELIST->rec.SOURCEFILE = source;
    lm::FILELIST->rec.TAG = tagged;
    EXPECT_EQ(lm::ACCESS_FILELIST->Insert(), 0);
    lm::RELATE_FILELIST->Close();
  }
  // Runs the import on the project through its form, as the browse does.
  void importProject(long project, bool older = false) {
    long t = d.start("PRO:FileListP", [project, older] {
      lm::PROJECTS->rec.PROID = project;
      older ? lm::PRO_FILELISTP040705() : lm::PRO_FILELISTP();
    });
    rt::WindowRef form = d.waitWindow("Project Name and Processing");
    ASSERT_TRUE(form);
    ASSERT_TRUE(d.press(form, kFormOk));
    ASSERT_TRUE(d.waitThreadEnd(t));
  }
  static void setTaggedOnly(long project) {
    EXPECT_EQ(lm::RELATE_PROJECTS->Open(), 0);
    lm::PROJECTS->rec.PROID = project;
    EXPECT_EQ(lm::ACCESS_PROJECTS->Fetch(lm::PROJECTS->KPROID), 0);
    lm::PROJECTS->rec.TAGGEDFILES = 1;
    EXPECT_EQ(lm::ACCESS_PROJECTS->Update(), 0);
    lm::RELATE_PROJECTS->Close();
  }
  static std::vector<std::string> lookups() {
    std::vector<std::string> out;
    for (const auto& e : entries()) out.push_back(e.lookup);
    return out;
  }
  rt::TestDriver d;
};

// "Tagged Files Only": only the tagged files are imported, every existing
// file is counted; "Last File" names the last one with the date and time.
TEST_F(ProjectImport, TaggedFilesOnlyImportsTheTaggedButCountsEveryFile) {
  runLoaded([&] {
    lm::G_CHANGEMESSAGE = "Changing a Record";
    writeFile("a.tlf", "Text=Alpha\r\n");
    writeFile("b.tlf", "Text=Bravo\r\n");
    writeFile("c.tlf", "Text=Charlie\r\n");
    const long demo = addProject("Demo", "demo.ltf");
    setTaggedOnly(demo);
    addFile(demo, "a.tlf", false, true);
    addFile(demo, "b.tlf", false);
    addFile(demo, "c.tlf", false, true);
    importProject(demo);
    lm::G_LANGFILE = "demo.ltf";
    EXPECT_EQ(lookups(), (std::vector<std::string>{"Alpha", "Charlie"}));
    EXPECT_EQ(rt::GETINI("Import Strings", "Files Processed", std::nullopt, ".\\LMSM_Log.txt"), "3");
    // "<date @d12> <time @t6> <name>", logged a moment ago.
    const std::string last = rt::GETINI("Import Strings", "Last File", std::nullopt, ".\\LMSM_Log.txt");
    const std::string date = rt::FORMAT(rt::TODAY(), "@d12");
    ASSERT_EQ(last.rfind(date + " ", 0), 0u) << last;
    const std::size_t blank = last.rfind(' ');
    ASSERT_NE(blank, std::string::npos) << last;
    EXPECT_EQ(last.substr(blank + 1), "c.tlf");
    const long logged = std::atol(rt::DEFORMAT(last.substr(date.size() + 1, blank - date.size() - 1), "@t6").c_str());
    EXPECT_GT(logged, 0) << last;
    EXPECT_LE(std::labs(rt::CLOCK() - logged), 60 * 100) << last;
  });
}

// The older variant logs each file to .\VXSMLog.txt, keyed by date and time.
TEST_F(ProjectImport, TheOlderVariantLogsEachFileToItsOwnLog) {
  runLoaded([&] {
    lm::G_CHANGEMESSAGE = "Changing a Record";
    writeFile("a.tlf", "Text=Alpha\r\n");
    const long demo = addProject("Demo", "demo.ltf");
    addFile(demo, "a.tlf", false);
    importProject(demo, true);
    lm::G_LANGFILE = "demo.ltf";
    EXPECT_EQ(lookups(), (std::vector<std::string>{"Alpha"}));
    const std::string log = readFile("VXSMLog.txt");
    EXPECT_NE(log.find("[Files Processed]"), std::string::npos) << log;
    EXPECT_NE(log.find(rt::FORMAT(rt::TODAY(), "@d12") + " "), std::string::npos) << log;
    EXPECT_NE(log.find("=a.tlf"), std::string::npos) << log;
    EXPECT_TRUE(rt::GETINI("Import Strings", "Files Processed", std::nullopt, ".\\LMSM_Log.txt").empty());
  });
}

// Presses the project import's Cancel while the "File Read" box of a list
// is up, so that the press waits until that list's import is over.
class CancelAtBox : public rt::HeadlessResponder {
 public:
  rt::DialogAnswer answer(const rt::DialogRequest& r) override {
    if (r.caption == "File Read")
      for (const rt::WindowRef& w : rt::openWindows())
        if (w.thread() == r.thread) {  // the oldest: the project import's
          rt::UserInput in;
          in.event = rt::EVENT_Accepted;
          in.feq = abc::ReportManager::Progress_Cancel;
          rt::postInput(w, in);
          break;
        }
    return HeadlessResponder::answer(r);
  }
};

// Cancel between two files ends the walk there: what was imported stays.
TEST_F(ProjectImport, CancelBetweenFilesKeepsWhatWasImported) {
  runLoaded([&] {
    lm::G_CHANGEMESSAGE = "Changing a Record";
    const long demo = addProject("Demo", "demo.ltf");
    writeFile("a.tlf", "Text=Alpha\r\n");
    writeFile("b.tlf", "Text=Bravo\r\nText=\x01\r\n");
    addFile(demo, "a.tlf", false);
    addFile(demo, "b.tlf", false);
    for (char c = 'c'; c <= 'z'; ++c) {
      const std::string name = std::string(1, c) + ".tlf";
      writeFile(name, std::string("Text=") + c + "\r\n");
      addFile(demo, name, false);
    }
    auto cancel = std::make_shared<CancelAtBox>();
    rt::setResponder(cancel);
    importProject(demo);
    lm::G_LANGFILE = "demo.ltf";
    EXPECT_EQ(lookups(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(rt::GETINI("Import Strings", "Files Processed", std::nullopt, ".\\LMSM_Log.txt"), "2");
  });
}

TEST_F(ProjectImport, ThreeSourcesAndATextListOfTheProjectItWasStartedForGoIntoItsOneFile) {
  runLoaded([&] {
    lm::G_CHANGEMESSAGE = "Changing a Record";
    // A source in UTF-8 is said at the end, once, with its first such line.
    writeFile("a.clw", "W WINDOW('Alpha'),AT(0,0,10,10)\r\n  PROMPT('Caf\xC3\xA9'),USE(?P)\r\n  PROMPT('\xE2\x82\xAC')\r\n");
    writeFile("b.clw", "  BUTTON('&Bravo'),USE(?B)\r\n");
    writeFile("c.clw", "  PROMPT('Charlie:'),USE(?C)\r\n");
    writeFile("d.tlf", "Text=Delta\r\nnot an entry\r\n");
    const long other = addProject("Other", "other.ltf");
    const long demo = addProject("Demo", "demo.ltf");
    for (const char* f : {"a.clw", "b.clw", "c.clw", "gone.clw"}) addFile(demo, f, true);
    addFile(demo, "d.tlf", false);
    addFile(other, "a.clw", true);
    lm::G_LANGFILE = "demo.ltf";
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

    lm::G_LANGFILE = "demo.ltf";
    EXPECT_EQ(entries(), (std::vector<Entry>{{"Alpha", "", "", "", "WinTitle"},
                                             {"Bravo", "B", "", "", "Text"},
                                             {"Caf\xC3\xA9", "", "", "", "Text"},
                                             {"Charlie:", "", "", "", "Text"},
                                             {"Delta", "", "", "", "Text"},
                                             {"\xE2\x82\xAC", "", "", "", "Text"}}));
    std::vector<std::string> said;
    for (const auto& call : responder->calls())
      if (call.text.find("UTF-8") != std::string::npos) said.push_back(call.text);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].substr(said[0].find('|')), "|a.clw:2") << said[0];
    EXPECT_FALSE(rt::EXISTS("other.ltf"));
    EXPECT_EQ(rt::GETINI("Import Strings", "Files Processed", std::nullopt, ".\\LMSM_Log.txt"), "4");
    EXPECT_EQ(lm::G_ISBATCH, 0);
  });
}

}  // namespace
