// Toolbar tips translated through the engines (tip objects, toolbar and
// browse adapters) and the window manager that translates its window just
// before it shows.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/abc/filemanager.h"
#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/queue.h"
#include "platform/rt/view.h"
#include "platform/rt/window.h"
#include "translation/vxbrowse.h"
#include "translation/vxtranslator.h"
#include "translation/vxwindowmanager.h"

namespace {

enum { List = 1, Insert, Query };

// A browse window: the list, two of its buttons, and the toolbar's buttons
// with tips of their own.
rt::WindowDecl browseWindow() {
  auto button = [](long feq) { return rt::BUTTON(feq, "").tip("own"); };
  return rt::WINDOW("Browse")
      .toolbar({button(3001), button(3002), button(3003), button(3004), button(3005), button(3006), button(3007),
                button(3008), button(3009), button(3010)})
      .controls({rt::LIST(List), rt::BUTTON(Insert, "&Insert"), rt::BUTTON(Query, "&Query")});
}

// What the toolbar's buttons show as tips, by control.
std::map<long, std::string> tips(const rt::Window& w) {
  std::map<long, std::string> out;
  for (long feq = 3001; feq <= 3010; ++feq) out[feq] = w.get(feq, rt::PROP_Tip);
  return out;
}

// A tool tip the engine translates: typed engines look tips up as ToolTip entries.
template <class Engine>
void addTip(Engine& engine, std::string_view source, std::string_view replacement) {
  if constexpr (std::is_base_of_v<lm::LMTYPCT, Engine>)
    engine.ADDTRANSLATION("ToolTip", source, "", replacement, "");
  else
    engine.ADDTRANSLATION(source, replacement);
}

// A browse's surroundings: a record file it never reads, its managers, and
// an open window on the calling thread.
struct Rec {
  rt::Long Id;
  template <class D>
  void describe(D& d) {
    d("Id", Id);
  }
};
struct RecFile : rt::FileOf<Rec> {
  RecFile() : FileOf("RECS", rt::Driver::TopSpeed, rt::Create) { setName("recs.tps"); }
};
struct Row {
  long Id = 0;
};

class BrowseAdapters : public testing::Test {
 protected:
  void SetUp() override {
    access.Init(file, nullptr);
    relate.Init(access);
    wm.Open(w);
    toolbar.Init(wm);
  }
  void TearDown() override {
    w.CLOSE();
    rt::SETTARGET(nullptr);
  }
  template <class Browse>
  void init(Browse& brw) {
    brw.Init(List, queue, view, relate, wm);
    brw.InsertControl = Insert;
    brw.QueryControl = Query;
  }

  // Each family, bound to its engine, gives the list's toolbar the list's
  // tips translated (the string families' included, whose engines leave the
  // toolbar's controls alone in a window walk); Kill takes the target out of
  // the toolbar; a killed engine leaves the tips in English and crashes nothing.
  template <class Browse, class Engine>
  void translatesTheListTips(void (Browse::*setEngine)(Engine&)) {
    SCOPED_TRACE(typeid(Browse).name());
    Engine engine;
    engine.INIT(std::nullopt, std::nullopt, 0);
    addTip(engine, "Insert a new Record", "Nouvel enregistrement");
    addTip(engine, "Go to the Next Record", "Enregistrement suivant");
    Browse brw;
    init(brw);
    (brw.*setEngine)(engine);
    brw.AddToolbarTarget(toolbar);
    ASSERT_NE(brw.TBITEM, nullptr);
    EXPECT_EQ(toolbar.Target(), brw.TBITEM);
    EXPECT_NE(brw.ToolbarItem, nullptr);
    EXPECT_NE(static_cast<abc::ToolbarListBoxClass*>(brw.TBITEM), brw.ToolbarItem);
    EXPECT_EQ(brw.TBITEM->Browse, &brw);
    EXPECT_EQ(brw.TBITEM->InsertButton, Insert);
    EXPECT_EQ(brw.TBITEM->ChangeButton, 0);
    EXPECT_EQ(brw.TBITEM->LocateButton, Query);

    // The list took the toolbar over: its tips are on the buttons.
    auto shown = tips(w);
    EXPECT_EQ(shown[3001], "Nouvel enregistrement");
    EXPECT_EQ(shown[3009], "Enregistrement suivant");
    EXPECT_EQ(shown[3005], "Go to the Last Page");
    EXPECT_EQ(shown[3010], "Go to the Prior Record");
    EXPECT_EQ(shown[3002], "own") << "not in the list's table";

    brw.Kill();
    EXPECT_EQ(brw.TBITEM, nullptr);
    EXPECT_EQ(toolbar.Target(), nullptr) << "the toolbar no longer routes to the killed browse";
    toolbar.SetTarget(List);

    engine.KILL();
    init(brw);
    brw.AddToolbarTarget(toolbar);
    EXPECT_EQ(tips(w)[3001], "Insert a new Record");
    brw.Kill();
  }

