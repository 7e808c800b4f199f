#include "editor/frame.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "lmta_fixture.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "support/ends_in_time.h"
#include "support/ordinary_user.h"

namespace {

using namespace lmta;
using rt::WindowRef;
using Rows = std::vector<std::string>;

// The language-file browse's and the change form's controls.
enum { MenuItemRadio = 5, BrowseList = 20, ChangeButton = 25 };
enum { FormReplacement = 5, FormOk = 16 };

class LmtaFrame : public LmtaTest {
 protected:
  void SetUp() override {
    LmtaTest::SetUp();
    writeFile(dir + "/LMTA.EXE", "");  // started from its own folder
  }
  void ini(const std::string& entry, const std::string& value) {
    rt::PUTINI("Setup", entry, value, dir + "/lmta.INI");
  }
  // Starts the program; gives its frame once the About box it opens with is closed.
  WindowRef startProgram() {
    program = d.start("Main", [] { ProgramMain(); });
    WindowRef about = d.waitWindow("About");
    if (!about || !d.close(about)) return {};
    return d.waitWindow("StartUp");
  }
  long program = 0;
};

TEST_F(LmtaFrame, StartsHeadlessInTheUsersLanguageAndRecordsItsFolder) {
  // The interface file of the preferences is what the frame speaks.
  ini("VXLMTALF", dir + "/fr_LMTA.LTF");
  writeTypeFile(dir + "/fr_LMTA.LTF", {{"Language Code:", "", "Code de langue:", "", "String"},
                                       {"No Language File Loaded", "", "Aucun fichier", "", "String"}});
  ini("sLanguage", "DEU");
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(d.waitUntil([&] { return frame.title() == "VX Pavoline -- Code de langue: deu"; })) << frame.title();
  EXPECT_TRUE(d.waitUntil([&] { return frame.get(0, rt::PROP_StatusText, 2) == "Aucun fichier"; }));
  EXPECT_EQ(frame.get(0, rt::PROP_StatusText, 3), "No Dictionary Assigned");
  EXPECT_EQ(rt::GETINI("VX Lingmark V5", "LMTA5", "", rt::winIniPath()), dir);
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(program));
  EXPECT_TRUE(boxes().empty()) << boxes()[0];

  // Started elsewhere, it works in the folder it recorded, and leaves it again.
  std::filesystem::create_directory(dir + "/elsewhere");
  ASSERT_TRUE(rt::SETPATH(dir + "/elsewhere"));
  frame = startProgram();
  ASSERT_TRUE(frame);
  EXPECT_EQ(WorkDir.str(), dir);
  EXPECT_EQ(rt::PATH(), dir);
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(program));
  EXPECT_EQ(rt::PATH(), dir + "/elsewhere");
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// Preferences that are no file (a FIFO nobody writes) are not waited on:
// the frame opens with the defaults, and the FIFO stays as it is.
TEST_F(LmtaFrame, PreferencesThatAreNotARegularFileHoldNothingUp) {
  ASSERT_EQ(::mkfifo((dir + "/lmta.INI").c_str(), 0644), 0);
  // In a child, before any thread of the test runs, so that a hang fails the test instead.
  EXPECT_EQ(exitStatusInTime([&] {
              WindowRef frame = startProgram();
              if (!frame || !d.close(frame) || !d.waitThreadEnd(program)) return 1;
              return boxes().empty() ? 0 : 2;
            }),
            0);
  EXPECT_EQ(std::filesystem::status(dir + "/lmta.INI").type(), std::filesystem::file_type::fifo);
}

TEST_F(LmtaFrame, TheLastFileReloadsAndClosingTheFrameWhileFilteredSavesEveryEntry) {
  std::string path = dir + "/app.ltf";
  writeTypeFile(path, {{"File", "F", "", "", "Menu"}, {"Open", "O", "", "", "MenuItem"},
                       {"Save it", "", "", "", "Message"}});
  ini("LastFile", path);
  ini("LastType", "2");
  ini("Load Last Translation", "always");  // any case
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  WindowRef browse = d.waitWindow("Browse Language File");
  ASSERT_TRUE(browse);
  EXPECT_EQ(rt::CLIP(browse.cell(BrowseList, 3)), "Save it");

  // Only the menu items, and the one there is translated through the form.
  ASSERT_TRUE(d.press(browse, MenuItemRadio));
  ASSERT_TRUE(d.waitUntil([&] { return LangFileQueue.RECORDS() == 1; }));
  ASSERT_TRUE(d.select(browse, BrowseList, 1));
  auto change = pressing(browse, ChangeButton);
  WindowRef form = d.waitWindow("Update Translation Item");
  ASSERT_TRUE(form);
  ASSERT_TRUE(d.type(form, FormReplacement, "Ouvrir"));
  ASSERT_TRUE(d.press(form, FormOk));
  ASSERT_TRUE(change.get());
  EXPECT_EQ(rt::CLIP(browse.cell(BrowseList, 1, 3)), "Ouvrir");

  // Closing the frame asks to save (Yes), with the filter still on.
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(program));
  EXPECT_EQ(boxes(), (Rows{"File Changed: Save Changes to Language File?"}));
  EXPECT_EQ(typeFileRows(path), (Rows{"File|F|||Menu", "Open|O|Ouvrir||MenuItem", "Save it||||Message"}));
}

