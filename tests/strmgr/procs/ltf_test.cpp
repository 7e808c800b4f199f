// The language-file browse and its entry form, on real language and project
// files in the test's folder.
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "langfile_program.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/trace.h"
#include "strmgr/procs/browses/ltf.h"
#include "support/damaged_page.h"
#include "support/ordinary_user.h"
#include "translation/lmpicct.h"

namespace {

using namespace lm;
using rt::WindowRef;

enum Browse {
  B_ALL = 2, B_MENU = 11, B_FILTER = 13, B_EMPTY = 15, B_LIST = 18, B_PICTURES, B_INSERT, B_CHANGE, B_DELETE, B_CLOSE
};
enum Form {
  U_LOOKUP = 5, U_LUHOTKEY_PROMPT, U_LUHOTKEY, U_REPLACEMENT = 9, U_REPHOTKEY = 11, U_TOOLTIP = 16, U_MENU, U_OK = 24
};

class LanguageFile : public LangFileProgram {
 protected:
  void SetUp() override {
    LangFileProgram::SetUp();
    file = dir + "/app.ltf";
  }
  // A project whose resource file is `ltf`; gives its PROID.
  static long addProject(const char* name, const std::string& ltf) {
    RELATE_PROJECTS->Open();
    ACCESS_PROJECTS->PrimeRecord();
    PROJECTS->rec.PROJECT = name;
    PROJECTS->rec.RESOURCEFILENAME = ltf;
    EXPECT_EQ(ACCESS_PROJECTS->Insert(), abc::Level_Benign);
    long id = PROJECTS->rec.PROID;
    RELATE_PROJECTS->Close();
    return id;
  }
  static std::vector<std::string> rows(const WindowRef& w) {
    std::vector<std::string> out;
    for (long row = 1; row < 100 && !rt::CLIP(w.cell(B_LIST, row, 1)).empty(); ++row)
      out.push_back(rt::CLIP(w.cell(B_LIST, row, 1)));
    return out;
  }
  long startBrowse(const std::string& argument) {
    return start("BrowseLTF", 0, [argument] { BROWSELTF(argument); });
  }
  // The sample file browsed on a thread of its own (into `thread`).
  WindowRef browseSample(long& thread) {
    makeLangFile(file, sample);
    thread = startBrowse(file);
    return d.waitWindow("Browse the Language Translation File");
  }
  // The text of row i of browseNumbered's file.
  static std::string numbered(long i) { return (i < 10 ? "Text 0" : "Text ") + std::to_string(i); }
  // A file of `count` texts "Text 01", "Text 02"... browsed on a thread of its own (into `thread`).
  WindowRef browseNumbered(int count, long& thread) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(numbered(i));
    std::vector<Entry> many;
    for (const std::string& n : names) many.push_back({n.c_str(), "Text", ""});
    makeLangFile(file, many);
    thread = startBrowse(file);
    return d.waitWindow("Browse the Language Translation File");
  }
  std::future<bool> pressing(const WindowRef& w, long feq) {
    return std::async(std::launch::async, [this, w, feq] { return d.press(w, feq); });
  }

  std::string file;
  const std::vector<Entry> sample = {{"&File", "Menu", "&Datei", "F"},
                                     {"E&xit", "MenuItem", "", "x"},
                                     {"Save", "Text", "Speichern", "S"},
                                     {"@d6", "Picture", "", ""},
                                     {"Odd", "Weird", "", ""}};
};

