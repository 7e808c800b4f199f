// The lookup entry typed into key by key: completing, narrowing, refusing,
// stepping with Up and Down, pasting and its button, over a real file.
#include <atomic>
#include <string>
#include <vector>

#include "forms_program.h"
#include "strmgr/data/data_folder.h"
#include "platform/abc/equates.h"
#include "platform/rt/clipboard.h"
#include "platform/rt/event.h"
#include "platform/rt/trace.h"
#include "strmgr/data/vxlookupct.h"

namespace {

using namespace lm;
using rt::WindowRef;

// A window with one lookup entry over the labels (a NOCASE key), its button,
// a field the looked-up record's type is copied into, and a second entry to
// move to. The pick list answers what the test says and records the text the
// lookup field held when it was asked.
struct LookupWindow : abc::WindowManager {
  enum { ENTRY = 1, BUTTON, TYPE, OTHER };
  rt::String<80> screen;
  rt::String<20> type;
  rt::String<10> other;
  rt::View view{*LABELS};
  VXLOOKUPCT lu;
  unsigned long flags;
  long pickAnswer = abc::RequestCancelled;
  std::vector<std::string>* picks;
  std::atomic<std::size_t>* pickCount;
  rt::Window w{rt::WINDOW("Lookup").at(0, 0, 200, 60).controls({
      rt::ENTRY(ENTRY, "@s20").at(4, 4, 80).use(screen),
      rt::BUTTON(BUTTON, "...").at(86, 4, 12, 12),
      rt::STRING(TYPE, "@s20").at(4, 20).use(type),
      rt::ENTRY(OTHER, "@s10").at(4, 36, 40).use(other),
  })};
  LookupWindow(unsigned long f, std::vector<std::string>& p, std::atomic<std::size_t>& n)
      : flags(f), picks(&p), pickCount(&n) {}

  long Init() override {
    if (long r = WindowManager::Init()) return r;
    RELATE_LABELS->Open();
    Open(w);
    lu.INIT(*this, rt::AnyRef(screen), rt::AnyRef(LABELS->rec.LABEL), view, *ACCESS_LABELS, LABELS->KLABEL,
            std::nullopt, std::nullopt, nullptr, std::nullopt, flags, BUTTON, ENTRY, 1);
    lu.ADDDISPLAY(rt::AnyRef(LABELS->rec.TYPE), rt::AnyRef(type), 0, 0);
    lu.OPEN();
    return abc::Level_Benign;
  }
  using WindowManager::Run;
  long Run(long, long) override {
    picks->push_back(LABELS->rec.LABEL.clip());
    ++*pickCount;  // after the text: a test that sees the count sees the text
    if (pickAnswer == abc::RequestCompleted) {
      LABELS->rec.LABEL = "BETA";
      rt::GET(*LABELS, LABELS->KLABEL);
    }
    return pickAnswer;
  }
  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    RELATE_LABELS->Close();
    return abc::Level_Benign;
  }
};

class Lookup : public FormsProgram {
 protected:
  void SetUp() override {
    FormsProgram::SetUp();
    nameDataFilesIn(dir);
  }
  static void addLabels() {
    RELATE_LABELS->Open();
    for (auto [label, t] : std::vector<std::pair<const char*, const char*>>{
             {"ALPHA", "Text"}, {"ALPINE", "Menu"}, {"BETA", "String"}}) {
      ACCESS_LABELS->PrimeRecord();
      LABELS->rec.LABEL = label;
      LABELS->rec.TYPE = t;
      EXPECT_EQ(ACCESS_LABELS->Insert(), abc::Level_Benign);
    }
    RELATE_LABELS->Close();
  }
  // Opens the lookup window with the flags, the focus in the entry.
  WindowRef open(unsigned long flags) {
    thread = d.start("Lookup", [this, flags] {
      LookupWindow p(flags, picks, pickCount);
      p.pickAnswer = pickAnswer;
      p.Run();
    });
    WindowRef w = d.waitWindow("Lookup");
    if (w) d.click(w, LookupWindow::ENTRY);
    return w;
  }
  static std::string shown(const WindowRef& w) { return rt::CLIP(w.get(LookupWindow::ENTRY, rt::PROP_ScreenText)); }
  static long caret(const WindowRef& w) { return w.getLong(LookupWindow::ENTRY, rt::PROP_SelStart); }
  static long selEnd(const WindowRef& w) { return w.getLong(LookupWindow::ENTRY, rt::PROP_SelEnd); }
  static std::string type(const WindowRef& w) { return rt::CLIP(w.get(LookupWindow::TYPE, rt::PROP_ScreenText)); }
  void finish(const WindowRef& w) {
    ASSERT_TRUE(d.closeBox(w));
    ASSERT_TRUE(d.waitThreadEnd(thread));
  }

