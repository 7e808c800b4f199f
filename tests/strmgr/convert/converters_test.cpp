/*
 * Checks the three conversions between a language file, a string file and a TRN group, by round
 * trips and by comparing written lines and records. tricky() supplies entries that stress the
 * formats, and asStoredInText gives what they become after a format that folds accelerators into
 * the text. Later tests cover merges, refusal to convert into the source itself, malformed and
 * batch-run groups, and TRN-to-TRN replacement through a dictionary file. In the run helpers, kind
 * 1 targets the language file, 2 the string file and 3 a TRN group; the GrpTo trnType 2 reads
 * pairs and 1 reads singles.
 */
#include "strmgr/procs/processes/converters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rt/path.h"
#include "strmgr/convert/convert_fixture.h"
#include "strmgr/procs/processes/trngroup.h"

namespace {

// The 22 blanks that precede each PSTRING item in a written group.
const std::string kIndent(22, ' ');

// Entries whose texts test the formats: quotes, a long text of quotes and
// characters the source syntax cares about, pictures with and without a
// replacement, accelerators in the lookup and in the replacement.
std::vector<Entry> tricky() {
  // The 18-character phrase repeats until at least 250 characters: 14 copies give 252, cut to 250
  // with a final period.
  std::string longText;
  while (longText.size() < 250) longText += "It's 'long' | & ! ";
  longText.resize(250);
  longText.back() = '.';
  return {
      {"Save", "S", "Sichern", "S", "Text"},
      {"Don't save", "", "Nicht 'sichern'", "", "String"},
      {longText, "", std::string(255, '\''), "", "String"},
      {"@d6", "", "@d17", "", "Picture"},
      {"@n10.2", "", "", "", "Picture"},
      {"Exit", "x", "", "", "MenuItem"},
      {"  leading blanks", "", "", "", "Message"},
      // Texts as programs show them: line breaks, and the signs a literal doubles.
      {"Line\r\nNext", "", "Ligne\r\nSuivante", "", "String"},
      {"a<b {1} <13> x{3}", "", "{{", "", "String"},
      {std::string(255, '<'), "", std::string(255, '{'), "", "String"},
      {std::string(30, '\x01') + "x", "", "", "", "String"},
  };
}

// What a format without entry types and accelerator fields keeps of an entry:
// the accelerator back inside the text, the type String or Picture.
std::vector<Entry> asStoredInText(const std::vector<Entry>& in) {
  std::vector<Entry> out;
  for (auto e : in) {
    // Inserts & before the first exact-case match of the hot key's first character and leaves the
    // text unchanged when there is none. ("Save","S") gives "&Save"; ("Exit","x") gives "E&xit".
    auto put = [](std::string text, const std::string& key) {
      if (key.empty()) return text;
      auto at = text.find(key[0]);
      return at == std::string::npos ? text : text.insert(at, "&");
    };
    std::string lookup = put(e.lookup, e.luHotKey);
    // The replacement gets an accelerator only when the lookup had one; Exit's replacement stays
    // empty.
    std::string repl = e.luHotKey.empty() ? e.replacement : put(e.replacement, e.repHotKey);
    // Any lookup starting with @ becomes Picture; Text, MenuItem and Message all become String.
    out.push_back({lookup, "", repl, "", lookup[0] == '@' ? "Picture" : "String"});
  }
  // Sorted by lookup, then type, to match what entries() reads in key order.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.lookup, a.type) < std::tie(b.lookup, b.type);
  });
  return out;
}

