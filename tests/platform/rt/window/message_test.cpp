#include <gtest/gtest.h>

#include "platform/rt/driver.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"

namespace {

using namespace rt;

TEST(Message, ModalBoxAnsweredByTheScript) {
  TestDriver d;
  d.dialogs().script(BUTTON_YES, DialogKind::Message);
  enum { Delete = 1 };
  std::vector<long> answers;
  long t = d.start("Browse", [&] {
    Window w(WINDOW("Browse").controls({BUTTON(Delete, "&Delete")}));
    w.OPEN();
    while (w.ACCEPT()) {
      if (EVENT() != EVENT_Accepted) continue;
      answers.push_back(MESSAGE("Delete this record?|It cannot be undone.", "Confirm", ICON_Question,
                                BUTTON_YES + BUTTON_NO, BUTTON_NO));
      if (answers.size() == 2) break;
    }
    w.CLOSE();
  });
  WindowRef w = d.waitWindow("Browse");
  ASSERT_TRUE(w);
  ASSERT_TRUE(d.press(w, Delete));
  ASSERT_TRUE(d.press(w, Delete));  // no script left: the default button, at once
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(answers, (std::vector<long>{BUTTON_YES, BUTTON_NO}));
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, DialogKind::Message);
  EXPECT_EQ(calls[0].text, "Delete this record?|It cannot be undone.");
  EXPECT_EQ(calls[0].caption, "Confirm");
  EXPECT_EQ(calls[0].icon, ICON_Question);
  EXPECT_EQ(calls[0].buttons.mask(), BUTTON_YES + BUTTON_NO);
  EXPECT_EQ(calls[0].buttons.texts(), (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(calls[0].defaultButton, BUTTON_NO);
  EXPECT_EQ(calls[0].thread, t);
}

TEST(Message, DefaultAnswersWithoutAScript) {
  TestDriver d;
  EXPECT_EQ(MESSAGE("Plain"), BUTTON_OK);
  EXPECT_EQ(MESSAGE("Which?", "Q", ICON_None, "&Save|&Discard|Cancel"), 1);
  EXPECT_EQ(MESSAGE("Which?", "Q", ICON_None, "&Save|&Discard|Cancel", 3), 3);
  EXPECT_EQ(MESSAGE("Retry?", {}, {}, BUTTON_RETRY + BUTTON_CANCEL), BUTTON_RETRY);
  STOP("Stopped");  // Ignore: goes on
  String<20> file;
  EXPECT_FALSE(FILEDIALOG("Pick", file, "Text|*.txt"));
  file = "a.txt";
  EXPECT_TRUE(FILEDIALOG(std::nullopt, file));
  EXPECT_EQ(file, "a.txt");
  long color = 0x123456;
  EXPECT_EQ(COLORDIALOG("Colour", color), 1);
  EXPECT_EQ(color, 0x123456);
  EXPECT_TRUE(PRINTERDIALOG());
  auto calls = d.dialogs().calls();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_FALSE(calls[0].caption.has_value());  // omitted stays distinct from blank
  EXPECT_EQ(calls[5].extensions, "Text|*.txt");
  EXPECT_EQ(calls[5].title, "Pick");
  EXPECT_FALSE(calls[6].title.has_value());
}

TEST(Message, ScriptedDialogAnswersFillTheirArguments) {
  TestDriver d;
  DialogAnswer file;
  file.result = 1;
  file.file = "C:\\Data\\app.ltf";
  d.dialogs().script(file, DialogKind::FileDialog);
  DialogAnswer font;
  font.result = 1;
  font.font = FontChoice{"Tahoma", 10, 0, FONT_bold, 238};
  d.dialogs().script(font, DialogKind::FontDialog);
  d.dialogs().script(BUTTON_ABORT, DialogKind::Stop);
  String<64> name;
  EXPECT_TRUE(FILEDIALOG("Open", name, "Language Files|*.ltf"));
  EXPECT_EQ(name, "C:\\Data\\app.ltf");
  std::string face = "Arial";
  long size = 8, style = FONT_regular, charset = 0;
  EXPECT_TRUE(FONTDIALOGA("Font", face, &size, nullptr, &style, &charset));
  EXPECT_EQ(face, "Tahoma");
  EXPECT_EQ(size, 10);
  EXPECT_EQ(style, FONT_bold);
  EXPECT_EQ(charset, 238);
  EXPECT_EQ(d.dialogs().calls()[1].font.typeface, "Arial");
  EXPECT_THROW(STOP("Abort ends it"), Halt);
  EXPECT_EQ(d.dialogs().pending(), 0u);
}

// A name holding a wildcard names no file: confirmed in a file box, it is a
// mask the box lists by, in the folder it names, and the box stays open
// until a name without one is chosen or it is cancelled. A box opened with a
// mask for a name and left unanswered is cancelled.
TEST(Message, AMaskIsNeverChosenAndTheFileBoxStaysOpen) {
  struct Case {
    const char* start;
    std::vector<const char*> typed;  // confirmed one after another; the box is then left unanswered
    bool chosen;
    const char* file;                  // the file after FILEDIALOG
    std::vector<std::string> shown;    // the name each opening of the box showed
  };
  const std::vector<Case> cases = {
      {"", {"*.*", "app.ltf"}, true, "app.ltf", {"", "*.*"}},
      {"*.ltf", {"a?c.ltf", "sub/*.txt", "sub/b.txt"}, true, "sub/b.txt", {"*.ltf", "a?c.ltf", "sub/*.txt"}},
      {"*.ltf", {"*.*"}, false, "*.ltf", {"*.ltf", "*.*"}},
      {"keep.ltf", {"*.*"}, false, "keep.ltf", {"keep.ltf", "*.*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TestDriver d;
    for (const char* t : c.typed) {
      DialogAnswer a;
      a.result = 1;
      a.file = t;
      d.dialogs().script(a, DialogKind::FileDialog);
    }
    std::string file = c.start;
    EXPECT_EQ(FILEDIALOG("Create File", file, "LTF|*.ltf", FILE_Save), c.chosen);
    EXPECT_EQ(file, c.file);
    std::vector<std::string> shown;
    for (const DialogRequest& r : d.dialogs().calls()) shown.push_back(r.file);
    EXPECT_EQ(shown, c.shown);
    if (c.typed.size() == 3) {
      EXPECT_EQ(d.dialogs().calls()[2].folder, PATH() + "/sub");
    }
  }
  // A folder chooser takes the name it is given as it is.
  TestDriver d;
  std::string folder = "*";
  EXPECT_TRUE(FILEDIALOG("Folder", folder, std::nullopt, FILE_Directory));
  EXPECT_EQ(d.dialogs().calls().size(), 1u);
}

TEST(Message, SystemHookReceivesMessageAndCanLiftItself) {
  TestDriver d;
  struct Seen {
    std::string text;
    std::optional<std::string> caption;
    long dflt = 0;
  } seen;
  long address = 0;
  address = messageHook([&](std::string_view text, std::optional<std::string_view> caption,
                            std::optional<std::string_view> icon, std::optional<ButtonSet> buttons, long dflt,
                            long style) -> long {
    seen = {std::string(text), caption ? std::optional<std::string>(std::string(*caption)) : std::nullopt, dflt};
    // As a translating hook does: lift itself, call the runtime, put itself back.
    SYSTEM.set(PROP_MessageHook, 0L);
    long r = MESSAGE("[" + std::string(text) + "]", caption, icon, buttons, dflt, style);
    SYSTEM.set(PROP_MessageHook, address);
    return r;
  });
  EXPECT_NE(address, 0);
  SYSTEM.set(PROP_MessageHook, address);
  d.dialogs().script(BUTTON_NO);
  EXPECT_EQ(MESSAGE("Save?", "Title", ICON_Question, BUTTON_YES + BUTTON_NO, BUTTON_YES), BUTTON_NO);
  EXPECT_EQ(seen.text, "Save?");
  EXPECT_EQ(seen.caption, "Title");
  EXPECT_EQ(seen.dflt, BUTTON_YES);
  EXPECT_EQ(SYSTEM.getLong(PROP_MessageHook), address);
  ASSERT_EQ(d.dialogs().calls().size(), 1u);
  EXPECT_EQ(d.dialogs().calls()[0].text, "[Save?]");

  // A hook of another kind in the property is not called.
  long stop = stopHook([](std::optional<std::string_view>) { FAIL(); });
  SYSTEM.set(PROP_MessageHook, stop);
  EXPECT_EQ(MESSAGE("direct"), BUTTON_OK);
  SYSTEM.set(PROP_MessageHook, 0L);
  releaseHook(address);
  releaseHook(stop);
}

TEST(Message, HaltThrowsAfterItsHookAndText) {
  TestDriver d;
  long calledWith = -1;
  long h = haltHook([&](long code, std::optional<std::string_view>) { calledWith = code; });
  SYSTEM.set(PROP_HaltHook, h);
  try {
    HALT(3, "Fatal: gone");
    FAIL();
  } catch (const Halt& e) {
    EXPECT_EQ(e.code, 3);
  }
  EXPECT_EQ(calledWith, 3);
  SYSTEM.set(PROP_HaltHook, 0L);
  releaseHook(h);
  ASSERT_EQ(d.dialogs().calls().size(), 1u);
  EXPECT_EQ(d.dialogs().calls()[0].kind, DialogKind::Halt);
  // A procedure that halts on its thread ends that thread, not the tests.
  long t = d.start("Halter", [] { HALT(4); });
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(d.haltCode(t), 4);
}

}  // namespace
