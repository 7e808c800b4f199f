// A browse's locator as a person uses it: characters typed on the list, key
// by key, position the list on the first name that begins with them,
// compared as the sort key compares.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/abc/browse.h"
#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/rt/driver.h"
#include "platform/rt/file.h"
#include "support/temp_folder.h"

namespace {

struct NameRec {
  rt::String<20> Name;
  template <class D>
  void describe(D& d) {
    d("Name", Name);
  }
};
// Both keys sort on the same Name field and both allow duplicates; they differ only in NoCase, so
// a case chooses the order by choosing the key.
struct Names : rt::FileOf<NameRec> {
  // Each case passes its own name, so each test case builds a fresh file in the temp folder
  // instead of reopening an earlier one.
  explicit Names(const std::string& name) : FileOf("NAMES", rt::Driver::TopSpeed, rt::Create) { setName(name); }
  rt::Key KBlind{*this, "NAM:KBlind", {rec.Name}, rt::NoCase | rt::Dup};
  rt::Key KExact{*this, "NAM:KExact", {rec.Name}, rt::Dup};
};

struct Row {
  rt::String<20> Name;
};

enum { LIST = 1 };

// The names in one key's order, with one kind of locator on the list.
struct NamesBrowse : abc::WindowManager {
  Names& file;
  abc::RelationManager& relate;
  rt::Key& key;
  std::unique_ptr<abc::LocatorClass> locator;
  rt::Queue<Row> q{&Row::Name};
  rt::View view;
  abc::BrowseClass brw;
  rt::Window w{rt::WINDOW("Names").at(0, 0, 120, 100).controls(
      {rt::LIST(LIST).at(0, 0, 120, 100).from(q).format("80L~Name~@s20@")})};
  // `step` chooses the locator kind: true gives a StepLocatorClass and false gives an
  // IncrementalLocatorClass.
  NamesBrowse(Names& f, abc::RelationManager& r, rt::Key& k, bool step)
      : file(f), relate(r), key(k), view(f) {
    if (step) locator = std::make_unique<abc::StepLocatorClass>();
    else locator = std::make_unique<abc::IncrementalLocatorClass>();
  }
  // The window is opened before brw.Init, which is given the LIST control number; the locator is
  // added only after the sort order it searches.
  long Init() override {
    if (long r = WindowManager::Init()) return r;
    Open(w);
    brw.Init(LIST, q, view, relate, *this);
    brw.AddSortOrder(nullptr, &key);
    // The locator watches the record's Name, the field both keys sort on, so typed characters are
    // compared the way the chosen key compares.
    locator->Init(file.rec.Name);
    brw.AddLocator(locator.get());
    brw.AddField(file.rec.Name, q.Name);
    AddItem(brw);
    Reset(true);
    return abc::Level_Benign;
  }
};

using Locator = TempFolderTest;

TEST_F(Locator, TypedCharactersFindTheFirstNameAsTheKeyCompares) {
  struct Case {
    const char* what;
    bool step, caseBlind;
    std::vector<const char*> names;
    const char* typed;
    const char* lands;
  };
  // Case-blind order is alpha, Beta, bravo, Charlie, delta; case-sensitive order puts capitals
  // first: Beta, Charlie, alpha, bravo, delta. So "b" lands on Beta on the blind key and on bravo
  // on the exact key.
  const std::vector<const char*> greek{"alpha", "Beta", "bravo", "Charlie", "delta"};
  const std::vector<const char*> people{"Anna", "Mu", "Smith", "Zoe"};
  // In case-sensitive order these sort Apple, Banana, apple, banana, so "Ba" and "ba" land on
  // different rows.
  const std::vector<const char*> fruit{"Apple", "Banana", "apple", "banana"};
  const Case cases[] = {
      {"a capital typed into a step locator", true, true, greek, "C", "Charlie"},
      {"a small letter typed into a step locator", true, true, greek, "b", "Beta"},
      {"a step locator takes only the last character", true, true, greek, "ad", "delta"},
      {"a step locator on a case-sensitive key", true, false, greek, "b", "bravo"},
      {"characters accumulate, case-blind", false, true, people, "sm", "Smith"},
      {"accumulated on a case-sensitive key: capital", false, false, fruit, "Ba", "Banana"},
      {"accumulated on a case-sensitive key: small", false, false, fruit, "ba", "banana"},
  };
  rt::TestDriver d;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Names names("names" + std::to_string(++n) + ".tps");
    abc::ErrorClass errors;
    abc::FileManager access;
    abc::RelationManager relate;
    errors.Init();
    access.Init(names, &errors);
    relate.Init(access);
    ASSERT_EQ(relate.Open(), abc::Level_Benign);
    for (const char* name : c.names) {
      names.rec.Name = name;
      ASSERT_TRUE(rt::ADD(names));
    }
    // The browse runs on a driver thread while this thread types into it; `c` and `names` outlive
    // the thread because the loop waits for its end.
    long thread = d.start("Names", [&] {
      NamesBrowse p(names, relate, c.caseBlind ? names.KBlind : names.KExact, c.step);
      p.Run();
    });
    rt::WindowRef w = d.waitWindow("Names");
    ASSERT_TRUE(w);
    // The click on the first row's first cell puts the focus on the list, so the typed keys reach
    // the locator.
    ASSERT_TRUE(d.click(w, LIST, 1, 1));
    ASSERT_TRUE(d.typeKeys(w, c.typed));
    // The selected row's first cell is clipped of its padding before it is compared with the
    // expected name.
    EXPECT_EQ(rt::CLIP(w.cell(LIST, w.getLong(LIST, rt::PROP_Selected), 1)), c.lands);
    ASSERT_TRUE(d.closeBox(w));
    ASSERT_TRUE(d.waitThreadEnd(thread));
    // The relation is closed and the file manager killed before the next case builds its own file.
    relate.Close();
    access.Kill();
  }
}

}  // namespace
