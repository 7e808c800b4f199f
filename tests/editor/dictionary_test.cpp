/*
 * Tests of the dictionary procedures: importing TRANSLATESTRING literals from a source into the
 * language file's queue, consolidating the dictionary with the translation file through the sync
 * window, the dictionary browse with its language and date filter, and the PDF report. Each test
 * writes its files through the LmtaDictionary fixture and runs a procedure, either directly or on
 * a driver thread from d.start. A thread's window is answered or closed before waitThreadEnd is
 * awaited. The results are then read back from boxes(), queueRows() and dictionaryRows().
 */
#include "editor/dictionary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "lmta_fixture.h"
#include "platform/rt/date.h"
#include "platform/rt/picture.h"

namespace {

using namespace lmta;
using Rows = std::vector<std::string>;

TEST_F(LmtaDictionary, ImportTakesEachPlainLiteralOfTranslateStringAsAStringEntry) {
  // "Hello" exists as a MenuItem, so its String literal becomes a second row of another type.
  // "Known" is already a String, so it keeps its one row and its translation.
  loadEntries({{"Hello", "", "Bonjour", "", "MenuItem"}, {"Known", "", "Connu", "", "String"}});
  const std::string source = dir + "/app.clw";
  // Only a whole quoted literal counts. Doubled quotes become one, "%%" becomes "%", and "{3}"
  // repeats the character before it three times. Concatenations, names, nested calls, text after a
  // "!" comment and "|" continued lines add nothing. A "!" inside a literal does not start a
  // comment.
  writeFile(source,
            "  MESSAGE(TRANSLATESTRING('Hello'))\r\n"
            "  x = TRANSLATESTRING('Known')\r\n"
            "  x = TRANSLATESTRING('100%% sure') & LMTrn.TranslateString('%%%%')\r\n"
            "  x = TRANSLATESTRING('It''s') & TRANSLATESTRING('''Quoted''') & TRANSLATESTRING('''')\r\n"
            "  x = TRANSLATESTRING('a' & Name) & TRANSLATESTRING(Name) & TRANSLATESTRING(CLIP('Nested'))\r\n"
            "  x = 'Hi!' & TRANSLATESTRING('After a bang in a literal')\r\n"
            "  x = 1 ! TRANSLATESTRING('In a comment')\r\n"
            "  x = TRANSLATESTRING ('Blank before the parenthesis')\r\n"
            "  x = TRANSLATESTRING('  Leading blanks stay, trailing go  ')\r\n"
            "  x = TRANSLATESTRING('Line<13,10>Two{3}')\r\n"
            "  x = TRANSLATESTRING('Continued' & |\r\n"
            "        'on the next line')\r\n");
  ::chmod(source.c_str(), 0444);  // a read-only source imports as well
  chooseFile(source);
  // The flag is cleared first, so the check below proves the import itself set it.
  LangFileChanged = 0;
  lmta_ImportTranslateString();
  // No box at all: neither the read-only source nor the duplicates raised a message.
  EXPECT_EQ(boxes(), Rows{});
  EXPECT_TRUE(LangFileChanged);
  // Each new entry is a String with nothing else carried over from another row.
  EXPECT_EQ(queueRows(), (Rows{"  Leading blanks stay, trailing go||||String|1", "%%||||String|1",
                               "'||||String|1", "'Quoted'||||String|1", "100% sure||||String|1",
                               "After a bang in a literal||||String|1", "Blank before the parenthesis||||String|1",
                               "Hello||Bonjour||MenuItem|3", "Hello||||String|1", "It's||||String|1",
                               "Known||Connu||String|1", "Line\r\nTwooo||||String|1"}));
}

TEST_F(LmtaDictionary, ImportOfAMissingFileSaysWhyAndMakesNoFile) {
  loadEntries({{"Hello", "", "", "", "String"}});
  chooseFile(dir + "/missing.clw");
  lmta_ImportTranslateString();
  ASSERT_EQ(boxes().size(), 1u);
  // Only the start of the box is compared; the number is the one the procedure reports for the
  // failed open.
  EXPECT_EQ(boxes()[0].substr(0, 20), "Source Open Error: 2");
  // Opening the source for import must not create it.
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing.clw"));
  EXPECT_EQ(queueRows(), Rows{"Hello||||String|1"});
}

// With the enu dictionary, Open is filled from it and New is added to it with today's date. Close
// differs only in hot keys and so is not listed. Untranslated has nothing to take or give. Quit
// and Save differ in translation and go to the window.
TEST_F(LmtaDictionary, ConsolidationFillsBothWaysAndTheSyncWindowDecidesDifferences) {
  const long today = rt::TODAY();
  writeDictionary({{"enu", "Open", "Ouvrir", "O", 100},
                   {"enu", "Save", "Sauver", "S", 100},
                   {"enu", "Close", "Fermer", "F", 100},
                   {"enu", "Quit", "Quitter", "Q", 100},
                   {"deu", "New", "Neu", "", 100}});
  loadEntries({{"Open", "O", "", "", "MenuItem"},
               {"Save", "S", "Enregistrer", "E", "MenuItem"},
               {"Close", "C", "Fermer", "R", "MenuItem"},
               {"Quit", "Q", "Sortir", "S", "MenuItem"},
               {"New", "N", "Nouveau", "N", "MenuItem"},
               {"Untranslated", "", "", "", "String"}});
  LangFileChanged = 0;
  long t = d.start("Consolidate", [] { lmta_Consolidate(); });
  rt::WindowRef w = d.waitWindow("Syncronize Differences Between Dictionary and Translation Files");
  ASSERT_TRUE(w);
  // The sync window's controls, numbered from 1 in this order.
  enum { LIST1 = 1, LIST2, ADDRIGHT, ADDLEFT, REMOVELEFT, REMOVERIGHT, OKBUTTON };
  // Only the differing translations are listed, hot keys aside.
  EXPECT_EQ(w.getLong(LIST1, rt::PROP_Items), 2);
  // Each LIST1 row shows the lookup, then the dictionary's translation, then the file's.
  EXPECT_EQ(rt::CLIP(w.cell(LIST1, 1, 1)), "Quit");
  EXPECT_EQ(rt::CLIP(w.cell(LIST1, 1, 2)), "Quitter");
  EXPECT_EQ(rt::CLIP(w.cell(LIST1, 1, 3)), "Sortir");
  EXPECT_EQ(rt::CLIP(w.cell(LIST1, 2, 1)), "Save");
  // "Quit" goes to the file's side: the file takes the dictionary's translation.
  ASSERT_TRUE(d.select(w, LIST1, 1));
  // Moving Quit into LIST2 makes the file take Quitter. Save, left in LIST1, makes the dictionary
  // take Enregistrer and E, keeping its date of 100.
  ASSERT_TRUE(d.press(w, ADDRIGHT));
  EXPECT_EQ(w.getLong(LIST2, rt::PROP_Items), 1);
  EXPECT_EQ(rt::CLIP(w.cell(LIST2, 1, 1)), "Quit");
  ASSERT_TRUE(d.press(w, OKBUTTON));
  ASSERT_TRUE(d.waitThreadEnd(t));
  // The summary's two counts match the one row left in each list when OK was pressed.
  EXPECT_EQ(boxes(), (Rows{"enu Dictionary Sync: This procedure syncronizes the translation file with the dictionary "
                           "file using \"enu\" as the language code.  You may selectively replace any conflicting "
                           "translations at the end of the process.",
                           "Syncronization Changes: 1 Dictionary File Records will be updated with new "
                           "translations.||1 Translation File Records will be updated with new translations."}));
  EXPECT_TRUE(LangFileChanged);
  EXPECT_EQ(queueRows(), (Rows{"Close|C|Fermer|R|MenuItem|3", "New|N|Nouveau|N|MenuItem|3",
                               "Open|O|Ouvrir|O|MenuItem|3", "Quit|Q|Quitter|Q|MenuItem|3",
                               "Save|S|Enregistrer|E|MenuItem|3", "Untranslated||||String|1"}));
  EXPECT_EQ(dictionaryRows(), (Rows{"deu|New|Neu||100", "enu|Close|Fermer|F|100",
                                    "enu|New|Nouveau|N|" + std::to_string(today), "enu|Open|Ouvrir|O|100",
                                    "enu|Quit|Quitter|Q|100", "enu|Save|Enregistrer|E|100"}));
}

// A file hot key that is missing while the dictionary has one is no difference. Only the opening
// question is shown, and the dictionary keeps its record as it was.
TEST_F(LmtaDictionary, ConsolidationWithoutDifferencesShowsNoWindow) {
  writeDictionary({{"enu", "Open", "Ouvrir", "O", 100}});
  loadEntries({{"Open", "O", "Ouvrir", "", "MenuItem"}});
  long t = d.start("Consolidate", [] { lmta_Consolidate(); });
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(boxes().size(), 1u);  // the question only
  EXPECT_EQ(dictionaryRows(), Rows{"enu|Open|Ouvrir|O|100"});
}

// The browse lists the current code's entries whatever the case of their
// code; a new entry takes that code and today's date.
TEST_F(LmtaDictionary, BrowseKeepsToTheLanguageAndANewEntryBelongsToIt) {
  // ENU, Enu and enu all belong to the enu browse, while deu does not. The rows follow the stored
  // code in character order (ENU, Enu, enu), then the lookup.
  writeDictionary({{"enu", "Open", "Ouvrir", "", 100}, {"ENU", "Shouted", "", "", 100}, {"deu", "Neu", "", "", 100},
                   {"Enu", "Mixed", "", "", 100}});
  long t = d.start("EditDictFile", [] { lmta_DictionaryBrowse(); });
  rt::WindowRef w = d.waitWindow("EditDictFile");
  ASSERT_TRUE(w);
  enum { FILTERBTN = 1, Browse_1, INSERT_2 };
  auto lookups = [&] {
    Rows out;
    for (long row = 1; row <= w.getLong(Browse_1, rt::PROP_Items); ++row) out.push_back(rt::CLIP(w.cell(Browse_1, row, 1)));
    return out;
  };
  EXPECT_EQ(w.title(), "Browse the Dictionary File Language Code: enu");
  // The flag stays set only while the browse runs; it is checked cleared after the thread ends.
  EXPECT_TRUE(DictEditOpen);
  EXPECT_EQ(lookups(), (Rows{"Shouted", "Mixed", "Open"}));

  // Insert returns only once its form is answered, so the press is waited on with get() after OK.
  auto pressed = pressing(w, INSERT_2);
  rt::WindowRef form = d.waitWindow("Adding a Dictionary Record");
  ASSERT_TRUE(form);
  enum { LanguageEntry = 1, LookupEntry, LuKeyEntry, ReplacementEntry, RepKeyEntry, AddedEntry, OK };
  EXPECT_EQ(rt::CLIP(form.get(LanguageEntry, rt::PROP_ScreenText)), "enu");
  EXPECT_EQ(form.getLong(LanguageEntry, rt::PROP_Color), 8421631);
  ASSERT_TRUE(d.type(form, LookupEntry, "Close"));
  ASSERT_TRUE(d.type(form, ReplacementEntry, "Fermer"));
  ASSERT_TRUE(d.press(form, OK));
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(lookups(), (Rows{"Shouted", "Mixed", "Close", "Open"}));
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_FALSE(DictEditOpen);
  // The new record is stored under the lower-case code with today's date and empty hot keys.
  EXPECT_EQ(dictionaryRows(), (Rows{"ENU|Shouted|||100", "Enu|Mixed|||100", "deu|Neu|||100",
                                    "enu|Close|Fermer||" + std::to_string(rt::TODAY()), "enu|Open|Ouvrir||100"}));
}

// With the program's locale pictures bound, the list shows a date in the
// locale's order (12/14/2026 for 1033, where @d6 gives 14/12/2026). The filter
// finds it as shown, and in @d6 as before.
TEST_F(LmtaDictionary, TheFilterFindsTheDateAsTheListShowsIt) {
  const long day = rt::DATE(12, 14, 2026);
  writeDictionary({{"enu", "Open", "Ouvrir", "", day}, {"enu", "Save", "Sauver", "", rt::DATE(3, 1, 2024)}});
  // Binding the 1033 locale pictures to the translator makes the list show dates in that locale's
  // order.
  LMPic.INIT(1033, 0, 0);
  lmta::Translator.Init(LMTrn, LMPic, 7);
  // The destructor undoes the binding on every way out of the test, including a failed ASSERT's
  // early return.
  struct Unbind {
    ~Unbind() {
      lmta::Translator.Kill();
      LMTrn.PC = nullptr;
    }
  } unbind;
  long t = d.start("EditDictFile", [] { lmta_DictionaryBrowse(); });
  rt::WindowRef w = d.waitWindow("EditDictFile");
  ASSERT_TRUE(w);
  // FilterEntry and Browse_1 share the value 2 because they belong to different windows.
  enum { FILTERBTN = 1, Browse_1 = 2, FilterEntry = 2, FilterOk = 3 };
  ASSERT_TRUE(d.waitUntil([&] { return w.getLong(Browse_1, rt::PROP_Items) == 2; }));
  // Column 5 is the date; the blanks shown before it are stripped before comparing.
  std::string seen = rt::CLIP(w.cell(Browse_1, 1, 5));
  seen = seen.substr(seen.find_first_not_of(' '));
  ASSERT_EQ(seen, "12/14/2026");
  // The date is typed in three forms: as shown, as its month and day only, and in @d6. Each must
  // leave Open alone, with the button saying the filter is on.
  for (const std::string& typed : {seen, std::string("12/14"), rt::CLIP(rt::FORMAT(day, "@d6"))}) {
    SCOPED_TRACE(typed);
    auto filtering = pressing(w, FILTERBTN);
    rt::WindowRef f = d.waitWindow("Filter");
    ASSERT_TRUE(f);
    ASSERT_TRUE(d.type(f, FilterEntry, typed));
    ASSERT_TRUE(d.press(f, FilterOk));
    ASSERT_TRUE(filtering.get());
    EXPECT_EQ(w.get(FILTERBTN, rt::PROP_Text), "&Filter On");
    EXPECT_EQ(w.getLong(Browse_1, rt::PROP_Items), 1);
    EXPECT_EQ(rt::CLIP(w.cell(Browse_1, 1, 1)), "Open");
    ASSERT_TRUE(d.press(w, FILTERBTN));  // off again
  }
  // No "No Records" box was raised by any of the three filters.
  EXPECT_EQ(boxes(), Rows{});
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// Entries kept under the code in capitals take part in the consolidation as
// the code's own: they fill the file, and no second entry is made beside them.
TEST_F(LmtaDictionary, ConsolidationAndLookupFindEntriesWhateverTheCaseOfTheirCode) {
  // The file takes both translations, and the dictionary keeps its two records under their
  // capitalised codes, with no enu copy added.
  writeDictionary({{"ENU", "Open", "Ouvrir", "O", 100}, {"Enu", "Save", "Sauver", "S", 100}});
  loadEntries({{"Open", "O", "", "", "MenuItem"}, {"Save", "S", "", "", "MenuItem"}});
  long t = d.start("Consolidate", [] { lmta_Consolidate(); });
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(queueRows(), (Rows{"Open|O|Ouvrir|O|MenuItem|3", "Save|S|Sauver|S|MenuItem|3"}));
  EXPECT_EQ(dictionaryRows(), (Rows{"ENU|Open|Ouvrir|O|100", "Enu|Save|Sauver|S|100"}));
}

// The texts a PDF draws, line by line: the strings that stand at one height,
// across the line, joined by "|".
Rows pdfLines(const std::string& pdf) {
  Rows lines;
  // The pattern captures x, y and the text of each " x y Td (text) Tj"; only unsigned decimal
  // coordinates match.
  std::regex placed(" ([0-9.]+) ([0-9.]+) Td \\((.*)\\) Tj");
  std::string y;
  std::vector<std::pair<double, std::string>> line;
  // This closes the current line by sorting its strings by x and joining them. An empty line adds
  // nothing, so the first call, made before any text, is harmless.
  auto end = [&] {
    std::sort(line.begin(), line.end());
    std::string text;
    for (const auto& [x, s] : line) text += (text.empty() ? "" : "|") + s;
    if (!line.empty()) lines.push_back(text);
    line.clear();
  };
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), placed); it != std::sregex_iterator(); ++it) {
    // A new line starts whenever y differs from the previous match's. For example, (Page) at 10
    // 700 then (001) at 50 700 give "Page|001".
    if ((*it)[2] != y) end();
    y = (*it)[2];
    line.emplace_back(std::stod((*it)[1]), (*it)[3]);
  }
  end();
  return lines;
}