// A last file that is no longer a language file: answered Yes, the start-up
// question is followed by the box that opening the file from the menu shows.
TEST_F(LmtaFrame, ALastFileThatIsNoLongerALanguageFileIsSaidToBeNoneAsFromTheMenu) {
  enum { OpenItem = 7 };
  const std::string path = dir + "/app.ltf";
  writeFile(path, "Not a language file\r\n");
  ini("LastFile", path);
  ini("LastType", "2");
  d.dialogs().script(rt::BUTTON_YES, rt::DialogKind::Message);
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(d.waitUntil([&] { return boxes().size() == 2; })) << boxes().size();
  const Rows started = boxes();
  EXPECT_EQ(started[0].rfind("Last File: Would you like to load the last file", 0), 0u) << started[0];
  EXPECT_NE(started[1].find("is not a Language file"), std::string::npos) << started[1];
  EXPECT_EQ(LangFileLoaded, 0);

  chooseFile(path);
  ASSERT_TRUE(d.waitUntil([&] { return frame.getLong(OpenItem, rt::PROP_Hide) == 0; }));
  ASSERT_TRUE(d.press(frame, OpenItem));
  EXPECT_EQ(boxes().size(), 3u);
  EXPECT_EQ(lastBox(), started[1]);
  EXPECT_EQ(LangFileLoaded, 0);
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(program));
  EXPECT_EQ(readFile(path), "Not a language file\r\n");
}

// A language file holding SQL of its own (a trigger) is refused from the
// menu with the word that says what it holds, and left as it is.
TEST_F(LmtaFrame, ALanguageFileHoldingATriggerIsRefusedWithTheWord) {
  enum { OpenItem = 7 };
  const std::string path = dir + "/evil.ltf";
  writeTypeFile(path, {{"File", "F", "", "", "Menu"}});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TRIGGER t AFTER INSERT ON records BEGIN DELETE FROM records; END", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string bytes = readFile(path);
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  chooseFile(path);
  ASSERT_TRUE(d.waitUntil([&] { return frame.getLong(OpenItem, rt::PROP_Hide) == 0; }));
  ASSERT_TRUE(d.press(frame, OpenItem));
  ASSERT_TRUE(d.waitUntil([&] { return !boxes().empty(); }));
  EXPECT_NE(lastBox().find("it holds a trigger"), std::string::npos) << lastBox();
  EXPECT_EQ(LangFileLoaded, 0);
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(program));
  EXPECT_EQ(readFile(path), bytes);
}

// A last file that may not be written: the status bar says so beside its
// name, importing strings into it says that it is read-only, and closing
// asks nothing. Read-only by its mode (as root too) and, with an ordinary
// user's rights, by its owner's bits.
TEST_F(LmtaFrame, AReadOnlyFileIsSaidToBeOneAndNothingIsImportedIntoIt) {
  enum { GetStrings = 11 };
  const std::string path = dir + "/app.ltf";
  writeTypeFile(path, {{"File", "F", "", "", "Menu"}});
  ini("LastFile", path);
  ini("LastType", "2");
  ini("Load Last Translation", "ALWAYS");
  whileReadOnly(path, [&] {
    d.dialogs().clear();
    WindowRef frame = startProgram();
    ASSERT_TRUE(frame);
    WindowRef browse = d.waitWindow("EditLangFile");
    ASSERT_TRUE(browse);
    ASSERT_TRUE(d.close(browse));
    EXPECT_TRUE(d.waitUntil([&] { return frame.get(0, rt::PROP_StatusText, 2) == "APP.LTF (read-only)"; }))
        << frame.get(0, rt::PROP_StatusText, 2);
    ASSERT_TRUE(d.waitUntil([&] { return frame.getLong(GetStrings, rt::PROP_Hide) == 0; }));
    ASSERT_TRUE(d.press(frame, GetStrings));
    ASSERT_TRUE(d.close(frame));
    ASSERT_TRUE(d.waitThreadEnd(program));
    EXPECT_EQ(boxes(), Rows{"Language File: " + path + " is read-only: its entries can be read but not changed."});
  });
}

