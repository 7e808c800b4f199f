// A browse's list with the pack's features, used as a person uses them:
// clicks on the column headers and the header's right-click menu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/abc/browse.h"
#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/abc/popup.h"
#include "platform/rt/driver.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/windowbackend.h"
#include "platform/xplore/xplore.h"
#include "support/temp_folder.h"

namespace {

struct ItemRec {
  rt::Long Cat;
  rt::String<10> Name;
  rt::Long Qty;
  template <class D>
  void describe(D& d) {
    d("Cat", Cat)("Name", Name)("Qty", Qty);
  }
};
struct Items : rt::FileOf<ItemRec> {
  Items() : FileOf("ITEMS", rt::Driver::TopSpeed) { setName("items.tps"); }
  rt::Key KCat{*this, "ITM:KCat", {rec.Cat, rec.Name}};
};

struct Row {
  rt::String<10> Name;
  long Qty = 0;
};

enum { LIST = 1 };

// The items of category 1 by name, in a list whose headers sort.
struct ItemsBrowse : abc::WindowManager {
  Items& file;
  abc::RelationManager& relate;
  rt::Long category = 1;
  rt::Queue<Row> q{&Row::Name, &Row::Qty};
  rt::View view;
  abc::BrowseClass brw;
  xplore::XploreClass xp;
  rt::Window w{rt::WINDOW("Items").at(0, 0, 200, 100).controls(
      {rt::LIST(LIST).at(0, 0, 200, 100).from(q).format("60L~Name~@s10@40R~Qty~@n5@")})};
  ItemsBrowse(Items& f, abc::RelationManager& r) : file(f), relate(r), view(f) {}
  long Init() override {
    if (long r = WindowManager::Init()) return r;
    Open(w);
    brw.Init(LIST, q, view, relate, *this);
    brw.AddSortOrder(nullptr, &file.KCat);
    brw.AddRange(file.rec.Cat, category);
    brw.AddField(file.rec.Name, q.Name);
    brw.AddField(file.rec.Qty, q.Qty);
    xp.Init(*this, LIST, brw, "items.INI", "Items", "?List");
    AddItem(xp);
    AddItem(brw);
    Reset(true);
    return abc::Level_Benign;
  }
};

class XploreTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    errors.Init();
    access.Init(items, &errors);
    access.AddKey(items.KCat, "By Category");
    relate.Init(access);
    ASSERT_EQ(relate.Open(), abc::Level_Benign);
    for (auto [cat, name, qty] : {std::tuple{1, "b", 3}, {1, "a", 2}, {1, "c,\"d\"", 1}, {2, "z", 0}}) {
      items.rec.Cat = cat;
      items.rec.Name = name;
      items.rec.Qty = qty;
      ASSERT_TRUE(rt::ADD(items));
    }
    previousChooser = abc::PopupClass::Chooser();
    // The header's menu answers with the item the test names next.
    abc::PopupClass::Chooser() = [this](const std::vector<abc::PopupClass::Entry>& entries) -> long {
      for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string text = entries[i].text;
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        if (text == choice) return static_cast<long>(i) + 1;
      }
      return 0;
    };
  }
  void TearDown() override {
    abc::PopupClass::Chooser() = previousChooser;
    relate.Close();
    access.Kill();
    TempFolderTest::TearDown();
  }
  // Opens the browse on the driver's thread.
  rt::WindowRef open() {
    thread = d.start("Items", [this] {
      ItemsBrowse p(items, relate);
      p.Run();
    });
    return d.waitWindow("Items");
  }
  // A cell as the list shows it, without the blanks around it.
  static std::string cell(const rt::WindowRef& w, long row, long column) {
    std::string v = w.cell(LIST, row, column);
    v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
    return v.substr(0, v.find_last_not_of(' ') + 1);
  }
  std::vector<std::string> names(const rt::WindowRef& w, long column = 1) {
    std::vector<std::string> out;
    for (long r = 1; r <= w.getLong(LIST, rt::PROP_Items); ++r) out.push_back(cell(w, r, column));
    return out;
  }
  // The header's menu over the column, answered with `item`; not waited for,
  // as an item may open a window of its own.
  void menu(const rt::WindowRef& w, long column, std::string item) {
    choice = std::move(item);
    rt::postInput(w, rt::UserInput::click(LIST, rt::MouseRight, 0, column, rt::LISTZONE_Header));
  }

  Items items;
  abc::ErrorClass errors;
  abc::FileManager access;
  abc::RelationManager relate;
  rt::TestDriver d;
  long thread = 0;
  std::string choice;
  abc::PopupClass::ChooserProc previousChooser;
};