TEST_F(LmtaDictionary, TheReportPrintsEveryLanguageInKeyOrderOnNumberedPages) {
  std::vector<DictEntry> entries;
  // Words 000 to 099 are enu and 100 to 149 are deu, all dated 80000.
  for (int i = 0; i < 150; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Word%03d", i);
    entries.push_back({i < 100 ? "enu" : "deu", name, std::string("Mot") + name, "", 80000});
  }
  writeDictionary(entries);
  // Run directly, with no window to answer; with no printer the report is saved as a PDF.
  lmta_DictionaryReport();
  // With no printer the report is a PDF file, and the person is told where.
  EXPECT_EQ(boxes(), Rows{"Printing Dictionary File: The report was saved as the PDF file " + dir +
                          "/home/Printed/LM Dictionary File.pdf"});
  std::string pdf = readFile(dir + "/home/Printed/LM Dictionary File.pdf");
  ASSERT_FALSE(pdf.empty());
  Rows lines = pdfLines(pdf);
  Rows footers, details;
  for (const auto& l : lines) {
    if (l.rfind("Page|", 0) == 0) footers.push_back(l);
    // Only the "Word" plus three digits at the start of each detail line is kept.
    if (l.rfind("Word", 0) == 0) details.push_back(l.substr(0, 7));
  }
  EXPECT_EQ(footers, (Rows{"Page|" + rt::CLIP(rt::FORMAT(1L, "@n_3")), "Page|" + rt::CLIP(rt::FORMAT(2L, "@n_3"))}));
  ASSERT_EQ(details.size(), 150u);
  EXPECT_EQ(details.front(), "Word100");  // "deu" before "enu"
  // The 50 deu rows come first, so the 51st detail is the first enu word.
  EXPECT_EQ(details[50], "Word000");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Entries:|" + rt::FORMAT(150L, "@n8")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "File:|" + dir + "/dict.ldf"), lines.end());
}

TEST_F(LmtaDictionary, TheReportWithoutADictionarySaysSo) {
  // No dictionary was written, so the report stops at this box.
  lmta_DictionaryReport();
  EXPECT_EQ(boxes(), Rows{"Dictionary Not Open: Please open a dictionary file."});
}

}  // namespace
