// Pictures and whole texts: a picture a window names is drawn, from a file
// at hand or from the program's own set; a control whose picture is missing,
// or whose place is too narrow, never shows a cut word or a file name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTreeWidget>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/testdriver.h"
#include "platform/rt/event.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"
#include "support/temp_folder.h"

namespace {

using namespace rt;

constexpr QChar kEllipsis(0x2026);  // what ends a text cut short

class DesktopPictures : public TempFolderTest {
 protected:
  // Opens the controls in a window of their own, as a thread's procedure does.
  WindowRef open(std::vector<ControlDecl> controls) {
    thread = d.start("Pictures", [controls] {
      WindowDecl decl = WINDOW("Pictures").at(0, 0, 300, 120);
      decl.body = controls;
      Window win(decl);
      win.OPEN();
      while (win.ACCEPT()) {
      }
      win.CLOSE();
    });
    return d.waitWindow("Pictures");
  }
  void TearDown() override {
    if (thread) {
      EXPECT_TRUE(d.close(w));
      EXPECT_TRUE(d.waitThreadEnd(thread));
    }
    TempFolderTest::TearDown();
  }
  struct Shown {
    QString text, tip;
    bool picture = false;
  };
  Shown shown(long feq) {
    Shown s;
    d.onWidget(w, feq, [&](QWidget* x) {
      s.tip = x->toolTip();
      if (auto* b = qobject_cast<QAbstractButton*>(x)) {
        s.text = b->text();
        s.picture = !b->icon().isNull();
      } else if (auto* l = qobject_cast<QLabel*>(x)) {
        s.text = l->text();
        s.picture = !l->pixmap().isNull();
      }
    });
    return s;
  }

  qtui::GuiTestDriver d;
  WindowRef w;
  long thread = 0;
};

// Names as programs write them: any case, any extension, "~" for one built
// in; a file in the current folder is taken before the program's own.
TEST_F(DesktopPictures, ANamedPictureIsFoundOnDiskOrAmongTheProgramsOwn) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(dir + "/Mine.png"), "PNG"));
  enum { Own = 1, BuiltIn, Picture, OnDisk, Missing, MissingBuiltIn };
  w = open({
      BUTTON(Own, "&Filter").icon("FILTER.ICO").at(4, 4, 60, 14),
      BUTTON(BuiltIn, "&Strings").icon("~Str.ico").at(70, 4, 60, 14),
      IMAGE(Picture, "Globe.gif").at(4, 24, 40, 40),
      IMAGE(OnDisk, "mine.PNG").at(50, 24, 40, 40),
      IMAGE(Missing, "Nowhere.gif").at(96, 24, 40, 40),
      IMAGE(MissingBuiltIn, "~mine.png").at(142, 24, 40, 40),  // "~": only a picture built in
  });
  ASSERT_TRUE(w);
  for (long feq : {Own, BuiltIn, Picture, OnDisk}) EXPECT_TRUE(shown(feq).picture) << feq;
  d.onWidget(w, OnDisk, [](QWidget* x) {
    EXPECT_EQ(static_cast<QLabel*>(x)->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
  });
  // A missing picture leaves its place empty: its file name is no text for a person.
  for (long feq : {Missing, MissingBuiltIn}) {
    EXPECT_FALSE(shown(feq).picture) << feq;
    EXPECT_EQ(shown(feq).text, QString()) << feq;
  }
}

// A list's rows show the pictures their icon numbers name, also when the
// program names them after the rows are on the desktop (here the window's
// thread is held between its OPEN and naming them).
TEST_F(DesktopPictures, AListsRowsTakeThePicturesNamedAfterTheyShow) {
  enum { Rows = 1 };
  struct Row {
    String<20> text;
    long icon = 0;
  };
  std::promise<WindowRef> opened;
  std::promise<void> named;
  std::shared_future<void> go = named.get_future().share();
  thread = d.start("Icons", [&opened, go] {
    Queue<Row> q(&Row::text, &Row::icon);
    for (long i : {1, 2}) {
      q.text = "Row " + std::to_string(i);
      q.icon = i;
      q.ADD();
    }
    Window win(WINDOW("Icons").at(0, 0, 200, 100).controls({
        LIST(Rows).at(4, 4, 190, 90).from(q).format("80L(2)I~Text~@s20@"),
    }));
    win.OPEN();
    opened.set_value(win.ref());
    go.wait();
    win.set(Rows, PROP_IconList, "~STR.ICO", 1);
    win.set(Rows, PROP_IconList, "~MENU.ICO", 2);
    while (win.ACCEPT()) {
    }
    win.CLOSE();
  });
  w = opened.get_future().get();
  auto pictures = [&] {
    int rows = -1, withPicture = 0;
    d.onWidget(w, Rows, [&](QWidget* x) {
      auto* t = qobject_cast<QTreeWidget*>(x);
      if (!t) return;
      rows = t->topLevelItemCount();
      for (int r = 0; r < rows; ++r) withPicture += t->topLevelItem(r)->icon(0).isNull() ? 0 : 1;
    });
    return std::pair(rows, withPicture);
  };
  ASSERT_TRUE(d.waitUntil([&] { return pictures().first == 2; })) << "the rows were not drawn before the pictures were named";
  named.set_value();
  EXPECT_TRUE(d.waitUntil([&] { return pictures() == std::pair(2, 2); })) << pictures().second << " of 2 rows show a picture";
}

