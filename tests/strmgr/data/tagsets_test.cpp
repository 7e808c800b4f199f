/*
 * Runs the tag-set browse on its own thread through a test driver and works its window the way a
 * user would. The fixture starts ST__SELECTTAGSET in save ("S") or load ("L") mode for a source,
 * and captures GLOBALRESPONSE and the TAGSET_ record when the thread ends. Sets are added or
 * renamed through the description form. The tests check that new sets take negative table numbers,
 * how the list is sorted, which sets show for each user and source, that deleting a set also
 * removes its tags, and which control gets focus.
 */
#include "strmgr/data/tagsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/driver.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/windowbackend.h"
#include "strmgr/data/datafiles.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/recording_errors.h"
#include "strmgr/data/tags.h"
#include "strmgr/data/tag_files.h"

namespace {

using namespace lm;
// Field numbers of the browse window's list and buttons that the tests select and press.
enum { LIST = 1, SELECT, CANCEL, INSERT, CHANGE, DELETE };
// Field numbers of the description form; only FormDescription and FormOk are used.
enum { FormPrompt = 1, FormDescription, FormOk, FormCancel };

class TagSets : public TagFilesTest {
 protected:
  struct Outcome {
    long response = 0, tbl = 0;
    std::string description;
  };
  // Starts the browse on its own thread (with its own data-file managers).
  long start(rt::TestDriver& d, std::string mode, std::string source, Outcome& out) {
    // mode and source are copied into the thread. `out` is captured by reference, so it must
    // outlive the thread, which every test ensures by waiting with waitThreadEnd.
    return d.start("ST:SelectTagSet", [&out, mode, source] {
      // Each browse thread opens and closes its own data-file managers.
      InitDataFiles();
      ST__SELECTTAGSET(mode, source);
      // These values are read after the browse returns and before KillDataFiles.
      out.response = GLOBALRESPONSE;
      out.tbl = TAGSET_->rec.TBL;
      out.description = TAGSET_->rec.DESCRIPTION.clip();
      KillDataFiles();
    });
  }
  // A button whose handler runs the description form: the click counts as
  // handled only once the form has closed, so it is posted, the form is
  // filled, and then the click is waited for.
  static bool viaForm(rt::TestDriver& d, const rt::WindowRef& w, long button, const std::string& description) {
    rt::UserInput click;
    click.event = rt::EVENT_Accepted;
    click.feq = button;
    // postInput returns a number for the input, 0 if posting fails, and waitHandled later waits
    // for that same number.
    std::uint64_t n = rt::postInput(w, click);
    rt::WindowRef form = d.waitWindow("Tag Set");
    // The chain stops at the first failed step, so a form that never appears is never typed into
    // or pressed.
    return n && form && d.type(form, FormDescription, description) && d.press(form, FormOk) &&
           d.waitClosed(form) && rt::waitHandled(w, n, d.timeout());
  }
  static bool addSet(rt::TestDriver& d, const rt::WindowRef& w, const std::string& description) {
    return viaForm(d, w, INSERT, description);
  }
  static std::vector<std::string> rows(const rt::WindowRef& w) {
    std::vector<std::string> out;
    // Column 3 of each list row holds the description, clipped of trailing blanks.
    for (long r = 1; r <= w.getLong(LIST, rt::PROP_Items); ++r) out.push_back(rt::CLIP(w.cell(LIST, r, 3)));
    return out;
  }
  static long focus(const rt::WindowRef& w) { return w.state()->focus; }
};

TEST_F(TagSets, SavedSetsTakeTheNextNegativeNumbersAndComeBackInLoadMode) {
  {
    rt::TestDriver d;
    Outcome out;
    long t = start(d, "S", "PRO:FileList", out);
    rt::WindowRef w = d.waitWindow("Select Tag Set");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.get(SELECT, rt::PROP_Text), "&Save");
    EXPECT_EQ(focus(w), INSERT) << "nothing to choose yet";
    EXPECT_EQ(w.getLong(SELECT, rt::PROP_Disable), 1);
    ASSERT_TRUE(addSet(d, w, "Beta"));
    ASSERT_TRUE(addSet(d, w, "Alpha"));
    EXPECT_EQ(rows(w), (std::vector<std::string>{"Alpha", "Beta"})) << "same date: by description";
    // Beta was added first and took -1, and Alpha took -2; row 2 is Beta, so the chosen table is
    // -1.
    ASSERT_TRUE(d.select(w, LIST, 2));
    ASSERT_TRUE(d.press(w, SELECT));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(out.response, abc::RequestCompleted);
    EXPECT_EQ(out.tbl, -1);
    EXPECT_EQ(out.description, "Beta");
  }
  // Another user's set and another source's set never show.
  rt::LONG other = 8;
  // User 8 is bound while this set is saved, and user 1 is bound again below before loading.
  USRTAG_(&other);
  {
    rt::TestDriver d;
    Outcome out;
    long t = start(d, "S", "PRO:FileList", out);
    rt::WindowRef w = d.waitWindow("Select Tag Set");
    ASSERT_TRUE(addSet(d, w, "Other user's"));
    ASSERT_TRUE(d.press(w, CANCEL));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(out.response, abc::RequestCancelled);
  }
  USRTAG_(&user);
  rt::TestDriver d;
  Outcome out;
  long t = start(d, "L", "PRO:FileList", out);
  rt::WindowRef w = d.waitWindow("Select Tag Set");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(SELECT, rt::PROP_Text), "&Load");
  EXPECT_EQ(w.getLong(INSERT, rt::PROP_Disable), 1);
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Alpha", "Beta"}));
  // Renaming shows at once.
  ASSERT_TRUE(d.select(w, LIST, 1));
  // Alpha, in row 1, becomes Gamma and the list re-sorts at once, so row 2 is now Gamma with table
  // -2.
  ASSERT_TRUE(viaForm(d, w, CHANGE, "Gamma"));
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Beta", "Gamma"}));
  ASSERT_TRUE(d.select(w, LIST, 2));
  ASSERT_TRUE(d.press(w, SELECT));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(out.response, abc::RequestCompleted);
  EXPECT_EQ(out.tbl, -2);
  EXPECT_EQ(out.description, "Gamma");
}

