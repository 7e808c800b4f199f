/*
 * Checks the editor's setup code, each test on a fresh folder with its own lmta.INI. The tests
 * parse the load-last option, write preferences and read them back from the INI, and print the
 * report of a reloaded string-layout file. Window tests start their code on a driver thread and
 * find its window by title. They act on controls by number, then close the window and wait for the
 * thread to end, so no window thread is left when TearDown runs.
 */
#include "editor/setup.h"

#include <gtest/gtest.h>

#include <string>

#include "lmta_fixture.h"
#include "platform/rt/ini.h"
#include "platform/rt/string.h"

namespace {

using namespace lmta;
using Rows = std::vector<std::string>;

class LmtaSetup : public LmtaTest {
 protected:
  // "(none)" is the default when the entry is absent, so a test can tell a missing entry from one
  // written empty.
  std::string ini(const std::string& section, const std::string& entry) {
    return rt::GETINI(section, entry, "(none)", dir + "/lmta.INI");
  }
};

TEST_F(LmtaSetup, TheLoadLastOptionIsOneOfThreeWordsInAnyCase) {
  // Case is ignored ("always" gives "ALWAYS") and a trailing blank is dropped ("Never "). Any
  // other word, the empty one included, falls to "ASK".
  for (auto [stored, taken] : {std::pair{"always", "ALWAYS"}, {"Never ", "NEVER"}, {"ASK", "ASK"},
                               {"SOMETIMES", "ASK"}, {"KAL", "ASK"}, {"", "ASK"}})
    EXPECT_EQ(LoadLastValue(stored), taken) << stored;
}

TEST_F(LmtaSetup, SavingMapsTheUserLanguageToALocaleAndAnInterfaceFile) {
  // A known work folder makes the interface file's path exact: "fra" gives C:\LMTA\fr_LMTA.LTF.
  WorkDir = "C:\\LMTA";
  struct Case {
    const char* language;
    const char* locale;
    const char* file;
  };
  // "OTH" is neither of the two known languages and gets the same locale and file as "eng".
  for (const Case& c : {Case{"fra", "1036", "C:\\LMTA\\fr_LMTA.LTF"}, Case{"eng", "2057", "C:\\LMTA\\en_LMTA.LTF"},
                        Case{"OTH", "2057", "C:\\LMTA\\en_LMTA.LTF"}}) {
    G_USERLANGUAGE = c.language;
    WritePreferences();
    EXPECT_EQ(ini("Setup", "Locale"), c.locale) << c.language;
    EXPECT_EQ(ini("Setup", "VXLMTALF"), c.file) << c.language;
  }
  // The font is written only while it is switched on.
  EXPECT_EQ(ini("Font", "RepFont.typeface"), "(none)");
  RepFont.Flag = 1;
  RepFont.typeface = "Arial";
  WritePreferences();
  EXPECT_EQ(ini("Font", "RepFont.typeface"), "Arial");
  // RepFont is a shared global, so it is put back to its default before the next test.
  RepFont = REPFONT{};
}

TEST_F(LmtaSetup, TheLanguageCodeIsKeptInLowerCase) {
  long t = d.start("SetLanguageCode", [] { SetLanguageCode(); });
  rt::WindowRef w = d.waitWindow("Set Language Code");
  ASSERT_TRUE(w);
  // Control numbers of the window's code entry and OK button.
  enum { Code = 2, Ok = 3 };
  ASSERT_TRUE(d.type(w, Code, ""));
  ASSERT_TRUE(d.press(w, Ok));
  // An empty code is refused with a box and the window stays open, so the second attempt types
  // into the same window.
  EXPECT_EQ(boxes(), (Rows{"No Entry Error: An entry is required"}));
  ASSERT_TRUE(d.type(w, Code, "ENU"));
  ASSERT_TRUE(d.press(w, Ok));
  // The thread ends only after a valid code has closed the window, so the global and the INI are
  // checked once both have been written.
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(G_SLANGUAGE.clip(), "enu");
  EXPECT_EQ(ini("Setup", "sLanguage"), "enu");
}

TEST_F(LmtaSetup, TheReportOfAStringFileReloadedAtStartNamesTheFile) {
  std::string path = dir + "/app.str";
  writeStringFile(path, {{"Open", "Ouvrir"}});
  // As the frame binds the last file.
  LangFile.bind(StringLayout, path);
  ASSERT_TRUE(LoadBoundLangFile());
  std::vector<std::string> pages;
  // One entry fits on a single page.
  LanguageFilePrint(&pages);
  ASSERT_EQ(pages.size(), 1u);
  // Each line with its runs of blanks made one.
  std::vector<std::string> lines;
  std::string line;
  // The added "\n" flushes the last line. Empty lines are dropped, so the indexes below count only
  // lines that hold text.
  for (char c : pages[0] + "\n") {
    if (c == '\n') {
      if (!line.empty()) lines.push_back(rt::CLIP(line));
      line.clear();
    } else if (c != ' ' || (!line.empty() && line.back() != ' ')) {
      line += c;
    }
  }
  EXPECT_EQ(lines[2], "File: " + path);
  EXPECT_EQ(lines[3], "Entries: 1");
  EXPECT_EQ(lines[5], "Open Ouvrir");  // no entry type
}

// Moving down the tree with the keyboard shows each page in turn, and the
// keys stay with the tree.
TEST_F(LmtaSetup, TheTreeIsWalkedWithTheArrowKeys) {
  long t = d.start("UT:Setup", [] { UT_Setup(); });
  rt::WindowRef w = d.waitWindow("VX Pavoline Setup");
  ASSERT_TRUE(w);
  enum { Tree = 1, Sheet = 2 };
  // The first row is clicked so the tree holds the focus before the keys are sent.
  ASSERT_TRUE(d.click(w, Tree, 1));
  for (long row = 2; row <= 5; ++row) {
    ASSERT_TRUE(d.pressKey(w, rt::DownKey));
    EXPECT_EQ(w.getLong(Tree, rt::PROP_Selected), row);
    // The sheet's pages are numbered one below the tree's rows: row 2 shows page 1.
    EXPECT_EQ(w.getLong(Sheet, rt::PROP_Selected), row - 1);
    EXPECT_EQ(d.focus(w), Tree) << row;
  }
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

}  // namespace
