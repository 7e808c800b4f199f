#include <gtest/gtest.h>

#include "platform/abc/browse.h"
#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/rt/driver.h"
#include "platform/rt/error.h"
#include "platform/rt/evaluate.h"
#include "support/temp_folder.h"

namespace {

struct ParentRec {
  rt::Long Id;
  rt::String<20> Name;
  template <class D>
  void describe(D& d) {
    d("Id", Id)("Name", Name);
  }
};
struct Parents : rt::FileOf<ParentRec> {
  Parents() : FileOf("PARENTS", rt::Driver::TopSpeed) { setName("parents.tps"); }
  rt::Key KId{*this, "PAR:KId", {rec.Id}};
  rt::Key KName{*this, "PAR:KName", {rec.Name}, rt::NoCase};
};

struct ChildRec {
  rt::Long ParentId;
  rt::Long Line;
  rt::String<20> Text;
  template <class D>
  void describe(D& d) {
    d("ParentId", ParentId)("Line", Line)("Text", Text);
  }
};
struct Children : rt::FileOf<ChildRec> {
  Children() : FileOf("CHILDREN", rt::Driver::TopSpeed) { setName("children.tps"); }
  rt::Key KParent{*this, "CHI:KParent", {rec.ParentId, rec.Line}};
};

// Refuses deletes after the first `allowed`, as a failing disk would.
struct FailingDeletes : rt::FileCallback {
  int allowed = 1;
  bool FUNCTIONCALLED(long op, const rt::CallbackParams&, std::string& code, std::string& msg) override {
    if (op != rt::fileop::Delete || allowed-- > 0) return true;
    code = "9";
    msg = "write refused";
    return false;
  }
  bool FUNCTIONDONE(long, const rt::CallbackParams&, std::string&, std::string&) override { return true; }
};

class FileManagerTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    errors.Init();
    access.Init(parents, &errors);
    access.FileNameValue = "Parents";
    access.AddKey(parents.KId, "Parent Number", true);
    access.AddKey(parents.KName, "By Name");
    childAccess.Init(children, &errors);
    childAccess.FileNameValue = "Children";
    childAccess.AddKey(children.KParent, "Parent and Line");
    relate.Init(access);
    childRelate.Init(childAccess);
    ASSERT_EQ(relate.Open(), abc::Level_Benign);
    ASSERT_EQ(childRelate.Open(), abc::Level_Benign);
  }
  void TearDown() override {
    childRelate.Close();
    relate.Close();
    access.Kill();
    childAccess.Kill();
    TempFolderTest::TearDown();
  }
  void relateChildren(long updateMode, long deleteMode) {
    relate.AddRelation(childRelate, updateMode, deleteMode, children.KParent);
    relate.AddRelationLink(parents.rec.Id, children.rec.ParentId);
  }
  long addParent(const char* name) {
    access.PrimeRecord();
    parents.rec.Name = name;
    EXPECT_EQ(access.Insert(), abc::Level_Benign);
    return parents.rec.Id;
  }
  void addChild(long parent, long line) {
    children.rec.ParentId = parent;
    children.rec.Line = line;
    children.rec.Text = "line";
    ASSERT_EQ(childAccess.Insert(), abc::Level_Benign);
  }
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (auto& c : d.dialogs().calls()) out.push_back(c.caption.value_or("") + ": " + c.text);
    return out;
  }

  rt::TestDriver d;
  abc::ErrorClass errors;
  Parents parents;
  Children children;
  abc::FileManager access, childAccess;
  abc::RelationManager relate, childRelate;
};

TEST_F(FileManagerTest, AutoNumberAtPrimeAndAtUnprimedInsert) {
  EXPECT_EQ(addParent("one"), 1);
  EXPECT_EQ(addParent("two"), 2);
  rt::CLEAR(parents);  // not primed: numbered because the number is still zero
  parents.rec.Name = "three";
  ASSERT_EQ(access.Insert(), abc::Level_Benign);
  EXPECT_EQ(parents.rec.Id, 3);
  rt::CLEAR(parents);  // a number given by the caller is kept
  parents.rec.Id = 10;
  parents.rec.Name = "ten";
  ASSERT_EQ(access.TryInsert(), abc::Level_Benign);
  EXPECT_EQ(addParent("eleven"), 11);
  EXPECT_TRUE(shown().empty());
}