  RecFile file;
  abc::FileManager access;
  abc::RelationManager relate;
  rt::View view{file};
  rt::Queue<Row> queue{&Row::Id};
  abc::WindowManager wm;
  rt::Window w{browseWindow()};
  abc::ToolbarClass toolbar;
};

TEST_F(BrowseAdapters, EachFamilyTranslatesTheListTips) {
  translatesTheListTips(&lm::VXSTRBROWSECLASS::SETLMSTRCLASS);
  translatesTheListTips(&lm::VXSTRPICBROWSECLASS::SETLMSTRPICCLASS);
  translatesTheListTips(&lm::VXTYPBROWSECLASS::SETLMTYPCLASS);
  translatesTheListTips(&lm::VXTYPPICBROWSECLASS::SETLMTYPPICCLASS);
}

// Without an engine the adapter registers the library's own target and sets
// the library's own tips.
TEST_F(BrowseAdapters, WithoutAnEngineTheLibrarysBrowse) {
  lm::VXTYPPICBROWSECLASS brw;
  init(brw);
  brw.AddToolbarTarget(toolbar);
  EXPECT_EQ(brw.TBITEM, nullptr);
  EXPECT_EQ(brw.VXTYPPICTIP, nullptr);
  ASSERT_NE(brw.ToolbarItem, nullptr);
  EXPECT_EQ(toolbar.Target(), brw.ToolbarItem);
  EXPECT_EQ(brw.ToolbarItem->LocateButton, Query);
  auto adapted = tips(w);
  EXPECT_EQ(adapted[3001], "Insert a new Record");
  brw.Kill();
  EXPECT_EQ(toolbar.Target(), nullptr);

  for (long feq = 3001; feq <= 3010; ++feq) w.set(feq, rt::PROP_Tip, "own");
  abc::BrowseClass plain;
  init(plain);
  plain.AddToolbarTarget(toolbar);
  EXPECT_EQ(tips(w), adapted);
  plain.Kill();
}

// The form's and the relation tree's targets: the table by the form's
// request, DisplayButtons after the tips, and the library's own tips when
// no tip object is given.
TEST_F(BrowseAdapters, FormAndTreeTargetsSetTheirTables) {
  lm::LMSTRCT engine;
  engine.INIT(std::nullopt, std::nullopt, 0);
  addTip(engine, "Save record and add another", "Enregistrer et ajouter");
  addTip(engine, "Go to parent record", "Aller au parent");
  lm::VXTIPCT tip;
  tip.INIT(engine);
  struct Form : lm::VXSTRTOOLBARUPDATECLASS {
    int displays = 0;
    void DisplayButtons() override { ++displays; }
  };
  const std::string own = "own";
  struct Case {
    long request;
    std::map<long, std::string> changed;  // the tips that differ from the window's own
  } cases[] = {
      {abc::InsertRecord, {{3001, "Enregistrer et ajouter"}, {3009, "Enregistrer et ajouter"}}},
      {abc::ChangeRecord,
       {{3005, "Save changes and go to last record"},
        {3006, "Save changes and go to first record"},
        {3007, "Save changes and page down to record"},
        {3008, "Save changes and page up to record"},
        {3009, "Save changes and go to next record"},
        {3010, "Save changes and go to previous record"},
        {3001, "Save this record and add a new one"}}},
      {abc::DeleteRecord, {}},
  };
  for (const auto& c : cases) {
    for (long feq = 3001; feq <= 3010; ++feq) w.set(feq, rt::PROP_Tip, own);
    Form form;
    form.Request = c.request;
    form.SETTIPCLASS(tip);
    form.TakeToolbar();
    std::map<long, std::string> expected;
    for (long feq = 3001; feq <= 3010; ++feq) expected[feq] = c.changed.count(feq) ? c.changed.at(feq) : own;
    EXPECT_EQ(tips(w), expected) << "request " << c.request;
    EXPECT_EQ(form.displays, 1);
  }

  lm::VXSTRTOOLBARRELTREECLASS tree;
  tree.SETTIPCLASS(tip);
  tree.TakeToolbar();
  EXPECT_EQ(w.get(3006, rt::PROP_Tip), "Aller au parent");
  EXPECT_EQ(w.get(3007, rt::PROP_Tip), "Go to next similar record");

  // No tip object: exactly what the library's target does.
  for (long request : {abc::InsertRecord, abc::ChangeRecord}) {
    for (long feq = 3001; feq <= 3010; ++feq) w.set(feq, rt::PROP_Tip, own);
    abc::ToolbarUpdateClass library;
    library.Window = &wm;
    library.Request = request;
    library.TakeToolbar();
    auto expected = tips(w);
    for (long feq = 3001; feq <= 3010; ++feq) w.set(feq, rt::PROP_Tip, own);
    lm::VXSTRTOOLBARUPDATECLASS bare;
    bare.Window = &wm;
    bare.Request = request;
    bare.TakeToolbar();
    EXPECT_EQ(tips(w), expected);
    EXPECT_NE(expected[3001], own);
  }
}

// A tip object sets nothing without an engine, and a table cut short ends at
// its last whole entry.
TEST_F(BrowseAdapters, TipTablesAreReadSafely) {
  lm::VXTYPPICTIPCT unbound;
  unbound.SETTIPS(lm::tipTable(abc::ToolbarUpdateClass::InsertTips));
  EXPECT_EQ(w.get(3001, rt::PROP_Tip), "own");

  lm::LMTYPPICCT engine;
  engine.INIT(std::nullopt, std::nullopt, 0);
  lm::VXTYPPICTIPCT tip;
  tip.INIT(engine);
  EXPECT_EQ(tip.LMTYP, nullptr) << "the inherited engine field stays empty";
  std::string table = lm::tipTable(abc::ToolbarUpdateClass::InsertTips);
  tip.SETTIPS(table.substr(0, table.size() - 1));
  EXPECT_EQ(w.get(3001, rt::PROP_Tip), "Save record and add another");
  EXPECT_EQ(w.get(3009, rt::PROP_Tip), "own");
  tip.SETTIPS("");
  engine.KILL();
}

// The window is translated once, after the procedure's Init and before its
// first event; not while it opens, and not again on a later Ask.
TEST(VxStrWindowManager, TranslatesOnceJustBeforeTheWindowShows) {
  struct Noting : abc::TranslatorClass {
    int windows = 0;
    void TranslateWindow(rt::Window* w) override {
      ++windows;
      abc::TranslatorClass::TranslateWindow(w);
    }
  };
  struct Proc : lm::VXSTRWINDOWMANAGER {
    enum { Ok = 1 };
    rt::Window w{rt::WINDOW("A").controls({rt::BUTTON(Ok, "x")})};
    Noting& t;
    int atOpen = -1;
    std::string seen;  // the texts at each event, with the translations so far
    explicit Proc(Noting& translator) : t(translator) {}
    long Init() override {
      WindowManager::Init();
      AddItem(t);
      Open(w);
      atOpen = t.windows;
      EXPECT_EQ(Translator, &t) << "the translator is back after Open";
      w.set(Ok, rt::PROP_Text, "A");
      return abc::Level_Benign;
    }
    long TakeEvent() override {
      seen += w.get(0, rt::PROP_Text) + w.get(Ok, rt::PROP_Text) + std::to_string(t.windows) + " ";
      w.BREAK();
      return abc::Level_Benign;
    }
  };
  Noting t;
  t.AddTranslation({{"A", "B"}, {"B", "C"}});
  rt::TestDriver d;
  int atOpen = -1;
  std::string seen;
  long th = d.start("Translated", [&] {
    Proc p(t);
    p.Init();
    for (int pass = 0; pass < 2; ++pass) {
      rt::POST(rt::EVENT_Accepted, Proc::Ok);
      p.Ask();
    }
    p.Kill();
    atOpen = p.atOpen;
    seen = p.seen;
  });
  ASSERT_TRUE(d.waitThreadEnd(th));
  EXPECT_EQ(atOpen, 0);
  EXPECT_EQ(seen, "BB1 BB1 ");
}

}  // namespace
