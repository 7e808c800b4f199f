// The class library's translator and error manager, served by the engines.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/abc/errors.h"
#include "platform/rt/message.h"
#include "platform/rt/window.h"
#include "translation/vxerror.h"
#include "translation/vxtranslator.h"

namespace {

// Binds the translator (the picture-bound ones with a German locale), checks
// that a window, single controls and texts go through the engine, and that a
// killed translator still registered somewhere translates nothing.
template <class Translator, class Engine>
void translatesThroughItsEngine(Engine* Translator::*field, bool pictures) {
  // The helper runs once per translator family, so the type name tags each failure with the family
  // that produced it.
  SCOPED_TRACE(typeid(Translator).name());
  Engine engine;
  lm::LMPICCT german;
  german.INIT(1031, 0, 0);
  Translator t;
  // Picture-bound translators also take a locale translator; the requires-expression picks the
  // three-argument Init where it compiles, else the two-argument one.
  if constexpr (requires { t.Init(engine, german, 0); }) {
    t.Init(engine, german, 0);
  } else {
    t.Init(engine, 0);
  }
  // field is a pointer to member, so each family is checked on its own engine field rather than
  // one shared by all.
  ASSERT_EQ(t.*field, &engine);
  EXPECT_EQ(engine.INITIALIZED, 1) << "binding initialises the engine";
  t.AddTranslation("Customer", "Client");
  t.AddTranslation(abc::TranslatorGroup{{"Other", "Autre"}});
  // Texts that every engine looks up as plain strings.
  enum { Button = 1, Prompt };
  auto decl = rt::WINDOW("Window").controls({rt::STRING(Button, "Customer"), rt::STRING(Prompt, "Customer")});
  rt::Window w(decl);
  // Only Button is translated here; Prompt keeps its text until TranslateWindow walks the whole
  // window.
  t.TranslateControl(Button, &w);
  EXPECT_EQ(w.get(Button, rt::PROP_Text), "Client");
  EXPECT_EQ(w.get(Prompt, rt::PROP_Text), "Customer");
  t.TranslateWindow(&w);
  EXPECT_EQ(w.get(Prompt, rt::PROP_Text), "Client");
  EXPECT_EQ(t.TranslateString("Customer"), "Client");
  EXPECT_EQ(t.TranslateString("Other"), "Other") << "a group of translations has no effect";
  // "@D2" is not in the table, so only a picture-bound engine rewrites it through the German
  // locale to "@D6."; the others return it unchanged.
  EXPECT_EQ(t.TranslateString("@D2"), pictures ? "@D6." : "@D2");

  // After Kill, nothing below may reach the ended engine: a fresh window, single controls and even
  // a new AddTranslation all leave "Customer" as it is.
  t.Kill();
  EXPECT_EQ(t.*field, nullptr);
  EXPECT_EQ(engine.INITIALIZED, 0) << "the engine ended with its translator";
  rt::Window next(decl);
  t.TranslateWindow(&next);
  t.TranslateControls(Button, Prompt, &next);
  t.AddTranslation("Customer", "Kunde");
  EXPECT_EQ(next.get(Button, rt::PROP_Text), "Customer");
  EXPECT_EQ(t.TranslateString("Customer"), "Customer");
}

TEST(WindowTranslators, EachFamilyWorksThroughItsOwnEngine) {
  // Each call names the family's own engine member and whether that family binds a locale for
  // pictures.
  translatesThroughItsEngine(&lm::VXSTRTRANSLATORCLASS::LMSTR, false);
  translatesThroughItsEngine(&lm::VXSTRPICTRANSLATORCLASS::LMSTRPIC, true);
  translatesThroughItsEngine(&lm::VXTYPTRANSLATORCLASS::LMTYP, false);
  translatesThroughItsEngine(&lm::VXTYPPICTRANSLATORCLASS::LMTYPPIC, true);

  // The programs bind with flags 7: the binding's INIT brings the accelerator convention on.
  lm::LMTYPPICCT engine;
  lm::VXTYPPICTRANSLATORCLASS t;
  // The HotKey flag given to Init reaches the engine's INIT, which turns USEHOTKEY on.
  t.Init(engine, lm::flag::HotKey);
  EXPECT_EQ(engine.USEHOTKEY, 1);
  EXPECT_EQ(t.LMTYP, nullptr) << "the inherited engine field stays empty";
  lm::VXSTRTRANSLATORCLASS never;
  // Bound to no engine at all, the translator hands texts back unchanged.
  never.Init();
  EXPECT_EQ(never.TranslateString("Customer"), "Customer");
  t.Kill();
}

class ErrorManagers : public testing::Test {
 protected:
  void SetUp() override {
    // Boxes go to a headless responder that records them; TearDown undoes the setup in reverse
    // order.
    rt::SYSTEM.reset();
    rt::setResponder(boxes);
    engine.INIT(std::nullopt, std::nullopt, 0);
    engine.ADDTRANSLATION("Record not found", "Satz nicht gefunden");
    engine.ADDTRANSLATION("Saved", "Gespeichert");
    // Every program message is routed through the engine's TMESSAGE, and the hook's id is handed
    // to the engine.
    hook = rt::messageHook([this](std::string_view t, std::optional<std::string_view> c,
                                  std::optional<std::string_view> i, std::optional<rt::ButtonSet> b, long d,
                                  long s) { return engine.TMESSAGE(t, c, i, b, d, s); });
    engine.INITHOOKS(hook, 0, 0, 0, 0, 0, 0);
    engine.SETHOOKS(0);
  }
  void TearDown() override {
    engine.KILL();
    rt::releaseHook(hook);
    rt::setResponder(nullptr);
    rt::SYSTEM.reset();
  }
  std::shared_ptr<rt::HeadlessResponder> boxes = std::make_shared<rt::HeadlessResponder>();
  lm::LMTYPPICCT engine;
  long hook = 0;
};

TEST_F(ErrorManagers, MessagesAndTitlesAreTranslatedAsTheyAreAdded) {
  lm::VXTYPPICERRORCLASS errors;
  errors.Init(engine, 0);
  EXPECT_EQ(errors.LMTYPPIC, &engine);
  EXPECT_EQ(errors.LMSTR, nullptr);
  // Trailing blanks are clipped before lookup, so this message still matches its entry; the title
  // has no entry and comes back clipped.
  errors.AddError(901, "Record not found   ", "No title in the file  ", abc::Level_Notify);
  errors.AddError(902, "Saved", "", abc::Level_Notify);
  errors.AddErrors(abc::makeErrorBlock({{903, "Saved", "Record not found", abc::Level_Fatal, ""}}));
  // An empty title comes back as a single blank, as case 902 shows.
  struct Case {
    long id;
    const char *message, *title;
  } cases[] = {
      {901, "Satz nicht gefunden", "No title in the file"},
      {902, "Gespeichert", " "},
      {903, "Gespeichert", "Satz nicht gefunden"},
  };
  for (const auto& c : cases) {
    auto e = errors.GetError(c.id);
    ASSERT_TRUE(e) << c.id;
    EXPECT_EQ(e->message, c.message) << c.id;
    EXPECT_EQ(e->title, c.title) << c.id;
  }
  // The fatality given in the error block is kept alongside the translated texts.
  EXPECT_EQ(errors.GetError(903)->fatality, abc::Level_Fatal);

  // This manager has no engine, so its texts stay exactly as given.
  lm::VXSTRERRORCLASS plain;  // no engine: the texts as given
  plain.Init(0);
  plain.AddError(901, "Record not found", "Title", abc::Level_Notify);
  EXPECT_EQ(plain.GetError(901)->message, "Record not found");
  EXPECT_EQ(plain.TRANSLATEERROR("Saved"), "Saved");
}

// A hooked manager's box is shown as given, and a program message after it
// still goes through the engine's hook; an unhooked one lets the hook see its box.
TEST_F(ErrorManagers, HookedBoxesBypassTheMessageHookOnlyWhileShown) {
  lm::VXTYPPICERRORCLASS errors;
  // The manager is killed before each Init so that the hooked pass and the unhooked pass both
  // start from a fresh binding.
  for (lm::BYTE hooked : {1, 0}) {
    errors.Kill();
    errors.Init(engine, hooked);
    boxes->clear();
    errors.MessageBox(abc::Level_Notify, "Saved", "Saved");
    rt::MESSAGE("Saved");
    auto calls = boxes->calls();
    ASSERT_EQ(calls.size(), 2u);
    // A hooked manager shows its box untranslated, while an unhooked one lets the message hook
    // turn "Saved" into "Gespeichert".
    EXPECT_EQ(calls[0].text, hooked ? "Saved" : "Gespeichert");
    EXPECT_EQ(calls[1].text, "Gespeichert");
    // Once the box has been shown, the system's message hook is the engine's own again.
    EXPECT_EQ(rt::SYSTEM.getLong(rt::PROP_MessageHook), hook);
  }
}

}  // namespace
