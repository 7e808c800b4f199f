// List formats, FROM lists, masks, MERGE and the key rebuild of the string translator.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/file.h"
#include "support/temp_folder.h"
#include "translation/lmstr.h"
#include "translation/lmstrct.h"

namespace {

// An engine that notes every text it is asked to look up.
class Noting : public lm::LMSTRCT {
 public:
  // Every text passed to TRANSLATESTRING, in call order, including empty ones. Each case clears it
  // first.
  std::vector<std::string> asked;
  // The texts are recorded, then the lookup goes to the base class, so results still come from the
  // table built in SetUp. This only sees calls that go through the virtual.
  std::string TRANSLATESTRING(std::string_view text) override {
    asked.emplace_back(text);
    return LMSTRCT::TRANSLATESTRING(text);
  }
};

class Structured : public testing::Test {
 protected:
  void SetUp() override {
    e.INIT(std::nullopt, std::nullopt, 0);
    // The entries mapped to "WRONG" are texts that must never be looked up. If one were
    // translated, "WRONG" would appear in the output.
    for (const auto& [s, r] : std::vector<std::pair<std::string, std::string>>{
             {"Name", "Nom"}, {"Date", "Date de commande"}, {"@d2", "@d6"}, {"@s20", "WRONG"},
             {"Open", "Ouvrir"}, {"Mr.", "M."}, {"Mrs.", "Mme"}, {"Male", "Homme"}, {"Female", "Femme"},
             {"#M", "WRONG"}, {"A||B", "A ou B"}, {"C", "Ce"}, {"Text Files", "Fichiers texte"},
             {"All Files", "Tous les fichiers"}, {"*.TXT", "WRONG"}, {"Error: %1", "Erreur : %1"},
             {"Copy %1 to %2", "Vers %2, copier %1"}, {"Done %1", "Fini"}})
      e.ADDTRANSLATION(s, r);
  }
  void TearDown() override { e.KILL(); }
  Noting e;
};

// asked is the exact lookup sequence expected, checked alongside the output.
struct Case {
  std::string in, out;
  std::vector<std::string> asked;
};

TEST_F(Structured, FormatHeadersAndPicturesAreLookedUpPicturesFirst) {
  const std::string longFormat = std::string(2100, '1') + "~Name~";
  // In the first row, the picture "@d2" is looked up before the headers "Name" and "Date". An
  // empty header is still looked up as "". Trailing blanks are dropped, and an all-blank format
  // becomes "".
  const Case cases[] = {
      {"80L(2)|M~Name~@s20@60R(2)|M~Date~@d2@", "80L(2)|M~Nom~@s20@60R(2)|M~Date de commande~@d6@",
       {"@d2", "Name", "Date"}},
      {"20L~~@d2@  ", "20L~~@d6@", {"@d2", ""}},                      // an empty header stays empty
      {"20L@s20@30L@S5@", "20L@s20@30L@S5@", {}},                     // string pictures are never looked up
      {"20L~Name~30L~Open", "20L~Nom~30L~Open", {"Name"}},            // the unpaired last part stays
      {"20L@d2@30L@d2", "20L@d6@30L@d2", {"@d2"}},
      {longFormat, std::string(2000, '1'), {}},                       // cut at 2000 before anything is done
      {"   ", "", {}},
  };
  for (const auto& c : cases) {
    e.asked.clear();
    EXPECT_EQ(e.TRANSLATEFORMAT(c.in), c.out) << c.in.substr(0, 60);
    EXPECT_EQ(e.asked, c.asked) << c.in.substr(0, 60);
  }
  // With the Off flag, nothing is translated, but trailing blanks are still cut.
  e.SETFLAGS(lm::flag::Off);
  EXPECT_EQ(e.TRANSLATEFORMAT("20L~Name~  "), "20L~Name~");
}

TEST_F(Structured, FromListItemsAreLookedUpAndValuesAndBarsStay) {
  // Items are looked up from last to first. Values starting with "#" stay as they are. A doubled
  // bar is part of the item, so "Open|||C" looks up "Open||" and then "C".
  const Case cases[] = {
      {"Mr.|Mrs.|Ms.", "M.|Mme|Ms.", {"Ms.", "Mrs.", "Mr."}},  // last to first
      {"Male|#M|Female|#F", "Homme|#M|Femme|#F", {"Female", "Male"}},
      {"A||B|C", "A ou B|Ce", {"C", "A||B"}},
      {"|Open", "|Ouvrir", {"Open"}},
      {"Open|", "Ouvrir|", {"Open"}},
      {"Open|||C", "Open|||Ce", {"C", "Open||"}},  // a doubled bar, then a separator
      {"Open", "Open", {}},                        // no bar: not looked up as a whole
  };
  for (const auto& c : cases) {
    e.asked.clear();
    EXPECT_EQ(e.TRANSLATEFROM(c.in), c.out) << c.in;
    EXPECT_EQ(e.asked, c.asked) << c.in;
  }
}

TEST_F(Structured, MaskDescriptionsAreLookedUpAndPatternsStay) {
  // Descriptions are at the odd positions and are translated; patterns at the even positions are
  // kept. A trailing pattern may be missing. All-blank text comes back with its blanks.
  const Case cases[] = {
      {"Text Files|*.TXT|All Files|*.*  ", "Fichiers texte|*.TXT|Tous les fichiers|*.*", {"Text Files", "All Files"}},
      {"Text Files|*.TXT|All Files", "Fichiers texte|*.TXT|Tous les fichiers", {"Text Files", "All Files"}},
      {"Text Files", "Fichiers texte", {"Text Files"}},
      {"  ", "  ", {}},
  };
  for (const auto& c : cases) {
    e.asked.clear();
    EXPECT_EQ(e.TRANSLATEMASK(c.in), c.out) << c.in;
    EXPECT_EQ(e.asked, c.asked) << c.in;
  }
  // A translation of 1100 characters is cut to 1024 in the mask result.
  e.ADDTRANSLATION("Long", std::string(1100, 'L'));
  EXPECT_EQ(e.TRANSLATEMASK("Long|*.x"), std::string(1024, 'L'));
}

TEST_F(Structured, MergeFillsTheFirstOfEachPlaceholderAfterTranslating) {
  using V = std::optional<std::string>;
  struct MergeCase {
    std::string text;
    V p1, p2, p3, p4;
    std::string out;
  } cases[] = {
      {"Error: %1", "disk full  ", {}, {}, {}, "Erreur : disk full"},
      {"Copy %1 to %2", "a.txt", "b", {}, {}, "Vers b, copier a.txt"},
      {"Done %1", "x", {}, {}, {}, "Fini"},                    // values are not appended
      {"%1 and %1", "a", {}, {}, {}, "a and %1"},              // only the first is filled
      {"%1%2", "x%2", "y", {}, {}, "xy%2"},                    // a value may bring a later placeholder
      {"<%1|%2|%3|%4|%5>", {}, {}, {}, {}, "<||||%5>"},        // omitted values remove; %5 is never filled
      {"%4%3%2%1", "1", "2", "3", "4", "4321"},
      {"%1 end", std::string(300, 'v'), {}, {}, {}, std::string(255, 'v')},
  };
  for (const auto& c : cases) EXPECT_EQ(e.MERGE(c.text, c.p1, c.p2, c.p3, c.p4), c.out) << c.text;
}

// Counts the key rebuilds made on a file.
class BuildCounter : public rt::FileCallback {
 public:
  int builds = 0;
  // Only Build operations are counted. Returning true from both hooks lets every operation go
  // ahead as far as the tests rely on.
  bool FUNCTIONCALLED(long op, const rt::CallbackParams&, std::string&, std::string&) override {
    if (op == rt::fileop::Build) ++builds;
    return true;
  }
  bool FUNCTIONDONE(long, const rt::CallbackParams&, std::string&, std::string&) override { return true; }
};

class Rebuild : public TempFolderTest {};

TEST_F(Rebuild, EachFileIsRebuiltOnceAndLeftClosed) {
  // The engine's file for this thread is the one whose builds are counted.
  lm::LMStr::File& file = lm::LMStr::files().thread().FILE;
  BuildCounter onFile, onOther;
  rt::CALLBACK(file, &onFile);
  lm::LMSTRCT e;
  e.INIT("fr.STR", std::nullopt, lm::flag::Load | lm::flag::Export);  // unfound texts go into fr.STR itself
  e.BUILD();
  EXPECT_EQ(onFile.builds, 1);
  EXPECT_EQ(rt::NAME(file), "fr.STR");

  lm::LMStr::File other;
  other.setName("unfound.STR");
  ASSERT_TRUE(rt::CREATE(other));
  rt::CALLBACK(other, &onOther);
  // Once unfound texts go to a separate file, one BUILD rebuilds both files, each exactly once.
  e.SETEXPORTFILE_FILE(other, other.rec.SOURCE);
  e.BUILD();
  EXPECT_EQ(onFile.builds, 2);
  EXPECT_EQ(onOther.builds, 1);
  // Opening other with DenyAll succeeds only because BUILD did not keep the file open.
  EXPECT_TRUE(rt::OPEN(other, rt::access::ReadOnly | rt::access::DenyAll)) << "BUILD left it open";
  rt::CLOSE(other);
  rt::CALLBACK(file, &onFile, true);
  rt::CALLBACK(other, &onOther, true);
  e.KILL();
}

}  // namespace
