// The field-highlight component on a procedure window: colours at opening,
// the highlight and box following the focus, button texts, the INI colours,
// the control limit and each thread's replacement list.
#include "strmgr/procs/processes/vxselectct.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/rt/driver.h"
#include "platform/rt/equates.h"
#include "platform/rt/ini.h"
#include "platform/rt/thread.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/processes/procedure.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "support/temp_folder.h"
#include "translation/library.h"

namespace {

using namespace lm;

// Field equates of the Fields window, numbered from 1.
enum { Plain = 1, Required, RequiredOff, Label, Change, LowerChange, Close };

// A procedure window holding a plain entry, an enabled and a disabled required entry, a prompt and
// buttons whose texts are sources in the replacement list.
class Fields : public WindowProcedure {
 public:
  Fields() : WindowProcedure("PRO:Fields") {}
  rt::Window win{rt::WINDOW("Fields")
                     .at(0, 0, 200, 100)
                     .controls({
                         rt::ENTRY(Plain, "@s20").at(20, 8, 60, 8),
                         rt::ENTRY(Required, "@s20").at(20, 32, 60, 8).req(),
                         rt::ENTRY(RequiredOff, "@s20").at(20, 56, 60, 8).req().disable(),
                         rt::PROMPT(Label, "Name:").at(2, 10, 16, 10),
                         rt::BUTTON(Change, "&Change").at(100, 10, 40, 14),
                         rt::BUTTON(LowerChange, "&change").at(100, 30, 40, 14),
                         rt::BUTTON(Close, "Close").at(100, 50, 40, 14),
                     })};

 protected:
  rt::Window& ProcedureWindow() override { return win; }
  // Close is registered as an item that ends the procedure with RequestCancelled; each test ends
  // the window by pressing it.
  long OpenFiles() override {
    AddItem(Close, abc::RequestCancelled);
    return abc::Level_Benign;
  }
};

// Many buttons reading "&OK".
class Crowded : public WindowProcedure {
 public:
  // Creates 600 buttons, all reading "&OK", to go past the number of controls the component sets
  // up.
  Crowded() : WindowProcedure("PRO:Crowded") {
    for (long f = 1; f <= 600; ++f) win.CREATE(f, rt::CREATE_button), win.set(f, rt::PROP_Text, "&OK");
  }
  rt::Window win{rt::WINDOW("Crowded").at(0, 0, 200, 100)};

 protected:
  rt::Window& ProcedureWindow() override { return win; }
};

class SelectCt : public TempFolderTest {
 protected:
  // Runs `main` as the program body under runProgram with a one-argument argv and the lmsmb
  // libraries; the body always returns 0.
  int run(const std::function<void()>& main) {
    char arg0[] = "lmsm";
    char* argv[] = {arg0};
    return rt::runProgram(1, argv, lmsmbLibraries(), [&] {
      main();
      return 0;
    });
  }
  // Keeps the started thread in `thread` for the later waitThreadEnd and gives the window once a
  // window with that title shows.
  rt::WindowRef open(const char* title, std::function<void()> proc) {
    thread = d.start(title, std::move(proc));
    return d.waitWindow(title);
  }
  static long color(const rt::WindowRef& w, long feq) { return w.getLong(feq, rt::PROP_Background); }
  rt::TestDriver d;
  long thread = 0;
};

TEST_F(SelectCt, OpeningColoursRequiredFieldsAndReplacesButtonTexts) {
  run([&] {
    rt::WindowRef w = open("Fields", [] { runProcedure<Fields>(); });
    ASSERT_TRUE(w);
    // Required entries get the same background at opening whether or not they are disabled; the
    // plain entry keeps none.
    EXPECT_EQ(color(w, Required), 0x8080FF);
    EXPECT_EQ(color(w, RequiredOff), 0x8080FF);
    EXPECT_EQ(color(w, Plain), rt::COLOR_None);
    EXPECT_EQ(w.get(Label, rt::PROP_Trn), "1");
    // "&Change" is a source in the thread's replacement list with "&Edit" as its replacement.
    EXPECT_EQ(w.get(Change, rt::PROP_Text), "&Edit");
    EXPECT_EQ(w.get(LowerChange, rt::PROP_Text), "&change") << "sources match with their case";
    ASSERT_TRUE(d.press(w, Close));
    EXPECT_TRUE(d.waitThreadEnd(thread));
  });
}

TEST_F(SelectCt, HighlightAndBoxFollowTheFocus) {
  run([&] {
    rt::WindowRef w = open("Fields", [] { runProcedure<Fields>(); });
    ASSERT_TRUE(w);
    // The highlight box is a created control, found by scanning equates -1 to -20 for boxes.
    auto boxes = [&] {
      std::vector<long> out;
      for (long f = -1; f >= -20; --f)
        if (w.getLong(f, rt::PROP_Type) == rt::CREATE_box) out.push_back(f);
      return out;
    };
    // Selecting the plain entry gives it the selected colour and a box in the plain-field box
    // colour.
    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, Plain));
    EXPECT_EQ(color(w, Plain), 65535);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(w.getLong(boxes()[0], rt::PROP_Color), 0x808080);

    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, Required));
    EXPECT_EQ(color(w, Plain), rt::COLOR_None) << "own colour back";
    // A required field gets another highlight colour, and its box takes the required colour with
    // line width 2.
    EXPECT_EQ(color(w, Required), 0x34D6FE);
    ASSERT_EQ(boxes().size(), 1u) << "the old box is destroyed";
    long box = boxes()[0];
    EXPECT_EQ(w.getLong(box, rt::PROP_Color), 0x8080FF);
    EXPECT_EQ(w.getLong(box, rt::PROP_LineWidth), 2);
    EXPECT_EQ(w.get(box, rt::PROP_Hide), "");
    // One pixel outside the top-left corner, three pixels larger (the entry
    // lies on whole pixels; read back in dialog units).
    EXPECT_EQ(w.getLong(box, rt::PROP_Xpos), 20 - 1);
    EXPECT_EQ(w.getLong(box, rt::PROP_Ypos), 32 - 1);
    EXPECT_EQ(w.getLong(box, rt::PROP_Width), 60 + 2);
    EXPECT_EQ(w.getLong(box, rt::PROP_Height), 8 + 2);

    // The same field again stays highlighted; moving on gives its colour back.
    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, Required));
    EXPECT_EQ(color(w, Required), 0x34D6FE);
    // A button takes the box, at 100 - 1 = 99, but no highlight colour.
    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, Change));
    EXPECT_EQ(color(w, Required), 0x8080FF);
    EXPECT_EQ(color(w, Change), rt::COLOR_None) << "a button keeps its colour";
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(w.getLong(boxes()[0], rt::PROP_Color), 0x808080);
    EXPECT_EQ(w.getLong(boxes()[0], rt::PROP_Xpos), 100 - 1);
    ASSERT_TRUE(d.press(w, Close));
    EXPECT_TRUE(d.waitThreadEnd(thread));
  });
}

