// The conversions as procedures: each runs on a thread of its own, as the
// dispatcher starts them, and walks its source on its progress window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/driver.h"
#include "strmgr/convert/convert_fixture.h"

namespace {

class Procedures : public ConvertTest {
 protected:
  Procedures() { ownDataFiles = false; }
  // Runs one procedure on its own thread and waits for its end.
  void onThread(const char* name, const std::function<void()>& procedure) {
    long t = driver.start(name, procedure);
    EXPECT_TRUE(driver.waitThreadEnd(t)) << name;
  }
  rt::TestDriver driver;
};

TEST_F(Procedures, EachConversionRunsOnItsProgressWindow) {
  runLoaded([&] {
    addEntries({{"Save", "S", "Sichern", "S", "Text"}, {"@d6", "", "", "", "Picture"}});
    onThread("PRO:TypTo", [] { lm::PRO_TypTo("G", "3"); });
    EXPECT_EQ(lines(dir + "/group.trn").size(), 7u);

    lm::G_STRINGS = dir + "/from_trn.str";
    onThread("PRO:GrpTo", [] { lm::PRO_GRPTO("", "2", "2"); });
    EXPECT_EQ(strings(), (std::vector<std::pair<std::string, std::string>>{{"&Save", "&Sichern"}, {"@d6", ""}}));

    lm::G_LANGFILE = dir + "/from_str.ltf";
    onThread("PRO:StrTo", [] { lm::PRO_StrTo("", "1"); });
    EXPECT_EQ(entries(),
              (std::vector<Entry>{{"&Save", "", "&Sichern", "", "String"}, {"@d6", "", "", "", "Picture"}}));

    // Named relative to the test's folder, so that the names fit the records'
    // fields however long the folder is.
    writeFile("list.tlf", "Text=&Open\r\nfree text\r\nBogus=1\r\n");
    const std::string list = "list.tlf", langFile = "from_str.ltf";
    onThread("PRO:SouP", [&] {
      lm::FILELIST->rec.FILENAME = list;
      lm::PROJECTS->rec.RESOURCEFILENAME = langFile;
      lm::PRO_SouP();
    });
    EXPECT_EQ(entries().at(2), (Entry{"Open", "O", "", "", "Text"}));
    EXPECT_TRUE(messages().empty()) << "a line of another type is ignored without a word";
  });
}

}  // namespace
