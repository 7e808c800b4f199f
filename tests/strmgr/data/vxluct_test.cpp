// The lookup entry's set-up: its flags, its SQL order built from the key,
// the SQL filter's default, and how it opens over a form's stored value.
#include <gtest/gtest.h>

#include "platform/rt/equates.h"
#include "platform/rt/file.h"
#include "platform/rt/view.h"
#include "strmgr/data/vxluct.h"
#include "support/temp_folder.h"

namespace {

// A record of three fields, each described to the file layer by its name.
struct ItemRec {
  rt::Long Id;
  rt::String<10> Name;
  rt::String<10> Kind;
  template <class D>
  void describe(D& d) {
    d("Id", Id)("Name", Name)("Kind", Kind);
  }
};

struct Items : rt::FileOf<ItemRec> {
  Items() : FileOf("ITEMS", rt::Driver::TopSpeed, rt::Create) { setName("items.tps"); }
  // Case-insensitive key on Name: "alpha" finds "Alpha".
  rt::Key KName{*this, "ITM:KName", {rec.Name}, rt::NoCase};
  // Kind descending, then Name ascending; duplicates allowed.
  rt::Key KKindName{*this, "ITM:KKindName", {rt::Descending(rec.Kind), rec.Name}, rt::Dup};
  rt::Key KId{*this, "ITM:KId", {rec.Id}, rt::Primary};
};

class LookupSetUp : public TempFolderTest {
 protected:
  Items f;
  rt::View view{f};
  rt::String<10> screen, kind;
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(rt::OPEN(f));
    long id = 0;
    // Two records: Alpha of kind A with id 1, Beta of kind B with id 2.
    for (auto [name, k] : std::vector<std::pair<const char*, const char*>>{{"Alpha", "A"}, {"Beta", "B"}}) {
      f.rec.Id = ++id;
      f.rec.Name = name;
      f.rec.Kind = k;
      ASSERT_TRUE(rt::ADD(f));
    }
  }
  void TearDown() override {
    rt::CLOSE(view);
    rt::CLOSE(f);
    TempFolderTest::TearDown();
  }
};

TEST_F(LookupSetUp, FlagsSetTheEntrysRules) {
  struct Case {
    std::optional<unsigned long> flags;
    rt::BYTE required, popup, beep;
    unsigned sound;
  } cases[] = {{std::nullopt, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {0x81A, 1, 1, 1, 0}, {0x21, 0, 0, 1, 0x10}};
  for (const auto& c : cases) {
    lm::VXLUCT lu;
    lu.INIT(0, rt::AnyRef(screen), rt::AnyRef(f.rec.Name), view, f, f.KName, std::nullopt, std::nullopt, nullptr,
            std::nullopt, c.flags, 0, 1);
    EXPECT_EQ(lu.ISREQUIRED, c.required);
    EXPECT_EQ(lu.POPUPONERROR, c.popup);
    EXPECT_EQ(lu.ISBEEP, c.beep);
    EXPECT_EQ(lu.BEEPCHOICE, c.sound);
  }
}

TEST_F(LookupSetUp, SqlModeOrdersByTheKeyAndFiltersEverythingByDefault) {
  lm::VXLUCT lu;
  lu.INIT(0, rt::AnyRef(screen), rt::AnyRef(f.rec.Name), view, f, f.KKindName, std::nullopt, std::nullopt, nullptr,
          std::nullopt, 0x40000, 0, 1);
  // The order string comes from the key's fields: "-" for descending Kind, "+" for ascending Name.
  lu.KEYTOORDER();
  EXPECT_EQ(lu.LOOKUPORDER, "-ITM:Kind,+ITM:Name");
  // An empty filter becomes "(1=1)", which lets every record through.
  lu.SETFILTER("", "");
  EXPECT_EQ(view.get(rt::PROP_SQLFilter), "(1=1)");
  lu.SETFILE();
  EXPECT_EQ(view.get(rt::PROP_Order), "-ITM:Kind,+ITM:Name");
  // NEXT returns 0 when it reads a record. The first one is Beta, because kind B comes before A
  // when descending.
  ASSERT_EQ(lu.NEXT(), 0);
  EXPECT_EQ(f.rec.Name.clip(), "Beta");  // the kinds descending
}

TEST_F(LookupSetUp, OpeningOnAStoredValue) {
  struct Case {
    long request;
    unsigned long flags;
    const char* stored;
    const char* shown;  // the screen field afterwards
    const char* kind;   // the form's field filled from the record
    rt::BYTE blank;
  } cases[] = {
      {2, 0x18, "alpha", "Alpha", "A", 0},     // found as the key compares, case ignored
      {2, 0x18, "Gamma", "Gamma", "old", 0},   // not found: the form's fields stay
      {1, 0x818, "Beta", "Beta", "", 0},       // insert starting empty clears the pairs
      {0, 0x19, "Gamma", "Gamma", "", 0},      // optional, not found: the text stays
      {0, 0x18, "", "", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Closed first, so each case's OPEN starts on a closed view.
    rt::CLOSE(view);
    screen = c.stored;
    // Reset each case, so a case that leaves the form's fields alone still shows "old".
    kind = "old";
    lm::VXLUCT lu;
    lu.INIT(c.request, rt::AnyRef(screen), rt::AnyRef(f.rec.Name), view, f, f.KName, std::nullopt, std::nullopt,
            nullptr, std::nullopt, c.flags, 0, 1);
    // Pairs the record's Kind with the form's kind field; OPEN fills or clears it from the
    // looked-up record.
    lu.ADDDISPLAY(rt::AnyRef(f.rec.Kind), rt::AnyRef(kind), 0, 0);
    lu.OPEN();
    EXPECT_EQ(screen.clip(), c.shown);
    EXPECT_EQ(kind.clip(), c.kind);
    // ISBLANK is 1 only in the last case, where the stored value is empty.
    EXPECT_EQ(lu.ISBLANK, c.blank);
  }
}

}  // namespace
