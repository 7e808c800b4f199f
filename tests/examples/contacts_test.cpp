#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "examples/contacts/contacts.h"
#include "platform/abc/popup.h"
#include "platform/rt/driver.h"
#include "platform/rt/ini.h"
#include "platform/rt/windowbackend.h"
#include "support/held_walk.h"
#include "support/temp_folder.h"

namespace {

using examples::CONTACTS;
using rt::WindowRef;

class ContactsTest : public TempFolderTest {
 protected:
  // Contacts named "c0001"... living in "city 1"...
  void seed(long n) {
    auto& c = CONTACTS();
    ASSERT_EQ(c.relate.Open(), abc::Level_Benign);
    rt::STREAM(c.file);
    for (long k = 1; k <= n; ++k) {
      c.access.PrimeRecord();
      char name[16];
      std::snprintf(name, sizeof name, "c%04ld", k);
      c.rec.Name = name;
      c.rec.City = "city " + std::to_string(k);
      ASSERT_EQ(c.access.Insert(), abc::Level_Benign);
    }
    rt::FLUSH(c.file);
    c.relate.Close();
  }
  long capitalCities() {
    auto& c = CONTACTS();
    c.relate.Open();
    long n = 0;
    rt::SET(c.file);
    while (c.access.Next() == abc::Level_Benign) n += c.rec.City.clip().rfind("CITY", 0) == 0;
    c.relate.Close();
    return n;
  }
  // Runs a procedure on its own thread; gives the thread.
  long start(const char* name, std::function<long()> proc) {
    return d.start(name, [this, proc] { response = proc(); });
  }
  // The form run on contact 1 read into the thread's buffer; cityAfter gets
  // the buffer's city once the form is over.
  static std::function<long()> onRecord(long request, std::string* cityAfter = nullptr) {
    return [request, cityAfter] {
      auto& c = CONTACTS();
      c.relate.Open();
      c.rec.Id = 1;
      c.access.Fetch(c.file.KId);
      long r = examples::UpdateContact(request);
      if (cityAfter) *cityAfter = c.rec.City.clip();
      c.relate.Close();
      return r;
    };
  }
  // Someone else renames contact 1 "Other"; the file stays open for the test.
  static examples::Contacts& renameElsewhere() {
    auto& c = CONTACTS();
    c.relate.Open();
    c.rec.Id = 1;
    c.access.Fetch(c.file.KId);
    c.rec.Name = "Other";
    EXPECT_EQ(c.access.Update(), abc::Level_Benign);
    return c;
  }
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (auto& c : d.dialogs().calls()) out.push_back(c.caption.value_or("") + ": " + c.text);
    return out;
  }

  rt::TestDriver d;
  long response = 0;
};

