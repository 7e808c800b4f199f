// The file selector shared by the wizard, the set-up window and the project
// form, and the accelerator extraction of the text-list import.
#include "strmgr/procs/utilities/fileselector.h"

#include <filesystem>

#include "forms_program.h"
#include "platform/rt/path.h"
#include "support/ordinary_user.h"

namespace {

using namespace lm;

class FileSelector : public FormsProgram {
 protected:
  void cancelDialog() {
    rt::DialogAnswer a;
    a.result = 0;
    d.dialogs().script(a, rt::DialogKind::FileDialog);
  }
  static long languageRecords() {
    rt::File& f = *LANGFILE;
    bool wasOpen = f.isOpen();
    if (!wasOpen) rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone);
    long n = rt::RECORDS(f);
    if (!wasOpen) rt::CLOSE(f);
    return n;
  }
};

TEST_F(FileSelector, HotKeyMovesOutOnlyWithThePreferenceOn) {
  struct Case {
    rt::BYTE on;
    const char* text;
    const char* left;
    const char* key;
    rt::BYTE result;
  } cases[] = {
      {0, "&File", "&File", "", 0},
      {1, "&File", "File", "F", 1},
      {1, "File", "File", "", 0},
  };
  run([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text + std::string(c.on ? " on" : " off"));
      G_EXTRACTHOTKEYS = c.on;
      rt::String<40> text = c.text;
      rt::String<1> key;
      EXPECT_EQ(UT_EXTRACTHOTKEY(text, key), c.result);
      EXPECT_EQ(text.clip(), c.left);
      EXPECT_EQ(key.clip(), c.key);
    }
  });
}

TEST_F(FileSelector, ChoosesCreatesAndOpensOrGivesUp) {
  run([&] {
    G_LTFEXT = "ltf";
    G_LANGFILE = "keep.ltf";
    rt::BYTE opened = 7;
    // Cancelled: nothing changes but the flag.
    cancelDialog();
    EXPECT_EQ(UT_SELECTFILE(1, G_LANGFILE, 0, &opened), 0);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(G_LANGFILE.clip(), "keep.ltf");
    auto dialog = d.dialogs().calls().back();
    EXPECT_EQ(dialog.title, "Open File");
    EXPECT_EQ(dialog.file, "*.ltf");
    EXPECT_EQ(dialog.extensions, "TYP File|*.ltf|LTF File|*.ltf|TopSpeed|*.tps|Clarion|*.dat|All|*.*");
    // Created in a folder of its own: chosen, open, and the current folder as it was.
    std::filesystem::create_directory(dir + "/sub");
    d.dialogs().script(chosen(dir + "/sub/new.ltf"), rt::DialogKind::FileDialog);
    EXPECT_EQ(UT_SELECTFILE(1, G_LANGFILE, 3, &opened), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(d.dialogs().calls().back().title, "Create File");
    EXPECT_EQ(G_LANGFILE.clip(), dir + "/sub/new.ltf");
    EXPECT_TRUE(LANGFILE->isOpen());
    EXPECT_EQ(rt::PATH(), dir);
    rt::CLOSE(*LANGFILE);
  });
}

// Each kind's dialog starts from its own mask and first name.
TEST_F(FileSelector, EachKindHasItsMaskAndFirstName) {
  struct Case {
    rt::BYTE kind;
    rt::String<255>* name;
    const char* first;
    const char* mask;
  } cases[] = {
      {1, &G_LANGFILE, "*.lng", "TYP File|*.lng|LTF File|*.ltf|TopSpeed|*.tps|Clarion|*.dat|All|*.*"},
      {2, &G_STRINGS, "*.str", "STR File|*.str|TopSpeed|*.tps|Clarion|*.dat|All|*.*"},
      {3, &G_SOU, "*.trn", "TRN File|*.trn|All|*.*"},
      {4, &G_DCT, "*.ldf", "DCT File|*.ldf|TopSpeed File|*.tps|All|*.*"},
  };
  run([&] {
    G_LTFEXT = "lng";
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.kind));
      *c.name = "kept";
      cancelDialog();
      EXPECT_EQ(UT_SELECTFILE(c.kind, *c.name, 0), 0);
      auto dialog = d.dialogs().calls().back();
      EXPECT_EQ(dialog.file, c.first);
      EXPECT_EQ(dialog.extensions, c.mask);
      EXPECT_EQ(c.name->clip(), "kept");
    }
  });
}