TEST_F(FileManagerTest, DuplicateKeyNamesTheKeyWhileTryInsertIsSilent) {
  addParent("Smith");
  access.PrimeRecord();
  parents.rec.Name = "SMITH";  // the name key ignores case
  EXPECT_EQ(access.TryInsert(), abc::Level_Notify);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(access.Insert(), abc::Level_Notify);
  EXPECT_EQ(shown(), std::vector<std::string>{
                         "Duplicate Key Error: Adding this record creates a duplicate entry for the key: By Name"});
  EXPECT_EQ(rt::RECORDS(parents), 1);
  EXPECT_EQ(parents.rec.Name, "SMITH");  // the buffer is the user's, untouched
}

TEST_F(FileManagerTest, FetchReportsAndClearsWhileTryFetchIsSilent) {
  addParent("Smith");
  parents.rec.Id = 7;
  parents.rec.Name = "kept";
  EXPECT_EQ(access.TryFetch(parents.KId), abc::Level_Notify);
  EXPECT_EQ(parents.rec.Name, "kept");
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(access.Fetch(parents.KId), abc::Level_Notify);
  EXPECT_EQ(parents.rec.Name, "");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].rfind("Record Not Found: ", 0), 0u) << shown()[0];
  parents.rec.Id = 1;
  EXPECT_EQ(access.Fetch(parents.KId), abc::Level_Benign);
  EXPECT_EQ(parents.rec.Name, "Smith");
}

TEST_F(FileManagerTest, OpenCountToleratesOpensAndClosesBehindItsBack) {
  addParent("a");
  // Closed by the runtime while the manager counts it open: the next use reopens it.
  rt::CLOSE(parents);
  rt::SET(parents);
  EXPECT_EQ(access.Next(), abc::Level_Benign);
  EXPECT_EQ(parents.rec.Name, "a");
  relate.Close();
  EXPECT_FALSE(parents.isOpen());
  // Opened by the runtime first: the manager uses it and leaves it open.
  ASSERT_TRUE(rt::OPEN(parents, 0x42));
  ASSERT_EQ(relate.Open(), abc::Level_Benign);
  ASSERT_EQ(relate.Open(), abc::Level_Benign);
  relate.Close();
  relate.Close();
  EXPECT_TRUE(parents.isOpen());
  ASSERT_EQ(relate.Open(), abc::Level_Benign);  // for TearDown
  EXPECT_TRUE(shown().empty());
}

// A second holder changes the record between this holder's read and its
// update: the update is refused and the other change stays.
TEST_F(FileManagerTest, UpdateOfARecordChangedSinceItWasReadIsRefused) {
  addParent("Smith");
  Parents other;
  ASSERT_TRUE(rt::OPEN(other, 0x42));
  other.rec.Id = 1;
  ASSERT_TRUE(rt::GET(other, other.KId));
  parents.rec.Id = 1;
  ASSERT_EQ(access.Fetch(parents.KId), abc::Level_Benign);
  other.rec.Name = "Jones";
  ASSERT_TRUE(rt::PUT(other));
  parents.rec.Name = "Brown";
  EXPECT_EQ(access.Update(), abc::Level_Notify);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].find("Record Changed By Another Station (89)"), std::string::npos) << shown()[0];
  ASSERT_TRUE(rt::GET(other, other.KId));
  EXPECT_EQ(other.rec.Name, "Jones");
  // Read again, the change goes through; so do updates of one's own writes.
  ASSERT_EQ(access.Fetch(parents.KId), abc::Level_Benign);
  parents.rec.Name = "Brown";
  EXPECT_EQ(access.Update(), abc::Level_Benign);
  parents.rec.Name = "Green";
  EXPECT_EQ(relate.Update(), abc::Level_Benign);
  ASSERT_TRUE(rt::GET(other, other.KId));
  EXPECT_EQ(other.rec.Name, "Green");
  rt::CLOSE(other);
  // Inside the caller's own transaction the update is the caller's to keep or undo.
  ASSERT_TRUE(rt::LOGOUT(1, {&parents}));
  parents.rec.Name = "Blue";
  EXPECT_EQ(access.Update(), abc::Level_Benign);
  ASSERT_TRUE(rt::ROLLBACK());
  ASSERT_EQ(access.Fetch(parents.KId), abc::Level_Benign);
  EXPECT_EQ(parents.rec.Name, "Green");
}

