// The support library's string, locale and box tools, as their callers use them.
#include <gtest/gtest.h>

#include "platform/rt/equates.h"
#include "platform/rt/message.h"
#include "platform/v63/v63.h"

namespace {

// A drive or root folder keeps its separator; any other folder loses its trailing one. Trailing
// blanks on the path are dropped, and a path ending in a separator has an empty name.
TEST(V63, PathsAndLengths) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  for (const Case& c : {Case{"C:\\App\\Data\\app.ltf  ", "C:\\App\\Data", "app.ltf"},
                        Case{"app.ltf", "", "app.ltf"}, Case{"C:app.ltf", "C:", "app.ltf"},
                        Case{"C:\\app.ltf", "C:\\", "app.ltf"}, Case{"\\app.ltf", "\\", "app.ltf"},
                        Case{"data/sub/", "data/sub", ""}}) {
    EXPECT_EQ(v63::EXTRACTPATH(c.path), c.folder) << c.path;
    EXPECT_EQ(v63::EXTRACTNAME(c.path), c.name) << c.path;
  }
  // CLEN counts characters up to the last non-blank.
  EXPECT_EQ(v63::CLEN("abc   "), 3);
  EXPECT_EQ(v63::CLEN("   "), 0);
}

// The length form reads no more than the count given and skips leading blanks. Reading stops at
// the first non-hex character, and an empty string gives 0.
TEST(V63, HexToDecReadsAtMostTheLengthGiven) {
  EXPECT_EQ(v63::HexToDec("409"), 0x409u);
  EXPECT_EQ(v63::HexToDec(9, "0000040C"), 0x40Cu);
  EXPECT_EQ(v63::HexToDec(6, "  807"), 0x807u);
  EXPECT_EQ(v63::HexToDec(2, "4090"), 0x40u);
  EXPECT_EQ(v63::HexToDec("12zz"), 0x12u);
  EXPECT_EQ(v63::HexToDec(""), 0u);
}

TEST(V63, OkCancelAnswersOneOrSixtyFour) {
  auto responder = std::make_shared<rt::HeadlessResponder>();
  auto previous = rt::responder();
  rt::setResponder(responder);
  // Cancel is scripted first and OK second; the two calls below get back 64 and then 1.
  responder->script(rt::BUTTON_CANCEL);
  responder->script(rt::BUTTON_OK);
  EXPECT_EQ(v63::OkCancel("Create?", "Create New File", 2, 0, 1, 0, 1, 0), 64);
  EXPECT_EQ(v63::OkCancel("Create?", "Create New File"), 1);
  // The earlier responder is put back so later tests are not answered by this script.
  rt::setResponder(previous);
}

TEST(V63, GetLocalesFillsTheQueueByName) {
  rt::Queue<v63::LocaleRow> q(&v63::LocaleRow::LOCALENAME);
  long n = v63::GetLocales(q, 1);
  ASSERT_GT(n, 3);
  ASSERT_EQ(q.RECORDS(), n);
  bool us = false;
  std::string last;
  // Entries must come in order of clipped LOCALENAME, and the one whose LOCALEID is "409" must
  // have SLANGUAGE "ENU".
  for (long i = 1; i <= n; ++i) {
    q.GET(i);
    if (q.LOCALEID == "409") us = q.SLANGUAGE == "ENU";
    EXPECT_LE(last, q.LOCALENAME.clip());
    last = q.LOCALENAME.clip();
  }
  EXPECT_TRUE(us);
}

}  // namespace
