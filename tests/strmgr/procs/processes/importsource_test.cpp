// The import as a procedure: a source file walked on its progress window into
// the language file or the string file, with its log.
#include "strmgr/procs/processes/importsource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/abc/process.h"
#include "platform/rt/clock.h"
#include "platform/rt/driver.h"
#include "platform/rt/file.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/windowbackend.h"
#include "strmgr/data/data_folder.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/importlog.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/utilities/preferences.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "translation/library.h"
#include "platform/rt/program.h"
#include "support/held_walk.h"
#include "support/temp_folder.h"

namespace {

using namespace lm;

struct Entry {
  std::string lookup, hotKey, type;
  bool operator==(const Entry&) const = default;
};
void PrintTo(const Entry& e, std::ostream* os) { *os << "{\"" << e.lookup << "\", \"" << e.hotKey << "\", " << e.type << "}"; }

class ImportSource : public TempFolderTest {
 protected:
  // Runs the body as thread 1 of a program of the libraries, with the data
  // files in the test's folder, in batch mode, accelerators taken out.
  void run(const std::function<void()>& body) {
    char arg0[] = "lmsm";
    char* argv[] = {arg0};
    rt::runProgram(1, argv, {translationLibrary(), lmsmfLibrary(), lmsmuLibrary(), lmsmpLibrary()}, [&] {
      nameDataFilesIn(dir);
      G_ISBATCH = 1;
      G_EXTRACTHOTKEYS = 1;
      body();
      return 0;
    });
    rt::setClock(nullptr);
  }
  // Imports the text as the file G:SOU names; the progress window's timer runs at once.
  void import(const std::string& source, rt::Byte target = 1) {
    writeFile(G_SOU.clip(), source);
    rt::setClock(std::make_shared<rt::ManualClock>());
    PRO_IMPORTSOURCE(target);
  }
  static std::vector<Entry> langFile() {
    std::vector<Entry> out;
    EXPECT_EQ(RELATE_LANGFILE->Open(), abc::Level_Benign);
    rt::CLEAR(*LANGFILE);
    rt::SET(LANGFILE->LOOKUPKEY);
    while (ACCESS_LANGFILE->Next() == abc::Level_Benign) {
      const auto& r = LANGFILE->rec;
      out.push_back({r.LOOKUP.clip(), r.LUHOTKEY.clip(), r.ENTRYTYPE.clip()});
    }
    RELATE_LANGFILE->Close();
    return out;
  }
  static std::string logged(const char* key) { return rt::GETINI("Import Strings", key, std::nullopt, ".\\LMSM_Log.txt"); }
};

TEST_F(ImportSource, TheExampleSourceEntryByEntry) {
  run([&] {
    import(readFile(LM_EXAMPLE_SOURCE));
    EXPECT_EQ(langFile(), (std::vector<Entry>{
                              {"Amount", "", "LBoxFmt"},
                              {"Cancel", "", "Text"},
                              {"Close the window", "", "Message"},
                              {"Close without saving", "", "ToolTip"},
                              {"Customer Details", "", "String"},
                              {"Customer Details", "", "WinTitle"},
                              {"Date", "", "LBoxFmt"},
                              {"Date of birth:", "b", "Text"},
                              {"Exit", "x", "MenuItem"},
                              {"File", "F", "Menu"},
                              {"Name:", "N", "Text"},
                              {"OK", "O", "Text"},
                              {"Open", "", "String"},
                              {"Order", "", "LBoxFmt"},
                              {"Paid", "", "String"},
                              {"Save", "S", "MenuItem"},
                              {"Save and close", "", "ToolTip"},
                              {"Save the changes?", "", "String"},
                              {"Save the customer", "", "Message"},
                              {"Shipped", "", "String"},
                              {"The customer's full name", "", "ToolTip"},
                          }));
    EXPECT_EQ(logged("Source File"), "source.clw");
    EXPECT_EQ(logged("Line"), "34");  // the file's last line: joined lines count too
    EXPECT_EQ(GLOBALRESPONSE, abc::RequestCompleted);  // the walk reached the end
    });
}

TEST_F(ImportSource, DuplicatesAreStoredOncePerTypeAndUserLabelsApply) {
  run([&] {
    ASSERT_EQ(RELATE_LABELS->Open(), abc::Level_Benign);
    for (auto [label, flags, type] : {std::tuple{"TIP", 1, ""}, {"MSG", 0, "ToolTip"}, {"Caption", 0, "WinTitle"}}) {
      ACCESS_LABELS->PrimeRecord();
      LABELS->rec.LABEL = label;
      LABELS->rec.FLAGS = flags;
      LABELS->rec.TYPE = type;
      ASSERT_EQ(ACCESS_LABELS->Insert(), abc::Level_Benign);
    }
    RELATE_LABELS->Close();
    const std::string source = "BUTTON('Save'),MSG('Save'),TIP('Gone')\r\nCAPTION('Save')\r\nBUTTON('Save')\r\n";
    import(source);
    import(source);
    EXPECT_EQ(langFile(), (std::vector<Entry>{{"Save", "", "Text"}, {"Save", "", "ToolTip"}, {"Save", "", "WinTitle"}}));
    // The string file keeps each text once.
    import(source, 2);
    ASSERT_EQ(RELATE_STRINGS->Open(), abc::Level_Benign);
    EXPECT_EQ(rt::RECORDS(*STRINGS), 1);
    RELATE_STRINGS->Close();
  });
}

TEST_F(ImportSource, ToolbarFileAndPictureFlagOnlyInAProjectRun) {
  run([&] {
    G_SOU = "ABTOOLBA.TRN";  // relative, to fit the file list's field on any temporary folder
    // The project import's buffers: the project with its picture flag, and the
    // file-list record of the file being imported.
    ASSERT_EQ(RELATE_PROJECTS->Open(), abc::Level_Benign);
    ASSERT_EQ(RELATE_FILELIST->Open(), abc::Level_Benign);
    PROJECTS->rec.PROID = 7;
    PROJECTS->rec.FLAGS = 0x20;
    FILELIST->rec.PROID = 7;
    FILELIST->rec.FILENAME = G_SOU;
    const std::string source = "PSTRING('Insert'),FORMAT('20L~Name~@n10.2@')\r\n";
    import(source);
    EXPECT_EQ(langFile(), (std::vector<Entry>{{"@n10.2", "", "ToolTip"}, {"Insert", "", "ToolTip"}, {"Name", "", "ToolTip"}}));
    // Run alone, the same buffers are stale: plain types, no pictures.
    RELATE_FILELIST->Close();
    RELATE_PROJECTS->Close();
    std::filesystem::remove(G_LANGFILE.clip());
    import(source);
    EXPECT_EQ(langFile(), (std::vector<Entry>{{"Insert", "", "String"}, {"Name", "", "LBoxFmt"}}));
  });
}

TEST_F(ImportSource, InputThatIsNot4GLIsImportedAsFarAsItReads) {
  run([&] {
    std::string source = "BUTTON('&First')\r\n";
    source += std::string("\x00\x01\xff\xfe('''(((", 11) + "\r\n";   // binary, unbalanced
    source += "PROMPT('" + std::string(400, 'y') + "')\r\n";          // longer than a record
    source += "MSG('open quote\r\n";
    source += "\tTIP(('nested')\r\n";
    source += "BUTTON('&Last')";                                        // no line end
    import(source);
    auto entries = langFile();
    EXPECT_NE(std::find(entries.begin(), entries.end(), Entry{"First", "F", "Text"}), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), Entry{"Last", "L", "Text"}), entries.end());
    for (const auto& e : entries) EXPECT_LE(e.lookup.size(), EntryTextLength);
    EXPECT_EQ(logged("Source File"), "source.clw");
    EXPECT_EQ(logged("Line"), "6");
  });
}