TEST_F(ConvertTest, LanguageFileThroughATrnGroupAndBackKeepsEveryEntry) {
  addEntries(tricky());
  // Kind 3 writes the group into G_SOU, which SetUp named group.trn.
  runTypTo("Texts", "3");
  auto written = lines(dir + "/group.trn");
  for (const auto& l : written) EXPECT_LE(l.size(), lm::TrnLineWidth) << l;
  EXPECT_EQ(written.front(), "Texts               GROUP");
  // The item count is tricky()'s eleven entries.
  EXPECT_EQ(written[1], "Items                 USHORT(11)");
  EXPECT_EQ(written.back(), "                    END");

  // Points the language file elsewhere so the round trip fills a new file instead of the one it
  // came from.
  lm::G_LANGFILE = dir + "/back.ltf";
  runGrpTo("", "2", "1");
  EXPECT_EQ(entries(), asStoredInText(tricky()));
  // The failure text reads front() only when the list is not empty, since it is streamed only on
  // failure.
  EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(ConvertTest, LanguageFileThroughAStringFileAndBackKeepsEveryEntry) {
  addEntries(tricky());
  // Kind 2 turns the language file into the string file, which runStrTo then turns back into
  // back.ltf.
  runTypTo("", "2");
  lm::G_LANGFILE = dir + "/back.ltf";
  runStrTo("", "1");
  EXPECT_EQ(entries(), asStoredInText(tricky()));
}

TEST_F(ConvertTest, StringFileThroughATrnGroupAndBackKeepsEveryPair) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"&Open", "&Ouvrir"}, {"@n10.2", ""}, {"B 'quoted'", std::string(255, 'b')}, {"a", "z"}};
  addStrings(pairs);
  runStrTo("Pairs", "3");
  lm::G_STRINGS = dir + "/back.str";
  runGrpTo("", "2", "2");
  auto sorted = pairs;
  // std::pair ordering is byte order here: & (0x26) < @ < B < a, the same order strings() reads.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(strings(), sorted);
}

TEST_F(ConvertTest, TypToWritesTrnGroupsAndStringFiles) {
  ASSERT_TRUE(rt::CREATE(*lm::LANGFILE));
  runTypTo("Empty", "3");
  // An empty language file still gives the header, a zero item count and the END line.
  EXPECT_EQ(lines(dir + "/group.trn"),
            (std::vector<std::string>{"Empty               GROUP", "Items                 USHORT(0)", lm::trnEndLine()}));

  addEntries({{"Save", "S", "", "", "Text"}, {"Open", "", "Auf", "", "Text"}, {"Open", "", "Menü", "", "Menu"}});
  lm::G_SOU = dir + "/two.trn";
  runTypTo("G", "3");
  // With the accelerator folded in, &Save comes before Open, so it is the first item line.
  EXPECT_EQ(lines(dir + "/two.trn").at(2), kIndent + "PSTRING('&Save')");
  runTypTo("", "2");
  // The two Open entries of different types leave a single pair, expected with Auf.
  EXPECT_EQ(strings(), (std::vector<std::pair<std::string, std::string>>{{"&Save", ""}, {"Open", "Auf"}}));
}

TEST_F(ConvertTest, MergeCreatesItsTargetAndRemovesDuplicatesWhenAsked) {
  const std::string other = dir + "/other.ltf";
  addEntries({{"A", "", "a", "", "String"}, {"B", "", "b", "", "String"}});
  // No to the duplicate question; the merge must still create the missing target.
  responder->script(rt::BUTTON_NO, rt::DialogKind::Message);
  runTypTo(other, "1");
  ASSERT_TRUE(rt::EXISTS(other));

  addEntries({{"C", "", "c", "", "String"}});
  responder->script(rt::BUTTON_YES, rt::DialogKind::Message);
  runTypTo(other, "1");
  // After Yes, the source keeps only C, the one entry the target lacked, and the target ends with
  // all three.
  EXPECT_EQ(entries(), (std::vector<Entry>{{"C", "", "c", "", "String"}}));
  lm::G_LANGFILE = other;
  EXPECT_EQ(entries().size(), 3u);
}

TEST_F(ConvertTest, StrToSortsCollectsAndMerges) {
  addStrings({{"b", "2"}, {"a", "1"}, {"@n10.2", ""}, {"&Open", ""}});
  runStrTo("G", "3");
  auto trn = lines(dir + "/group.trn");
  // Two header lines, four pairs of item lines and END.
  ASSERT_EQ(trn.size(), 3u + 8u);
  EXPECT_EQ(trn[2], kIndent + "PSTRING('&Open')");
  // Items alternate text and replacement in sorted order: &Open, @n10.2, a, b, so b's text is at
  // index 8.
  EXPECT_EQ(trn[8], kIndent + "PSTRING('b')");

  runStrTo("", "1");
  EXPECT_EQ(entries(), (std::vector<Entry>{{"&Open", "", "", "", "String"},
                                           {"@n10.2", "", "", "", "Picture"},
                                           {"a", "", "1", "", "String"},
                                           {"b", "", "2", "", "String"}}));

  // A merge keeps the target's replacement of a source both files hold.
  const std::string source = lm::G_STRINGS.clip();
  lm::G_STRINGS = dir + "/target.str";
  addStrings({{"a", "kept"}});
  lm::G_STRINGS = source;
  runStrTo(dir + "/target.str", "2");
  EXPECT_EQ(strings().at(2), (std::pair<std::string, std::string>{"a", "kept"}));
  // a is not duplicated by the merge: four distinct sources.
  EXPECT_EQ(strings().size(), 4u);

  lm::G_STRINGS = dir + "/empty.str";
  lm::G_SOU = dir + "/empty.trn";
  runStrTo("G", "3");
  // An empty string file writes an empty group file, not even a header.
  EXPECT_EQ(readFile(dir + "/empty.trn"), "");
}