TEST_F(XploreTest, HeaderClicksSortWithinTheRangeAndTheMenuGoesBack) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(names(w), (std::vector<std::string>{"a", "b", "c,\"d\""}));
  ASSERT_TRUE(d.click(w, LIST, 0, 2, rt::LISTZONE_Header));
  EXPECT_EQ(names(w), (std::vector<std::string>{"c,\"d\"", "a", "b"})) << "by quantity, category 2 still out";
  ASSERT_TRUE(d.click(w, LIST, 0, 2, rt::LISTZONE_Header));
  EXPECT_EQ(names(w), (std::vector<std::string>{"b", "a", "c,\"d\""})) << "a second click sorts the other way";
  menu(w, 2, "Original Order");
  ASSERT_TRUE(d.waitUntil([&] { return names(w) == std::vector<std::string>{"a", "b", "c,\"d\""}; }));
  ASSERT_TRUE(d.closeBox(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

// Hidden and moved columns and the sort are kept in the INI file; the
// filter looks for the typed text in the column; the export writes what the
// visible columns show, as CSV.
TEST_F(XploreTest, ColumnsSortFilterAndExportAsThePersonLeftThem) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.click(w, LIST, 0, 2, rt::LISTZONE_Header));
  ASSERT_TRUE(d.click(w, LIST, 0, 2, rt::LISTZONE_Header));
  menu(w, 2, "Move Column Left");
  ASSERT_TRUE(d.waitUntil([&] { return cell(w, 1, 1) == "3"; })) << w.get(LIST, rt::PROP_Format);
  EXPECT_EQ(cell(w, 1, 2), "b");
  ASSERT_TRUE(d.closeBox(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));

  w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(cell(w, 1, 1), "3") << "the columns as they were left";
  EXPECT_EQ(cell(w, 1, 2), "b") << "and the sort by quantity, descending";
  menu(w, 1, "Hide Column");
  ASSERT_TRUE(d.waitUntil([&] { return rt::parseListFormat(w.get(LIST, rt::PROP_Format)).columns[0].width == 0; }));
  // Export: the visible column only, every record of the range in the list's order.
  rt::DialogAnswer chosen;
  chosen.result = 1;
  chosen.file = "items.csv";
  d.dialogs().script(chosen);
  menu(w, 2, "Export...");
  ASSERT_TRUE(d.waitUntil([&] { return std::ifstream("items.csv").good(); }));
  {
    std::stringstream text;
    text << std::ifstream("items.csv").rdbuf();
    EXPECT_EQ(text.str(), "Name\r\nb\r\na\r\n\"c,\"\"d\"\"\"\r\n");  // quoted, its quotes doubled
  }
  // The filter: the typed text in the column, in any case.
  d.dialogs().clear();
  menu(w, 2, "Filter...");
  rt::WindowRef ask = d.waitWindow("Filter");
  ASSERT_TRUE(ask);
  ASSERT_TRUE(d.typeKeys(ask, "B"));
  ASSERT_TRUE(d.pressKey(ask, rt::EnterKey));
  ASSERT_TRUE(d.waitUntil([&] { return names(w, 2) == std::vector<std::string>{"b"}; })) << w.cell(LIST, 1, 2);
  menu(w, 1, "Show All Columns");
  ASSERT_TRUE(d.waitUntil([&] { return rt::parseListFormat(w.get(LIST, rt::PROP_Format)).columns[0].width == 40; }));
  ASSERT_TRUE(d.closeBox(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

// The export replaces a file as every writer of a person's file does: a
// read-only one (for root too) is left as it was and the box says why; one
// that may be written gets the list and keeps its mode.
TEST_F(XploreTest, TheExportKeepsTheReadOnlyRuleAndTheFilesMode) {
  {
    std::ofstream("locked.csv") << "keep";
    std::ofstream("open.csv") << "old";
  }
  ASSERT_EQ(::chmod("locked.csv", 0444), 0);
  ASSERT_EQ(::chmod("open.csv", 0640), 0);
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  rt::DialogAnswer chosen;
  chosen.result = 1;
  chosen.file = "locked.csv";
  d.dialogs().script(chosen);
  menu(w, 2, "Export...");
  ASSERT_TRUE(d.waitUntil([&] { return d.dialogs().calls().size() >= 2; }));
  const rt::DialogRequest box = d.dialogs().calls().back();
  EXPECT_NE(box.text.find("locked.csv: it is read-only"), std::string::npos) << box.text;
  std::stringstream kept;
  kept << std::ifstream("locked.csv").rdbuf();
  EXPECT_EQ(kept.str(), "keep");

  d.dialogs().clear();
  chosen.file = "open.csv";
  d.dialogs().script(chosen);
  menu(w, 2, "Export...");
  ASSERT_TRUE(d.waitUntil([&] {
    std::stringstream text;
    text << std::ifstream("open.csv").rdbuf();
    return text.str().rfind("Name,", 0) == 0;
  }));
  struct stat st {};
  ASSERT_EQ(::stat("open.csv", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_TRUE(d.closeBox(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

// With no printer the list is printed into a PDF file, and the person is
// told which.
TEST_F(XploreTest, PrintingWithoutAPrinterSaysWhereThePdfWent) {
  rt::WindowRef w = open();
  ASSERT_TRUE(w);
  menu(w, 1, "Print...");
  ASSERT_TRUE(d.waitUntil([&] { return !d.dialogs().calls().empty(); }));
  const rt::DialogRequest box = d.dialogs().calls().back();
  EXPECT_EQ(box.text, "The report was saved as the PDF file " + dir + "/home/Printed/Items.pdf");
  EXPECT_EQ(box.caption.value_or(""), "Items");
  EXPECT_TRUE(std::ifstream(dir + "/home/Printed/Items.pdf").good());
  ASSERT_TRUE(d.closeBox(w));
  ASSERT_TRUE(d.waitThreadEnd(thread));
}

}  // namespace
