/*
 * Runs a report-style walk over a small keyed file and checks which records it takes, where it
 * stops, and that it never waits on the clock. Walk's Init connects file, relation and process,
 * limits the walk to one group through a key range, and drops "skip" lines with a filter
 * expression. ValidateRecord can drop one more text, and TakeRecord records each taken text and
 * may pull the next line into it with process.Next. Each case runs Walk on a driver thread, then
 * checks the texts taken, that Kill ran, and that Run answered RequestCancelled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/abc/filemanager.h"
#include "platform/abc/process.h"
#include "platform/rt/clock.h"
#include "platform/rt/driver.h"
#include "support/temp_folder.h"

namespace {

struct LineRec {
  rt::Long Group;
  rt::Long No;
  rt::String<10> Text;
  template <class D>
  void describe(D& d) {
    d("Group", Group)("No", No)("Text", Text);
  }
};
struct Lines : rt::FileOf<LineRec> {
  Lines() : FileOf("LINES", rt::Driver::TopSpeed, rt::Create) { setName("lines.tps"); }
  // Keys on Group then No, so a range on Group walks one group in line-number order.
  rt::Key KGroup{*this, "LIN:KGroup", {rec.Group, rec.No}};
};

// Walks group 1 without the "skip" lines; a line ending in "|" takes the next
// line with it; `stopAt` ends the walk with that level.
struct Walk : abc::ReportManager {
  Lines lines;
  abc::FileManager access;
  abc::RelationManager relate;
  rt::View view{lines};
  abc::ProcessClass process;
  long group = 1;
  std::string taken, skip, stopAt;
  long stopLevel = abc::Level_Notify;
  bool killed = false;

  long Init() override {
    if (long r = ReportManager::Init()) return r;
    access.Init(lines, nullptr);
    relate.Init(access);
    relate.Open();
    process.Init(view, relate, Progress_PctText, Thermometer);
    process.AddSortOrder(&lines.KGroup);
    process.AddRange(lines.rec.Group, group);
    rt::BIND("LIN:Text", lines.rec.Text);
    // The BIND just above lets the expression name LIN:Text; UPPER makes it drop both "skip" and
    // "Skip".
    EXPECT_TRUE(process.SetFilter("UPPER(LIN:Text) <> 'SKIP'"));
    ReportManager::Init(process);
    return abc::Level_Benign;
  }
  long ValidateRecord() override {
    // This drops whatever text `skip` names exactly. With "d", the walk yields "a,b|c,e,".
    return lines.rec.Text.clip() == skip ? abc::Record_Filtered : ReportManager::ValidateRecord();
  }
  long TakeRecord() override {
    long level = ReportManager::TakeRecord();
    std::string t = lines.rec.Text.clip();
    while (!t.empty() && t.back() == '|' && process.Next() == abc::Level_Benign) t += lines.rec.Text.clip();
    taken += t + ",";
    // A match returns stopLevel instead of the base level. Notify after "b|c" leaves "a,b|c,", and
    // Fatal after "a" leaves "a,".
    return t == stopAt ? stopLevel : level;
  }
  long Kill() override {
    if (long r = ReportManager::Kill()) return r;
    relate.Close();
    killed = true;
    return abc::Level_Benign;
  }
};

class ProcessTest : public TempFolderTest {};

TEST_F(ProcessTest, WalkSteps) {
  {
    Lines l;
    // The file may already exist from an earlier run in the folder; if it does not, it is created
    // and then opened.
    ASSERT_TRUE(rt::OPEN(l) || (rt::CREATE(l) && rt::OPEN(l)));
    long no = 0;
    for (const char* t : {"a", "b|", "c", "skip", "Skip", "d", "e"}) {
      l.rec.Group = 1;
      l.rec.No = ++no;
      l.rec.Text = t;
      ASSERT_TRUE(rt::ADD(l));
    }
    l.rec.Group = 2;
    l.rec.No = 1;
    l.rec.Text = "other";
    ASSERT_TRUE(rt::ADD(l));
    rt::CLOSE(l);
  }
  struct Case {
    std::string skip, stopAt;
    long stopLevel, group;
    std::string taken;
  } cases[] = {
      {"", "", 0, 1, "a,b|c,d,e,"},
      {"d", "", 0, 1, "a,b|c,e,"},
      {"", "b|c", abc::Level_Notify, 1, "a,b|c,"},
      {"", "a", abc::Level_Fatal, 1, "a,"},
      {"", "", 0, 3, ""},
  };
  rt::TestDriver d;
  for (const auto& c : cases) {
    Walk w;
    w.skip = c.skip;
    w.stopAt = c.stopAt;
    w.stopLevel = c.stopLevel;
    w.group = c.group;
    long response = 0;
    long t = d.start("Walk", [&] { response = w.Run(); });
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(w.taken, c.taken) << c.skip << c.stopAt;
    EXPECT_TRUE(w.killed);
    EXPECT_EQ(response, abc::RequestCancelled);
  }
  // Only the empty walk gave the "no records" message.
  ASSERT_EQ(d.dialogs().calls().size(), 1u);
  EXPECT_EQ(d.dialogs().calls()[0].text, "There are no records to process.");
}

TEST_F(ProcessTest, AWalkWithNoWindowOnAScreenWaitsForNoTick) {
  {
    Lines l;
    ASSERT_TRUE(rt::CREATE(l) && rt::OPEN(l));
    rt::STREAM(l);
    for (long no = 1; no <= 2000; ++no) {
      l.rec.Group = 1;
      l.rec.No = no;
      l.rec.Text = "line";
      ASSERT_TRUE(rt::ADD(l));
    }
    rt::FLUSH(l);
    rt::CLOSE(l);
  }
  // A clock that only moves when a wait for a tick moves it.
  auto clock = std::make_shared<rt::ManualClock>(1000);
  // The manual clock is installed before Run and removed after it. Its reading still being 1000 at
  // the end shows that nothing in the walk advanced it.
  rt::setClock(clock);
  Walk w;
  rt::TestDriver d;
  long t = d.start("Walk", [&] { w.Run(); });
  ASSERT_TRUE(d.waitThreadEnd(t));
  rt::setClock(nullptr);
  // Each taken line adds one comma, so 2000 commas mean every line was taken.
  EXPECT_EQ(std::count(w.taken.begin(), w.taken.end(), ','), 2000);
  EXPECT_EQ(clock->nowMs(), 1000) << "the walk waited for timer ticks";
}

}  // namespace
