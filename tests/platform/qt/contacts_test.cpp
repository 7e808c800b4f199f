// The contacts example's browse and form on the desktop, used as a person
// uses them: clicks, keys and the close box on the real widgets.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <future>
#include <string>

#include "examples/contacts/contacts.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/string.h"
#include "support/temp_folder.h"

namespace {

using rt::WindowRef;

enum { List = 1, Select, Insert, Change, Delete, FilterText, Filter, Close };  // the browse's controls
enum { FormName = 2, FormCity, FormOk, FormCancel };                           // the form's

class DesktopContacts : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    auto& c = examples::CONTACTS();
    ASSERT_EQ(c.relate.Open(), abc::Level_Benign);
    for (int k = 1; k <= 20; ++k) {  // c01 ... c20: four pages of five rows
      c.access.PrimeRecord();
      c.rec.Name = (k < 10 ? "c0" : "c") + std::to_string(k);
      c.rec.City = "Leeds";
      ASSERT_EQ(c.access.Insert(), abc::Level_Benign);
    }
    c.relate.Close();
  }
  bool enabled(const WindowRef& w) {
    bool on = false;
    d.onWidget(w, 0, [&](QWidget* top) { on = top && static_cast<QMainWindow*>(top)->centralWidget()->isEnabled(); });
    return on;
  }
  // The browse open on its own thread.
  WindowRef openBrowse() {
    thread = d.start("BrowseContacts", [] { examples::BrowseContacts(); });
    return d.waitWindow("Contacts");
  }
  void closeBrowse(const WindowRef& browse) {
    EXPECT_TRUE(d.press(browse, Close));
    EXPECT_TRUE(d.waitThreadEnd(thread));
  }
  std::string firstRow(const WindowRef& w) {
    std::string name;
    d.onWidget(w, List, [&](QWidget* x) {
      auto* t = static_cast<QTreeWidget*>(x);
      if (t->topLevelItemCount()) name = t->topLevelItem(0)->text(0).toStdString();
    });
    return name;
  }
  QSize clientSize(const WindowRef& w) {
    QSize size;
    d.onWidget(w, 0, [&](QWidget* top) { size = static_cast<QMainWindow*>(top)->centralWidget()->size(); });
    return size;
  }
  qtui::GuiTestDriver d;
  long thread = 0;
};

// The browse is disabled while its form takes the thread's input, and
// answers again however the form was ended and however often.
TEST_F(DesktopContacts, BrowseAnswersEveryChangeAfterTheFormIsCancelledOrClosed) {
  WindowRef browse = openBrowse();
  ASSERT_TRUE(browse);
  for (int round = 1; round <= 7; ++round) {
    // The click is handled once the form it opens is over.
    auto pressed = std::async(std::launch::async, [&] { return d.press(browse, Change); });
    WindowRef form = d.waitWindow("Changing a Contact");
    ASSERT_TRUE(form) << "round " << round;
    ASSERT_TRUE(d.waitUntil([&] { return !enabled(browse); })) << "round " << round;
    if (round <= 5) {
      ASSERT_TRUE(d.press(form, FormCancel)) << "round " << round;
    } else if (round == 6) {
      ASSERT_TRUE(d.close(form)) << "round " << round;  // the close box
    } else {
      ASSERT_TRUE(d.key(form, 0, rt::EscKey)) << "round " << round;
    }
    ASSERT_TRUE(d.waitClosed(form));
    ASSERT_TRUE(pressed.get()) << "round " << round;
    ASSERT_TRUE(d.waitUntil([&] { return enabled(browse); })) << "round " << round;
  }
  closeBrowse(browse);
}

// A button's letter typed in the list presses the button and leaves the
// focus in the list: once the form it opened closes, Down and Home move in
// the list, not from one button to the next.
TEST_F(DesktopContacts, AfterAFormOpenedByAButtonsLetterTheKeysAreTheListsAgain) {
  WindowRef browse = openBrowse();
  ASSERT_TRUE(browse);
  ASSERT_TRUE(d.click(browse, List, 1, 1));
  // The key is handled once the form it opens is over.
  auto pressed = std::async(std::launch::async, [&] { return d.key(browse, 0, rt::AltKey('I')); });
  WindowRef form = d.waitWindow("Adding a Contact");
  ASSERT_TRUE(form);
  ASSERT_TRUE(d.typeKeys(form, 0, "b0"));
  ASSERT_TRUE(d.key(form, 0, rt::EnterKey));
  ASSERT_TRUE(d.waitClosed(form));
  ASSERT_TRUE(pressed.get());
  auto shows = [&](const char* name) {
    return d.waitUntil([&] { return rt::CLIP(browse.cell(List, browse.getLong(List, rt::PROP_Selected), 1)) == name; });
  };
  ASSERT_TRUE(shows("b0"));
  ASSERT_TRUE(d.key(browse, 0, rt::DownKey));
  EXPECT_TRUE(shows("c01"));
  ASSERT_TRUE(d.key(browse, 0, rt::HomeKey));
  EXPECT_TRUE(shows("b0"));
  EXPECT_EQ(browse.focus(), List);
  closeBrowse(browse);
}