TEST_F(FileManagerTest, RestrictRefusesTheDelete) {
  relateChildren(abc::RI_Restrict, abc::RI_Restrict);
  long id = addParent("p");
  addChild(id, 1);
  parents.rec.Id = id;
  access.Fetch(parents.KId);
  EXPECT_EQ(relate.Delete(false), abc::Level_Notify);
  EXPECT_EQ(shown(), std::vector<std::string>{
                         "Record Not Deleted: This record cannot be deleted: related records exist in the Children "
                         "file."});
  EXPECT_EQ(rt::RECORDS(parents), 1);
  parents.rec.Id = 5;  // changing the linking field is refused too
  EXPECT_EQ(relate.Update(), abc::Level_Notify);
  EXPECT_EQ(rt::RECORDS(children), 1);
}

TEST_F(FileManagerTest, CascadesRunInOneTransaction) {
  relateChildren(abc::RI_Cascade, abc::RI_Cascade);
  long keep = addParent("keep"), id = addParent("p");
  for (long line : {1, 2, 3}) addChild(id, line);
  addChild(keep, 1);
  // The parent's number changes: its children follow.
  parents.rec.Id = id;
  access.Fetch(parents.KId);
  parents.rec.Id = 20;
  ASSERT_EQ(relate.Update(), abc::Level_Benign);
  children.rec.ParentId = 20;
  children.rec.Line = 3;
  EXPECT_EQ(childAccess.TryFetch(children.KParent), abc::Level_Benign);
  // The second child's delete fails: nothing of the cascade stays done.
  FailingDeletes failing;
  rt::CALLBACK(children, &failing);
  parents.rec.Id = 20;
  access.Fetch(parents.KId);
  EXPECT_EQ(relate.Delete(false), abc::Level_Notify);
  EXPECT_EQ(rt::RECORDS(children), 4);
  EXPECT_EQ(rt::RECORDS(parents), 2);
  rt::CALLBACK(children, &failing, true);
  // Asked and confirmed, it goes through, and the other parent's child stays.
  d.dialogs().script(rt::BUTTON_YES);
  access.Fetch(parents.KId);
  EXPECT_EQ(relate.Delete(true), abc::Level_Benign);
  EXPECT_EQ(rt::RECORDS(children), 1);
  EXPECT_EQ(rt::RECORDS(parents), 1);
}

}  // namespace