TEST_F(SelectCt, ColoursComeFromTheIniFileForEveryLaterWindow) {
  run([&] {
    rt::WindowRef w = open("Fields", [] { runProcedure<Fields>(); });
    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, Plain));
    EXPECT_EQ(color(w, Plain), 65535);
    ASSERT_TRUE(d.press(w, Close));
    ASSERT_TRUE(d.waitThreadEnd(thread));
    // The colours are written only after the first window has closed, so the defaults above are
    // from a window opened before them; the next window opened reads these.
    rt::PUTINI("vxSelect", "SelectedBG", "255", "LMSM.INI");
    rt::PUTINI("vxSelect", "RequiredDisabledBG", "12345", "LMSM.INI");
    w = open("Fields", [] { runProcedure<Fields>(); });
    ASSERT_TRUE(d.post(w, rt::EVENT_Selected, Plain));
    EXPECT_EQ(color(w, Plain), 255);
    EXPECT_EQ(color(w, RequiredOff), 12345) << "a disabled required field has its own colour";
    EXPECT_EQ(color(w, Required), 0x8080FF) << "other colours keep their defaults";
    ASSERT_TRUE(d.press(w, Close));
    EXPECT_TRUE(d.waitThreadEnd(thread));
  });
}

TEST_F(SelectCt, SetsUpTheFirst500ControlsOnly) {
  run([&] {
    // Crowded has no Close item, so the thread is abandoned at the end.
    rt::WindowRef w = open("Crowded", [] { runProcedure<Crowded>(); });
    ASSERT_TRUE(w);
    // Control 499 had its "&OK" replaced by "OK" through the default "&OK>OK" entry; 500 lies past
    // the limit.
    EXPECT_EQ(w.get(499, rt::PROP_Text), "OK");
    EXPECT_EQ(w.get(500, rt::PROP_Text), "&OK") << "the window itself is the first of the 500";
    d.abandon(thread);
    EXPECT_TRUE(d.waitThreadEnd(thread));
  });
}

TEST_F(SelectCt, LaterThreadsStartWithThreadOnesReplacements) {
  run([&] {
    ASSERT_NE(threadSelectCt(), nullptr);
    // These entries go into thread one's list; "&Change" already has a replacement, so the added
    // one is dropped.
    threadSelectCt()->ADDREPL("&Save", "&Keep");
    threadSelectCt()->ADDREPL("&Change", "&Modify");  // the first replacement stays
    // An empty replacement is not kept; "&Blank" is missing from the list below.
    threadSelectCt()->ADDREPL("&Blank", "");
    std::vector<std::string> seen;
    // The new thread reads its own VXSELREPLQ; `seen` is read only after the join below.
    long t = rt::START([&](const std::vector<std::string>&) {
      for (long i = 1; i <= VXSELREPLQ->RECORDS(); ++i)
        seen.push_back(std::string(VXSELREPLQ->entry(i).SOURCE) + ">" + std::string(VXSELREPLQ->entry(i).REPL));
    });
    ASSERT_TRUE(rt::joinThread(t));
    // The defaults plus "&Save>&Keep", with "&Change" still mapped to "&Edit".
    EXPECT_EQ(seen,
              (std::vector<std::string>{"&Change>&Edit", "&Insert>&Add", "&OK>OK", "&Save>&Keep", "Close:>Cl&ose"}));
  });
}

}  // namespace