TEST_F(FileSelector, CreatingOverAnExistingFileAsksBeforeEmptyingIt) {
  run([&] {
    G_LTFEXT = "ltf";
    G_LANGFILE = dir + "/app.ltf";
    ASSERT_TRUE(rt::CREATE(*LANGFILE));
    ASSERT_TRUE(rt::OPEN(*LANGFILE, rt::access::ReadWrite | rt::access::DenyNone));
    LANGFILE->rec.LOOKUP = "Hello";
    ASSERT_TRUE(rt::ADD(*LANGFILE));
    rt::CLOSE(*LANGFILE);
    // No: back to the dialog, which is then cancelled; the file keeps its entry.
    d.dialogs().script(chosen(dir + "/app.ltf"), rt::DialogKind::FileDialog);
    d.dialogs().script(rt::BUTTON_NO, rt::DialogKind::Message);
    cancelDialog();
    EXPECT_EQ(UT_SELECTFILE(1, G_LANGFILE, 1), 0);
    EXPECT_EQ(calls(), (std::vector<rt::DialogKind>{rt::DialogKind::FileDialog, rt::DialogKind::Message,
                                                    rt::DialogKind::FileDialog}));
    EXPECT_EQ(languageRecords(), 1);
    // Yes: emptied and open.
    d.dialogs().clear();
    d.dialogs().script(chosen(dir + "/app.ltf"), rt::DialogKind::FileDialog);
    d.dialogs().script(rt::BUTTON_YES, rt::DialogKind::Message);
    EXPECT_EQ(UT_SELECTFILE(1, G_LANGFILE, 1), 1);
    EXPECT_EQ(languageRecords(), 0);
    rt::CLOSE(*LANGFILE);
  });
}

// A read-only file is never emptied to start a new one, whoever runs the
// program: the selector says why and offers the dialog again, for a file to
// create and open as for one only named to be created. Read-only by its mode
// (as root too) and, with an ordinary user's rights, by its owner's bits.
TEST_F(FileSelector, CreatingOverAReadOnlyFileIsRefusedAndLeavesIt) {
  const std::string path = dir + "/app.ltf";
  run([&] {
    G_LANGFILE = path;
    ASSERT_TRUE(rt::CREATE(*LANGFILE));
    ASSERT_TRUE(rt::OPEN(*LANGFILE, rt::access::ReadWrite | rt::access::DenyNone));
    LANGFILE->rec.LOOKUP = "Hello";
    ASSERT_TRUE(rt::ADD(*LANGFILE));
    rt::CLOSE(*LANGFILE);
  });
  whileReadOnly(path, [&] {
    run([&] {
      G_LTFEXT = "ltf";
      for (rt::BYTE create : {1, 1 | 4}) {
        SCOPED_TRACE(static_cast<int>(create));
        d.dialogs().clear();
        G_LANGFILE = "keep.ltf";
        d.dialogs().script(chosen(path), rt::DialogKind::FileDialog);
        d.dialogs().script(rt::BUTTON_YES, rt::DialogKind::Message);  // were it asked to empty the file
        cancelDialog();
        EXPECT_EQ(UT_SELECTFILE(1, G_LANGFILE, create), 0);
        rt::CLOSE(*LANGFILE);
        EXPECT_EQ(calls(), (std::vector<rt::DialogKind>{rt::DialogKind::FileDialog, rt::DialogKind::Message,
                                                        rt::DialogKind::FileDialog}));
        EXPECT_EQ(boxes(), std::vector<std::string>{"Create File: " + path +
                                                     "|is read-only: it cannot be emptied to start a new file."});
      }
    });
  });
}

