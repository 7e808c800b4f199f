// Projects and their source-file lists: a project made, its sources picked
// from a folder (classified by extension), tagged and imported into its
// language file from the project browse; the browses' filters.
#include "strmgr/procs/browses/filelistf.h"
#include "strmgr/procs/browses/filelistb.h"
#include "strmgr/procs/browses/prob.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "forms_program.h"
#include "platform/abc/equates.h"
#include "platform/abc/popup.h"
#include "platform/rt/clock.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "platform/rt/windowbackend.h"
#include "strmgr/procs/utilities/datapaths.h"
#include "support/field_fits.h"

namespace {

using namespace lm;

struct Listed {
  std::string name;
  int sourceFile;
  int tag;
  bool operator==(const Listed&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Listed& l) {
  return o << "{" << l.name << ", " << l.sourceFile << ", " << l.tag << "}";
}

class ProjectFiles : public FormsProgram {
 protected:
  void SetUp() override {
    FormsProgram::SetUp();
    rt::setClock(std::make_shared<rt::ManualClock>());
  }
  void TearDown() override {
    rt::setClock(nullptr);
    FormsProgram::TearDown();
  }
  // A stored project whose language file is `ltf` (numbered `id` when given); its number.
  static long storeProject(const std::string& name, const std::string& ltf, long id = 0) {
    RELATE_PROJECTS->Open();
    ACCESS_PROJECTS->PrimeRecord();
    if (id) PROJECTS->rec.PROID = id;
    PROJECTS->rec.PROJECT = name;
    PROJECTS->rec.RESOURCEFILENAME = ltf;
    EXPECT_EQ(ACCESS_PROJECTS->Insert(), abc::Level_Benign);
    long stored = PROJECTS->rec.PROID;
    RELATE_PROJECTS->Close();
    return stored;
  }
  // The project's file list, by name.
  static std::vector<Listed> fileList(long id) {
    std::vector<Listed> out;
    FILELIST_FILE f;
    if (!rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) return out;
    f.rec.PROID = id;
    f.rec.FILENAME = "";
    for (rt::SET(f.KFILEIDNAME, f.KFILEIDNAME); rt::NEXT(f) && f.rec.PROID == id;)
      out.push_back({f.rec.FILENAME.clip(), f.rec.SOURCEFILE, f.rec.TAG});
    rt::CLOSE(f);
    return out;
  }
  // Files of a project, with their tags.
  static void storeFiles(long id, const std::vector<std::pair<std::string, int>>& files) {
    RELATE_FILELIST->Open();
    for (const auto& [name, tag] : files) {
      FILELIST->rec = FIL_RECORD{};
      FILELIST->rec.PROID = id;
      FILELIST->rec.FILENAME = name;
      FILELIST->rec.TAG = static_cast<rt::BYTE>(tag);
      FILELIST->rec.SOURCEFILE = 1;
      EXPECT_EQ(ACCESS_FILELIST->Insert(), abc::Level_Benign);
    }
    RELATE_FILELIST->Close();
  }
  static std::vector<int> tags(long id) {
    std::vector<int> out;
    for (const Listed& l : fileList(id)) out.push_back(l.tag);
    return out;
  }
  static long fileListSize() {
    FILELIST_FILE f;
    if (!rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) return 0;
    long n = rt::RECORDS(f);
    rt::CLOSE(f);
    return n;
  }
  static std::set<std::string> lookups(const std::string& ltf) {
    std::set<std::string> out;
    LANGFILE_FILE f;
    f.setName(ltf);
    if (!rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) return out;
    for (rt::SET(f); rt::NEXT(f);) out.insert(f.rec.LOOKUP.clip());
    rt::CLOSE(f);
    return out;
  }
  // Presses a control whose procedure opens its own window on the same
  // thread, plays that window through `inner`, and waits for the press.
  bool pressInto(const rt::WindowRef& w, long feq, const std::function<void()>& inner) {
    std::atomic<bool> pressed{false};
    std::thread pressing([&] { pressed = d.press(w, feq); });
    inner();
    pressing.join();
    return pressed;
  }
  // A browse's text filter: the button, then the text typed into the filter window.
  bool filterBy(const rt::WindowRef& w, long button, const char* text) {
    return pressInto(w, button, [&] {
      rt::WindowRef fw = d.waitWindow("Filter");
      ASSERT_TRUE(fw);
      ASSERT_TRUE(d.type(fw, 2, text));
      ASSERT_TRUE(d.press(fw, 3));
    });
  }
  // A procedure on its own thread with the project in its PROJECTS buffer.
  long startFor(long id, const char* name, long request, void (*proc)()) {
    return start(name, request, [id, proc] {
      RELATE_PROJECTS->Open();
      PROJECTS->rec.PROID = id;
      ACCESS_PROJECTS->Fetch(PROJECTS->KPROID);
      proc();
      RELATE_PROJECTS->Close();
    });
  }
};

enum { DIRBUTTON = 1, DIRECTORYVARIABLE, PROMPT3, MASK, FILEPATH, GROUP1, LIST1, MARKALL, PROMPT2, OKBUTTON, UNMARKALL,
       CANCELBUTTON, PROGRESS };

TEST(SourceKind, TheLastExtensionOfTheNameDecides) {
  struct Case {
    const char* name;
    const char* type;
    int sourceFile;
  } cases[] = {
      {"C:\\App\\main.clw", "Source", 1}, {"inc.EQU", "Source", 1},     {"x.Trn", "Source", 1},
      {"texts.tlf", "TLF", 0},            {"readme.txt", "[Source]", 1}, {"NOEXT", "[Source]", 1},
      {"C:\\MY.DIR\\file", "[Source]", 1}, {"C:\\MY.DIR\\a.b.tlf", "TLF", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(sourceKind(c.name).type, c.type);
    EXPECT_EQ(sourceKind(c.name).sourceFile, c.sourceFile);
  }
}

TEST_F(ProjectFiles, SourcesPickedFromTheProjectsFolderAreAddedOnceWithTheirKinds) {
  // The project names its file relative to the current folder, the test's,
  // so that the names fit the records' fields however long that folder is.
  const std::string src = "src";
  for (const char* f : {"main.clw", "inc.EQU", "texts.tlf", "readme.txt", "b.CLW", "NOEXT"}) writeFile(src + "/" + f, "x");
  std::filesystem::create_directories(src + "/sub.clw");  // a folder is no file
  run([&] {
    UT_SETFILEPATHS();
    long id = storeProject("Demo", src + "/app.ltf");
    long t = startFor(id, "GetFromDirectory", 0, GetFromDirectory);
    rt::WindowRef w = d.waitWindow("GetFromDirectory");
    ASSERT_TRUE(w);
    // The project's folder, the mask *.CLW.
    EXPECT_EQ(rt::CLIP(w.get(FILEPATH, rt::PROP_ScreenText)), src + "\\*.CLW");
    ASSERT_EQ(w.getLong(LIST1, rt::PROP_Items), 2);
    // A mask typed in lower case is used upper-cased; the kinds show.
    ASSERT_TRUE(d.type(w, MASK, "*.*"));
    EXPECT_EQ(rt::CLIP(w.get(FILEPATH, rt::PROP_ScreenText)), src + "\\*.*");
    ASSERT_EQ(w.getLong(LIST1, rt::PROP_Items), 6);
    std::map<std::string, std::string> kinds;
    for (long r = 1; r <= 6; ++r) kinds[rt::CLIP(w.cell(LIST1, r, 1))] = rt::CLIP(w.cell(LIST1, r, 2));
    EXPECT_EQ(kinds, (std::map<std::string, std::string>{{"main.clw", "Source"}, {"inc.EQU", "Source"},
                                                          {"texts.tlf", "TLF"}, {"readme.txt", "[Source]"},
                                                          {"b.CLW", "Source"}, {"NOEXT", "[Source]"}}));
    // Three marked by click, then added.
    long row = 0;
    for (const char* f : {"main.clw", "texts.tlf", "NOEXT"}) {
      for (row = 1; row <= 6 && rt::CLIP(w.cell(LIST1, row, 1)) != f; ++row) {
      }
      ASSERT_TRUE(d.click(w, LIST1, row, 1));
    }
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitUntil([&] { return fileList(id).size() == 3; }));
    EXPECT_EQ(fileList(id), (std::vector<Listed>{{src + "\\main.clw", 1, 0}, {src + "\\NOEXT", 1, 0},
                                                 {src + "\\texts.tlf", 0, 0}}));
    // All marked, typed again in another case: only the new ones are added.
    ASSERT_TRUE(d.type(w, MASK, "*.*"));
    ASSERT_TRUE(d.press(w, MARKALL));
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitUntil([&] { return fileList(id).size() == 6; }));
    ASSERT_TRUE(d.waitUntil([&] { return w.getLong(PROGRESS, rt::PROP_Progress) == 0; }));
    EXPECT_TRUE(boxes().empty());
    // Exit while a run is under way (both reach the window before a tick) asks; No stops the run.
    d.dialogs().script(rt::BUTTON_NO);
    rt::UserInput ok, quit;
    ok.event = quit.event = rt::EVENT_Accepted;
    ok.feq = OKBUTTON;
    quit.feq = CANCELBUTTON;
    ASSERT_TRUE(rt::waitHandled(w, rt::postInputs(w, {ok, quit}), d.timeout()));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Procedure Interrupted: Procedure interrupted. Continue?"}));
    ASSERT_TRUE(d.press(w, CANCELBUTTON));  // idle: Exit closes
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

TEST_F(ProjectFiles, APathTooLongForTheListIsRefusedAndAnEmptyListAddsNothing) {
  // The list's names hold 64 characters: the folder's name, relative to the
  // current folder (the test's), leaves room for "\short.clw" to the last
  // character and not for "\shorter.clw", whatever the test's folder.
  const std::size_t width = decltype(FIL_RECORD::FILENAME)::size;
  const std::string src(width - std::string("\\short.clw").size(), 'd');
  writeFile(src + "/short.clw", "x");
  writeFile(src + "/shorter.clw", "x");
  std::filesystem::create_directories(dir + "/empty");
  run([&] {
    UT_SETFILEPATHS();
    long id = storeProject("Long", src + "/app.ltf");
    long t = startFor(id, "GetFromDirectory", 0, GetFromDirectory);
    rt::WindowRef w = d.waitWindow("GetFromDirectory");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.press(w, MARKALL));
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitUntil([&] { return w.getLong(PROGRESS, rt::PROP_Progress) == 0 && boxes().size() == 1; }));
    EXPECT_EQ(boxes()[0].rfind("Path Too Long: ", 0), 0u) << boxes()[0];
    EXPECT_EQ(fileList(id), (std::vector<Listed>{{src + "\\short.clw", 1, 0}}));
    // A folder with nothing in it: the run ends without adding, no division by nothing.
    ASSERT_TRUE(d.type(w, DIRECTORYVARIABLE, "empty"));
    ASSERT_TRUE(d.type(w, MASK, "*.CLW"));
    EXPECT_EQ(w.getLong(LIST1, rt::PROP_Items), 0);
    ASSERT_TRUE(d.press(w, OKBUTTON));
    // Two ticks of the timer after the press was taken (the clock moves on
    // only while the window waits, so the tick before it was handled) the run is over.
    const auto started = rt::clock().nowMs();
    ASSERT_TRUE(d.waitUntil([&] { return rt::clock().nowMs() > started + 2000; }));
    ASSERT_TRUE(d.press(w, CANCELBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(fileList(id).size(), 1u);
  });
}

// "Select Path:" lists the folder chosen in its dialog; a file the project
// lists already, under another spelling of its name, is not added again.
TEST_F(ProjectFiles, SelectPathListsTheFolderChosenAndAFileIsListedOnceHoweverItIsSpelt) {
  const std::string src = dir + "/src", other = dir + "/other";
  for (const char* f : {"main.clw", "b.clw"}) writeFile(src + "/" + f, "x");
  writeFile(other + "/o.clw", "x");
  // The dialog gives full paths; where those cannot fit the list's names,
  // the folder is typed relative to the current one, the test's, instead.
  const bool fullFits = fitsField(src + "\\main.clw", decltype(FIL_RECORD::FILENAME)::size);
  const std::string added = fullFits ? src : "src";
  run([&] {
    UT_SETFILEPATHS();
    long id = storeProject("Twice", "src/app.ltf");
    storeFiles(id, {{"src/main.clw", 0}});  // as the form takes it, typed
    long t = startFor(id, "GetFromDirectory", 0, GetFromDirectory);
    rt::WindowRef w = d.waitWindow("GetFromDirectory");
    ASSERT_TRUE(w);
    for (const std::string& folder : {other, src}) {
      SCOPED_TRACE(folder);
      d.dialogs().script(chosen(folder), rt::DialogKind::FileDialog);
      ASSERT_TRUE(d.press(w, DIRBUTTON));
      EXPECT_EQ(d.dialogs().calls().back().title, "Select Directory");
      EXPECT_EQ(rt::CLIP(w.get(DIRECTORYVARIABLE, rt::PROP_ScreenText)), folder);
      EXPECT_EQ(rt::CLIP(w.get(FILEPATH, rt::PROP_ScreenText)), folder + "\\*.CLW");
      EXPECT_EQ(w.getLong(LIST1, rt::PROP_Items), folder == other ? 1 : 2);
    }
    if (!fullFits) {  // the list is filled again when the mask is taken
      ASSERT_TRUE(d.type(w, DIRECTORYVARIABLE, added));
      ASSERT_TRUE(d.type(w, MASK, "*.CLW"));
      EXPECT_EQ(rt::CLIP(w.get(FILEPATH, rt::PROP_ScreenText)), added + "\\*.CLW");
    }
    ASSERT_TRUE(d.press(w, MARKALL));
    ASSERT_TRUE(d.press(w, OKBUTTON));
    ASSERT_TRUE(d.waitUntil([&] { return w.getLong(PROGRESS, rt::PROP_Progress) == 0 && fileList(id).size() > 1; }));
    ASSERT_TRUE(d.press(w, CANCELBUTTON));
    ASSERT_TRUE(d.waitThreadEnd(t));
    const auto listed = fileList(id);  // in name order, which the folder's spelling decides
    EXPECT_EQ(listed.size(), 2u);
    for (const Listed& l : {Listed{"src/main.clw", 1, 0}, Listed{added + "\\b.clw", 1, 0}})
      EXPECT_NE(std::find(listed.begin(), listed.end(), l), listed.end()) << l;
    EXPECT_TRUE(boxes().empty());
  });
}

enum { FILENAME = 2, FILEBUTTON, SOURCEFILE = 6, OK = 10, CANCEL };

TEST_F(ProjectFiles, TheFormClassifiesANewFileByTheExtensionOfItsName) {
  struct Case {
    const char* what;
    std::string name;
    bool dialog;  // chosen through the file dialog rather than typed
    int sourceFile;
  } cases[] = {
      {"typed 4GL source", "C:\\App\\main.clw", false, 1},
      {"typed text list", "texts.TLF", false, 0},
      {"dot in a folder's name", "C:\\MY.DIR\\texts.tlf", false, 0},
      {"include of equates", "C:\\App\\equ.equ", false, 1},
      {"chosen 4GL source", "C:\\App\\picked.clw", true, 1},
  };
  run([&] {
    UT_SETFILEPATHS();
    long id = storeProject("Form", "app.ltf");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.dialog) d.dialogs().script(chosen(c.name), rt::DialogKind::FileDialog);
      long t = startFor(id, "FileListF", abc::InsertRecord, FileListF);
      rt::WindowRef w = d.waitWindow("FileListF");
      ASSERT_TRUE(w);
      EXPECT_EQ(w.get(12, rt::PROP_Text), "Adding a Record");
      // The kind a new record starts with is text list; the name decides.
      ASSERT_TRUE(c.dialog ? d.press(w, FILEBUTTON) : d.type(w, FILENAME, c.name));
      EXPECT_EQ(w.getLong(SOURCEFILE, rt::PROP_Selected), c.sourceFile + 1);
      ASSERT_TRUE(d.press(w, OK));
      ASSERT_TRUE(d.waitThreadEnd(t));
      EXPECT_EQ(response, abc::RequestCompleted);
    }
    auto listed = fileList(id);
    ASSERT_EQ(listed.size(), std::size(cases));
    for (const auto& c : cases)
      EXPECT_NE(std::find(listed.begin(), listed.end(), Listed{c.name, c.sourceFile, 0}), listed.end()) << c.name;
    // On change, the name typed leaves the kind as it is.
    FILELIST_FILE f;
    long t = start("FileListF", abc::ChangeRecord, [id] {
      RELATE_PROJECTS->Open();
      PROJECTS->rec.PROID = id;
      ACCESS_PROJECTS->Fetch(PROJECTS->KPROID);
      RELATE_FILELIST->Open();
      FILELIST->rec.PROID = id;
      FILELIST->rec.FILENAME = "texts.TLF";
      ACCESS_FILELIST->Fetch(FILELIST->KFILEIDNAME);
      FileListF();
      RELATE_FILELIST->Close();
      RELATE_PROJECTS->Close();
    });
    rt::WindowRef w = d.waitWindow("FileListF");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.type(w, FILENAME, "texts.clw"));
    ASSERT_TRUE(d.press(w, OK));
    ASSERT_TRUE(d.waitThreadEnd(t));
    listed = fileList(id);
    EXPECT_NE(std::find(listed.begin(), listed.end(), Listed{"texts.clw", 0, 0}), listed.end());
  });
}

enum { TAGONE = 1, UNTAGONE, FLIPONE, PREVTAG, FILTERBTN, TAGALL, UNTAGALL, FLIPALL, NEXTTAG, FILES, DIRECTORYBUTTON,
       DELETETAGGED };
enum { FILES_LIST = FILES };

TEST_F(ProjectFiles, TagsAreSetFromButtonsTheTagColumnAndThePopupAndFound) {
  std::string chosenItem;
  abc::PopupClass::Chooser() = [&](const std::vector<abc::PopupClass::Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].text == chosenItem) return static_cast<long>(i) + 1;
    return 0L;
  };
  run([&] {
    UT_SETFILEPATHS();
    long a = storeProject("A", "a.ltf"), b = storeProject("B", "b.ltf");
    storeFiles(a, {{"a1.clw", 0}, {"a2.clw", 0}, {"a3.clw", 0}, {"a4.tlf", 0}});
    storeFiles(b, {{"b1.clw", 1}});
    long t = startFor(a, "FileListB", 0, FILELISTB);
    rt::WindowRef w = d.waitWindow("FileListB");
    ASSERT_TRUE(w);
    ASSERT_EQ(w.getLong(FILES, rt::PROP_Items), 4);  // this project's files only
    EXPECT_EQ(w.get(FILES, rt::PROPLIST_Icon, 1), "1");
    auto selected = [&](long row) { return d.waitUntil([&] { return w.getLong(FILES, rt::PROP_Selected) == row; }); };
    // "&Tag" tags the row, shows it and moves down; on a tagged row it writes nothing and still moves.
    ASSERT_TRUE(d.select(w, FILES, 1));
    ASSERT_TRUE(d.press(w, TAGONE));
    EXPECT_TRUE(selected(2));
    EXPECT_EQ(rt::CLIP(w.cell(FILES, 1, 1)), "*");
    EXPECT_EQ(tags(a), (std::vector<int>{1, 0, 0, 0}));
    ASSERT_TRUE(d.select(w, FILES, 1));
    ASSERT_TRUE(d.press(w, TAGONE));
    EXPECT_TRUE(selected(2));
    EXPECT_EQ(tags(a), (std::vector<int>{1, 0, 0, 0}));
    // A click in the tag column flips the row and moves down; elsewhere it only selects.
    ASSERT_TRUE(d.click(w, FILES, 3, 1));
    EXPECT_TRUE(selected(4));
    ASSERT_TRUE(d.click(w, FILES, 2, 2));
    ASSERT_TRUE(d.click(w, FILES, 0, 1, rt::LISTZONE_Header));
    EXPECT_EQ(tags(a), (std::vector<int>{1, 0, 1, 0}));
    // From the popup menu the highlight stays.
    chosenItem = "&Flip";
    ASSERT_TRUE(d.rightClick(w, FILES, 4, 2));
    EXPECT_TRUE(d.waitUntil([&] { return tags(a) == std::vector<int>{1, 0, 1, 1}; }));
    EXPECT_EQ(rt::CLIP(w.cell(FILES, 4, 1)), "*");
    EXPECT_TRUE(selected(4));
    // "&Next Tag" from the first row finds the third; from the last tagged row there is none.
    ASSERT_TRUE(d.select(w, FILES, 1));
    ASSERT_TRUE(d.press(w, NEXTTAG));
    EXPECT_TRUE(selected(3));
    ASSERT_TRUE(d.press(w, PREVTAG));
    EXPECT_TRUE(selected(1));
    ASSERT_TRUE(d.select(w, FILES, 4));
    ASSERT_TRUE(d.press(w, NEXTTAG));
    EXPECT_EQ(boxes(), (std::vector<std::string>{": There are no more tagged records!"}));
    EXPECT_TRUE(selected(4));
    // All rows, then only the rows the text filter keeps.
    ASSERT_TRUE(d.press(w, UNTAGALL));
    EXPECT_EQ(tags(a), (std::vector<int>{0, 0, 0, 0}));
    ASSERT_TRUE(d.press(w, FLIPALL));
    EXPECT_EQ(tags(a), (std::vector<int>{1, 1, 1, 1}));
    ASSERT_TRUE(filterBy(w, FILTERBTN, "A2"));
    EXPECT_EQ(w.getLong(FILES, rt::PROP_Items), 1);
    ASSERT_TRUE(d.press(w, UNTAGALL));
    EXPECT_EQ(tags(a), (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(tags(b), (std::vector<int>{1}));
    ASSERT_TRUE(d.press(w, FILTERBTN));  // off again
    EXPECT_EQ(w.getLong(FILES, rt::PROP_Items), 4);
    ASSERT_TRUE(d.close(w));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
  abc::PopupClass::Chooser() = [](const std::vector<abc::PopupClass::Entry>&) { return 0L; };
}

// Every button is reached by its letter, key by key. A letter two buttons
// share ("&Flip" and "&Filter Off", "Tag &All" and "&Add", "F&lip All" and
// "De&lete Tagged") moves the focus to the next of them, and Enter presses it.
TEST_F(ProjectFiles, EachButtonIsReachedByItsLetter) {
  run([&] {
    UT_SETFILEPATHS();
    long a = storeProject("A", "a.ltf");
    storeFiles(a, {{"a1.clw", 0}, {"a2.clw", 0}});
    long t = startFor(a, "FileListB", 0, FILELISTB);
    rt::WindowRef w = d.waitWindow("FileListB");
    ASSERT_TRUE(w);
    d.dialogs().script(rt::BUTTON_NO);
    using rt::AltKey;
    struct Case {
      std::vector<long> keys;
      long pressed;
      std::vector<int> tags;
      long row;  // highlighted after
    };
    for (const Case& c : std::vector<Case>{
             {{AltKey('T')}, TAGONE, {1, 0}, 2},
             {{AltKey('U')}, UNTAGONE, {0, 0}, 2},
             {{AltKey('F'), rt::EnterKey}, FLIPONE, {1, 0}, 2},
             {{AltKey('A'), rt::EnterKey}, TAGALL, {1, 1}, 1},
             {{AltKey('G')}, UNTAGALL, {0, 0}, 1},
             {{AltKey('L'), rt::EnterKey}, FLIPALL, {1, 1}, 1},
             {{AltKey('N')}, NEXTTAG, {1, 1}, 2},
             {{AltKey('L'), AltKey('L'), rt::EnterKey}, DELETETAGGED, {1, 1}, 1},  // asked, and answered No
         }) {
      ASSERT_TRUE(d.select(w, FILES, 1));
      for (long k : c.keys) ASSERT_TRUE(d.pressKey(w, k)) << c.pressed;
      EXPECT_EQ(tags(a), c.tags) << c.pressed;
      EXPECT_TRUE(d.waitUntil([&] { return w.getLong(FILES, rt::PROP_Selected) == c.row; })) << c.pressed;
    }
    ASSERT_TRUE(d.select(w, FILES, 2));
    ASSERT_TRUE(d.pressKey(w, AltKey('P')));  // "&Prev Tag"
    EXPECT_EQ(w.getLong(FILES, rt::PROP_Selected), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Delete Tagged Records: This procedure will delete all tagged records.  Continue?"});
    ASSERT_TRUE(d.pressKey(w, AltKey('X')));  // "E&xit"
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

TEST_F(ProjectFiles, DeletingTaggedFilesAsksAndKeepsOtherProjects) {
  run([&] {
    UT_SETFILEPATHS();
    long a = storeProject("A", "a.ltf"), b = storeProject("B", "b.ltf"), empty = storeProject("E", "e.ltf");
    storeFiles(a, {{"a1.clw", 1}, {"a2.clw", 0}, {"a3.clw", 1}});
    storeFiles(b, {{"b1.clw", 1}});
    long t = startFor(a, "FileListB", 0, FILELISTB);
    rt::WindowRef w = d.waitWindow("FileListB");
    ASSERT_TRUE(w);
    d.dialogs().script(rt::BUTTON_NO);
    ASSERT_TRUE(d.press(w, DELETETAGGED));
    EXPECT_EQ(fileList(a).size(), 3u);
    d.dialogs().script(rt::BUTTON_YES);
    ASSERT_TRUE(d.press(w, DELETETAGGED));
    EXPECT_EQ(fileList(a), (std::vector<Listed>{{"a2.clw", 1, 0}}));
    EXPECT_EQ(fileList(b).size(), 1u);
    EXPECT_EQ(w.getLong(FILES, rt::PROP_Items), 1);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Delete Tagged Records: This procedure will delete all tagged records.  Continue?",
                           "Delete Tagged Records: This procedure will delete all tagged records.  Continue?"}));
    ASSERT_TRUE(d.close(w));
    ASSERT_TRUE(d.waitThreadEnd(t));
    // With no files the tag buttons are off.
    t = startFor(empty, "FileListB", 0, FILELISTB);
    w = d.waitWindow("FileListB");
    ASSERT_TRUE(w);
    for (long b2 : {TAGONE, UNTAGONE, FLIPONE, PREVTAG, TAGALL, UNTAGALL, FLIPALL, NEXTTAG})
      EXPECT_EQ(w.getLong(b2, rt::PROP_Disable), 1) << b2;
    ASSERT_TRUE(d.close(w));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

// Counts the key rebuilds of the file it watches on one thread.
struct Rebuilds : rt::FileCallback {
  std::atomic<int> count{0};
  bool FUNCTIONCALLED(long op, const rt::CallbackParams&, std::string&, std::string&) override {
    if (op == rt::fileop::Build) ++count;
    return true;
  }
  bool FUNCTIONDONE(long, const rt::CallbackParams&, std::string&, std::string&) override { return true; }
};

enum { ACTIONS = 1, PB_FILELIST, IRFP, IRFB, CREATENEWLANGUAGESET, ITEM5, REBUILD, PB_FILES, MERGEFILES, VIEWBUTTON,
       NEWLANGUAGEBUTTON, PICDEFAULTBTN, PB_FILTERBTN, PB_LIST, PB_SELECT, PB_INSERT, PB_CHANGE, PB_DELETE, PB_CLOSE };
enum { PROF_PROJECT = 4, PROF_RESOURCEFILENAME = 8, PROF_OK = 13 };

TEST_F(ProjectFiles, AProjectMadeHasItsSourcesPickedAndImportedIntoItsLanguageFile) {
  // The language file is typed relative to the current folder, the test's,
  // so that it and the sources beside it fit the records' fields however
  // long that folder is.
  const std::string src = "src";
  writeFile(src + "/app.clw",
            "Customers WINDOW('Customer Details'),AT(,,240,150)\r\n"
            "            BUTTON('&OK'),AT(140,130,44,14),USE(?OkButton),TIP('Save and close')\r\n"
            "          END\r\n");
  writeFile(src + "/notes.txt", "not a source");
  const std::string ltf = src + "/app.ltf";
  // Shared with the browse's thread, which a failed check leaves running
  // past the end of this test.
  auto rebuilds = std::make_shared<Rebuilds>();
  run([&] {
    UT_SETFILEPATHS();
    long t = start("ProB", 0, [rebuilds] {
      rt::CALLBACK(*LANGFILE, rebuilds.get());  // the browse thread's own language file
      PROB();
      rt::CALLBACK(*LANGFILE, rebuilds.get(), true);
    });
    rt::WindowRef w = d.waitWindow("ProB");
    ASSERT_TRUE(w);
    EXPECT_EQ(G_PROISUSED, 1);
    // Add: the project form.
    ASSERT_TRUE(pressInto(w, PB_INSERT, [&] {
      rt::WindowRef form = d.waitWindow("Project Name and Processing");
      ASSERT_TRUE(form);
      ASSERT_TRUE(d.type(form, PROF_PROJECT, "Demo"));
      ASSERT_TRUE(d.type(form, PROF_RESOURCEFILENAME, ltf));
      ASSERT_TRUE(d.press(form, PROF_OK));
    }));
    ASSERT_EQ(w.getLong(PB_LIST, rt::PROP_Items), 1);
    // Its files, picked from the language file's folder.
    ASSERT_TRUE(pressInto(w, PB_FILES, [&] {
      rt::WindowRef files = d.waitWindow("File List");
      ASSERT_TRUE(files);
      ASSERT_TRUE(pressInto(files, DIRECTORYBUTTON, [&] {
        rt::WindowRef picker = d.waitWindow("Select Files to Parse");
        ASSERT_TRUE(picker);
        ASSERT_TRUE(d.press(picker, MARKALL));
        ASSERT_TRUE(d.press(picker, OKBUTTON));
        ASSERT_TRUE(d.waitUntil([&] { return picker.getLong(PROGRESS, rt::PROP_Progress) == 0 && fileListSize() == 1; }));
        ASSERT_TRUE(d.press(picker, CANCELBUTTON));
      }));
      EXPECT_EQ(files.getLong(FILES_LIST, rt::PROP_Items), 1);
      ASSERT_TRUE(d.close(files));
    }));
    // "&Create Language File": the project form, then the import.
    ASSERT_TRUE(pressInto(w, IRFP, [&] {
      rt::WindowRef form = d.waitWindow("Project Name and Processing");
      ASSERT_TRUE(form);
      ASSERT_TRUE(d.press(form, PROF_OK));
    }));
    EXPECT_EQ(lookups(ltf).count("Customer Details"), 1u);
    EXPECT_EQ(lookups(ltf).count("Save and close"), 1u);
    // Its keys rebuilt, and the file left free.
    const int built = rebuilds->count;
    ASSERT_TRUE(d.press(w, REBUILD));
    EXPECT_EQ(rebuilds->count, built + 1);
    LANGFILE_FILE check;
    check.setName(ltf);
    EXPECT_TRUE(rt::OPEN(check, rt::access::ReadWrite | rt::access::DenyAll));
    rt::CLOSE(check);
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    ASSERT_TRUE(d.press(w, PB_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(G_PROISUSED, 0);
  });
}

TEST_F(ProjectFiles, TheTextFilterReadsTheIdAsWrittenAndTheRecordsTexts) {
  run([&] {
    UT_SETFILEPATHS();
    storeProject("Alpha", "alpha.ltf", 1234);
    storeProject("B1234x", "b.ltf", 5);
    storeProject("Gamma", "", 7);
    long t = start("ProB", 0, PROB);
    rt::WindowRef w = d.waitWindow("ProB");
    ASSERT_TRUE(w);
    ASSERT_EQ(w.getLong(PB_LIST, rt::PROP_Items), 3);
    ASSERT_TRUE(filterBy(w, PB_FILTERBTN, "1234"));
    EXPECT_EQ(w.getLong(PB_LIST, rt::PROP_Items), 2);
    ASSERT_TRUE(d.press(w, PB_FILTERBTN));
    EXPECT_EQ(w.getLong(PB_LIST, rt::PROP_Items), 3);
    // A text that matches nothing is reported and dropped.
    ASSERT_TRUE(filterBy(w, PB_FILTERBTN, "zzz"));
    EXPECT_EQ(boxes(), (std::vector<std::string>{"No Records: No Records match: zzz"}));
    EXPECT_EQ(w.getLong(PB_LIST, rt::PROP_Items), 3);
    // A project without a language file starts no browse of one; a rebuild of a missing file does nothing.
    ASSERT_TRUE(d.select(w, PB_LIST, 3));
    ASSERT_TRUE(d.press(w, IRFB));
    EXPECT_EQ(boxes().back(), "No Language File: The project Gamma names no language file.");
    ASSERT_TRUE(d.select(w, PB_LIST, 1));
    ASSERT_TRUE(d.press(w, REBUILD));
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_FALSE(rt::EXISTS("alpha.ltf"));
    // A language file that cannot be opened is reported, and nothing stays held.
    writeFile(dir + "/alpha.ltf", "not a language file");
    ASSERT_TRUE(d.press(w, REBUILD));
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes().back().rfind("File Open Error: ", 0), 0u) << boxes().back();
    EXPECT_EQ(readFile(dir + "/alpha.ltf"), "not a language file");
    // A second project browse in the process is refused.
    long second = start("ProB again", 0, PROB);
    ASSERT_TRUE(d.waitThreadEnd(second));
    EXPECT_EQ(G_PROISUSED, 1);
    ASSERT_TRUE(d.press(w, PB_CLOSE));
    ASSERT_TRUE(d.waitThreadEnd(t));
  });
}

}  // namespace
