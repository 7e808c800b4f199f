// The picture-bound engines: a date, time or number picture that the
// translation table does not hold is rewritten by the bound locale picture
// translator, and is then not collected as not found.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/rt/window.h"
#include "translation/lmstrpicct.h"
#include "translation/lmtyppicct.h"
#include "translation/typct_fixture.h"

using lm::LMPICCT;
namespace picflag = lm::picflag;

namespace {

using lm::entrytype::Message;
using lm::entrytype::Picture;
using lm::entrytype::String;

TEST(PictureBound, WhichTextsArePictures) {
  struct Case {
    const char* text;
    lm::BYTE picture;
  } cases[] = {
      // clang-format off
      {"@D2", 1}, {"@d6B", 1}, {"@t3", 1}, {"@N-10.2", 1}, {"@n10.2", 1},
      {"D@x", 1}, {"t@", 1},  // pairs that straddle two kinds in "@D@T@N"
      {"N@", 0}, {"@S20", 0}, {"@P##P", 0}, {"@", 0}, {"D", 0}, {"Date", 0}, {" @D2", 0},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(lm::isLocalePicture(c.text), c.picture) << c.text;
}

// For each engine: adding an entry's picture (type Picture in the typed
// engine), whether a text was collected as not found (as type String), and
// how many were.
void addPicture(lm::LMSTRPICCT& e, std::string_view source, std::string_view replacement) {
  e.ADDTRANSLATION(source, replacement);
}
void addPicture(lm::LMTYPPICCT& e, std::string_view source, std::string_view replacement) {
  e.ADDTRANSLATION("Picture", source, "", replacement, "");
}
bool collected(lm::LMSTRPICCT& e, std::string_view text) { return e.NOTFOUNDQ->contains(text); }
bool collected(lm::LMTYPPICCT& e, std::string_view text) { return e.NFQ->contains(text); }
long collectedCount(lm::LMSTRPICCT& e) { return e.NOTFOUNDQ->RECORDS(); }
long collectedCount(lm::LMTYPPICCT& e) { return e.NFQ->RECORDS(); }

template <class Engine>
class BothEngines : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(german_.INIT(1031, 0, 0), 1);
    e_.INIT(std::nullopt, std::nullopt, 0);
    e_.SETFLAGS(lm::flag::Export);  // collect, with no file to export to
    e_.ADDTRANSLATION("@D2", "@D10");
    e_.ADDTRANSLATION("Date", "Datum");
  }
  void TearDown() override { e_.KILL(); }
  LMPICCT german_;
  Engine e_;
};
using Engines = testing::Types<lm::LMSTRPICCT, lm::LMTYPPICCT>;
TYPED_TEST_SUITE(BothEngines, Engines);

TYPED_TEST(BothEngines, UnfoundPicturesComeFromTheBoundLocale) {
  auto& e = this->e_;
  LMPICCT& german = this->german_;
  ASSERT_EQ(german.TRANSLATEPICTURE("@D1"), "@D5.");

  // Unbound, the engine is its base class: a picture is a text like any other.
  EXPECT_EQ(e.ISPICTURE("@D1"), 0);
  EXPECT_EQ(e.TRANSLATESTRING("@D1"), "@D1");
  EXPECT_TRUE(collected(e, "@D1"));
  EXPECT_EQ(e.TRANSLATEPICTURE("@D2"), "@D10") << "a picture on its own is looked up as a text";

  // Bound to a locale translator that never loaded a locale: pictures pass
  // unchanged, but as pictures, so they are not collected.
  LMPICCT unloaded;
  e.SETPICTURECLASS(unloaded);
  EXPECT_EQ(e.TRANSLATESTRING("@D6 "), "@D6");
  EXPECT_FALSE(collected(e, "@D6"));

  e.SETPICTURECLASS(german);
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"@D2", "@D10"},                          // the table's entry wins; the locale is not asked
      {"@D1", german.TRANSLATEPICTURE("@D1")},  // already collected while unbound: asked all the same
      {"@d2", german.TRANSLATEPICTURE("@d2")},  // the table's key is case-sensitive, the picture test is not
      {"@T3", german.TRANSLATEPICTURE("@T3")},
      {"@n-10.2  ", german.TRANSLATEPICTURE("@n-10.2")},  // even a message that begins like a number picture
      {"@S20", "@S20"},
      {"Date", "Datum"},
      {"Time", "Time"},
  };
  for (const auto& c : cases) EXPECT_EQ(e.TRANSLATESTRING(c.text), c.expected) << c.text;
  for (const char* text : {"@d2", "@T3", "@n-10.2"}) EXPECT_FALSE(collected(e, text)) << text;
  for (const char* text : {"@S20", "Time"}) EXPECT_TRUE(collected(e, text)) << text;

  // The locale translator's own default options apply.
  german.SETENTRYFLAGS(picflag::TwoDigitYear);
  EXPECT_EQ(e.TRANSLATESTRING("@D6"), "@D5.");
  EXPECT_EQ(e.TRANSLATEPICTURE("@D6"), "@D5.");

  // Switched off, pictures pass untouched; KILL leaves the binding.
  e.SETFLAGS(lm::flag::Off);
  EXPECT_EQ(e.TRANSLATEPICTURE("@D6 "), "@D6 ");
  EXPECT_EQ(e.TRANSLATESTRING("@D6"), "@D6");
  e.KILL();
  EXPECT_EQ(e.PC.load(), &german);
}