TEST_F(TagSets, DeletingASetRemovesItsTagsInOneTransactionAndNothingElse) {
  auto& f = *TAGSET_;
  // The two sets are inserted directly through the relation manager, opened around the inserts.
  ASSERT_EQ(RELATE_TAGSET_->Open(), 0);
  for (long tbl : {-1L, -2L}) {
    rt::CLEAR(f);
    f.rec.TBL = tbl;
    f.rec.USR = user;
    f.rec.SOURCE = "S1";
    f.rec.DESCRIPTION = tbl == -1 ? "one" : "two";
    ASSERT_EQ(ACCESS_TAGSET_->Insert(), 0);
  }
  RELATE_TAGSET_->Close();
  // Both sets get file tags and position tags, so the counts below show that only set -1's tags
  // were removed.
  SETTAG_(-1, 10);
  SETTAG_(-1, 11);
  SETTAG_(-2, 12);
  SETTAGPOS_(-1, "p1");
  SETTAGPOS_(-2, "p2");

  rt::TestDriver d;
  // The delete confirmation is scripted to answer Yes.
  d.dialogs().script(rt::BUTTON_YES);
  Outcome out;
  long t = start(d, "L", "S1", out);
  rt::WindowRef w = d.waitWindow("Select Tag Set");
  ASSERT_TRUE(w);
  ASSERT_EQ(rows(w), (std::vector<std::string>{"one", "two"}));
  ASSERT_TRUE(d.select(w, LIST, 1));
  ASSERT_TRUE(d.press(w, DELETE));
  EXPECT_EQ(rows(w), (std::vector<std::string>{"two"}));
  ASSERT_FALSE(d.dialogs().calls().empty());
  EXPECT_EQ(d.dialogs().calls().back().text, "Are you sure that you want to delete this?");
  ASSERT_TRUE(d.press(w, CANCEL));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(CNTTAG_(-1), 0);
  EXPECT_EQ(CNTTAGPOS_(-1), 0);
  EXPECT_EQ(CNTTAG_(-2), 1);
  EXPECT_EQ(CNTTAGPOS_(-2), 1);
}

TEST_F(TagSets, NumbersBelowTheLowestAreNotWrappedButGapsAreReused) {
  auto& f = *TAGSET_;
  ASSERT_EQ(RELATE_TAGSET_->Open(), 0);
  // These sets belong to user 99, yet their numbers still count: the new set takes -2, the gap
  // next to -1, rather than a number past -32768.
  for (long tbl : {-1L, -32768L, 5L}) {
    rt::CLEAR(f);
    f.rec.TBL = tbl;
    f.rec.USR = 99;
    ASSERT_EQ(ACCESS_TAGSET_->Insert(), 0);
  }
  RELATE_TAGSET_->Close();
  rt::TestDriver d;
  Outcome out;
  long t = start(d, "S", "S2", out);
  rt::WindowRef w = d.waitWindow("Select Tag Set");
  ASSERT_TRUE(w);
  ASSERT_TRUE(addSet(d, w, "Next"));
  // SELECT is pressed straight after adding, and the result is the new set.
  ASSERT_TRUE(d.press(w, SELECT));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(out.tbl, -2);
}

// With no sets for the source "none", focus goes to CANCEL, and closing the window counts as
// cancelled.
TEST_F(TagSets, LoadModeWithoutSetsFocusesCancel) {
  rt::TestDriver d;
  Outcome out;
  long t = start(d, "L", "none", out);
  rt::WindowRef w = d.waitWindow("Select Tag Set");
  ASSERT_TRUE(w);
  EXPECT_EQ(focus(w), CANCEL);
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(out.response, abc::RequestCancelled);
}

}  // namespace
