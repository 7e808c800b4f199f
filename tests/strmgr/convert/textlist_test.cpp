/*
 * Tests the text-list import. Each import writes the list to list.tlf in the test folder and names
 * it and project.ltf in the file-list and project records. It then opens the import's work object
 * and lets the fixture's walk hand each source-file record to TakeRecord. The entries stored in
 * the language file are compared afterwards. The cases cover how a Name=Value line becomes a
 * lookup, hot key and type, which lines are dropped, and how the faults of a malformed list are
 * gathered into one message.
 */
#include "strmgr/procs/processes/textlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strmgr/convert/convert_fixture.h"

namespace {

// Each call rewrites list.tlf but leaves project.ltf in place, so a caller that wants only this
// list's entries must remove project.ltf first, as the case loop does.
class TextListImport : public ConvertTest {
 protected:
  // Imports the text list `text` as the project's file list would. The
  // files are named relative to the test's folder, the current one, so that
  // the names fit the records' fields however long the folder is.
  std::vector<Entry> import(const std::string& text) {
    writeFile("list.tlf", text);
    lm::FILELIST->rec.FILENAME = "list.tlf";
    lm::PROJECTS->rec.RESOURCEFILENAME = "project.ltf";
    lm::SouPWork work;
    // The walk runs only when Open reports Level_Benign. Close is called either way.
    if (work.Open() == abc::Level_Benign)
      walk(*lm::SOURCEFILE, *lm::RELATE_SOURCEFILE, [&](abc::ProcessClass& p) { return work.TakeRecord(p.RecordsProcessed); });
    work.Close();
    // The source file has to be shut after every import, so the next one reads its list from the
    // first line.
    EXPECT_FALSE(lm::SOURCEFILE->isOpen());
    return entries();
  }
};

TEST_F(TextListImport, StoresEachEntryLineWithItsType) {
  struct Case {
    std::string line;
    bool hotKeys;
    std::vector<Entry> want;
  } cases[] = {
      {"MenuItem=&Open...;", true, {{"Open...", "O", "", "", "MenuItem"}}},
      {"Text=&Save;extra", true, {{"Save", "S", "", "", "Text"}}},
      {"Text=&Save;extra", false, {{"&Save", "", "", "", "Text"}}},
      {"text=Save", true, {{"Save", "", "", "", "text"}}},
      {"Picture=@d6;", true, {{"@d6", "", "", "", "Picture"}}},
      {"Message= Hello", true, {{" Hello", "", "", "", "Message"}}},
      {"Text=a=b", true, {{"a=b", "", "", "", "Text"}}},
      {"String=<13,10>{3}", true, {{"\r\n\n\n", "", "", "", "String"}}},
      {"String=a<<b{{", true, {{"a<b{", "", "", "", "String"}}},
      {"Unknown=Value\r\nJust a line\r\n\r\nTextual=Two\r\n=x\r\n", true, {}},
      {"Text=", true, {{"", "", "", "", "Text"}}},
      {"Text=  ;x", true, {{"", "", "", "", "Text"}}},
      {"Text=Twice\r\nText=Twice\r\n", true, {{"Twice", "", "", "", "Text"}}},
  };
  for (const auto& c : cases) {
    // Removing the language file keeps entries from earlier cases out of this one. That is why the
    // Twice case shows that two equal lines in one list store a single entry.
    std::remove("project.ltf");
    // With the setting on, '&Save' stores lookup Save and hot key S. With it off, the lookup keeps
    // '&Save' and the hot key stays blank.
    lm::G_EXTRACTHOTKEYS = c.hotKeys;
    EXPECT_EQ(import(c.line + "\r\n"), c.want) << c.line;
  }
}

TEST_F(TextListImport, AMalformedListIsReadAsFarAsItGoesAndTheLinesAreNamed) {
  // 300 characters after "Text=" is more than a lookup holds. The entry is still stored, cut to
  // 255 characters, and the line is also named in the message.
  const std::string tooLong = "Text=" + std::string(300, 'x');
  // Lines of other types are ignored without a word; the box names the rest.
  auto got = import("Text=One\r\n"
                    "Textual=Two\r\n"
                    "Text=\x01\x02\r\n" +
                    tooLong + "\r\n" +
                    "Text=Three\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].lookup, "One");
  EXPECT_EQ(got[1].lookup, "Three");
  EXPECT_EQ(got[2].lookup, std::string(255, 'x'));
  // All faults of one list come in a single message, one "Line N:" part per faulty line, with N
  // counted from 1.
  ASSERT_EQ(messages().size(), 1u);
  const std::string shown = messages()[0];
  for (const char* part : {"Line 3: the line holds control characters", "Line 4: the line is longer"})
    EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
  EXPECT_EQ(shown.find("Line 2"), std::string::npos) << shown;
}

}  // namespace