TEST_F(ImportSource, EveryLineLongerThanARecordIsNotedWhateverItsEnd) {
  run([&] {
    const std::string fits = "PROMPT('" + std::string(265, 'f') + "')", longer = fits + "x";
    ASSERT_EQ(fits.size(), 275u);
    import(fits + "\n" + longer + "\n" + fits + "\r\n" + longer + "\r\n" + longer);
    EXPECT_EQ(importCounts().CutLines, (std::vector<long>{2, 4, 5}));
  });
}

// Cancelled, or interrupted (the host's handler of Ctrl-C writes the log),
// the import's log says the line it had reached, not the last one logged.
// Sources are Windows-1252: a file whose text reads as UTF-8 is said to be
// one, once, at its first such line, and is stored as read.
TEST_F(ImportSource, AUtf8SourceIsSaidToBeOneOnce) {
  run([&] {
    import("BUTTON('Caf\xE9 cr\xE8me')\r\nMSG('\x80 10')\r\n");
    EXPECT_EQ(importCounts().Utf8Line, 0);
    import("BUTTON('Plain')\r\nBUTTON('Balance (\xE2\x82\xAC):')\r\nBUTTON('Caf\xC3\xA9')\r\n");
    EXPECT_EQ(importCounts().Utf8Line, 2);
    const auto entries = langFile();
    EXPECT_NE(std::find(entries.begin(), entries.end(), Entry{"Balance (\xE2\x82\xAC):", "", "Text"}), entries.end());
  });
}

