// Views given their filter and order as text, started at a key value, and
// the key and file properties that describe a key's components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/file.h"
#include "platform/rt/view.h"
#include "support/temp_folder.h"

namespace {

struct CodeRec {
  rt::Long Id;
  rt::String<3> Code;
  rt::String<10> Name;
  template <class D>
  void describe(D& d) {
    d("Id", Id)("Code", Code)("Name", Name);
  }
};

struct Codes : rt::FileOf<CodeRec> {
  Codes() : FileOf("CODES", rt::Driver::TopSpeed, rt::Create) { setName("codes.tps"); }
  // Case-insensitive, duplicates allowed: "ENU" and "eng" compare as different codes, while
  // differing case alone would not.
  rt::Key KCode{*this, "COD:KCode", {rec.Code}, rt::Dup | rt::NoCase};
  // Name descending, then Code ascending, with case kept.
  rt::Key KNameCode{*this, "COD:KNameCode", {rt::Descending(rec.Name), rec.Code}, rt::Dup};
};

class ViewProps : public TempFolderTest {
 protected:
  Codes f;
  // Adds five records with Ids 1 to 5; two of them share the name "English", with codes "ENU" and
  // "eng".
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(rt::OPEN(f));
    long id = 0;
    for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{
             {"deu", "German"}, {"ENU", "English"}, {"fra", "French"}, {"eng", "English"}, {"al", "Albanian"}}) {
      f.rec.Id = ++id;
      f.rec.Code = code;
      f.rec.Name = name;
      ASSERT_TRUE(rt::ADD(f));
    }
  }
  void TearDown() override {
    rt::CLOSE(f);
    TempFolderTest::TearDown();
  }
  // Reads the view to its end, collecting each record's Code with trailing spaces clipped.
  std::vector<std::string> walk(rt::View& v) {
    std::vector<std::string> out;
    while (rt::NEXT(v)) out.push_back(f.rec.Code.clip());
    return out;
  }
};

TEST_F(ViewProps, KeyAndFileDescribeTheComponents) {
  EXPECT_EQ(f.KNameCode.get(rt::PROP_Components), "2");
  EXPECT_EQ(f.KNameCode.get(rt::PROP_Ascending, 1), "0");
  EXPECT_EQ(f.KNameCode.get(rt::PROP_Ascending, 2), "1");
  // PROP_Field gives the component's field number as text, and the file's PROP_Label turns that
  // number into the field's label.
  EXPECT_EQ(f.get(rt::PROP_Label, std::stol(f.KNameCode.get(rt::PROP_Field, 1))), "COD:Name");
  EXPECT_EQ(f.get(rt::PROP_Label, std::stol(f.KNameCode.get(rt::PROP_Field, 2))), "COD:Code");
  // A component past the last one, and a field number past the record's three fields, both give an
  // empty answer.
  EXPECT_EQ(f.KNameCode.get(rt::PROP_Field, 3), "");
  EXPECT_EQ(f.get(rt::PROP_Label, 9), "");
}

TEST_F(ViewProps, TextOrderAndFilterGoThroughTheEvaluator) {
  rt::View v(f);
  // BIND makes the name COD:Name known to the evaluator that reads the order and filter texts.
  rt::BIND("COD:Name", f.rec.Name);
  v.set(rt::PROP_Order, "-COD:Name, +COD:Code");
  v.set(rt::PROP_Filter, "UPPER(COD:Name) <> 'ENGLISH'");
  EXPECT_EQ(v.get(rt::PROP_Order), "-COD:Name, +COD:Code");
  ASSERT_TRUE(rt::OPEN(v));
  rt::SET(v);
  // Names descending give German, French, English, English, Albanian; the filter drops both
  // "English" rows, leaving deu, fra, al.
  EXPECT_EQ(walk(v), (std::vector<std::string>{"deu", "fra", "al"}));
  rt::CLOSE(v);
  v.set(rt::PROP_Filter, "");
  v.set(rt::PROP_Order, "COD:Code");  // a key's order keeps its case rule
  ASSERT_TRUE(rt::OPEN(v));
  rt::SET(v);
  // Ignoring case, "eng" sorts before "ENU" because g comes before u.
  EXPECT_EQ(walk(v), (std::vector<std::string>{"al", "deu", "eng", "ENU", "fra"}));
  rt::UNBIND("COD:Name");
}

TEST_F(ViewProps, BadTextsAreRefusedAndSqlTextsKept) {
  rt::View v(f);
  v.set(rt::PROP_Filter, "UPPER(");
  EXPECT_EQ(rt::ERRORCODE(), 800);
  ASSERT_TRUE(rt::OPEN(v));
  rt::SET(v);
  EXPECT_FALSE(rt::NEXT(v));  // no record passes a filter that is no expression
  v.set(rt::PROP_Order, "+COD:Nothing");
  EXPECT_EQ(rt::ERRORCODE(), 800);
  // SQL texts are stored as given and read back unchanged.
  v.set(rt::PROP_SQLFilter, "(1=1)");
  v.set(rt::PROP_SQLOrder, "+A.CODE");
  EXPECT_EQ(v.get(rt::PROP_SQLFilter), "(1=1)");
  EXPECT_EQ(v.get(rt::PROP_SQLOrder), "+A.CODE");
}

TEST_F(ViewProps, SetFromTheKeyValueInTheBuffer) {
  rt::View v(f);
  v.order(f.KCode);
  ASSERT_TRUE(rt::OPEN(v));
  f.rec.Code = std::string("EN") + '\0';  // before every code that begins with "en", any case
  // SET with a key starts the walk from the key value now in the record buffer.
  rt::SET(v, f.KCode);
  // Under the case-insensitive key, "al" and "deu" sort before "EN" followed by a zero byte, so
  // the walk starts at "eng".
  EXPECT_EQ(walk(v), (std::vector<std::string>{"eng", "ENU", "fra"}));
}

}  // namespace