// The file dialog starts in the last file's folder; what it chooses is
// remembered in the working folder all the same, and a name that is not
// there is refused without making a file of it.
TEST_F(LmtaFrame, TheLastFileIsKeptInTheWorkingFolderAndAMistypedNameOpensNothing) {
  enum { OpenItem = 7, CloseItem = 8 };
  std::string first = dir + "/one/app.ltf", second = dir + "/two/fr.ltf";
  writeTypeFile(first, {{"File", "F", "", "", "Menu"}});
  writeTypeFile(second, {{"Open", "O", "", "", "MenuItem"}});
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  auto shown = [&](long item) { return d.waitUntil([&] { return frame.getLong(item, rt::PROP_Hide) == 0; }); };
  for (const std::string& path : {first, second}) {
    SCOPED_TRACE(path);
    chooseFile(path);
    ASSERT_TRUE(shown(OpenItem));
    ASSERT_TRUE(d.press(frame, OpenItem));
    WindowRef browse = d.waitWindow("Browse Language File");
    ASSERT_TRUE(browse);
    ASSERT_TRUE(d.close(browse));
    ASSERT_TRUE(d.waitUntil([] { return LangEditOpen == 0; }));
    ASSERT_TRUE(shown(CloseItem));
    ASSERT_TRUE(d.press(frame, CloseItem));
  }
  EXPECT_EQ(rt::GETINI("Setup", "LastFile", "", dir + "/lmta.INI"), second);
  EXPECT_EQ(rt::GETINI("Setup", "LastType", "", dir + "/lmta.INI"), "2");
  EXPECT_FALSE(std::filesystem::exists(dir + "/one/lmta.INI"));

  chooseFile(dir + "/two/fr.lft");
  ASSERT_TRUE(shown(OpenItem));
  ASSERT_TRUE(d.press(frame, OpenItem));
  EXPECT_EQ(boxes(), (Rows{"Language File Open Error: File Not Found"}));
  EXPECT_FALSE(std::filesystem::exists(dir + "/two/fr.lft"));
  EXPECT_EQ(LangFileLoaded, 0);
  EXPECT_EQ(rt::GETINI("Setup", "LastFile", "", dir + "/lmta.INI"), second);
  EXPECT_EQ(rt::PATH(), dir);
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(program));
}

TEST_F(LmtaFrame, ANewLanguageWithApplyRestartsTheFrameAndExitThenExits) {
  enum { Preferences = 2, ExitItem = 4 };
  enum { Tree = 1, FrenchRadio = 8, ApplyCheck = 15, SetupOk = 42 };
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  auto setup = [&](bool french) {
    ASSERT_TRUE(d.press(frame, Preferences));
    WindowRef w = d.waitWindow("VX Pavoline Setup");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.select(w, Tree, 2));  // "Language"
    if (french) {
      ASSERT_TRUE(d.press(w, FrenchRadio));
    }
    ASSERT_TRUE(d.press(w, ApplyCheck));
    ASSERT_TRUE(d.press(w, SetupOk));
    ASSERT_TRUE(d.waitClosed(w));
  };
  setup(true);
  ASSERT_TRUE(d.waitClosed(frame));
  frame = d.waitWindow("About");
  ASSERT_TRUE(frame && d.close(frame));
  frame = d.waitWindow("StartUp");
  ASSERT_TRUE(frame);
  EXPECT_EQ(rt::GETINI("Setup", "Locale", "", dir + "/lmta.INI"), "1036");
  EXPECT_EQ(rt::GETINI("Setup", "VXLMTALF", "", dir + "/lmta.INI"), dir + "/fr_LMTA.LTF");

  // Ticked again with the language as it is: nothing to restart.
  setup(false);
  EXPECT_EQ(G_RESTART, 0);
  ASSERT_TRUE(d.press(frame, ExitItem));
  ASSERT_TRUE(d.waitThreadEnd(program));
}

TEST_F(LmtaFrame, ANewDictionaryReplacesAFileOnlyWhenAskedAndAFailureKeepsTheOneAssigned) {
  enum { NewDictionary = 13 };
  std::string old = dir + "/old.ldf";
  DictFileName = old;
  ASSERT_TRUE(rt::CREATE(*DictFile));
  ini("Dict File", old);
  WindowRef frame = startProgram();
  ASSERT_TRUE(frame);
  auto dictionaryShown = [&] { return frame.get(0, rt::PROP_StatusText, 3); };
  EXPECT_TRUE(d.waitUntil([&] { return dictionaryShown() == "OLD.LDF"; }));

  chooseFile(old);  // and No to replacing it
  ASSERT_TRUE(d.press(frame, NewDictionary));
  chooseFile(dir + "/gone/new.ldf");
  ASSERT_TRUE(d.press(frame, NewDictionary));
  EXPECT_EQ(dictionaryShown(), "OLD.LDF");
  EXPECT_EQ(DictFileName.clip(), old);
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0], "New Dictionary File: " + old + " already exists.||Replace it with a new, empty dictionary?");
  EXPECT_EQ(boxes()[1].substr(0, 30), ": Error creating Dictionary fi");

  chooseFile(dir + "/new.ldf");
  ASSERT_TRUE(d.press(frame, NewDictionary));
  EXPECT_TRUE(d.waitUntil([&] { return dictionaryShown() == "NEW.LDF"; }));
  EXPECT_EQ(rt::GETINI("Setup", "Dict File", "", dir + "/lmta.INI"), dir + "/new.ldf");
  ASSERT_TRUE(d.close(frame));
  ASSERT_TRUE(d.waitThreadEnd(program));
}

}  // namespace