TEST(ReadsAsUtf8, OnlyWellFormedUtf8BeyondAscii) {
  struct Case {
    std::string_view text;
    bool cut, utf8;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"plain ASCII", false, false},
           {"Caf\xE9", false, false},                    // Windows-1252
           {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", false, true},
           {"\xC3\xA9 and \xE9", false, false},            // both: not UTF-8 text
           {"\xC0\xAF", false, false},                    // overlong
           {"\xED\xA0\x80", false, false},                // a surrogate
           {"\xF4\x90\x80\x80", false, false},            // past U+10FFFF
           {"ab\xE2\x82", false, false},                  // ends inside a sequence
           {"ab\xE2\x82", true, true},                    // ... where the line was cut
       }) {
    EXPECT_EQ(readsAsUtf8(c.text, c.cut), c.utf8) << c.text;
  }
}

TEST_F(ImportSource, CancelKeepsWhatWasWritten) {
  run([&] {
    std::string source;
    for (int i = 0; i < 1000; ++i) source += "  BUTTON('Button " + std::to_string(i) + "')\r\n";
    writeFile(G_SOU.clip(), source);
    // On a screen the walk goes in slices between which the window answers.
    // It is held after its 100th line, and Cancel is clicked then.
    rt::setBackend(std::make_shared<rt::HeadlessBackend>());
    rt::setClock(std::make_shared<rt::ManualClock>());
    rt::TestDriver d;
    HeldWalk walk(100);
    long response = -1;
    long t = d.start("PRO:ImportSource", [&] {
      PRO_IMPORTSOURCE(1);
      response = GLOBALRESPONSE;
    });
    rt::WindowRef w = d.waitWindow("Processing Records");
    ASSERT_TRUE(w);
    // With no position saved yet, it opens 62 units below the progress window's place.
    EXPECT_EQ(w.getLong(0, rt::PROP_Ypos), abc::ReportManager().ProgressWindow.getLong(0, rt::PROP_Ypos) + 62);
    ASSERT_TRUE(walk.heldAtTheRecord());
    writeImportLineOnInterrupt();
    EXPECT_EQ(logged("Line"), "100");
    ASSERT_TRUE(walk.cancelAtTheRecord(w));
    ASSERT_TRUE(d.waitThreadEnd(t));
    rt::setBackend(nullptr);
    EXPECT_EQ(response, abc::RequestCancelled);
    const auto entries = langFile();
    EXPECT_TRUE(entries.size() == 100u || entries.size() == 101u) << entries.size();
    EXPECT_EQ(logged("Line"), std::to_string(entries.size())) << "each line added one entry, and all of them stayed";
  });
}

TEST_F(ImportSource, InteractiveRunAsksForTheFileAndRetriesAFailedOpen) {
  run([&] {
    G_ISBATCH = 0;
    writeFile(dir + "/app.clw", "BUTTON('&Go')\r\n");
    rt::TestDriver d;
    auto chosen = [](const std::string& file) {
      rt::DialogAnswer a;
      a.result = 1;
      a.file = file;
      return a;
    };
    // A folder cannot be opened as a source file: Retry brings the dialog back.
    d.dialogs().script(chosen(dir), rt::DialogKind::FileDialog);
    d.dialogs().script(rt::BUTTON_RETRY, rt::DialogKind::Message);
    d.dialogs().script(chosen(dir + "/app.clw"), rt::DialogKind::FileDialog);
    rt::setClock(std::make_shared<rt::ManualClock>());
    PRO_IMPORTSOURCE(1);
    EXPECT_EQ(langFile(), (std::vector<Entry>{{"Go", "G", "Text"}}));
    EXPECT_EQ(G_SOU.clip(), dir + "/app.clw");
    EXPECT_EQ(G_TXTISUSED, 1);
    const auto calls = d.dialogs().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].title, "Open Source File");
    EXPECT_EQ(calls[0].extensions, "TXA|*.txa|CLW|*.clw|TPW|*.tpw|TPL|*.tpl|All|*.*");
    EXPECT_EQ(calls[1].caption, "File Open Error");
    EXPECT_EQ(calls[1].text.rfind("An error occured opening this file||", 0), 0u) << calls[1].text;

    // Cancelled, the procedure ends without reading or writing anything.
    std::filesystem::remove(G_LANGFILE.clip());
    std::filesystem::remove("LMSM_Log.txt");
    d.dialogs().script(0, rt::DialogKind::FileDialog);
    PRO_IMPORTSOURCE(1);
    EXPECT_EQ(G_TXTISUSED, 0);
    EXPECT_FALSE(std::filesystem::exists(G_LANGFILE.clip()));
    EXPECT_FALSE(std::filesystem::exists("LMSM_Log.txt"));
  });
}

