// The import's handling of one logical line, without files: what each line
// adds, as lookup text, accelerator letter and entry type.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "strmgr/data/labelparserct.h"
#include "strmgr/procs/processes/importsource.h"

namespace {

struct Entry {
  std::string lookup, hotKey, type;
  // A defaulted comparison lets EXPECT_EQ compare whole vectors of entries field by field.
  bool operator==(const Entry&) const = default;
};
// gtest calls PrintTo to show an Entry in a failure message instead of its raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << "{\"" << e.lookup << "\", \"" << e.hotKey << "\", " << e.type << "}"; }

// Overrides storeEntry so that each entry the import produces is recorded in memory rather than
// written to a file. init runs in the constructor and kill in the destructor, so each Recording
// brackets one import session.
class Recording : public lm::SourceImport {
 public:
  explicit Recording(rt::Byte target = 1) : SourceImport(target) { init(); }
  ~Recording() override { kill(); }
  std::vector<Entry> entries;

 protected:
  // The hot-key letter is clipped before it is recorded, so a blank accelerator compares equal to
  // "".
  void storeEntry(std::string_view lookup, std::string_view hotKey, std::string_view type) override {
    entries.push_back({std::string(lookup), rt::CLIP(hotKey), std::string(type)});
  }
};

struct Case {
  const char* line;
  std::vector<Entry> entries;
};

// The same Recording handles every case, so user labels and flags set beforehand still apply,
// while clearing before each line leaves each case with only its own entries.
void check(Recording& r, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    r.entries.clear();
    r.takeLine(c.line);
    EXPECT_EQ(r.entries, c.entries);
  }
}

// The import's own built-in map block, read by the label parser: the 29
// labels with their entry types, in this order, each in its full field.
TEST(ImportLines, BuiltInLabelMapHoldsTheTwentyNineLabels) {
  const std::vector<std::pair<std::string, std::string>> want = {
      {"APPLICATION", "WinTitle"}, {"BUTTON", "Text"},     {"CHECK", "Text"},       {"COMBO", "Picture"},
      {"ENTRY", "Picture"},        {"EQUATE", "String"},   {"FORMAT", "String"},    {"FROM", "String"},
      {"GROUP", "Text"},           {"HLP", "HelpItem"},    {"ICON", "String"},      {"IMAGE", "String"},
      {"ITEM", "MenuItem"},        {"MENU", "Menu"},       {"MERGE", "String"},     {"MERGESTRING", "String"},
      {"MESSAGE", "String"},       {"MSG", "Message"},     {"OPTION", "String"},    {"PROMPT", "Text"},
      {"PSTRING", "String"},       {"RADIO", "Text"},      {"SPIN", "Picture"},     {"STRING", "String"},
      {"TAB", "Text"},             {"TIP", "ToolTip"},     {"TRANSLATESTRING", "String"},
      {"WALLPAPER", "String"},     {"WINDOW", "WinTitle"},
  };
  // The raw map block has a fixed total size, which is checked before the parser reads it.
  EXPECT_EQ(lm::builtInLabelMap().size(), 402u);
  lm::LABELPARSERCT p;
  p.INIT(0);
  p.ADDLABELS(lm::builtInLabelMap());
  std::vector<std::pair<std::string, std::string>> got;
  // Labels are numbered from 1 up to GETLABELCOUNT, and each one is clipped before it is compared.
  for (long n = 1; n <= p.GETLABELCOUNT(); ++n) got.emplace_back(rt::CLIP(p.GETLABEL(n)), rt::CLIP(p.GETLABELTYPE(n)));
  EXPECT_EQ(got, want);
  // Unclipped, the label field is 80 characters wide and the type field 10.
  EXPECT_EQ(p.GETLABEL(1).size(), 80u);
  EXPECT_EQ(p.GETLABELTYPE(1).size(), 10u);
  p.KILL();
}

TEST(ImportLines, LabelsGiveTypesAndAccelerators) {
  Recording r;
  r.ExtractHotKeys = true;
  // PictureFlag is still false here, so applyPictureFlag leaves picture texts out; that is why the
  // ENTRY and COMBO/SPIN lines give no entries.
  r.applyPictureFlag();
  // The expected order is the order in which storeEntry is called, which is not always the order
  // in the line: MSG comes before TIP, and ITEM before MENU. A TIP keeps its "&" and gets no
  // letter.
  check(r, {
               {"PROMPT('&Name:'),USE(?P)", {{"Name:", "N", "Text"}}},
               {"BUTTON('&OK'),TIP('Save &it'),MSG('Saves & closes')",
                {{"OK", "O", "Text"}, {"Saves & closes", "", "Message"}, {"Save &it", "", "ToolTip"}}},
               {"MENU('&File') ITEM('E&xit')", {{"Exit", "x", "MenuItem"}, {"File", "F", "Menu"}}},
               {"W  WINDOW('Customer Details'),AT(,,240,150)", {{"Customer Details", "", "WinTitle"}}},
               {"MESSAGE('Save?','Caption',ICON:Question)", {{"Save?", "", "String"}, {"Caption", "", "String"}}},
               {"TIP('Don''t stop')", {{"Don't stop", "", "ToolTip"}}},
               {"ENTRY(@n10.2),USE(x)", {}},
               {"COMBO('@s20'),SPIN('@n3')", {}},
               {"X = 'not a label'", {}},
           });
  Recording plain;  // without hot-key extraction the "&" stays
  check(plain, {{"PROMPT('&Name:')", {{"&Name:", "", "Text"}}}});
}