// The list holds only the rows it shows: the wheel, the keys the class
// library alerts and the right button reach the browse.
TEST_F(DesktopContacts, TheBrowseAnswersTheWheelKeysAndTheRightButton) {
  WindowRef browse = openBrowse();
  ASSERT_TRUE(browse);
  ASSERT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c01"; }));
  auto highlighted = [&] { return rt::CLIP(browse.cell(List, browse.getLong(List, rt::PROP_Selected), 1)); };
  // The keys move the highlight; each notch of the wheel moves the rows by
  // one record under it, and the highlight stays on its record while it shows.
  ASSERT_TRUE(d.key(browse, List, rt::DownKey));
  ASSERT_TRUE(d.key(browse, List, rt::DownKey));
  EXPECT_EQ(highlighted(), "c03");
  ASSERT_TRUE(d.wheel(browse, List, -2));  // towards the user: down
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c03"; })) << firstRow(browse);
  EXPECT_EQ(highlighted(), "c03");
  ASSERT_TRUE(d.wheel(browse, List, 1));
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c02"; })) << firstRow(browse);
  EXPECT_EQ(d.prop(browse, List, rt::PROP_Selected), "2");
  EXPECT_EQ(highlighted(), "c03");
  // Scrolled off the page, the highlight keeps to the row nearest its record.
  ASSERT_TRUE(d.wheel(browse, List, -3));
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c05"; })) << firstRow(browse);
  EXPECT_EQ(highlighted(), "c05");
  ASSERT_TRUE(d.key(browse, List, rt::CtrlKey(rt::EndKey)));
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c16"; })) << firstRow(browse);
  ASSERT_TRUE(d.key(browse, List, rt::CtrlKey(rt::HomeKey)));
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c01"; })) << firstRow(browse);

  // Typed on the list, the locator follows the characters, lower case kept.
  ASSERT_TRUE(d.typeKeys(browse, List, "c15"));
  EXPECT_TRUE(d.waitUntil([&] { return highlighted() == "c15"; })) << highlighted();

  // The right button on the second row: it is highlighted and the popup opens.
  auto clicked = std::async(std::launch::async, [&] { return d.rightClick(browse, List, 2); });
  auto popup = d.waitPopup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->front().text, "&Insert");
  ASSERT_TRUE(d.choose(""));
  ASSERT_TRUE(clicked.get());
  EXPECT_EQ(d.prop(browse, List, rt::PROP_Selected), "2");

  // Insert on the list opens the form to add a contact.
  auto inserted = std::async(std::launch::async, [&] { return d.key(browse, List, rt::InsertKey); });
  WindowRef form = d.waitWindow("Adding a Contact");
  ASSERT_TRUE(form);
  ASSERT_TRUE(d.press(form, FormCancel));
  ASSERT_TRUE(inserted.get());
  closeBrowse(browse);
}

// The browse's list holds one page; its scroll bar stands for the whole file.
TEST_F(DesktopContacts, TheScrollBarMovesThroughTheWholeFile) {
  WindowRef browse = openBrowse();
  ASSERT_TRUE(browse);
  ASSERT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c01"; }));
  ASSERT_TRUE(d.dragThumb(browse, List, 100));
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c16"; })) << firstRow(browse);
  ASSERT_TRUE(d.dragThumb(browse, List, 50));  // 15 records the page can move past: the eighth
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c09"; })) << firstRow(browse);
  // A click on the bar just below its arrow, above the thumb, pages up; the thumb follows the page.
  int thumb = -1;
  d.onWidget(browse, List, [&](QWidget* list) {
    auto* bar = list->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->width() + 3));
  });
  EXPECT_TRUE(d.waitUntil([&] { return firstRow(browse) == "c04"; })) << firstRow(browse);
  EXPECT_TRUE(d.waitUntil([&] {
    d.onWidget(browse, List, [&](QWidget* list) { thumb = list->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly)->value(); });
    return thumb == 20;
  })) << thumb;
  closeBrowse(browse);
}

// A resizable browse: its list grows with the window, which never gets
// smaller than it opened; the form, not resizable, keeps its size.
TEST_F(DesktopContacts, TheBrowseResizesItsListAndTheFormKeepsItsSize) {
  WindowRef browse = openBrowse();
  ASSERT_TRUE(browse);
  auto listSize = [&] {
    QSize size;
    d.onWidget(browse, List, [&](QWidget* x) { size = x->size(); });
    return size;
  };
  const QSize list = listSize();
  ASSERT_TRUE(d.resize(browse, 300, 200));  // 60 and 50 units larger
  EXPECT_TRUE(d.waitUntil([&] { return listSize() == list + QSize(90, 81); })) << listSize().width() << "x" << listSize().height();
  EXPECT_EQ(browse.getLong(0, rt::PROP_Width), 300);
  ASSERT_TRUE(d.resize(browse, 100, 60));  // smaller than it opened
  EXPECT_TRUE(d.waitUntil([&] { return clientSize(browse) == QSize(360, 244); }))
      << clientSize(browse).width() << "x" << clientSize(browse).height();

  auto changed = std::async(std::launch::async, [&] { return d.press(browse, Change); });
  WindowRef form = d.waitWindow("Changing a Contact");
  ASSERT_TRUE(form);
  const QSize formSize = clientSize(form);
  d.resize(form, 400, 300);
  EXPECT_EQ(clientSize(form), formSize);
  ASSERT_TRUE(d.press(form, FormCancel));
  ASSERT_TRUE(changed.get());
  closeBrowse(browse);
}

}  // namespace