TEST_F(ConvertTest, AConversionIntoItsOwnSourceIsRefusedWithNothingWritten) {
  addEntries({{"A", "", "a", "", "String"}, {"B", "", "b", "", "String"}});
  addStrings({{"a", "1"}});
  writeFile(dir + "/group.trn", "G GROUP\r\n  PSTRING('x')\r\n  PSTRING('y')\r\n END\r\n");
  // Snapshots of all three files, so each case can show that nothing was written.
  const std::string ltf = readFile(dir + "/app.ltf"), str = readFile(dir + "/Strings.str"),
                    trn = readFile(dir + "/group.trn");
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"TYP merge", [&] { runTypTo(dir + "/./app.ltf", "1"); }},
      {"STR merge", [&] { runStrTo(dir + "/STRINGS.STR", "2"); }},
      {"TRN to TRN", [&] { runGrpTo(dir + "/group.trn", "1", "3"); }},
      {"TRN to TYP", [&] {
         // The group file is named as the language target, and the real name is restored for the
         // next case.
         lm::G_LANGFILE = dir + "/group.trn";
         runGrpTo("", "2", "1");
         lm::G_LANGFILE = dir + "/app.ltf";
       }},
  };
  for (const auto& c : cases) {
    c.run();
    auto shown = messages();
    ASSERT_FALSE(shown.empty()) << c.what;
    // Each target names the source under another spelling: a ./ segment, different letter case, or
    // the same path.
    EXPECT_NE(shown.back().find("The target file is the source file"), std::string::npos) << c.what;
    EXPECT_EQ(readFile(dir + "/app.ltf"), ltf) << c.what;
    EXPECT_EQ(readFile(dir + "/Strings.str"), str) << c.what;
    EXPECT_EQ(readFile(dir + "/group.trn"), trn) << c.what;
  }
}

TEST_F(ConvertTest, GrpToReadsPairsSinglesAndEquatesIntoFreshRecords) {
  writeFile(dir + "/group.trn",
            "G                   GROUP\r\n"
            "Items                 USHORT(2)\r\n"
            "  PSTRING('Save')\r\n"
            "  PSTRING('Sichern')   ! comment\r\n"
            "Caption EQUATE('Hello')\r\n"
            "  PSTRING('@d6')\r\n"
            "  PSTRING('')\r\n"
            "  END\r\n");
  // Pairs mode reads Save/Sichern and @d6 with an empty text. The EQUATE's text is a single entry,
  // and the trailing comment is ignored.
  runGrpTo("", "2", "1");
  EXPECT_EQ(entries(), (std::vector<Entry>{{"@d6", "", "", "", "Picture"},
                                           {"Hello", "", "", "", "String"},
                                           {"Save", "", "Sichern", "", "String"}}));
  // Read as single entries, no replacement of an earlier record is carried over.
  lm::G_LANGFILE = dir + "/single.ltf";
  runGrpTo("", "1", "1");
  auto single = entries();
  // Singles mode makes one entry of each of the five texts, the empty one included.
  ASSERT_EQ(single.size(), 5u);
  for (const auto& e : single) EXPECT_EQ(e.replacement, "") << e;
}