// "*.*" typed into the host's boxes (the new language file's Create File
// box, the Language File... open box) names no file: the box stays open on
// it, with no error box, and a name then typed is taken; cancelled, nothing
// is chosen and no file named "*.*" is ever made.
TEST_F(FileSelector, AMaskTypedInTheBoxIsNeverTakenForTheFile) {
  struct Case {
    const char* what;
    rt::BYTE create;
    const char* then;  // typed after the mask; nullptr: cancelled
  } cases[] = {
      {"Create File, then a name", 1 | 4, "app.ltf"},
      {"Create File, then cancelled", 1 | 4, nullptr},
      {"Create File and open", 1, nullptr},
      {"Open File, then a name", 4, "app.ltf"},
      {"Open File, then cancelled", 4, nullptr},
  };
  run([&] {
    G_LTFEXT = "ltf";
    G_LANGFILE = dir + "/app.ltf";
    ASSERT_TRUE(rt::CREATE(*LANGFILE));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      d.dialogs().clear();
      rt::String<255> name = dir + "/app.ltf";
      d.dialogs().script(chosen("*.*"), rt::DialogKind::FileDialog);
      if (c.then) {
        d.dialogs().script(chosen(c.then), rt::DialogKind::FileDialog);
        d.dialogs().script(rt::BUTTON_YES, rt::DialogKind::Message);  // creating over it, were it asked
      }
      EXPECT_EQ(UT_SELECTFILE(1, name, c.create), c.then ? 1 : 0);
      rt::CLOSE(*LANGFILE);
      const auto shown = d.dialogs().calls();
      ASSERT_GE(shown.size(), 2u);
      EXPECT_EQ(shown[1].kind, rt::DialogKind::FileDialog);
      EXPECT_EQ(shown[1].file, "*.*");
      for (const auto& box : shown) EXPECT_NE(box.caption.value_or(""), "File Error");
      EXPECT_EQ(name.clip(), dir + "/app.ltf");
      EXPECT_FALSE(std::filesystem::exists(dir + "/*.*"));
    }
  });
}

TEST_F(FileSelector, ACreateFailureOffersRetryWhichGoesOnToOpen) {
  run([&] {
    G_STRINGS = "x.str";
    // The folder does not exist: the create fails, Retry tries the open,
    // which fails too; Retry there goes back to the dialog.
    d.dialogs().script(chosen(dir + "/missing/x.str"), rt::DialogKind::FileDialog);
    d.dialogs().script(rt::BUTTON_RETRY, rt::DialogKind::Message);
    d.dialogs().script(rt::BUTTON_RETRY, rt::DialogKind::Message);
    cancelDialog();
    EXPECT_EQ(UT_SELECTFILE(2, G_STRINGS, 1), 0);
    EXPECT_EQ(calls(), (std::vector<rt::DialogKind>{rt::DialogKind::FileDialog, rt::DialogKind::Message,
                                                    rt::DialogKind::Message, rt::DialogKind::FileDialog}));
    auto box = d.dialogs().calls()[1];
    EXPECT_EQ(box.caption, "File Error");
    EXPECT_EQ(box.text.rfind("Error: ", 0), 0u);
    EXPECT_NE(box.text.find("|" + dir + "/missing/x.str"), std::string::npos) << box.text;
    EXPECT_EQ(d.dialogs().calls()[3].file, dir + "/missing/x.str");  // the name chosen last
  });
}

// Only a file to create may be missing: opening, or naming for an open, a
// name that is not there brings the error box and makes no file; naming one
// to create makes nothing yet. The dialog shows the folder of the file named.
TEST_F(FileSelector, AMissingFileIsMadeOnlyWhenAFileIsToBeCreated) {
  struct Case {
    rt::BYTE create;
    rt::BYTE result;
    bool box;
    bool made;
  } cases[] = {
      {0, 0, true, false},
      {4, 0, true, false},
      {5, 1, false, false},
      {1, 1, false, true},
  };
  run([&] {
    G_LTFEXT = "ltf";
    std::filesystem::create_directory(dir + "/lang");
    for (const auto& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.create));
      d.dialogs().clear();
      std::filesystem::remove(dir + "/lang/typo.ltf");
      G_LANGFILE = dir + "/lang/app.ltf";
      d.dialogs().script(chosen("typo.ltf"), rt::DialogKind::FileDialog);  // typed in the folder shown
      d.dialogs().script(rt::BUTTON_CANCEL, rt::DialogKind::Message);
      EXPECT_EQ(UT_SELECTFILE(1, G_LANGFILE, c.create), c.result);
      rt::CLOSE(*LANGFILE);
      const auto shown = d.dialogs().calls();
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown[0].folder, dir + "/lang");
      EXPECT_EQ(shown.size() > 1, c.box);
      if (c.box) {
        EXPECT_EQ(shown[1].caption, "File Error");
      }
      EXPECT_EQ(std::filesystem::exists(dir + "/lang/typo.ltf"), c.made);
      EXPECT_EQ(rt::PATH(), dir);
      if (c.result) {
        EXPECT_EQ(G_LANGFILE.clip(), dir + "/lang/typo.ltf");
      }
    }
  });
}

}  // namespace
