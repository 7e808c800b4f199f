#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/abc/errors.h"
#include "platform/abc/translator.h"
#include "platform/rt/driver.h"
#include "platform/rt/error.h"
#include "support/temp_folder.h"

namespace {

// A manager that translates what it is given and keeps what it shows, as the
// translating managers built on it do.
struct Recording : abc::ErrorClass {
  std::vector<std::string> shown;
  void AddError(long id, std::string_view message, std::string_view title, long fatality,
                std::string_view category) override {
    ErrorClass::AddError(id, "<" + std::string(message) + ">", title, fatality, category);
  }
  long MessageBox(long level, std::string_view text, std::optional<std::string_view> caption,
                  std::optional<std::string_view> icon, long buttons, long dflt, long style) override {
    shown.push_back(std::string(caption.value_or("")) + ": " + std::string(text));
    return ErrorClass::MessageBox(level, text, caption, icon, buttons, dflt, style);
  }
};

TEST(ErrorClass, DefaultBlockGoesThroughTheVirtualAddErrorAndThrowSubstitutes) {
  rt::TestDriver d;  // answers the boxes
  Recording e;
  e.Init();
  rt::setError(rt::err::NoAccess);
  EXPECT_EQ(e.ThrowFile(abc::Msg::DeleteFailed, "TagFile_"), abc::Level_Notify);
  ASSERT_EQ(e.shown.size(), 1u);
  EXPECT_EQ(e.shown[0],
            "Record was not deleted: <An error (Access Denied (5)) was experienced when deleting a record from the "
            "TagFile_ file.>");
  // The message's extra text is used once.
  e.ThrowMessage(abc::Msg::DuplicateKey, "Code Key");
  e.Throw(abc::Msg::DuplicateKey);
  EXPECT_EQ(e.shown[1], "Duplicate Key Error: <Adding this record creates a duplicate entry for the key: Code Key>");
  EXPECT_EQ(e.shown[2], "Duplicate Key Error: <Adding this record creates a duplicate entry for the key: >");
  EXPECT_EQ(e.status().History.size(), 3u);
}

TEST(ErrorClass, BlocksLevelsAndAnswers) {
  rt::TestDriver d;
  abc::ErrorClass e;
  std::string block = abc::makeErrorBlock({{100, "Sure?", "Ask", abc::Level_User, {}},
                                           {101, "Quiet", "", abc::Level_Benign, {}},
                                           {102, "Stop", "Fatal", abc::Level_Fatal, {}},
                                           {103, "Cut", "Off", abc::Level_Notify, {}}});
  block.resize(block.size() - 3);  // the last entry breaks off: it is not added
  e.AddErrors(block);
  EXPECT_FALSE(e.GetError(103));
  d.dialogs().script(rt::BUTTON_NO);
  EXPECT_EQ(e.Throw(100), abc::Level_Cancel);
  EXPECT_EQ(e.Throw(100), abc::Level_Benign);  // default button Yes
  EXPECT_EQ(e.Throw(101), abc::Level_Benign);
  EXPECT_EQ(e.Throw(102), abc::Level_Fatal);
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 3u);  // the benign message shows nothing
  EXPECT_EQ(calls[2].caption.value_or(""), "Fatal");
  EXPECT_EQ(calls[2].icon.value_or(""), rt::ICON_Hand);
}

// The error log gets one line per entry, its text's line ends escaped; a
// FIFO at its name is not waited on and a read-only log (root included) is
// left as it is, the history kept all the same.
class ErrorLog : public TempFolderTest {};

TEST_F(ErrorLog, OneLinePerEntryAndOnlyARegularFileThatMayBeWritten) {
  abc::ErrorClass e;
  e.Init();
  e.SetProcedureName("PRO:Test");
  e.SetErrorLog("err.log");
  e.HistoryMsg("one\r\nPRO:Other: forged");
  EXPECT_EQ(readFile("err.log"), "PRO:Test: one\\r\\nPRO:Other: forged\r\n");

  ASSERT_EQ(::chmod("err.log", 0444), 0);
  e.HistoryMsg("two");
  EXPECT_EQ(readFile("err.log"), "PRO:Test: one\\r\\nPRO:Other: forged\r\n");

  ASSERT_EQ(::mkfifo("fifo.log", 0644), 0);
  e.SetErrorLog("fifo.log");
  e.HistoryMsg("three");  // returns: nobody reads the FIFO
  ASSERT_FALSE(e.status().History.empty());
  EXPECT_EQ(e.status().History.back(), "three");
}

TEST(TranslatorClass, TranslatesTitleAndControlTexts) {
  rt::Window w(rt::WINDOW("Example").controls({rt::BUTTON(1, "&Cancel").tip("Stop it"), rt::PROMPT(2, "Other")}));
  abc::TranslatorClass t;
  t.AddTranslation({{"Example", "Beispiel"}, {"&Cancel", "&Abbrechen"}, {"Stop it", "Anhalten"}});
  t.TranslateWindow(&w);
  EXPECT_EQ(w.get(0, rt::PROP_Text), "Beispiel");
  EXPECT_EQ(w.get(1, rt::PROP_Text), "&Abbrechen");
  EXPECT_EQ(w.get(1, rt::PROP_Tip), "Anhalten");
  EXPECT_EQ(w.get(2, rt::PROP_Text), "Other");
}

}  // namespace