TEST_F(ConvertTest, GrpToReadsAMalformedGroupAsFarAsItGoesAndNamesTheLines) {
  writeFile(dir + "/group.trn",
            "G GROUP\r\n"
            "Items USHORT(4)\r\n"
            "  PSTRING('One')\r\n"
            "  PSTRING('Uno')\r\n"
            "  PSTRING('Broken)\r\n"
            "  PSTRING(\x01\x02'Two')\r\n"
            "  PSTRING('Dos')\r\n"
            "  PSTRING('Three') ! no replacement follows\r\n");
  runGrpTo("", "2", "1");
  EXPECT_EQ(entries(), (std::vector<Entry>{{"One", "", "Uno", "", "String"},
                                           {"Three", "", "", "", "String"},
                                           {"Two", "", "Dos", "", "String"}}));
  // All the group's problems arrive in one box.
  ASSERT_EQ(messages().size(), 1u);
  const std::string shown = messages()[0];
  EXPECT_NE(shown.find("Line 5: a text is not closed"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Line 8: the source text has no replacement"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Line 2: the group declares 4 items but holds 3"), std::string::npos) << shown;
}

// A batch run fails on the box that names a group's problems, so it keeps
// nothing of the group: the language and string files hold what they held,
// a TRN target is not replaced. Someone at the window keeps what could be
// read (above).
TEST_F(ConvertTest, ABatchRunKeepsNothingOfAGroupWithProblems) {
  addEntries({{"Old", "", "Alt", "", "String"}});
  addStrings({{"Old", "Alt"}});
  lm::G_DCT = dir + "/dict.ldf";
  lm::G_LANGUAGE = "deu";
  // Opening and closing the relation leaves an empty dictionary file for the TRN target run to
  // find.
  ASSERT_EQ(lm::RELATE_DICTFILE->Open(), 0);
  lm::RELATE_DICTFILE->Close();
  writeFile(dir + "/out.trn", "mine\r\n");
  writeFile(dir + "/group.trn",
            "G GROUP\r\n"
            "Items USHORT(2)\r\n"
            "  PSTRING('One')\r\n"
            "  PSTRING('Uno')\r\n"
            "  PSTRING('Broken)\r\n"
            "  END\r\n");
  lm::G_ISBATCH = 1;
  runGrpTo("", "2", "1");
  runGrpTo("", "2", "2");
  runGrpTo(dir + "/out.trn", "2", "3");
  lm::G_ISBATCH = 0;
  EXPECT_EQ(entries(), (std::vector<Entry>{{"Old", "", "Alt", "", "String"}}));
  EXPECT_EQ(strings(), (std::vector<std::pair<std::string, std::string>>{{"Old", "Alt"}}));
  EXPECT_EQ(readFile(dir + "/out.trn"), "mine\r\n");
  ASSERT_EQ(messages().size(), 3u);
  for (const auto& shown : messages()) EXPECT_NE(shown.find("Line 5: a text is not closed"), std::string::npos) << shown;
}

TEST_F(ConvertTest, TrnToTrnReplacesEachLiteralBetweenItsOwnQuotes) {
  lm::G_DCT = dir + "/dict.ldf";
  lm::G_LANGUAGE = "deu";
  ASSERT_EQ(lm::RELATE_DICTFILE->Open(), 0);
  // It's is stored with a single quote and matches the literal written with a doubled one.
  for (auto [l, r] : {std::pair{"One", "Eins"}, std::pair{"It's", "Geht's"}}) {
    rt::CLEAR(*lm::DICTFILE);
    lm::DICTFILE->rec.LANGUAGE = "deu", lm::DICTFILE->rec.LOOKUP = l, lm::DICTFILE->rec.REPLACEMENT = r;
    ASSERT_EQ(lm::ACCESS_DICTFILE->Insert(), 0);
  }
  lm::RELATE_DICTFILE->Close();
  writeFile(dir + "/group.trn",
            "G GROUP\r\n"
            "A PSTRING('One'); B PSTRING('It''s') ! pstring in a comment\r\n"
            "C PSTRING('Two')\r\n"
            "  END\r\n");
  runGrpTo(dir + "/out.trn", "1", "3");
  // Each literal is replaced where it stands, and quotes in the replacement are doubled again. The
  // line's old comment is dropped, and a note is added where no replacement exists.
  EXPECT_EQ(lines(dir + "/out.trn"), (std::vector<std::string>{
                                         "G GROUP",
                                         "A PSTRING('Eins'); B PSTRING('Geht''s')",
                                         "C PSTRING('Two') ! *** Replacement not found",
                                         "  END",
                                     }));
  runGrpTo(dir + "/pairs.trn", "2", "3");
  // In pairs mode the untranslated text gets an empty replacement and the same note.
  EXPECT_EQ(lines(dir + "/pairs.trn").at(4), "C PSTRING('') ! *** Replacement not found");
}

}  // namespace