namespace {

// A browse of one parent's children, with the form replaced by a stand-in
// that primes the record as a form does (clearing the buffer), then inserts.
struct ChildRow {
  long Line = 0;
  rt::String<20> Text;
};
struct ChildWindow : abc::WindowManager {
  abc::FileManager* file = nullptr;
  Children* children = nullptr;
  long primedParent = -1;
  long Run(long, long request) override {
    if (request != abc::InsertRecord || file->PrimeRecord() != abc::Level_Benign) return abc::RequestCancelled;
    primedParent = children->rec.ParentId;
    children->rec.Line = 9;
    children->rec.Text = "new";
    return file->Insert() == abc::Level_Benign ? abc::RequestCompleted : abc::RequestCancelled;
  }
  using WindowManager::Run;
};

// The children in parent order, shown through the stand-in form; the test adds the range.
struct ChildBrowse {
  rt::Queue<ChildRow> q{&ChildRow::Line, &ChildRow::Text};
  rt::View view;
  ChildWindow wm;
  abc::BrowseClass brw;
  ChildBrowse(Children& children, abc::FileManager& access, abc::RelationManager& relate) : view(children) {
    wm.file = &access;
    wm.children = &children;
    brw.Init(0, q, view, relate, wm);
    brw.AddSortOrder(nullptr, &children.KParent);
    brw.AddField(children.rec.Line, q.Line);
    brw.AskProcedure = 1;
  }
};

TEST_F(FileManagerTest, BrowseKeepsToTheParentsRangeAndItsFilters) {
  relateChildren(abc::RI_None, abc::RI_None);
  long one = addParent("one"), two = addParent("two");
  for (long k = 1; k <= 3; ++k) addChild(one, k);
  addChild(two, 1);
  addChild(two, 2);
  ChildBrowse b(children, childAccess, childRelate);
  auto& q = b.q;
  auto& brw = b.brw;
  auto& wm = b.wm;
  brw.AddRange(relate);
  auto lines = [&] {
    std::vector<long> out;
    for (long r = 1; r <= q.RECORDS(); ++r) out.push_back(q.entry(r).Line);
    return out;
  };
  parents.rec.Id = one;
  wm.Reset(true);
  EXPECT_EQ(lines(), (std::vector<long>{1, 2, 3}));
  // The named filter AND the base filter, inside the range; read again at each forced reset.
  long skip = 2;
  rt::BIND("CHI:Line", children.rec.Line);
  rt::BIND("Skip", skip);
  ASSERT_TRUE(brw.SetFilter("CHI:Line <> Skip"));
  ASSERT_TRUE(brw.SetFilter("CHI:Line < 3", "VX Filter"));
  wm.Reset(true);
  EXPECT_EQ(lines(), (std::vector<long>{1}));
  skip = 1;
  wm.Reset();  // not forced: the list stays as it was
  EXPECT_EQ(lines(), (std::vector<long>{1}));
  parents.rec.Id = two;
  wm.Reset(true);
  EXPECT_EQ(lines(), (std::vector<long>{2}));
  ASSERT_TRUE(brw.SetFilter("", "VX Filter"));  // a blank removes the named filter
  wm.Reset(true);
  EXPECT_EQ(lines(), (std::vector<long>{2}));
  skip = 2;
  wm.Reset(true);
  EXPECT_EQ(lines(), (std::vector<long>{1}));
  // A new record gets the range's linking field before the form sees it, and the list shows it.
  brw.Ask(abc::InsertRecord);
  EXPECT_EQ(wm.primedParent, two);
  EXPECT_EQ(lines(), (std::vector<long>{1, 9}));
  EXPECT_EQ(brw.CurrentChoice(), 2);
  skip = 0;
  ASSERT_TRUE(brw.SetFilter("CHI:Line = 5", "VX Filter"));
  wm.Reset(true);
  EXPECT_TRUE(brw.NoRecords());
  // A page of one row, unless the browse loads the whole result.
  ASSERT_TRUE(brw.SetFilter("", "VX Filter"));
  brw.Items = 1;
  wm.Reset(true);
  EXPECT_EQ(lines(), (std::vector<long>{1}));
  brw.FileLoaded = true;
  wm.Reset(true);
  EXPECT_EQ(lines(), (std::vector<long>{1, 2, 9}));
}

// A range on a variable: the inserted record gets the variable's value after
// the form cleared the buffer, and the list shows it.
TEST_F(FileManagerTest, InsertFromABrowseRangedOnAVariableKeepsTheRange) {
  for (long k = 1; k <= 2; ++k) addChild(7, k);
  addChild(8, 1);
  ChildBrowse b(children, childAccess, childRelate);
  auto& q = b.q;
  auto& brw = b.brw;
  auto& wm = b.wm;
  long parent = 7;
  brw.AddRange(children.rec.ParentId, parent);
  wm.Reset(true);
  EXPECT_EQ(q.RECORDS(), 2);
  brw.Ask(abc::InsertRecord);
  EXPECT_EQ(wm.primedParent, 7);
  EXPECT_EQ(q.RECORDS(), 3);
  // Once the insert is over, priming the file does not bring the range back.
  childAccess.PrimeRecord();
  EXPECT_EQ(children.rec.ParentId, 0);
}

}  // namespace
