#include "strmgr/data/vxmergect.h"

#include <gtest/gtest.h>

#include "platform/rt/evaluate.h"
#include "support/temp_folder.h"

namespace {

class Merge : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    m.INIT();
    rt::BIND("CUS:Name", name);
    rt::BIND("CUS:Town", town);
  }
  void TearDown() override {
    m.KILL();
    rt::UNBIND("CUS:Name");
    rt::UNBIND("CUS:Town");
    TempFolderTest::TearDown();
  }
  std::string merge(std::string_view text) {
    rt::String<60> t;
    t = text;
    m.MERGE(t);
    return t.clip();
  }
  lm::VXMERGECT m;
  rt::String<20> name, town;
};

TEST_F(Merge, FieldsInBracesAreFilledAndEverythingElseStays) {
  name = "Smith";
  town = "Leeds";
  m.ADDEXPRESSION("name", "CUS:Name");
  m.ADDEXPRESSION("TOWN", "CUS:Town");
  m.ADDEXPRESSION("blank", "");
  m.ADDEXPRESSION("Name", "'ignored'");  // a repeat keeps the first expression
  struct Case {
    const char* text;
    const char* merged;
  } cases[] = {
      {"Dear {name},", "Dear Smith,"},
      {"{Name} of {town}", "Smith of Leeds"},
      {"{other} {name}", "{other} Smith"},
      {"{blank}!", "{blank}!"},
      {"name{x}", "name{x}"},             // a plain word equal to a token name stays
      {"X{name}Y{TOWN}", "XSmithYLeeds"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(merge(c.text), c.merged) << c.text;
  EXPECT_EQ(m.EXPRESSIONQ->RECORDS(), 3);

  // The result is cut to the variable's length.
  name = std::string(20, 'n');
  rt::String<10> shortText;
  shortText = "Hi {name}!";
  m.MERGE(shortText);
  EXPECT_EQ(shortText.str(), "Hi nnnnnnn");
}

TEST_F(Merge, AnEmptyListLeavesTheTextAlone) {
  EXPECT_EQ(merge("Dear {name},"), "Dear {name},");
}

}  // namespace