TEST_F(ContactsTest, ProcessCancelledHalfwayKeepsItsWorkAndStillRunsKill) {
  // On a screen the walk goes in slices between which the window answers.
  // It is held after its 100th record, and Cancel is clicked then.
  rt::setBackend(std::make_shared<rt::HeadlessBackend>());
  seed(1000);
  HeldWalk walk(100);
  long t = start("UpcaseCities", examples::UpcaseCities);
  WindowRef w = d.waitWindow("Processing Records");
  ASSERT_TRUE(w);
  ASSERT_TRUE(walk.cancelAtTheRecord(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
  rt::setBackend(nullptr);
  long done = capitalCities();
  EXPECT_TRUE(done == 100 || done == 101) << done;
  EXPECT_FALSE(rt::GETINI("UpcaseCities", "Width", std::nullopt, "examples.ini").empty());  // Kill saved the position
}

TEST_F(ContactsTest, ProcessWalksToTheEndOrReportsNoRecords) {
  // An empty file: the "no records" message, and the window closes by itself.
  long t = start("UpcaseCities", examples::UpcaseCities);
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(boxes(), std::vector<std::string>{"No Records: There are no records to process."});
  seed(30);
  t = start("UpcaseCities", examples::UpcaseCities);
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);  // nothing set a response
  EXPECT_EQ(capitalCities(), 30);
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(ContactsTest, DialogRestoresAndSavesItsPositionAndValue) {
  rt::PUTINI("Preferences", "XPos", "33", "examples.ini");
  rt::PUTINI("Preferences", "YPos", "44", "examples.ini");
  long t = start("Preferences", examples::Preferences);
  WindowRef w = d.waitWindow("Preferences");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.getLong(0, rt::PROP_Xpos), 33);
  EXPECT_EQ(w.getLong(0, rt::PROP_Ypos), 44);
  EXPECT_EQ(rt::CLIP(w.get(1, rt::PROP_ScreenText)), "London");
  ASSERT_TRUE(d.type(w, 1, "Paris"));
  ASSERT_TRUE(d.press(w, 2));  // OK
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
  EXPECT_EQ(rt::GETINI("Preferences", "City", std::nullopt, "examples.ini"), "Paris");
  EXPECT_EQ(rt::GETINI("Preferences", "XPos", std::nullopt, "examples.ini"), "33");
  EXPECT_FALSE(rt::GETINI("Preferences", "Width", std::nullopt, "examples.ini").empty());
  // Cancelled, the typed value is not kept.
  t = start("Preferences", examples::Preferences);
  w = d.waitWindow("Preferences");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, 1, "Rome"));
  ASSERT_TRUE(d.press(w, 3));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
  EXPECT_EQ(rt::GETINI("Preferences", "City", std::nullopt, "examples.ini"), "Paris");
}

TEST_F(ContactsTest, FormInsertsRefusingADuplicate) {
  seed(2);
  long t = start("UpdateContact", [] { return examples::UpdateContact(abc::InsertRecord); });
  WindowRef w = d.waitWindow("Adding a Contact");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(1, rt::PROP_ScreenText), "     3");  // primed with the next number
  ASSERT_TRUE(d.type(w, 2, "C0001"));                       // the name key ignores case
  ASSERT_TRUE(d.press(w, 4));
  EXPECT_TRUE(w.isOpen());
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Duplicate Key Error: Adding this record creates a duplicate entry for the key: By Name"});
  // OK's pass over the controls stops at the required name left blank.
  ASSERT_TRUE(d.type(w, 2, ""));
  ASSERT_TRUE(d.press(w, 4));
  EXPECT_TRUE(w.isOpen());
  EXPECT_EQ(boxes().size(), 1u);
  ASSERT_TRUE(d.type(w, 2, "Newman"));
  ASSERT_TRUE(d.press(w, 4));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
  auto& c = CONTACTS();
  c.relate.Open();
  c.rec.Id = 3;
  ASSERT_EQ(c.access.Fetch(c.file.KId), abc::Level_Benign);
  EXPECT_EQ(c.rec.Name.clip(), "Newman");
  EXPECT_EQ(c.rec.City.clip(), "London");  // the default city
  c.relate.Close();
}

TEST_F(ContactsTest, HistoryKeyBringsBackTheLastSavedValue) {
  // Both forms on one thread, as a browse runs them: the history is the thread's.
  long t = start("UpdateContact", [] {
    examples::UpdateContact(abc::InsertRecord);
    return examples::UpdateContact(abc::InsertRecord);
  });
  WindowRef w = d.waitWindow("Adding a Contact");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, 2, "Ann"));
  ASSERT_TRUE(d.type(w, 3, "Oslo"));
  ASSERT_TRUE(d.press(w, 4));
  ASSERT_TRUE(d.waitClosed(w));
  // The second form's window, not the first one on its way out.
  const WindowRef first = w;
  ASSERT_TRUE(d.waitUntil([&] {
    w = d.waitWindow("Adding a Contact");
    return w && w.id() != first.id();
  }));
  EXPECT_EQ(rt::CLIP(w.get(3, rt::PROP_ScreenText)), "London");
  ASSERT_TRUE(d.key(w, 3, abc::HistoryKey));
  EXPECT_EQ(rt::CLIP(w.get(3, rt::PROP_ScreenText)), "Oslo");
  ASSERT_TRUE(d.type(w, 2, "Bob"));
  ASSERT_TRUE(d.press(w, 4));
  ASSERT_TRUE(d.waitThreadEnd(t));
  auto& c = CONTACTS();
  c.relate.Open();
  c.rec.Id = 2;
  ASSERT_EQ(c.access.Fetch(c.file.KId), abc::Level_Benign);
  EXPECT_EQ(c.rec.City.clip(), "Oslo");
  c.relate.Close();
}

