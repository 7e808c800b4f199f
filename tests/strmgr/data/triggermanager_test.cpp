/*
 * Tests TRIGGERMANAGER hooks on a file of people keyed by ID, with each manager wrapped around the
 * file by lm::Triggers. Recorder logs every pre and post hook and can refuse deletes, while
 * Watching attaches to its file only in an overridden SETUP. The tests check that the hooks
 * surround adds, puts and deletes, and that SAVEPREVIOUSBUFFER keeps the whole record as read for
 * PREUPDATE. They also check that a refused delete fails with the hook's code and text, and that a
 * view operation switches the hooks off only while it runs.
 */
#include "strmgr/data/triggermanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/view.h"
#include "support/temp_folder.h"

namespace {

// The record is a 4-byte ID followed by a 300-character NAME, which is why PREUPDATE reports
// length 304 and substr(4) yields the name.
struct Rec {
  rt::Long ID;
  rt::String<300> NAME;
  template <class D>
  void describe(D& d) {
    d("ID", ID)("NAME", NAME);
  }
};
struct People : rt::FileOf<Rec> {
  People() : FileOf("PEOPLE", rt::Driver::TopSpeed, rt::Create) { setName("people.tps"); }
  // The primary key on ID, used by every GET below.
  rt::Key KID{*this, "PEO:KID", {rec.ID}, rt::Primary};
};

struct Recorder : lm::TRIGGERMANAGER {
  explicit Recorder(People& f) { SETUP(f, &f.rec); }
  std::vector<std::string> calls;
  std::string oldName;  // the name as read, seen by PREUPDATE
  bool refuseDelete = false;
  rt::BYTE PREINSERT(long, long, std::string&, std::string&) override { return note("preinsert"); }
  rt::BYTE POSTINSERT(std::string&, std::string&) override { return note("postinsert"); }
  rt::BYTE PREUPDATE(long, long length, std::string&, std::string&) override {
    // PREVIOUSBUFFER is filled only when SAVEPREVIOUSBUFFER is on; past the ID it holds the name
    // as it was read.
    if (PREVIOUSBUFFER) oldName = PREVIOUSBUFFER->substr(4);
    return note("preupdate " + std::to_string(length));
  }
  rt::BYTE POSTUPDATE(std::string&, std::string&) override { return note("postupdate"); }
  rt::BYTE PREDELETE(std::string& code, std::string& msg) override {
    note("predelete");
    // Returning 0 refuses the delete, and code and msg carry the reason back.
    if (!refuseDelete) return 1;
    code = "T1";
    msg = "kept";
    return 0;
  }
  rt::BYTE POSTDELETE(std::string&, std::string&) override { return note("postdelete"); }
  // Every hook except a refusing PREDELETE returns 1, which lets the operation go ahead.
  rt::BYTE note(std::string s) {
    calls.push_back(std::move(s));
    return 1;
  }
};

// Names its file in SETUP() alone, as a program's triggers do.
struct Watching : lm::TRIGGERMANAGER {
  explicit Watching(People& f) : people(f) {}
  People& people;
  void SETUP() override { TRIGGERMANAGER::SETUP(people, &people.rec); }
};

using Triggers = TempFolderTest;

TEST_F(Triggers, AClassThatOnlyNamesItsFileInSetupWatchesIt) {
  People f;
  ASSERT_TRUE(rt::CREATE(f));
  ASSERT_TRUE(rt::OPEN(f));
  {
    lm::Triggers<Watching> t(f);
    // Constructing the Triggers wrapper alone is enough for FILE to point at the file named in
    // SETUP.
    EXPECT_EQ(t.FILE, &f);
    t.SAVEPREVIOUSBUFFER = 1;
    f.rec.ID = 7;
    f.rec.NAME = "seven";
    ASSERT_TRUE(rt::ADD(f));
    ASSERT_TRUE(rt::GET(f, f.KID));
    ASSERT_TRUE(t.PREVIOUSBUFFER);
    // The copy holds the record as GET read it.
    EXPECT_EQ(t.PREVIOUSBUFFER->substr(4), "seven");
  }
  // Gone with its object: the file goes on without it.
  f.rec.ID = 8;
  EXPECT_TRUE(rt::ADD(f));
  rt::CLOSE(f);
}

TEST_F(Triggers, HooksSurroundEachWriteAndUpdatesSeeTheWholeRecordAsRead) {
  People f;
  ASSERT_TRUE(rt::CREATE(f));
  ASSERT_TRUE(rt::OPEN(f));
  lm::Triggers<Recorder> t(f);
  f.rec.ID = 1;
  const std::string longName = std::string(290, 'a') + "tail";  // longer than any clipped copy would keep
  f.rec.NAME = longName;
  ASSERT_TRUE(rt::ADD(f));
  EXPECT_FALSE(t.PREVIOUSBUFFER) << "no copy unless asked for";
  t.SAVEPREVIOUSBUFFER = 1;
  f.rec.ID = 1;
  ASSERT_TRUE(rt::GET(f, f.KID));
  f.rec.NAME = "new";
  ASSERT_TRUE(rt::PUT(f));
  // oldName keeps all 294 characters of the long name, not a clipped copy.
  EXPECT_EQ(t.oldName, longName);
  // PREUPDATE receives the full record length: 4 + 300 = 304.
  EXPECT_EQ(t.calls, (std::vector<std::string>{"preinsert", "postinsert", "preupdate 304", "postupdate"}));

  // A blank record is copied as one character.
  std::memset(f.record(), ' ', f.layout().length);
  ASSERT_TRUE(rt::ADD(f));
  ASSERT_TRUE(rt::GET(f, f.KID));
  EXPECT_EQ(*t.PREVIOUSBUFFER, " ");

  // A refused delete is an error with the hook's code and text.
  t.calls.clear();
  t.refuseDelete = true;
  f.rec.ID = 1;
  ASSERT_TRUE(rt::GET(f, f.KID));
  EXPECT_FALSE(rt::DELETE(f));
  EXPECT_EQ(rt::ERRORCODE(), 90);
  // Only predelete ran: the refusal stops the delete before POSTDELETE.
  EXPECT_EQ(t.calls, (std::vector<std::string>{"predelete"}));
  rt::CLOSE(f);
}

TEST_F(Triggers, AViewOperationSwitchesTheHooksOffOnlyWhileItRuns) {
  People f;
  ASSERT_TRUE(rt::CREATE(f));
  ASSERT_TRUE(rt::OPEN(f));
  f.rec.ID = 1;
  ASSERT_TRUE(rt::ADD(f));
  lm::Triggers<Recorder> t(f);
  t.refuseDelete = true;
  rt::View v(f);
  v.order(f.KID);
  ASSERT_TRUE(rt::OPEN(v));
  rt::SET(v);
  ASSERT_TRUE(rt::NEXT(v));
  // INVIEW is already back to 0 once the NEXT through the view has returned.
  EXPECT_EQ(t.INVIEW, 0);
  // Refused through the view: the triggers are still on afterwards.
  EXPECT_FALSE(rt::DELETE(v));
  EXPECT_EQ(t.INVIEW, 0);
  rt::CLOSE(v);
  t.calls.clear();
  t.refuseDelete = false;
  f.rec.ID = 2;
  ASSERT_TRUE(rt::ADD(f));
  EXPECT_EQ(t.calls, (std::vector<std::string>{"preinsert", "postinsert"}));

  // While a view operation is in progress, inner operations reach no hook.
  t.calls.clear();
  // The two parameter sets differ only in their last field: FUNCTIONCALLED with inView sets INVIEW
  // to 1, while plain leaves it unchanged.
  rt::CallbackParams inView{&f, 304, 0, 1}, plain{&f, 304, 0, 0};
  std::string code, msg;
  t.FUNCTIONCALLED(rt::fileop::Next, inView, code, msg);
  EXPECT_EQ(t.INVIEW, 1);
  // While INVIEW is 1, an inner Add is let through with 1 on both calls and reaches no hook.
  EXPECT_EQ(t.FUNCTIONCALLED(rt::fileop::Add, plain, code, msg), 1);
  EXPECT_EQ(t.FUNCTIONDONE(rt::fileop::Add, plain, code, msg), 1);
  EXPECT_TRUE(t.calls.empty());
  // Completing the view operation clears INVIEW again.
  t.FUNCTIONDONE(rt::fileop::Next, inView, code, msg);
  EXPECT_EQ(t.INVIEW, 0);
  rt::CLOSE(f);
}

}  // namespace