  long thread = 0;
  long pickAnswer = abc::RequestCancelled;
  std::vector<std::string> picks;
  std::atomic<std::size_t> pickCount{0};
  bool picked(std::size_t n) {
    return d.waitUntil([&] { return pickCount == n; });
  }
};

TEST_F(Lookup, TypingCompletesNarrowsAndRefuses) {
  struct Case {
    const char* what;
    unsigned long flags;
    const char* typed;
    std::string entry;  // what the entry shows after the keys
    long caret, selEnd;  // -1: not looked at
    std::string type;   // the pair field
    size_t picks;       // the pick list opened
    bool beeped;
  } cases[] = {
      {"completes", 0x18, "a", "ALPHA", 2, 5, "Text", 0, false},
      {"narrows", 0x18, "alpi", "ALPINE", 5, 6, "Menu", 0, false},
      {"refuses", 0x18, "alpix", "ALPINE", 5, 6, "Menu", 0, true},
      {"opens the list", 0x1A, "alpix", "ALPINE", -1, -1, "Menu", 1, true},
      // "a" shows ALPHA with LPHA selected; "x" takes the selection's place
      {"optional keeps the text", 0x19, "ax", "Ax", 3, 2, "", 0, false},
      {"case ignored", 0x18, "B", "BETA", 2, 4, "String", 0, false},
  };
  run([&] {
    addLabels();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      picks.clear();
      pickCount = 0;
      rt::clearBeeps();
      WindowRef w = open(c.flags);
      ASSERT_TRUE(w);
      ASSERT_TRUE(d.typeKeys(w, c.typed));
      // The list opens from an event the keystroke posted.
      EXPECT_TRUE(picked(c.picks));
      EXPECT_EQ(shown(w), c.entry);
      if (c.caret >= 0) {
        EXPECT_EQ(caret(w), c.caret);
        EXPECT_EQ(selEnd(w), c.selEnd);
      }
      EXPECT_EQ(type(w), c.type);
      EXPECT_EQ(!rt::beeps().empty(), c.beeped);
      finish(w);
    }
  });
}

TEST_F(Lookup, UpDownPasteAndTheButton) {
  run([&] {
    addLabels();
    WindowRef w = open(0x18);
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.pressKey(w, rt::DownKey));  // a blank entry: the first record
    EXPECT_EQ(shown(w), "ALPHA");
    ASSERT_TRUE(d.pressKey(w, rt::DownKey));
    EXPECT_EQ(shown(w), "ALPINE");
    EXPECT_EQ(type(w), "Menu");
    ASSERT_TRUE(d.pressKey(w, rt::UpKey));
    EXPECT_EQ(shown(w), "ALPHA");
    finish(w);

    w = open(0x18);
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.pressKey(w, rt::UpKey));  // a blank entry: the last record
    EXPECT_EQ(shown(w), "BETA");
    finish(w);

    // Paste: a value held exactly is taken; one not held empties a required entry.
    w = open(0x18);
    ASSERT_TRUE(w);
    rt::SETCLIPBOARD("alpine");
    ASSERT_TRUE(d.pressKey(w, rt::CtrlKey('V')));
    EXPECT_EQ(shown(w), "ALPINE");
    EXPECT_EQ(type(w), "Menu");
    rt::SETCLIPBOARD("GAMMA");
    ASSERT_TRUE(d.pressKey(w, rt::CtrlKey('V')));
    EXPECT_EQ(shown(w), "");
    finish(w);

    // The button after typing "al" looks for what was typed ("A" from the
    // completion, "l" typed over the rest); a chosen record is taken.
    pickAnswer = abc::RequestCompleted;
    picks.clear();
    pickCount = 0;
    w = open(0x18);
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.typeKeys(w, "al"));
    ASSERT_TRUE(d.press(w, LookupWindow::BUTTON));
    ASSERT_TRUE(picked(1));
    ASSERT_EQ(picks, std::vector<std::string>{"Al"});
    EXPECT_EQ(shown(w), "BETA");
    EXPECT_EQ(type(w), "String");
    // Alt+Down asks for the list with the whole text.
    ASSERT_TRUE(d.pressKey(w, rt::AltKey(rt::DownKey)));
    ASSERT_TRUE(picked(2));
    EXPECT_EQ(picks.back(), "BETA");
    finish(w);
  });
}

}  // namespace