TEST_F(ContactsTest, FormChangesAndViews) {
  seed(2);
  long t = start("UpdateContact", onRecord(abc::ChangeRecord));
  WindowRef w = d.waitWindow("Changing a Contact");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, 3, "Paris"));
  // Someone else changes the record meanwhile: the save is refused, the form stays.
  auto& c = renameElsewhere();
  ASSERT_TRUE(d.press(w, 4));
  EXPECT_TRUE(w.isOpen());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("Record Changed: ", 0), 0u) << boxes()[0];
  ASSERT_TRUE(d.press(w, 5));  // Cancel
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
  // Read afresh, the change goes through.
  t = start("UpdateContact", onRecord(abc::ChangeRecord));
  w = d.waitWindow("Changing a Contact");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, 3, "Paris"));
  ASSERT_TRUE(d.press(w, 4));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
  ASSERT_EQ(c.access.Fetch(c.file.KId), abc::Level_Benign);
  EXPECT_EQ(c.rec.City.clip(), "Paris");
  EXPECT_EQ(c.rec.Name.clip(), "Other");
  // Viewing offers no OK and answers cancelled.
  t = start("UpdateContact", onRecord(abc::ViewRecord));
  w = d.waitWindow("View Record");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.getLong(4, rt::PROP_Hide), 1);
  EXPECT_EQ(rt::CLIP(w.get(2, rt::PROP_ScreenText)), "Other");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
  c.relate.Close();
}

TEST_F(ContactsTest, CancelGivesTheBufferBackAndAnUntouchedRecordIsNotWritten) {
  seed(1);
  std::string cityAfter;
  long t = start("UpdateContact", onRecord(abc::ChangeRecord, &cityAfter));
  WindowRef w = d.waitWindow("Changing a Contact");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, 3, "Paris"));
  ASSERT_TRUE(d.press(w, 5));  // Cancel
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
  EXPECT_EQ(cityAfter, "city 1");
  // Someone else changes the record while the form shows it untouched: OK
  // completes without writing over the other change.
  t = start("UpdateContact", onRecord(abc::ChangeRecord, &cityAfter));
  w = d.waitWindow("Changing a Contact");
  ASSERT_TRUE(w);
  auto& c = renameElsewhere();
  ASSERT_TRUE(d.press(w, 4));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(c.access.Fetch(c.file.KId), abc::Level_Benign);
  EXPECT_EQ(c.rec.Name.clip(), "Other");
  c.relate.Close();
}

}  // namespace