// An entry's picture, a list's picture column and a spin box's picture reach
// the locale through the window walk; string pictures are never looked up.
TYPED_TEST(BothEngines, WindowPicturesAreTranslated) {
  auto& e = this->e_;
  addPicture(e, "@D2", "@D10");
  e.SETPICTURECLASS(this->german_);
  long born = 0, died = 0, amount = 0;
  rt::String<20> name;
  enum { Born = 1, Died, Name, Amount, Dates };
  rt::Window w(rt::WINDOW("Dates").controls({
      rt::ENTRY(Born, "@D2").use(born),
      rt::ENTRY(Died, "@d1").use(died),
      rt::ENTRY(Name, "@s20").use(name),
      rt::SPIN(Amount, "@n10.2").use(amount),
      rt::LIST(Dates).format("40L(2)|M~Born~@d1@"),
  }));
  e.TRANSLATE(&w);
  // An entry gives its picture without the "@"; a spin box with it.
  EXPECT_EQ(w.get(Born, rt::PROP_Text), "D10");
  EXPECT_EQ(w.get(Died, rt::PROP_Text), "D5.");
  EXPECT_EQ(w.get(Name, rt::PROP_Text), "s20");
  EXPECT_EQ(w.get(Amount, rt::PROP_Text), "@N10.`2");
  EXPECT_EQ(w.get(Dates, rt::PROP_Format), "40L(2)|M~Born~@D5.@");
  EXPECT_EQ(collectedCount(e), 2) << "the title and the header, no picture";
}

// The typed engine on a language file: the file's Picture entry wins over
// the locale, and only texts that are neither found nor pictures are
// written back into the file.
using TypedPictureFile = Typct;

TEST_F(TypedPictureFile, FileEntryWinsAndLocalePicturesAreNotExported) {
  writeTyp("de.ltf", {{"@d2", "", "@d6", "", "Picture"}});
  LMPICCT german;
  ASSERT_EQ(german.INIT(1031, 0, 0), 1);
  lm::LMTYPPICCT e;
  e.INIT("de.ltf", std::nullopt, 7);
  e.SETPICTURECLASS(german);
  EXPECT_EQ(e.TRANSLATESTRING("@d2", Picture), "@d6");
  EXPECT_EQ(e.TRANSLATEFMTPICTURE("@d2"), "@d6");
  EXPECT_EQ(e.TRANSLATESTRING("@d2", String), "@D6.") << "the entry is of type Picture only";
  EXPECT_EQ(e.TRANSLATESTRING("@d1", Picture), "@D5.");
  EXPECT_EQ(e.TRANSLATESTRING("@n10.2", Message), "@N10.`2");
  EXPECT_EQ(e.TRANSLATESTRING("Born", String), "Born");
  e.KILL();
  EXPECT_EQ(readTyp("de.ltf"), (Recs{{"@d2", "", "@d6", "", "Picture"}, {"Born", "", "", "", "String"}}));
}

}  // namespace