// Each run's dialog shows the folder of the source before; the program's own
// files stay where the program works: the log and LMSM.INI, whatever folder
// a dialog showed or is current when the preferences are saved.
TEST_F(ImportSource, InteractiveRunsShowTheLastSourcesFolderAndLeaveTheProgramsFilesWhereTheyAre) {
  run([&] {
    G_ISBATCH = 0;
    G_SOU = "";
    G_LTFEXT = "abc";
    UT_SETPREFERENCES();
    writeFile(dir + "/src1/a.clw", "BUTTON('One')\r\n");
    writeFile(dir + "/src1/a2.clw", "BUTTON('Two')\r\n");
    rt::TestDriver d;
    rt::setClock(std::make_shared<rt::ManualClock>());
    for (const char* answer : {"src1/a.clw", "a2.clw"}) {  // each relative to the folder the dialog shows
      rt::DialogAnswer a;
      a.result = 1;
      a.file = answer;
      d.dialogs().script(a, rt::DialogKind::FileDialog);
      PRO_IMPORTSOURCE(1);
      EXPECT_EQ(rt::PATH(), dir);
    }
    EXPECT_EQ(G_SOU.clip(), dir + "/src1/a2.clw");
    EXPECT_EQ(langFile(), (std::vector<Entry>{{"One", "", "Text"}, {"Two", "", "Text"}}));
    const auto calls = d.dialogs().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].folder, dir);
    EXPECT_EQ(calls[1].folder, dir + "/src1");
    EXPECT_EQ(calls[1].file, dir + "/src1/a.clw");
    EXPECT_TRUE(std::filesystem::exists(dir + "/LMSM_Log.txt"));

    rt::SETPATH(dir + "/src1");
    G_LTFEXT = "ltf";
    UT_GETPREFERENCES();
    EXPECT_EQ(G_LTFEXT.clip(), "abc");
    UT_SETPREFERENCES();
    rt::SETPATH(dir);
    for (const char* stray : {"/src1/LMSM.INI", "/src1/LMSM_Log.txt"})
      EXPECT_FALSE(std::filesystem::exists(dir + stray)) << stray;
  });
}

// The host's menu starts the language file anew: only once a source is open,
// so a run cancelled before leaves no new file and an old one as it was.
TEST_F(ImportSource, ALanguageFileStartedAnewIsMadeOnlyOnceThereIsASource) {
  run([&] {
    G_ISBATCH = 0;
    writeFile(dir + "/app.clw", "BUTTON('New')\r\n");
    rt::TestDriver d;
    rt::setClock(std::make_shared<rt::ManualClock>());
    G_LANGFILE = dir + "/imp2.ltf";
    d.dialogs().script(0, rt::DialogKind::FileDialog);
    PRO_IMPORTSOURCE(1, true);
    EXPECT_FALSE(std::filesystem::exists(dir + "/imp2.ltf"));

    G_ISBATCH = 1;
    import("BUTTON('Old')\r\n");
    G_ISBATCH = 0;
    d.dialogs().script(0, rt::DialogKind::FileDialog);
    PRO_IMPORTSOURCE(1, true);
    EXPECT_EQ(langFile(), (std::vector<Entry>{{"Old", "", "Text"}}));
    rt::DialogAnswer a;
    a.result = 1;
    a.file = dir + "/app.clw";
    d.dialogs().script(a, rt::DialogKind::FileDialog);
    PRO_IMPORTSOURCE(1, true);
    EXPECT_EQ(langFile(), (std::vector<Entry>{{"New", "", "Text"}}));
  });
}

}  // namespace