TEST(ImportLines, FromListsAndFormatStrings) {
  Recording r;
  r.applyPictureFlag();
  const char* format = "FORMAT('80L(2)|M~Name~@s20@50R(2)|M~Total~@n10.2@')";
  // FROM lists give one entry per item, stored last first, and skip the "#" values. A single item
  // gives nothing, "||" keeps the text whole, and a trailing "|" adds no blank item.
  check(r, {
               {"FROM('Mr|#1|Mrs|#2|Ms')", {{"Ms", "", "String"}, {"Mrs", "", "String"}, {"Mr", "", "String"}}},
               {"FROM('A||B')", {{"A||B", "", "String"}}},
               {"FROM('Single')", {}},
               {"FROM('A|B|')", {{"B", "", "String"}, {"A", "", "String"}}},
               {format, {{"Name", "", "LBoxFmt"}, {"Total", "", "LBoxFmt"}}},
               // A header with an apostrophe stays one header.
               {"FORMAT('20L~Don''t~@s20@')", {{"Don't", "", "LBoxFmt"}}},
           });
  Recording pictures;
  // PictureFlag only takes effect once applyPictureFlag is called, after which FORMAT pictures and
  // COMBO/SPIN texts become "Picture" entries.
  pictures.PictureFlag = true;
  pictures.applyPictureFlag();
  check(pictures, {
                      {format, {{"Name", "", "LBoxFmt"}, {"Total", "", "LBoxFmt"}, {"@n10.2", "", "Picture"}}},
                      {"COMBO('@s20'),SPIN('@n3')", {{"@s20", "", "Picture"}, {"@n3", "", "Picture"}}},
                  });
}

TEST(ImportLines, CharacterCodesAndRepeatCounts) {
  Recording r;
  const std::string dashes255(255, '-');
  // "-{20}" repeats the character before it 20 times, and "{5}" with nothing before it stays
  // literal. For "<321>", 321 − 256 = 65 keeps the low byte, giving "A".
  check(r, {
               {"STRING('Line<13,10>Next')", {{"Line\r\nNext", "", "String"}}},
               {"STRING('<65>')", {{"A", "", "String"}}},
               // The file holds the text the program shows: "<<" and "{{" are "<" and "{".
               {"STRING('a<<b')", {{"a<b", "", "String"}}},
               {"STRING('{{')", {{"{", "", "String"}}},
               {"STRING('<x>')", {{"<x>", "", "String"}}},
               // "<<" is a plain "<": what follows is no character code.
               {"STRING('<<65>')", {{"<65>", "", "String"}}},
               {"STRING('<<<66>')", {{"<B", "", "String"}}},
               {"STRING('<321>')", {{"A", "", "String"}}},  // the low byte
               {"STRING('-{20}')", {{std::string(20, '-'), "", "String"}}},
               {"STRING('{5}')", {{"{5}", "", "String"}}},
               {"STRING('A{3}B')", {{"AAAB", "", "String"}}},
               {"STRING('x-{0}y')", {{"xy", "", "String"}}},
               {"STRING('a{{3}')", {{"a{3}", "", "String"}}},
               {"STRING('<123>3}')", {{"{3}", "", "String"}}},  // a code's "{" opens no count
               {"STRING('a{x}')", {{"a{x}", "", "String"}}},
               // A repeated "}" may close an earlier count.
               {"STRING('x{1}{3}')", {{"x}}", "", "String"}}},
               // Blank once decoded: no entry.
               {"STRING('-{0}')", {}},
               {"STRING('<32>')", {}},
               // Huge counts are bounded by the field.
               {"STRING('-{99999999999999999999999}')", {{dashes255, "", "String"}}},
               {"STRING('<9999999999999999999999999999999999>')", {{std::string(1, '\xFF'), "", "String"}}},
           });
}

TEST(ImportLines, UserLabelsToolbarFileAndStringTarget) {
  Recording r;
  // The second argument is the label's flag: with 1, as for TIP, the label's texts are not
  // imported. An empty type keeps the label's existing one.
  r.takeUserLabel("MyLabel", 0, "Text");
  r.takeUserLabel("TIP", 1, "");
  r.takeUserLabel("MSG", 0, "ToolTip");  // an existing label takes the new type
  check(r, {
               {"MYLABEL('Hello')", {{"Hello", "", "Text"}}},
               {"TIP('Not imported')", {}},
               {"MSG('Now a tip')", {{"Now a tip", "", "ToolTip"}}},
           });
  Recording toolbar;
  // With ToolbarFile set, PSTRING and BUTTON texts are both stored as "ToolTip", and here the "&"
  // stays in the text.
  toolbar.ToolbarFile = true;
  check(toolbar, {{"PSTRING('Insert'),BUTTON('&Go')", {{"&Go", "", "ToolTip"}, {"Insert", "", "ToolTip"}}}});
  // The string file takes plain texts: repeat counts, but no codes or accelerators.
  Recording strings(2);
  strings.ExtractHotKeys = true;
  check(strings, {{"BUTTON('&A<65>-{3}')", {{"&A<65>---", "", "Text"}}}});
  // Target 3 stores nothing, even for a line that targets 1 and 2 would import.
  Recording none(3);
  check(none, {{"BUTTON('&A')", {}}});
}

}  // namespace
