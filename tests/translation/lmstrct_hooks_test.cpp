/*
 * Checks how the translation engine takes over and gives back the runtime's seven dialog hook
 * properties, and that boxes and dialogs shown through those hooks come out translated. Each test
 * starts from a reset runtime with a Box as the responder. Box answers each request and records
 * what that box's own hook property held at that moment, which shows whether the engine lifted the
 * hook. programHooks builds procedures that forward into the engine's T-operations, and install
 * hands them over with INITHOOKS and then SETHOOKS(0), in that order, since INITHOOKS alone
 * installs nothing. TearDown runs KILL before it releases those procedures.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/message.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "translation/lmstrct.h"

namespace {

// Hook property ids in the engine's numbering. SETHOOKS(n) and UNSETHOOKS(n) act on entry n-1, so
// 6 is the font dialog's and 5 the file dialog's. system() reads them in this order.
constexpr std::array<long, 7> kProps = {rt::PROP_MessageHook,     rt::PROP_StopHook,       rt::PROP_HaltHook,
                                        rt::PROP_ColorDialogHook, rt::PROP_FileDialogHook, rt::PROP_FontDialogHook,
                                        rt::PROP_PrinterDialogHook};
using Hooks7 = std::array<long, 7>;

// Maps a dialog kind to the property that holds its hook, so Box can read the one that belongs to
// the box being shown; 0 names no property.
long hookProp(rt::DialogKind k) {
  switch (k) {
    case rt::DialogKind::Message: return rt::PROP_MessageHook;
    case rt::DialogKind::Stop: return rt::PROP_StopHook;
    case rt::DialogKind::Halt: return rt::PROP_HaltHook;
    case rt::DialogKind::ColorDialog: return rt::PROP_ColorDialogHook;
    case rt::DialogKind::FileDialog: return rt::PROP_FileDialogHook;
    case rt::DialogKind::FontDialog: return rt::PROP_FontDialogHook;
    case rt::DialogKind::PrinterDialog: return rt::PROP_PrinterDialogHook;
    case rt::DialogKind::Popup: return 0;  // a popup menu has no hook
  }
  // Reached for a value matching none of the cases, which gets the same 0 as a popup.
  return 0;
}

// Answers as the headless responder does, and notes what the box's own hook
// property held while the box was up.
class Box : public rt::HeadlessResponder {
 public:
  rt::DialogAnswer answer(const rt::DialogRequest& r) override {
    // Read before answering, while the box is up. The tests expect 0 here, meaning the engine has
    // lifted the hook for as long as the box is shown.
    hookWhileShown.push_back(rt::SYSTEM.getLong(hookProp(r.kind)));
    return HeadlessResponder::answer(r);
  }
  // The most recent request; calls() must not be empty here.
  rt::DialogRequest last() const { return calls().back(); }
  std::vector<long> hookWhileShown;
};

// The mask goes through the engine's mask translation; this one marks it.
class Engine : public lm::LMSTRCT {
 public:
  // Wrapping the mask in angle brackets shows whether TFILEDIALOG passed its extensions through
  // this method, and that the engine's plain FILEDIALOG did not.
  std::string TRANSLATEMASK(std::string_view mask) override { return "<" + std::string(mask) + ">"; }
};

class StrctHooks : public testing::Test {
 protected:
  void SetUp() override {
    // A reset runtime holds 0 in every hook property, which the restart test relies on after KILL.
    rt::SYSTEM.reset();
    rt::setResponder(box);
  }
  void TearDown() override {
    // KILL gives the runtime its own hook values back before the procedures from programHooks are
    // released. The responder is then cleared and the runtime reset, so nothing carries into the
    // next test.
    e.KILL();
    for (long a : released) rt::releaseHook(a);
    rt::setResponder(nullptr);
    rt::SYSTEM.reset();
  }

  // INIT with no file, and the French texts the tests look for.
  void start() {
    // No file and no flags, so the lookups these tests make are answered by the additions below.
    e.INIT(std::nullopt, std::nullopt, 0);
    // Keys match the texts as the runtime passes them. "Icon:Question" and "Yes|No" have entries
    // only so that a lookup of icon or buttons would show up as a change.
    for (auto [s, r] : {std::pair{"Open file?", "Ouvrir le fichier ?"}, {"Open", "Ouvrir"},
                        {"Disk full", "Disque plein"}, {"Goodbye", "Au revoir"}, {"Yes|No", "Oui|Non"},
                        {"Icon:Question", "Icon:Fr"}, {"Select A Color", "Choisir une couleur"},
                        {"Select A File", "Choisir un fichier"}, {"Select A Font", "Choisir une police"},
                        {"Select A Printer", "Choisir une imprimante"}})
      e.ADDTRANSLATION(s, r);
  }

  // The seven hook procedures a program hands its engine, each forwarding to
  // the T-operation of its kind. The message hook counts how often it runs
  // and gives up when it finds itself called again from within.
  Hooks7 programHooks() {
    Hooks7 a = {
        rt::messageHook([this](std::string_view t, std::optional<std::string_view> c,
                               std::optional<std::string_view> i, std::optional<rt::ButtonSet> b, long d, long s) {
          // Counted on entry, before the depth check, so a re-entered hook still raises
          // messageHookCalls.
          ++messageHookCalls;
          // The fourth nested call returns -1 instead of calling TMESSAGE again, which ends a
          // chain in which the hook reaches itself.
          if (++depth > 3) return -1L;
          long r = e.TMESSAGE(t, c, i, b, d, s);
          --depth;
          return r;
        }),
        rt::stopHook([this](std::optional<std::string_view> t) { e.TSTOP(t); }),
        rt::haltHook([this](long code, std::optional<std::string_view> t) { e.THALT(code, t); }),
        rt::colorDialogHook([this](std::optional<std::string_view> t, long& c, long f) {
          return e.TCOLORDIALOG(t, c, f);
        }),
        rt::fileDialogHook([this](std::optional<std::string_view> t, rt::AnyRef file,
                                  std::optional<std::string_view> x, long f) {
          // The hook returns bool, so any nonzero long from the engine becomes true; the same
          // holds for the font and printer hooks.
          return e.TFILEDIALOG(t, file, x, f) != 0;
        }),
        rt::fontDialogHook([this](std::optional<std::string_view> t, rt::AnyRef face, long* size, long* color,
                                  long* style, long* charset, long f) {
          return e.TFONTDIALOG(t, face, size, color, style, charset, f) != 0;
        }),
        rt::printerDialogHook([this](std::optional<std::string_view> t, long f) {
          return e.TPRINTERDIALOG(t, f) != 0;
        }),
    };
    // Recorded for TearDown, which releases every procedure made during the test, including the
    // second set in the restart test.
    released.insert(released.end(), a.begin(), a.end());
    return a;
  }
  void install(const Hooks7& a) {
    // INITHOOKS only stores the procedures; SETHOOKS(0) then installs each one that is nonzero.
    e.INITHOOKS(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    e.SETHOOKS(0);
  }

  static Hooks7 system() {
    Hooks7 v;
    // Takes the seven hook properties as they stand, in kProps order, so that whole arrays can be
    // compared.
    for (std::size_t k = 0; k < 7; ++k) v[k] = rt::SYSTEM.getLong(kProps[k]);
    return v;
  }

  std::shared_ptr<Box> box = std::make_shared<Box>();
  Engine e;
  std::vector<long> released;
  int messageHookCalls = 0, depth = 0;
};

TEST_F(StrctHooks, HooksAreSetAndUnsetByNumber) {
  // What the runtime holds before the engine starts.
  for (std::size_t k = 0; k < 7; ++k) rt::SYSTEM.set(kProps[k], 901L + static_cast<long>(k));
  // Mirrors the values just set: entry k holds 901 + k.
  const Hooks7 runtime = {901, 902, 903, 904, 905, 906, 907};
  start();

  struct Step {
    const char* what;
    std::function<void()> run;
    Hooks7 expected;
  };
  // Steps run in order, and each expectation is the state after all earlier steps. For example,
  // SETHOOKS(6) changes only the sixth property, from 906 to 106. The next SETHOOKS(0) installs
  // the rest, except the stop hook given as 0, which keeps 902.
  const Step steps[] = {
      {"no hooks given: SETHOOKS(0) changes nothing", [&] { e.SETHOOKS(0); }, runtime},
      {"INITHOOKS installs nothing", [&] { e.INITHOOKS(101, 0, 103, 104, 105, 106, 107); }, runtime},
      {"SETHOOKS(9) does nothing", [&] { e.SETHOOKS(9); }, runtime},
      {"SETHOOKS(6) installs the font dialog's alone", [&] { e.SETHOOKS(6); },
       {901, 902, 903, 904, 905, 106, 907}},
      {"SETHOOKS(0): all but the one given as 0", [&] { e.SETHOOKS(0); }, {101, 902, 103, 104, 105, 106, 107}},
      {"UNSETHOOKS(5) restores the file dialog's alone", [&] { e.UNSETHOOKS(5); },
       {101, 902, 103, 104, 905, 106, 107}},
      {"UNSETHOOKS(9) does nothing", [&] { e.UNSETHOOKS(9); }, {101, 902, 103, 104, 905, 106, 107}},
      {"switched off, UNSETHOOKS(0) does nothing",
       [&] {
         e.SETFLAGS(lm::flag::Off);
         e.UNSETHOOKS(0);
         // Switches the engine back on before the last step's KILL.
         e.SETFLAGS(0);
       },
       {101, 902, 103, 104, 905, 106, 107}},
      {"KILL restores all seven", [&] { e.KILL(); }, runtime},
  };
  for (const auto& s : steps) {
    // Each step acts on the state the previous ones left, and its text labels a failing
    // comparison.
    s.run();
    EXPECT_EQ(system(), s.expected) << s.what;
  }
}

TEST_F(StrctHooks, BoxesAndDialogsThroughTheHooksAreTranslated) {
  start();
  Hooks7 hooks = programHooks();
  install(hooks);
  std::string file = "a.txt";
  // Values passed by reference and pointer, so the requests can be checked for them.
  long color = 0xFF, size = 10, charset = 0;
  rt::String<40> face = "Arial";

  struct Case {
    const char* what;
    std::function<void()> call;
    std::function<void(const rt::DialogRequest&)> check;
  };
  // Each case calls a runtime function, which reaches the engine through the installed hook. The
  // check then looks at the single request Box received.
  const Case cases[] = {
      {"message: text and caption looked up, icon and buttons not",
       [] { EXPECT_EQ(rt::MESSAGE("Open file?", "Open", "Icon:Question  ", "Yes|No  ", 2, 1), 2); },
       [](const rt::DialogRequest& r) {
         EXPECT_EQ(r.text, "Ouvrir le fichier ?");
         EXPECT_EQ(r.caption, "Ouvrir");
         // Trailing blanks are clipped from icon and buttons, but neither is looked up, although
         // both have entries.
         EXPECT_EQ(r.icon, "Icon:Question");
         EXPECT_EQ(r.buttons.text, "Yes|No");
         EXPECT_EQ(r.style, 1);
       }},
      {"message: an omitted caption is a blank one",
       [] { rt::MESSAGE("Open file?"); },
       [](const rt::DialogRequest& r) {
         // With text only, the box has a blank caption, no icon and an OK button.
         EXPECT_EQ(r.caption, "");
         EXPECT_EQ(r.icon, std::nullopt);
         EXPECT_EQ(r.buttons.mask(), rt::BUTTON_OK);
       }},
      {"stop", [] { rt::STOP("Disk full"); }, [](const rt::DialogRequest& r) { EXPECT_EQ(r.text, "Disque plein"); }},
      {"colour dialog, title omitted",
       [&] { EXPECT_EQ(rt::COLORDIALOG(std::nullopt, color), 1); },
       [](const rt::DialogRequest& r) {
         // An omitted title becomes the engine's default title, which is itself looked up.
         EXPECT_EQ(r.title, "Choisir une couleur");
         EXPECT_EQ(r.color, 0xFF);
       }},
      {"file dialog, title and extensions omitted",
       [&] { EXPECT_TRUE(rt::FILEDIALOG(std::nullopt, file)); },
       [](const rt::DialogRequest& r) {
         EXPECT_EQ(r.title, "Choisir un fichier");
         EXPECT_EQ(r.extensions, std::nullopt);
       }},
      {"file dialog: the mask goes through the mask translation",
       [&] { rt::FILEDIALOG("Open", file, "Text Files|*.TXT", 2); },
       [](const rt::DialogRequest& r) {
         EXPECT_EQ(r.title, "Ouvrir");
         // The extensions went through Engine::TRANSLATEMASK, hence the angle brackets, while the
         // title was looked up like any other text.
         EXPECT_EQ(r.extensions, "<Text Files|*.TXT>");
         EXPECT_EQ(r.flag, 2);
       }},
      {"font dialog, title omitted, the character set asked for",
       [&] { rt::FONTDIALOGA(std::nullopt, face, &size, nullptr, nullptr, &charset, 3); },
       [](const rt::DialogRequest& r) {
         // Colour and style are passed as null; the non-null charset pointer shows as hasCharset.
         EXPECT_EQ(r.title, "Choisir une police");
         EXPECT_EQ(r.font.typeface, "Arial");
         EXPECT_EQ(r.font.size, 10);
         EXPECT_TRUE(r.hasCharset);
         EXPECT_EQ(r.flag, 3);
       }},
      {"printer dialog, title omitted", [] { rt::PRINTERDIALOG(); },
       [](const rt::DialogRequest& r) { EXPECT_EQ(r.title, "Choisir une imprimante"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t before = box->calls().size();
    c.call();
    // Exactly one box per call; more would mean the hook had been re-entered.
    ASSERT_EQ(box->calls().size(), before + 1);
    rt::DialogRequest r = box->last();
    c.check(r);
    // back() is the entry Box recorded for this case's box.
    EXPECT_EQ(box->hookWhileShown.back(), 0) << "the hook is lifted while the box is up";
    EXPECT_EQ(system(), hooks) << "and put back afterwards";
  }

  // HALT ends the thread with its code; the text is shown translated first.
  try {
    // HALT does not return: after showing the translated text, it throws rt::Halt carrying the
    // code.
    rt::HALT(3, "Goodbye");
    ADD_FAILURE() << "HALT returned";
  } catch (const rt::Halt& h) {
    EXPECT_EQ(h.code, 3);
  }
  EXPECT_EQ(box->last().kind, rt::DialogKind::Halt);
  EXPECT_EQ(box->last().text, "Au revoir");
  // The hooks are back after HALT as well.
  EXPECT_EQ(system(), hooks);
}

TEST_F(StrctHooks, TwinsShowTextsAsGivenWithTheirHookLifted) {
  start();
  Hooks7 hooks = programHooks();
  install(hooks);
  std::string file = "a.txt";

  // The engine's own MESSAGE shows its text clipped but untranslated, without passing through the
  // message hook, and an omitted caption is blank.
  e.MESSAGE("Open file?  ", std::nullopt, std::nullopt, rt::ButtonSet("Yes|No"));
  EXPECT_EQ(box->last().text, "Open file?");
  EXPECT_EQ(box->last().caption, "");
  EXPECT_EQ(box->last().buttons.text, "Yes|No");

  e.FILEDIALOG(std::nullopt, file, "Text Files|*.TXT");
  // The default title stays as given because these twins look nothing up.
  EXPECT_EQ(box->last().title, "Select A File");
  EXPECT_EQ(box->last().extensions, "Text Files|*.TXT") << "no mask translation";

  e.STOP("Disk full  ");
  EXPECT_EQ(box->last().text, "Disk full");

  e.PRINTERDIALOG();
  EXPECT_EQ(box->last().title, "Select A Printer");

  // None of the four boxes ran the message hook, yet each had its own hook lifted while up, giving
  // four entries of 0.
  EXPECT_EQ(messageHookCalls, 0);
  EXPECT_EQ(box->hookWhileShown, std::vector<long>(4, 0));
  EXPECT_EQ(system(), hooks);
}

// A program's frame starts again: INIT, INITHOOKS with its hook procedures
// and SETHOOKS(0), while its hooks of the first start are still installed.
TEST_F(StrctHooks, RestartWithHooksInstalledKeepsTheRuntimesDefaults) {
  struct Case {
    const char* what;
    bool newAddresses;
  };
  // The second start installs either the same procedures again or newly made ones, while the first
  // set is still in the runtime.
  for (const Case& c : {Case{"the same hook procedures", false}, Case{"new hook procedures", true}}) {
    SCOPED_TRACE(c.what);
    // Each case starts from a reset runtime, an empty Box log and zeroed counters, so its counts
    // begin at zero.
    rt::SYSTEM.reset();
    box->clear();
    messageHookCalls = depth = 0;
    start();
    Hooks7 hooks = programHooks();
    install(hooks);

    start();
    if (c.newAddresses) hooks = programHooks();
    install(hooks);
    // The runtime's message hook was 0 before the first install. After the restart, the engine's
    // saved default must still be 0 and not the procedure it installed itself.
    EXPECT_EQ(e.DEFAULTMESSAGEHOOK, 0) << "the engine's own hook is never the runtime's";

    // The message runs the hook exactly once and shows one translated box.
    EXPECT_EQ(rt::MESSAGE("Open"), rt::BUTTON_OK);
    EXPECT_EQ(messageHookCalls, 1);
    ASSERT_EQ(box->calls().size(), 1u);
    EXPECT_EQ(box->last().text, "Ouvrir");
    EXPECT_EQ(system(), hooks);

    e.KILL();
    EXPECT_EQ(system(), Hooks7{}) << "KILL gives the runtime its own functions back";
  }
}

}  // namespace
