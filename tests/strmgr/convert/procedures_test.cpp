// The conversions as procedures: each walks its source on its progress window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "strmgr/convert/convert_fixture.h"

namespace {

class Procedures : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    rt::setClock(std::make_shared<rt::ManualClock>());
  }
  void TearDown() override {
    rt::setClock(nullptr);
    ConvertTest::TearDown();
  }
};

TEST_F(Procedures, EachConversionRunsOnItsProgressWindow) {
  addEntries({{"Save", "S", "Sichern", "S", "Text"}, {"@d6", "", "", "", "Picture"}});
  lm::PRO_TypTo("G", "3");
  EXPECT_EQ(lines(dir + "/group.trn").size(), 7u);

  lm::G_STRINGS = dir + "/from_trn.str";
  lm::PRO_GRPTO("", "2", "2");
  EXPECT_EQ(strings(), (std::vector<std::pair<std::string, std::string>>{{"&Save", "&Sichern"}, {"@d6", ""}}));

  lm::G_LANGFILE = dir + "/from_str.ltf";
  lm::PRO_StrTo("", "1");
  EXPECT_EQ(entries(), (std::vector<Entry>{{"&Save", "", "&Sichern", "", "String"}, {"@d6", "", "", "", "Picture"}}));

  writeFile(dir + "/list.tlf", "Text=&Open\r\nfree text\r\nBogus=1\r\n");
  lm::FILELIST->rec.FILENAME = dir + "/list.tlf";
  lm::PROJECTS->rec.RESOURCEFILENAME = dir + "/from_str.ltf";
  lm::PRO_SouP();
  EXPECT_EQ(entries().at(2), (Entry{"Open", "O", "", "", "Text"}));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("Line 3: \"Bogus\" is not an entry type"), std::string::npos) << messages()[0];
}

}  // namespace