namespace {

class BrowseTest : public ContactsTest {
 protected:
  enum { List = 1, Select, Insert, Change, Delete, FilterText, Filter, Close };
  // The names the list shows, top to bottom.
  std::vector<std::string> shown(const WindowRef& w) {
    std::vector<std::string> out;
    for (long r = 1; r <= 5; ++r) {
      std::string t = rt::CLIP(w.cell(List, r));
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
  std::string highlighted(const WindowRef& w) { return rt::CLIP(w.cell(List, w.getLong(List, rt::PROP_Selected))); }
};

TEST_F(BrowseTest, PagesLocatesAndRoutesTheToolbar) {
  seed(12);
  long t = start("BrowseContacts", [] { return examples::BrowseContacts(); });
  WindowRef w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  EXPECT_EQ(shown(w), (std::vector<std::string>{"c0001", "c0002", "c0003", "c0004", "c0005"}));
  EXPECT_EQ(w.getLong(Select, rt::PROP_Hide), 1);  // not asked to select
  ASSERT_TRUE(d.key(w, List, rt::PgDnKey));
  EXPECT_EQ(shown(w), (std::vector<std::string>{"c0006", "c0007", "c0008", "c0009", "c0010"}));
  ASSERT_TRUE(d.key(w, List, rt::PgDnKey));  // the last page is kept full
  EXPECT_EQ(shown(w), (std::vector<std::string>{"c0008", "c0009", "c0010", "c0011", "c0012"}));
  EXPECT_EQ(w.get(3008, rt::PROP_Tip), "Go to the Prior Page");  // the list's own tips
  ASSERT_TRUE(d.press(w, 3008));  // toolbar: page up
  EXPECT_EQ(shown(w), (std::vector<std::string>{"c0003", "c0004", "c0005", "c0006", "c0007"}));
  EXPECT_EQ(highlighted(w), "c0006");  // the highlight moved by a page too
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(d.press(w, 3010));  // toolbar: up, the last one off the top
  EXPECT_EQ(shown(w).front(), "c0002");
  EXPECT_EQ(highlighted(w), "c0002");
  ASSERT_TRUE(d.press(w, 3005));  // last
  EXPECT_EQ(highlighted(w), "c0012");
  ASSERT_TRUE(d.press(w, 3006));  // first
  EXPECT_EQ(highlighted(w), "c0001");
  // The name key ignores case, so does its locator; typed characters add up.
  for (char ch : std::string("C001"))
    ASSERT_TRUE(d.key(w, List, rt::LetterKey(ch)));
  EXPECT_EQ(highlighted(w), "c0010");
  ASSERT_TRUE(d.key(w, List, '1'));
  EXPECT_EQ(highlighted(w), "c0011");
  ASSERT_TRUE(d.key(w, List, 'Z'));  // past every name: the last one
  EXPECT_EQ(highlighted(w), "c0012");
  ASSERT_TRUE(d.press(w, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
}

// The list holds one page; its scroll bar stands for the whole file.
TEST_F(BrowseTest, TheThumbShowsAndMovesThePagesPlaceInTheFile) {
  seed(41);
  long t = start("BrowseContacts", [] { return examples::BrowseContacts(); });
  WindowRef w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.getLong(List, rt::PROP_VScrollPos), 0);
  ASSERT_TRUE(d.key(w, List, rt::PgDnKey));
  EXPECT_EQ(w.getLong(List, rt::PROP_VScrollPos), 14);  // 5 of the 36 records the page can move past
  ASSERT_TRUE(d.dragThumb(w, List, 50));
  EXPECT_EQ(shown(w).front(), "c0019");
  EXPECT_EQ(w.getLong(List, rt::PROP_VScrollPos), 50);
  ASSERT_TRUE(d.dragThumb(w, List, 100));
  EXPECT_EQ(shown(w), (std::vector<std::string>{"c0037", "c0038", "c0039", "c0040", "c0041"}));
  EXPECT_EQ(w.getLong(List, rt::PROP_VScrollPos), 100);
  ASSERT_TRUE(d.press(w, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(BrowseTest, TextFilterSwitchesOnAndOff) {
  seed(12);
  long t = start("BrowseContacts", [] { return examples::BrowseContacts(); });
  WindowRef w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.type(w, FilterText, "CITY 1"));  // "city 1", "city 10".."city 12"
  ASSERT_TRUE(d.press(w, Filter));
  EXPECT_EQ(shown(w), (std::vector<std::string>{"c0001", "c0010", "c0011", "c0012"}));
  EXPECT_EQ(w.get(Filter, rt::PROP_Text), "&Filter On");
  ASSERT_TRUE(d.press(w, Filter));
  EXPECT_EQ(shown(w).size(), 5u);
  EXPECT_EQ(w.get(Filter, rt::PROP_Text), "&Filter Off");
  // A text no record holds (quotes are plain characters): told, and the filter goes off.
  ASSERT_TRUE(d.type(w, FilterText, "x'y"));
  ASSERT_TRUE(d.press(w, Filter));
  EXPECT_EQ(boxes(), std::vector<std::string>{"No Records: No Records match: x'y"});
  EXPECT_EQ(w.get(Filter, rt::PROP_Text), "&Filter Off");
  EXPECT_EQ(shown(w).size(), 5u);
  ASSERT_TRUE(d.press(w, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(BrowseTest, InsertChangeDeleteRunTheForm) {
  seed(3);
  d.dialogs().script(rt::BUTTON_YES);  // the delete's confirmation
  long t = start("BrowseContacts", [] { return examples::BrowseContacts(); });
  WindowRef w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.select(w, List, 2));
  // The form runs inside the browse's handling of the button: press from aside.
  auto pressing = [&](long feq) { return std::async(std::launch::async, [this, w, feq] { return d.press(w, feq); }); };
  auto pressed = pressing(Change);
  WindowRef f = d.waitWindow("Changing a Contact");
  ASSERT_TRUE(f);
  EXPECT_EQ(rt::CLIP(f.get(2, rt::PROP_ScreenText)), "c0002");  // the chosen row's record
  ASSERT_TRUE(d.type(f, 2, "a0002"));
  ASSERT_TRUE(d.press(f, 4));
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(shown(w), (std::vector<std::string>{"a0002", "c0001", "c0003"}));
  EXPECT_EQ(highlighted(w), "a0002");  // the list follows the changed record
  pressed = pressing(Insert);
  f = d.waitWindow("Adding a Contact");
  ASSERT_TRUE(f);
  ASSERT_TRUE(d.type(f, 2, "b"));
  ASSERT_TRUE(d.press(f, 4));
  ASSERT_TRUE(pressed.get());
  EXPECT_EQ(highlighted(w), "b");
  // The right-click menu shows the buttons' texts and states; its Delete presses the button.
  std::vector<abc::PopupClass::Entry> menu;
  abc::PopupClass::Chooser() = [&menu](const std::vector<abc::PopupClass::Entry>& e) {
    menu = e;
    return 3L;
  };
  ASSERT_TRUE(d.key(w, List, rt::MouseRight));
  abc::PopupClass::Chooser() = nullptr;
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_EQ(menu[2].text, "&Delete");
  EXPECT_EQ(menu[3].text, "-");
  EXPECT_FALSE(menu[3].enabled);
  EXPECT_EQ(menu[4].text, "&Filter Off");
  // The menu's Delete is posted, so the list is refilled after the key returns:
  // wait for the whole final state, not for a row count a refill passes through.
  const std::vector<std::string> left{"a0002", "c0001", "c0003"};
  EXPECT_TRUE(d.waitUntil([&] { return shown(w) == left && highlighted(w) == "c0001"; }));
  EXPECT_EQ(shown(w), left);
  EXPECT_EQ(highlighted(w), "c0001");
  ASSERT_TRUE(d.press(w, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

// A button's letter typed in the list presses the button and leaves the
// focus in the list: once the form it opened closes, the arrows and Home
// move in the list again, as after the right-click menu.
TEST_F(BrowseTest, AfterAFormOpenedByAButtonsLetterTheKeysAreTheListsAgain) {
  seed(3);
  long t = start("BrowseContacts", [] { return examples::BrowseContacts(); });
  WindowRef w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  ASSERT_EQ(d.focus(w), List);
  struct Way {
    long letter;
    const char* form;
    const char* name;  // typed over the form's name
    std::vector<std::string> highlights;  // after Home, then after Down
  } ways[] = {
      {rt::AltKey('I'), "Adding a Contact", "b", {"b", "c0001"}},
      {rt::AltKey('C'), "Changing a Contact", "a", {"a", "b"}},  // the highlighted "c0001" renamed
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.form);
    // The form runs inside the browse's handling of the key: pressed from aside.
    auto pressed = std::async(std::launch::async, [this, w, &way] { return d.pressKey(w, way.letter); });
    WindowRef f = d.waitWindow(way.form);
    ASSERT_TRUE(f);
    ASSERT_TRUE(d.pressKey(f, rt::HomeKey));
    ASSERT_TRUE(d.pressKey(f, rt::ShiftKey(rt::EndKey)));
    ASSERT_TRUE(d.typeKeys(f, way.name));
    ASSERT_TRUE(d.pressKey(f, rt::EnterKey));
    ASSERT_TRUE(pressed.get());
    EXPECT_EQ(d.focus(w), List);
    ASSERT_TRUE(d.pressKey(w, rt::HomeKey));
    EXPECT_EQ(highlighted(w), way.highlights[0]);
    ASSERT_TRUE(d.pressKey(w, rt::DownKey));
    EXPECT_EQ(highlighted(w), way.highlights[1]);
  }
  ASSERT_TRUE(d.press(w, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

TEST_F(BrowseTest, SelectModeLeavesTheChosenRecordInTheBuffer) {
  seed(3);
  long chosen = 0;
  long t = d.start("BrowseContacts", [this, &chosen] {
    response = examples::BrowseContacts(abc::SelectRecord);
    chosen = CONTACTS().rec.Id;
  });
  WindowRef w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.getLong(Select, rt::PROP_Hide), 0);
  ASSERT_TRUE(d.select(w, List, 3));
  ASSERT_TRUE(d.post(w, rt::EVENT_Accepted, List));  // a double click
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCompleted);
  EXPECT_EQ(chosen, 3);
  // Closed without a choice, it answers cancelled.
  t = start("BrowseContacts", [] { return examples::BrowseContacts(abc::SelectRecord); });
  w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(response, abc::RequestCancelled);
}

}  // namespace

namespace {

// Typed key by key as a person would: the edit in progress is saved by the
// OK button's letter and by Enter (OK is the default button).
TEST_F(ContactsTest, FormSavesWhatWasJustTypedByAltOOrEnter) {
  seed(1);
  for (long finish : {rt::AltKey('O'), rt::EnterKey}) {
    long t = start("UpdateContact", onRecord(abc::ChangeRecord));
    WindowRef w = d.waitWindow("Changing a Contact");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.pressKey(w, rt::AltKey('C')));  // the prompt's letter: to City, all of it selected
    ASSERT_TRUE(d.typeKeys(w, finish == rt::EnterKey ? "Rome" : "Paris"));
    ASSERT_TRUE(d.pressKey(w, finish));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
  }
  auto& c = CONTACTS();
  c.relate.Open();
  c.rec.Id = 1;
  ASSERT_EQ(c.access.Fetch(c.file.KId), abc::Level_Benign);
  EXPECT_EQ(c.rec.City.clip(), "Rome");
  c.relate.Close();
}

// The locator takes the characters typed, Shift included.
TEST_F(BrowseTest, LocatorTakesTheCharactersTyped) {
  seed(12);
  long t = start("BrowseContacts", [] { return examples::BrowseContacts(); });
  WindowRef w = d.waitWindow("Contacts");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.click(w, List, 1, 1));
  ASSERT_TRUE(d.typeKeys(w, "C001"));
  EXPECT_EQ(highlighted(w), "c0010");
  ASSERT_TRUE(d.pressKey(w, rt::BSKey));
  EXPECT_EQ(highlighted(w), "c0001");
  ASSERT_TRUE(d.typeKeys(w, "11"));
  EXPECT_EQ(highlighted(w), "c0011");
  ASSERT_TRUE(d.press(w, Close));
  ASSERT_TRUE(d.waitThreadEnd(t));
}

}  // namespace