TEST_F(LanguageFile, StartArgumentNamesTheFileAndABlankNameIsRefused) {
  run([&] {
    makeLangFile(file, sample);
    // The project names the file relative to the current folder, the test's,
    // so that the name fits the project's field however long that folder is.
    const long id = addProject("App", "app.ltf");
    const long blank = addProject("No File", "");
    struct Case {
      std::string argument;
      bool opens;
    };
    for (const Case& c : std::vector<Case>{{std::to_string(id), true},
                                           {file, true},
                                           {"", false},  // this thread's PROJECTS buffer holds no project
                                           {std::to_string(blank), false},
                                           {"999", false},
                                           {std::to_string(id + 4294967296LL), false}}) {  // no wrap onto a PROID
      d.dialogs().clear();
      long t = startBrowse(c.argument);
      if (c.opens) {
        WindowRef w = d.waitWindow("Browse the Language Translation File");
        ASSERT_TRUE(w) << c.argument;
        EXPECT_EQ(rows(w).size(), sample.size()) << c.argument;
        ASSERT_TRUE(d.press(w, B_CLOSE));
      }
      ASSERT_TRUE(d.waitThreadEnd(t));
      EXPECT_EQ(boxes(), c.opens ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Language File: No language file is named for this project."})
          << c.argument;
    }
  });
}

// A language file that may not be written is browsed, not changed: Add,
// Edit and Delete (their buttons and keys) and Pictures say that it is
// read-only, and the file stays as it was. Read-only by its mode (as root
// too) and, with an ordinary user's rights, by its owner's bits.
TEST_F(LanguageFile, AReadOnlyFileIsBrowsedAndEveryChangeIsRefusedWithAWord) {
  run([&] { makeLangFile(file, sample); });
  whileReadOnly(file, [&] {
    run([&] {
      d.dialogs().clear();
      long t = startBrowse(file);
      WindowRef w = d.waitWindow("Browse the Language Translation File");
      ASSERT_TRUE(w);
      EXPECT_EQ(rows(w).size(), sample.size());
      ASSERT_TRUE(d.select(w, B_LIST, 2));  // the picture entry
      for (long feq : {B_INSERT, B_CHANGE, B_DELETE, B_PICTURES}) ASSERT_TRUE(d.press(w, feq)) << feq;
      for (long key : {rt::InsertKey, rt::EnterKey, rt::DeleteKey}) ASSERT_TRUE(d.key(w, B_LIST, key)) << key;
      EXPECT_EQ(boxes(), std::vector<std::string>(7, "Language File: " + file +
                                                         "|is read-only: its entries can be read but not added, "
                                                         "changed or deleted."));
      EXPECT_EQ(rows(w).size(), sample.size());
      ASSERT_TRUE(d.press(w, B_CLOSE));
      ASSERT_TRUE(d.waitThreadEnd(t));
    });
  });
}

// A page of the file damaged: the browse says that the read failed, naming
// the file, instead of showing the entries it could not read as none.
TEST_F(LanguageFile, ADamagedPageIsReportedNamingTheFile) {
  run([&] {
    std::vector<std::string> names;
    for (int i = 1; i <= 21; ++i) names.push_back(numbered(i));
    std::vector<Entry> many;
    for (const std::string& n : names) many.push_back({n.c_str(), "Text", ""});
    makeLangFile(file, many);
    damagePageHolding(file, numbered(1));
    long t = startBrowse(file);
    WindowRef w = d.waitWindow("Browse the Language Translation File");
    ASSERT_TRUE(w);
    EXPECT_TRUE(d.waitUntil([&] { return !boxes().empty(); }));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Record Not Found: Error: (Invalid Data File (36)) "
                                                "attempting to read a record from the " + file + " file."});
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

// The browse opens with the keys in its list, not in the entry-type radios
// before it: Down, End and PgUp move through the rows, and the first Tab goes
// on past the list, so no arrow switches the type shown.
TEST_F(LanguageFile, TheBrowseOpensWithItsListFocused) {
  run([&] {
    long t = 0;
    WindowRef w = browseSample(t);
    ASSERT_TRUE(w);
    EXPECT_EQ(w.focus(), B_LIST);
    EXPECT_EQ(w.getLong(B_LIST, rt::PROP_Selected), 1);
    for (auto [key, row] : {std::pair{rt::DownKey, 2L}, {rt::EndKey, 5L}, {rt::PgUpKey, 1L}, {rt::CtrlKey(rt::EndKey), 5L}}) {
      ASSERT_TRUE(d.pressKey(w, key));
      EXPECT_EQ(w.getLong(B_LIST, rt::PROP_Selected), row) << key;
    }
    ASSERT_TRUE(d.pressKey(w, rt::TabKey));
    EXPECT_GT(w.focus(), B_LIST);
    ASSERT_TRUE(d.pressKey(w, rt::DownKey));
    EXPECT_EQ(rows(w).size(), sample.size());
    EXPECT_EQ(w.get(B_LIST, rt::PROPLIST_Header, 1), "All Source Strings");
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

TEST_F(LanguageFile, ListNarrowedByTypeByNoReplacementAndByText) {
  run([&] {
    long t = 0;
    WindowRef w = browseSample(t);
    ASSERT_TRUE(w);
    EXPECT_EQ(rows(w), (std::vector<std::string>{"&File", "@d6", "E&xit", "Odd", "Save"}));
    ASSERT_TRUE(d.press(w, B_MENU));  // the whole type: MenuItem entries are not Menu entries
    EXPECT_EQ(rows(w), std::vector<std::string>{"&File"});
    EXPECT_EQ(w.get(B_LIST, rt::PROPLIST_Header, 1), "Menus");
    ASSERT_TRUE(d.press(w, B_ALL));
    ASSERT_TRUE(d.press(w, B_EMPTY));
    EXPECT_EQ(rows(w), (std::vector<std::string>{"@d6", "E&xit", "Odd"}));
    ASSERT_TRUE(d.press(w, B_EMPTY));
    EXPECT_EQ(rows(w).size(), 5u);
    EXPECT_EQ(w.get(B_LIST, rt::PROPLIST_Header, 1), "All Source Strings");
    // The text filter looks at every field, whatever the case.
    auto pressed = pressing(w, B_FILTER);
    WindowRef fw = d.waitWindow("Filter");
    ASSERT_TRUE(fw);
    ASSERT_TRUE(d.type(fw, 2, "speich"));
    ASSERT_TRUE(d.press(fw, 3));
    ASSERT_TRUE(pressed.get());
    EXPECT_EQ(rows(w), std::vector<std::string>{"Save"});
    ASSERT_TRUE(d.press(w, B_FILTER));
    EXPECT_EQ(rows(w).size(), 5u);
    // Pictures is offered on a picture entry only.
    ASSERT_TRUE(d.select(w, B_LIST, 2));
    EXPECT_EQ(w.getLong(B_PICTURES, rt::PROP_Disable), 0);
    ASSERT_TRUE(d.select(w, B_LIST, 5));
    EXPECT_EQ(w.getLong(B_PICTURES, rt::PROP_Disable), 1);
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

// The whole file is in the list: its scroll bar's thumb, dragged, brings the
// row at that share of the list into view and highlights it, and it stands
// where the highlighted row stands as the keys move it.
TEST_F(LanguageFile, ThumbDraggedToTopMiddleAndBottomShowsThoseRows) {
  run([&] {
    long t = 0;
    WindowRef w = browseNumbered(41, t);
    ASSERT_TRUE(w);
    struct Case {
      long thumb;
      const char* row;
    };
    for (const Case& c : {Case{100, "Text 41"}, Case{50, "Text 21"}, Case{0, "Text 01"}, Case{75, "Text 31"}}) {
      ASSERT_TRUE(d.dragThumb(w, B_LIST, c.thumb));
      const long row = w.getLong(B_LIST, rt::PROP_Selected);
      EXPECT_EQ(rt::CLIP(w.cell(B_LIST, row, 1)), c.row) << c.thumb;
      EXPECT_EQ(w.getLong(B_LIST, rt::PROP_VScrollPos), c.thumb) << c.thumb;
    }
    ASSERT_TRUE(d.key(w, B_LIST, rt::EndKey));
    EXPECT_EQ(w.getLong(B_LIST, rt::PROP_VScrollPos), 100);
    ASSERT_TRUE(d.key(w, B_LIST, rt::HomeKey));
    EXPECT_EQ(w.getLong(B_LIST, rt::PROP_VScrollPos), 0);
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

// PgDn and PgUp move the highlight by the rows the list shows, so paging
// through the file passes no row by, down to the last row and back.
TEST_F(LanguageFile, PagingMovesByTheRowsShownAndPassesNoRowBy) {
  run([&] {
    long t = 0;
    WindowRef w = browseNumbered(30, t);
    ASSERT_TRUE(w);
    const long shown = w.rowsShown(B_LIST);
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 10) << "a page of rows the list cannot show at once";
    auto highlighted = [&] { return rt::CLIP(w.cell(B_LIST, w.getLong(B_LIST, rt::PROP_Selected), 1)); };
    ASSERT_TRUE(d.click(w, B_LIST, 1));
    for (long key : {rt::PgDnKey, rt::PgUpKey}) {
      long at = key == rt::PgDnKey ? 1 : 30;
      while (at != (key == rt::PgDnKey ? 30 : 1)) {
        at = key == rt::PgDnKey ? std::min(30L, at + shown) : std::max(1L, at - shown);
        ASSERT_TRUE(d.pressKey(w, key));
        EXPECT_EQ(highlighted(), numbered(at));
      }
    }
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

TEST_F(LanguageFile, EntryEditedThroughTheFormAndHiddenAcceleratorsAreNotSaved) {
  run([&] {
    long t = 0;
    WindowRef w = browseSample(t);
    ASSERT_TRUE(w);
    // A Text entry shows its accelerators; made a tool tip, it loses them.
    ASSERT_TRUE(d.select(w, B_LIST, 5));
    auto edited = pressing(w, B_CHANGE);
    WindowRef f = d.waitWindow("Changing a VXCON Record");
    ASSERT_TRUE(f);
    EXPECT_EQ(f.getLong(U_LUHOTKEY, rt::PROP_Hide), 0);
    EXPECT_EQ(rt::CLIP(f.get(U_LUHOTKEY, rt::PROP_ScreenText)), "S");
    ASSERT_TRUE(d.type(f, U_REPLACEMENT, "Sichern"));
    ASSERT_TRUE(d.press(f, U_TOOLTIP));
    EXPECT_EQ(f.getLong(U_LUHOTKEY_PROMPT, rt::PROP_Hide), 1);
    EXPECT_EQ(f.getLong(U_REPHOTKEY, rt::PROP_Hide), 1);
    ASSERT_TRUE(d.press(f, U_OK));
    ASSERT_TRUE(edited.get());
    ASSERT_TRUE(d.waitClosed(f));
    // A new entry starts as a String without accelerators; a source and type
    // the file has are refused, the same source as a Menu is taken.
    auto added = pressing(w, B_INSERT);
    f = d.waitWindow("Adding a VXCON Record");
    ASSERT_TRUE(f);
    EXPECT_EQ(f.getLong(U_LUHOTKEY, rt::PROP_Hide), 1);
    ASSERT_TRUE(d.type(f, U_LOOKUP, "Save"));
    ASSERT_TRUE(d.press(f, U_TOOLTIP));
    ASSERT_TRUE(d.press(f, U_OK));
    EXPECT_TRUE(f.isOpen());
    ASSERT_EQ(boxes().size(), 1u);
    ASSERT_TRUE(d.press(f, U_MENU));
    EXPECT_EQ(f.getLong(U_LUHOTKEY, rt::PROP_Hide), 0);
    ASSERT_TRUE(d.type(f, U_LUHOTKEY, "a"));
    ASSERT_TRUE(d.press(f, U_OK));
    ASSERT_TRUE(added.get());
    ASSERT_TRUE(d.waitClosed(f));
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(entries(file, true), (std::vector<std::string>{"&File/Menu=&Datei[FF]", "@d6/Picture=[]", "E&xit/MenuItem=[xx]",
                                                       "Odd/Weird=[]", "Save/Menu=[a]",
                                                       "Save/ToolTip=Sichern[]"}));
  });
}

TEST_F(LanguageFile, PicturesTranslatesTheEntryInTheBrowsedFileWhereverTheDialogLooked) {
  run([&] {
    std::filesystem::create_directories(dir + "/elsewhere");
    makeLangFile(dir + "/elsewhere/other.ltf", {{"@d6", "Picture", ""}});
    rt::clearBeeps();
    long t = 0;
    WindowRef w = browseSample(t);
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.select(w, B_LIST, 2));
    // No parameters saved yet: the dialog asks, and its "..." looks in another folder.
    auto pressed = pressing(w, B_PICTURES);
    WindowRef p = d.waitWindow("Translate Pictures");
    ASSERT_TRUE(p);
    d.dialogs().script(chosen(dir + "/elsewhere/other.ltf"), rt::DialogKind::FileDialog);
    d.dialogs().script(chosen("other.ltf"), rt::DialogKind::FileDialog);
    ASSERT_TRUE(d.press(p, D_FILEBTN));
    chooseGermanAndConfirm(p);
    ASSERT_TRUE(pressed.get());
    LMPICCT german407;
    german407.INIT(0x407, 0, 0x407);
    const std::string translated = german407.TRANSLATEPICTURE("@d6");
    EXPECT_EQ(rt::CLIP(w.cell(B_LIST, 2, 3)), translated);
    EXPECT_EQ(rt::beeps(), std::vector<unsigned>{0x30});
    EXPECT_EQ(rt::PATH(), dir);
    // Saved now: the next press asks nothing, and reads identifiers of all 8 digits.
    rt::PUTINI("LMSM", "Primary  (Hex)", "00000407", "LMSM.ini");
    rt::PUTINI("LMSM", "Currency (Hex)", "00000407", "LMSM.ini");
    const auto shown = d.dialogs().calls().size();
    ASSERT_TRUE(d.press(w, B_PICTURES));
    EXPECT_EQ(d.dialogs().calls().size(), shown);
    EXPECT_EQ(rt::beeps().size(), 2u);
    EXPECT_EQ(rt::CLIP(w.cell(B_LIST, 2, 3)), translated);
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(entries(file)[1], "@d6/Picture=" + translated);
    EXPECT_EQ(entries(dir + "/elsewhere/other.ltf"), std::vector<std::string>{"@d6/Picture="});
  });
}

TEST_F(LanguageFile, PicturesWritesOnlyAPictureEntryAndBeepsOnlyWhenWritten) {
  run([&] {
    rt::PUTINI("LMSM", "Setup", "TRUE", "LMSM.ini");
    rt::PUTINI("LMSM", "Primary  (Hex)", "407", "LMSM.ini");
    rt::clearBeeps();
    long t = 0;
    WindowRef w = browseSample(t);
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.select(w, B_LIST, 2));
    ASSERT_EQ(w.getLong(B_PICTURES, rt::PROP_Disable), 0);
    // Another user holds the file: the write fails, is reported, and no beep says it was done.
    G_LANGFILE = file;
    RELATE_LANGFILE->Open();
    ASSERT_TRUE(rt::LOCK(*LANGFILE, 0));
    ASSERT_TRUE(d.press(w, B_PICTURES));
    rt::UNLOCK(*LANGFILE);
    EXPECT_TRUE(rt::beeps().empty());
    EXPECT_EQ(boxes().size(), 1u);
    // Someone makes the entry a String while the list still shows a picture: it is left alone.
    LANGFILE->rec.LOOKUP = "@d6";
    LANGFILE->rec.ENTRYTYPE = "Picture";
    ASSERT_EQ(ACCESS_LANGFILE->TryFetch(LANGFILE->LOOKUPKEY), abc::Level_Benign);
    LANGFILE->rec.ENTRYTYPE = "String";
    ASSERT_EQ(ACCESS_LANGFILE->Update(), abc::Level_Benign);
    RELATE_LANGFILE->Close();
    ASSERT_TRUE(d.press(w, B_PICTURES));
    EXPECT_TRUE(rt::beeps().empty());
    EXPECT_EQ(w.getLong(B_PICTURES, rt::PROP_Disable), 1);
    ASSERT_TRUE(d.press(w, B_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(entries(file)[1], "@d6/String=");
  });
}

}  // namespace