// Too narrow for its text beside its picture, a control shows the picture
// and tells the text as its tip; with no picture to show it cuts the text
// with an ellipsis, the whole text as its tip. A tip of its own is kept.
TEST_F(DesktopPictures, AControlShowsItsTextWholeOrItsPictureOrAnEllipsis) {
  enum { Narrow = 1, NarrowMissing, Wide, LongCheck, LongButton, OwnTip, Fits };
  w = open({
      RADIO(Narrow, "String").icon("Str.ico").at(4, 4, 22, 16),
      RADIO(NarrowMissing, "String").icon("Nowhere.ico").at(30, 4, 22, 16),
      BUTTON(Wide, "&Add").icon("insert.ico").at(56, 4, 60, 16),
      CHECK(LongCheck, "Display all source and replacement strings").at(4, 24, 60, 10),
      BUTTON(LongButton, "&Translate every picture").at(70, 24, 40, 14),
      BUTTON(OwnTip, "Look up the code in the dictionary").tip("Mouse Look Up Button").at(120, 24, 30, 14),
      CHECK(Fits, "Display all source and replacement strings").at(4, 44, 200, 10),
  });
  ASSERT_TRUE(w);
  struct Case {
    long feq;
    bool picture;
    const char* text;  // nullptr: cut with an ellipsis
    const char* tip;
  };
  for (const Case& c : {Case{Narrow, true, "", "String"}, Case{NarrowMissing, false, nullptr, "String"},
                        Case{Wide, true, "&Add", ""},
                        Case{LongCheck, false, nullptr, "Display all source and replacement strings"},
                        Case{LongButton, false, nullptr, "Translate every picture"},
                        Case{OwnTip, false, nullptr, "Mouse Look Up Button"},
                        Case{Fits, false, "Display all source and replacement strings", ""}}) {
    const Shown s = shown(c.feq);
    EXPECT_EQ(s.picture, c.picture) << c.feq;
    if (c.text) {
      EXPECT_EQ(s.text.toStdString(), c.text) << c.feq;
    } else {
      EXPECT_TRUE(s.text.endsWith(kEllipsis)) << c.feq << ": " << s.text.toStdString();
    }
    EXPECT_EQ(s.tip.toStdString(), c.tip) << c.feq;
  }
}

// What the driver's check names: each way a window can show a text short. A
// column is never narrower than its title ("Language Code" in 20 units), so
// here the list's columns run past its edge instead.
TEST_F(DesktopPictures, TheDriversCheckNamesWhatAWindowShowsShort) {
  enum { Show = 1, Help, Cut, List, Lookup, Whole };
  w = open({
      OPTION(Show, "Show", {RADIO(Help, "Help context strings").at(8, 12)}).at(4, 2, 40, 24),
      PROMPT(Cut, "A prompt much longer than its place").at(4, 30, 30, 10),
      LIST(List).at(4, 44, 60, 30).format("20L(2)|M~Language Code~@s3@80L(2)|M~Name~@s20@"),
      BUTTON(Lookup, "").icon("Nowhere.ico").at(70, 4, 12, 12),
      STRING(Whole, "Whole").at(70, 30),
  });
  ASSERT_TRUE(w);
  EXPECT_EQ(d.shortfalls(w), (std::vector<std::string>{
                                 "2 \"Help context strings\": past what holds it",
                                 "3 \"A prompt much longer than its place\": its text is cut",
                                 "4 \"\": its columns run past its edge",
                                 "5 \"\": no picture",
                             }));
}

}  // namespace
