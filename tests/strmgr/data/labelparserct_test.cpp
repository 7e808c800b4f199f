#include "strmgr/data/labelparserct.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Found = std::map<std::string, std::vector<std::string>>;

struct Parser : lm::LABELPARSERCT {
  Parser() {
    INIT(0);
    SETDELIMITER(" .=&,;");
  }
  ~Parser() override { KILL(); }
  // The literals the line gave each label, labels without any left out.
  Found parse(std::string_view line) {
    SETSTRING(line);
    Found out;
    for (long n = 1; n <= GETLABELCOUNT(); ++n) {
      std::string label = rt::CLIP(GETLABEL(n));
      for (long t = 1; t <= GETLABELTOKENCOUNT(); ++t) out[label].push_back(GETLABELTOKEN(t));
    }
    return out;
  }
};

// The packed form of a label map: a two-byte count, then length-prefixed texts.
std::string pack(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  out += static_cast<char>(pairs.size() & 0xFF);
  out += static_cast<char>(pairs.size() >> 8);
  for (const auto& [label, type] : pairs)
    for (const std::string& s : {label, type}) {
      out += static_cast<char>(s.size());
      out += s;
    }
  return out;
}

TEST(LabelParserCT, WorkedExample) {
  Parser p;
  p.ADDLABEL("BUTTON", "Text");
  p.ADDLABEL("MSG", "Message");
  EXPECT_EQ(p.parse("BUTTON('&OK'),USE(?OK),MSG('Press OK')"),
            (Found{{"BUTTON", {"&OK"}}, {"MSG", {"Press OK"}}}));
  ASSERT_EQ(p.GETTOKENCOUNT(), 2);
  EXPECT_EQ(p.GETTOKEN(1), "BUTTON");
  EXPECT_EQ(p.GETTOKEN(2), "MSG");
  // The next line starts with empty lists.
  EXPECT_EQ(p.parse("USE(?OK)"), Found{});
}

TEST(LabelParserCT, LinesAndTheLiteralsCollected) {
  struct Case {
    const char* line;
    Found want;
  };
  const Case cases[] = {
      // A doubled apostrophe is one apostrophe of the literal, wherever it stands.
      {"MSG('Don''t')", {{"MSG", {"Don''t"}}}},
      {"MSG('a'''),TIP('t')", {{"MSG", {"a''"}}, {"TIP", {"t"}}}},
      {"MSG('''a'),TIP('t')", {{"MSG", {"''a"}}, {"TIP", {"t"}}}},
      {"MSG(''''),TIP('t')", {{"MSG", {"''"}}, {"TIP", {"t"}}}},
      // An empty literal is no literal.
      {"MSG(''),TIP('t')", {{"TIP", {"t"}}}},
      // A "(" after blanks opens the parameters once: the collection closes at its ")".
      {"BUTTON ('&OK'),MSG('Press OK')", {{"BUTTON", {"&OK"}}, {"MSG", {"Press OK"}}}},
      {"BUTTON   ('&OK') ,TIP('t')", {{"BUTTON", {"&OK"}}, {"TIP", {"t"}}}},
      // Nested parentheses stay inside the label's parameters.
      {"ITEM('a',LEFT(2),'b'),MSG('m')", {{"ITEM", {"a", "b"}}, {"MSG", {"m"}}}},
      // A label followed by a comma is no label; the same label twice collects in order.
      {"MSG,('x')", {}},
      {"MSG('a') MSG('b')", {{"MSG", {"a", "b"}}}},
      // Case does not matter for labels; literals keep theirs.
      {"msg('Hello')", {{"MSG", {"Hello"}}}},
      // A stray ")" after a label without parentheses ends the collection.
      {"MSG x) TIP('t')", {{"TIP", {"t"}}}},
      // A line ending inside a literal collects nothing from it.
      {"MSG('open", {}},
  };
  Parser p;
  for (const char* label : {"BUTTON", "ITEM", "MSG", "TIP"}) p.ADDLABEL(label, "Text");
  for (const auto& c : cases) EXPECT_EQ(p.parse(c.line), c.want) << c.line;
}

TEST(LabelParserCT, PackedMapEdges) {
  // A length of 0 is an empty text.
  Parser p;
  p.ADDLABELS(pack({{"MSG", ""}, {"", "Text"}}));
  ASSERT_EQ(p.GETLABELCOUNT(), 2);
  EXPECT_EQ(rt::CLIP(p.GETLABEL(1)), "");
  EXPECT_EQ(rt::CLIP(p.GETLABELTYPE(1)), "Text");
  EXPECT_EQ(rt::CLIP(p.GETLABELTYPE(2)), "");
  // A count larger than the block holds: the whole pairs are read, nothing past the end.
  std::string cut = pack({{"TIP", "ToolTip"}, {"WINDOW", "WinTitle"}});
  cut[0] = 9;
  cut.resize(cut.size() - 3);
  Parser q;
  q.ADDLABELS(cut);
  ASSERT_EQ(q.GETLABELCOUNT(), 1);
  EXPECT_EQ(rt::CLIP(q.GETLABEL(1)), "TIP");
}

TEST(LabelParserCT, MapEditing) {
  Parser p;
  p.ADDLABEL("BUTTON", "String");
  p.ADDLABEL("Button ", "Text");  // already there: keeps its type
  p.ADDLABEL("combo", "Picture");
  p.ADDLABEL("ENTRY", "Picture");
  p.ADDLABEL("ALERT", "TypeTooLongForTen");
  ASSERT_EQ(p.GETLABELCOUNT(), 4);
  EXPECT_EQ(rt::CLIP(p.GETLABEL(1)), "ALERT");
  EXPECT_EQ(p.GETLABELTYPE(1), "TypeTooLon");
  EXPECT_EQ(rt::CLIP(p.GETLABEL(2)), "BUTTON");
  EXPECT_EQ(rt::CLIP(p.GETLABELTYPE(2)), "String");

  p.DELETETYPE("picture");
  p.DELETELABEL("alert");
  p.DELETELABEL("NOSUCH");
  ASSERT_EQ(p.GETLABELCOUNT(), 1);
  EXPECT_EQ(rt::CLIP(p.GETLABEL(1)), "BUTTON");
}

TEST(LabelParserCT, ReadingAMissingRowKeepsTheCurrentOne) {
  Parser p;
  p.ADDLABEL("MSG", "Message");
  p.ADDLABEL("TIP", "ToolTip");
  p.SETSTRING("MSG('m'),TIP('t1'),TIP('t2')");
  EXPECT_EQ(rt::CLIP(p.GETLABEL(2)), "TIP");
  EXPECT_EQ(p.GETLABEL(3), "");
  EXPECT_EQ(p.GETLABELTYPE(0), "");
  EXPECT_EQ(p.GETLABELTOKENCOUNT(), 2);
  EXPECT_EQ(p.GETLABELTOKEN(2), "t2");
  EXPECT_EQ(p.GETLABELTOKEN(3), "");
}

}  // namespace
