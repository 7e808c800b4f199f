// A browse opened from a frame's menu by keys, after a file box, as the
// string manager's language-file browse opens: its keys are the list's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <vector>

#include "examples/contacts/contacts.h"
#include "platform/abc/browse.h"
#include "platform/abc/windowmanager.h"
#include "platform/qt/gui.h"
#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/queue.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "support/desktop_keys.h"
#include "support/temp_folder.h"

namespace {

using namespace rt;

enum { ProcedureMenu = 1, FileItem };                 // the frame's
enum { Kind = 1, AllRadio, LeedsRadio, FilterButton, List, CloseButton };  // the browse's

struct Row {
  String<30> Name;
};

// A browse whose first controls are an option of filters and a button, as
// the language-file browse's are, over the contacts in name order.
struct FilteredBrowse : abc::WindowManager {
  examples::Contacts& c = examples::CONTACTS();
  Queue<Row> queue{&Row::Name};
  View view{c.file};
  String<8> kind = "All";
  abc::BrowseClass brw;
  abc::StepStringClass step;
  Window w{WINDOW("Browse").at(0, 0, 200, 140).mdi().controls({
      OPTION(Kind, "", {RADIO(AllRadio, "&All").at(4, 4, 40, 10).value("All"),
                        RADIO(LeedsRadio, "Lee&ds").at(50, 4, 40, 10).value("Leeds")})
          .use(kind).at(2, 2, 100, 14),
      BUTTON(FilterButton, "Fi&lter").at(110, 2, 40, 14),
      LIST(List).at(4, 20, 190, 52).from(queue).format("120L(2)|M~Name~").vscroll(),
      BUTTON(CloseButton, "Close").at(150, 120, 44, 14),
  })};

  long Init() override {
    if (long r = WindowManager::Init()) return r;
    if (long r = c.relate.Open()) return r;
    Open(w);
    brw.Init(List, queue, view, c.relate, *this);
    brw.Items = 5;
    brw.AddSortOrder(&step, &c.file.KName);
    brw.AddField(c.rec.Name, queue.Name);
    AddItem(CloseButton, abc::RequestCompleted);
    Reset(true);
    return abc::Level_Benign;
  }
  long Kill() override {
    long r = WindowManager::Kill();
    c.relate.Close();
    return r;
  }
};

class DesktopBrowseFocus : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    auto& c = examples::CONTACTS();
    ASSERT_EQ(c.relate.Open(), abc::Level_Benign);
    for (int k = 1; k <= 20; ++k) {  // c01 ... c20: four pages of five rows
      c.access.PrimeRecord();
      c.rec.Name = (k < 10 ? "c0" : "c") + std::to_string(k);
      ASSERT_EQ(c.access.Insert(), abc::Level_Benign);
    }
    c.relate.Close();
    writeFile(dir + "/app.ltf", "");
  }
  std::string chosen;
  qtui::GuiTestDriver d;
};

// Alt+P, F, the file named and the box confirmed: the browse shows its first
// row chosen, and Down, End, PgUp and Ctrl+End move in its list; the first
// Tab leaves the list for a button, never for a radio whose arrows would
// switch the filter.
TEST_F(DesktopBrowseFocus, ABrowseOpenedByKeysHasItsListFocused) {
  long t = d.start("Frame", [this] {
    Window frame(APPLICATION("Frame").at(0, 0, 400, 300).menubar(
        {MENU(ProcedureMenu, "&Procedures", {ITEM(FileItem, "Language &File...")})}));
    frame.OPEN();
    std::vector<long> threads;
    while (frame.ACCEPT()) {
      if (EVENT() != EVENT_Accepted || FIELD() != FileItem) continue;
      threads.push_back(START([this](const std::vector<std::string>&) {
        std::string file;
        if (!FILEDIALOG("Open File", file, "TYP File|*.ltf")) return;
        chosen = file;
        FilteredBrowse browse;
        browse.Run();
      }));
    }
    for (long thread : threads) {
      POST(EVENT_CloseDown, 0, thread);
      joinThread(thread);
    }
  });
  WindowRef frame = d.waitWindow("Frame");
  ASSERT_TRUE(frame);
  ASSERT_TRUE(d.key(frame, 0, AltKey('P')));
  ASSERT_TRUE(d.waitUntil([] { return menuOpen(); }));
  ASSERT_TRUE(d.key(frame, 0, 'F'));
  ASSERT_TRUE(d.answerFile(dir + "/app.ltf"));
  WindowRef w = d.waitWindow("Browse");
  ASSERT_TRUE(w);
  EXPECT_EQ(chosen, dir + "/app.ltf");
  auto shown = [&](long row, const char* name) {
    return d.waitUntil([&] { return w.getLong(List, PROP_Selected) == row && w.cell(List, row, 1) == name; });
  };
  ASSERT_TRUE(shown(1, "c01"));
  EXPECT_TRUE(d.waitUntil([&] {
    bool focused = false;
    d.onWidget(w, List, [&](QWidget* list) { focused = list && QApplication::focusWidget() == list; });
    return focused;
  }));
  auto shows = [&](const char* name) {
    return d.waitUntil([&] { return w.cell(List, w.getLong(List, PROP_Selected), 1) == name; });
  };
  struct Step {
    long key;
    const char* name;
  } steps[] = {{DownKey, "c02"}, {EndKey, "c20"}, {PgUpKey, "c15"}, {CtrlKey(EndKey), "c20"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(d.key(w, 0, s.key));
    EXPECT_TRUE(shows(s.name)) << w.cell(List, w.getLong(List, PROP_Selected), 1);
  }
  // The first Tab goes on to the Close button; Down there switches no filter.
  ASSERT_TRUE(d.key(w, 0, TabKey));
  bool onRadio = true;
  qtui::Gui::instance()->now([&] { onRadio = qobject_cast<QRadioButton*>(QApplication::focusWidget()) != nullptr; });
  EXPECT_FALSE(onRadio);
  ASSERT_TRUE(d.key(w, 0, DownKey));
  EXPECT_EQ(CLIP(w.get(Kind, PROP_ScreenText)), "All");
  EXPECT_EQ(w.cell(List, 1, 1), "c16");
  ASSERT_TRUE(d.close(w));
  ASSERT_TRUE(d.close(frame));
  EXPECT_TRUE(d.waitThreadEnd(t));
}

}  // namespace
