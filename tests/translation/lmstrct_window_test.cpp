// Window translation by the string translator: the walk over a window's
// controls, the control/property table, pictures, the equate limits, and the
// entry that becomes a text control.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "translation/lmstrct.h"

namespace {

// An engine that notes which properties of which controls it translates.
class Noting : public lm::LMSTRCT {
 public:
  // Keyed by equate, each vector holds the properties in the order they were translated; the walk
  // test compares whole vectors, so order counts, and a control missing from the map had no
  // property translated.
  std::map<long, std::vector<long>> translated;  // feq -> properties, in call order
  // Notes the call first, then delegates to the base engine, so the window is still translated as
  // usual.
  void TRANSLATEPROPERTY(rt::Window* w, long feq, long property) override {
    translated[feq].push_back(property);
    LMSTRCT::TRANSLATEPROPERTY(w, feq, property);
  }
};

class WindowTrn : public testing::Test {
 protected:
  void SetUp() override {
    // Starts with both optional arguments absent and flags 0, then fills the table by hand; "@S20"
    // and "@s20" map to "WRONG" so that any string picture that does get looked up shows at once.
    e.INIT(std::nullopt, std::nullopt, 0);
    for (const auto& [s, r] : std::vector<std::pair<std::string, std::string>>{
             {"Label", "Libellé"}, {"Status", "État"}, {"Tip", "Astuce"}, {"Customer", "Client"},
             {"@D2", "@D6"}, {"@N3", "@N5"}, {"@S20", "WRONG"}, {"@s20", "WRONG"}})
      e.ADDTRANSLATION(s, r);
  }
  // CreateText sets a target and the font test writes SYSTEM properties; clearing both here keeps
  // them from reaching the next test.
  void TearDown() override {
    rt::SETTARGET(nullptr);
    rt::SYSTEM.reset();
    e.KILL();
  }
  Noting e;
};

// Short names for the property ids used in the expected tables below.
constexpr long Text = rt::PROP_Text, Msg = rt::PROP_Msg, Tip = rt::PROP_Tip, Format = rt::PROP_Format;

// One control of each type, its equate equal to its type; every one carries
// "Label" (or a picture), "Status" and "Tip", and the lists a header "Label".
rt::ControlDecl labelled(rt::ControlDecl c) {
  // Every control gets the same Msg and Tip, so the expected map alone tells which types translate
  // them.
  c.msg("Status").tip("Tip");
  // Only list-style types get a format header, so only they can show Format in the expected map.
  if (c.type == rt::CREATE_list || c.type == rt::CREATE_combo || c.type == rt::CREATE_droplist ||
      c.type == rt::CREATE_dropcombo)
    c.format("20L~Label~");
  return c;
}

TEST_F(WindowTrn, WalkTranslatesEachControlTypeByTheTable) {
  rt::Window w(rt::WINDOW("Customer")
                   .menubar({labelled(rt::MENU(19, "Label", {labelled(rt::ITEM(20, "Label"))}))})
                   .controls({
                       labelled(rt::STRING(1, "@n3")),
                       labelled(rt::STRING(2, "Label")),
                       labelled(rt::IMAGE(3, "Label")),
                       labelled(rt::REGION(4)),
                       labelled(rt::LINE(5)),
                       labelled(rt::BOX(6)),
                       labelled(rt::ENTRY(8, "@d2")),
                       labelled(rt::BUTTON(9, "Label")),
                       labelled(rt::PROMPT(10, "Label")),
                       labelled(rt::OPTION(11, "Label", {labelled(rt::RADIO(21, "Label"))})),
                       labelled(rt::CHECK(12, "Label")),
                       labelled(rt::GROUP(13, "Label", {})),
                       labelled(rt::LIST(14)),
                       labelled(rt::COMBO(15, "@n3")),
                       labelled(rt::SPIN(16, "@n3")),
                       labelled(rt::TEXT(17)),
                       labelled(rt::LIST(33).drop(5)),
                       labelled(rt::COMBO(34, "Label").drop(5)),
                       labelled(rt::PROGRESS(35)),
                       labelled(rt::SHEET(37, {labelled(rt::TAB(38, "Label", {}))})),
                       labelled(rt::PANEL(39)),
                   }));
  // Walks the whole window: title, menubar and every control.
  e.TRANSLATE(&w);

  const std::map<long, std::vector<long>> expected = {
      {1, {Text}},           {2, {Text}},           {4, {Tip}},
      {8, {Text, Msg, Tip}}, {9, {Text, Msg, Tip}}, {10, {Text}},
      {11, {Text, Msg, Tip}}, {12, {Text, Msg, Tip}}, {13, {Text, Msg, Tip}},
      {14, {Msg, Format, Tip}}, {15, {Text, Msg, Format, Tip}}, {16, {Text, Msg, Tip}},
      {17, {Msg, Tip}},      {19, {Text, Msg, Tip}}, {20, {Text, Msg, Tip}},
      {21, {Text, Msg, Tip}}, {34, {Text, Format}}, {38, {Text, Msg, Tip}},
  };
  EXPECT_EQ(e.translated, expected);
  // Equate 0 is the window itself; its title is translated without going through the overridden
  // TRANSLATEPROPERTY.
  EXPECT_EQ(w.get(0, Text), "Client");
  // The values follow the table: what is listed is translated, the rest is not.
  const std::map<long, std::string> translatedText = {{Text, "Libellé"}, {Msg, "État"}, {Tip, "Astuce"}};
  for (long feq : w.controlOrder()) {
    auto listed = expected.find(feq);
    for (long prop : {Msg, Tip}) {
      // std::count gives a number, so any nonzero count means the property is listed for this
      // control.
      bool on = listed != expected.end() && std::count(listed->second.begin(), listed->second.end(), prop);
      EXPECT_EQ(w.get(feq, prop), on ? translatedText.at(prop) : std::string(prop == Msg ? "Status" : "Tip"))
          << "control " << feq << " property " << prop;
    }
  }
  EXPECT_EQ(w.get(3, Text), "Label") << "an image is not translated";
  // Only the header text between the "~" marks is looked up; the width and alignment stay.
  EXPECT_EQ(w.get(14, Format), "20L~Libellé~");
  EXPECT_EQ(w.get(33, Format), "20L~Label~") << "a drop list is not in the table";
  // Pictures: looked up with their kind in capitals.
  EXPECT_EQ(w.get(8, Text), "D6");
  // "@n3" is looked up as "@N3", giving "@N5" for the string and the spin; the entry's "@d2"
  // becomes "@D6" and is shown without its "@".
  EXPECT_EQ(w.get(1, Text), "@N5");
  EXPECT_EQ(w.get(16, Text), "@N5");
}

TEST_F(WindowTrn, PicturesAndSingleControls) {
  enum { Name = 1, Born, Count, Ok, Cancel };
  rt::Window w(rt::WINDOW("Customer").controls({
      rt::ENTRY(Name, "@s20"),
      rt::ENTRY(Born, "@d2"),
      rt::STRING(Count, "@S20"),
      rt::BUTTON(Ok, "Label"),
      rt::BUTTON(Cancel, "Label"),
  }));
  // First equate 5 is past last equate 4, so the range is empty and nothing is translated.
  e.TRANSLATECONTROLS(&w, 5, 4);
  EXPECT_TRUE(e.translated.empty());
  e.TRANSLATECONTROL(&w, Ok);
  EXPECT_EQ(w.get(Ok, Text), "Libellé");
  EXPECT_EQ(w.get(Cancel, Text), "Label");
  EXPECT_EQ(w.get(0, Text), "Customer") << "a single control leaves the title alone";
  // Both ends count: Name, Born and Count are all translated.
  e.TRANSLATECONTROLS(&w, Name, Count);
  // The "WRONG" entries for "@s20" and "@S20" are never reached.
  EXPECT_EQ(w.get(Name, Text), "s20") << "string pictures are not looked up";
  EXPECT_EQ(w.get(Born, Text), "D6");
  EXPECT_EQ(w.get(Count, Text), "@S20");

  // A list of items is translated item by item; a single item is not a list.
  for (const auto& [from, expected] : std::vector<std::pair<std::string, std::string>>{
           {"Label|#1|Other", "Libellé|#1|Other"}, {"Label", "Label"}}) {
    // "Label|#1|Other" has each "|" item looked up, and "#1" and "Other" have no entry; a value
    // with no "|" is left as it is.
    w.set(Cancel, rt::PROP_From, from);
    e.TRANSLATEPROPERTY(&w, Cancel, rt::PROP_From);
    EXPECT_EQ(w.get(Cancel, rt::PROP_From), expected);
  }

  // Uninitialised or switched off: nothing changes.
  w.set(Cancel, Text, "Label");
  // With the Off flag TRANSLATE changes nothing; after KILL the same holds with the flags back at
  // 0.
  e.SETFLAGS(lm::flag::Off);
  e.TRANSLATE(&w);
  EXPECT_EQ(w.get(Cancel, Text), "Label");
  e.SETFLAGS(0);
  e.KILL();
  e.TRANSLATE(&w);
  EXPECT_EQ(w.get(Cancel, Text), "Label");
}

TEST_F(WindowTrn, OnlyAFrameTranslatesToolbarAndRunTimeControls) {
  for (bool frame : {false, true}) {
    auto decl = frame ? rt::APPLICATION("Customer") : rt::WINDOW("Customer");
    rt::Window w(decl.toolbar({rt::BUTTON(3001, "Label")}).controls({rt::BUTTON(2999, "Label")}));
    // A control made at run time; its equate is negative, as checked below.
    long made = w.CREATE(0, rt::CREATE_button);
    w.set(made, Text, "Label");
    rt::SETTARGET(&w);
    // A null window means the target window set just above.
    e.TRANSLATE(nullptr);  // the target window
    // The toolbar button and the run-time control are translated only when the window is a frame.
    std::string toolbar = frame ? "Libellé" : "Label";
    EXPECT_EQ(w.get(0, Text), "Client");
    EXPECT_EQ(w.get(2999, Text), "Libellé");
    EXPECT_EQ(w.get(3001, Text), toolbar) << "frame " << frame;
    EXPECT_LT(made, 0);
    EXPECT_EQ(w.get(made, Text), toolbar) << "frame " << frame;
    // Clears the target before the next pass, so the second window is the one translated.
    rt::SETTARGET(nullptr);
  }
}

TEST_F(WindowTrn, WindowFontBecomesTheRuntimesDefault) {
  rt::Window w(rt::WINDOW("Customer").controls({rt::BUTTON(1, "Label")}));
  // FLAG 1 lets TRANSLATE push the window font into the runtime defaults; character set 238 is
  // applied even with a blank typeface.
  e.WINFONTG.FLAG = 1;
  e.WINFONTG.CHARSET = 238;
  e.TRANSLATE(&w);
  EXPECT_EQ(rt::SYSTEM.get(rt::PROP_FontName), "Microsoft Sans Serif") << "a blank typeface keeps the font";
  EXPECT_EQ(rt::SYSTEM.get(rt::PROP_WindowFont), "Microsoft Sans Serif");
  EXPECT_EQ(rt::SYSTEM.getLong(rt::PROP_CharSet), 238);
  // With a typeface set, the next TRANSLATE also changes each control's font and character set.
  e.WINFONTG.TYPEFACE = "Arial";
  e.TRANSLATE(&w);
  EXPECT_EQ(rt::SYSTEM.get(rt::PROP_FontName), "Arial");
  EXPECT_EQ(rt::SYSTEM.get(rt::PROP_WindowFont), "Arial");
  EXPECT_EQ(w.get(1, rt::PROP_FontName), "Arial") << "each control takes the replacement too";
  EXPECT_EQ(w.getLong(1, rt::PROP_FontCharSet), 238);
}

class CreateText : public WindowTrn {
 protected:
  enum { Group = 1, Note, Secret, Number, Press, Other };
  // Bound variables of the entries; CREATETEXT takes the variable, not the window.
  rt::String<40> note, secret, other;
  long number = 0;
  // Note sits inside Group and carries position, colours, key, tip, message and flags, all of
  // which the text control that replaces it must keep.
  rt::Window w{rt::WINDOW("Customer").controls({
      rt::GROUP(Group, "Label",
                {rt::ENTRY(Note, "@s40")
                     .at(10, 20, 80, 12)
                     .use(note)
                     .color(255)
                     .prop(rt::PROP_SelectedColor, 5)
                     .key(0x71)
                     .tip("Tip")
                     .msg("Status")
                     .req()
                     .upr()
                     .readOnly()
                     .hide()}),
      rt::ENTRY(Secret, "@s20").use(secret).password(),
      rt::ENTRY(Number, "@n5").use(number),
      rt::BUTTON(Press, "Label"),
      rt::ENTRY(Other, "@s40").use(other),
  })};
  void SetUp() override {
    WindowTrn::SetUp();
    // CREATETEXT and BUTTONCREATETEXT take no window, so they act on the target.
    rt::SETTARGET(&w);
  }
  // A text typed into Other reaches its variable only through an UPDATE.
  bool updated() {
    // Reports whether the text typed before this call reached its variable, then clears the
    // variable and types again, ready for the next check.
    bool done = other.clip() == "typed";
    other = "";
    w.set(Other, rt::PROP_ScreenText, "typed");
    return done;
  }
};

TEST_F(CreateText, HiddenStringEntryBecomesAHiddenTextWithTheEntrysLook) {
  const long carried[] = {rt::PROP_Xpos, rt::PROP_Ypos,  rt::PROP_Width, rt::PROP_Height, rt::PROP_Color,
                          rt::PROP_SelectedColor, rt::PROP_Key, rt::PROP_Tip, rt::PROP_Msg, rt::PROP_Req,
                          rt::PROP_Upr, rt::PROP_ReadOnly};
  std::map<long, std::string> before;
  for (long p : carried) before[p] = w.get(Note, p);
  note = "Line one";
  // The last argument 1 makes the text control hidden, single and boxed.
  e.CREATETEXT(Note, note, 1);
  EXPECT_EQ(w.getLong(Note, rt::PROP_Type), rt::CREATE_text);
  EXPECT_EQ(w.getLong(Note, rt::PROP_Parent), Group);
  // Each property read before the change must be unchanged after it.
  for (long p : carried) EXPECT_EQ(w.get(Note, p), before[p]) << "property " << p;
  EXPECT_EQ(w.get(Note, rt::PROP_Hide), "1");
  EXPECT_EQ(w.get(Note, rt::PROP_Single), "1");
  EXPECT_EQ(w.get(Note, rt::PROP_Boxed), "1");
  // The screen text shows the variable's value, so the text control is bound to note.
  EXPECT_EQ(rt::CLIP(w.get(Note, rt::PROP_ScreenText)), "Line one") << "bound to the variable";

  // A visible one comes up visible, not boxed.
  e.CREATETEXT(Other, other, 0);
  EXPECT_EQ(w.getLong(Other, rt::PROP_Type), rt::CREATE_text);
  EXPECT_EQ(w.get(Other, rt::PROP_Hide), "");
  EXPECT_EQ(w.get(Other, rt::PROP_Boxed), "");
}

TEST_F(CreateText, OtherControlsKeepTheirTypeAndOnlyPasswordsSkipTheUpdate) {
  struct Case {
    long feq, type;
    bool update;
  } cases[] = {
      {Secret, rt::CREATE_entry, false},
      {Number, rt::CREATE_entry, true},
      {Press, rt::CREATE_button, true},
  };
  // Primes Other with typed text; its own result is not checked.
  updated();
  for (const auto& c : cases) {
    // Only a string entry becomes a text control; the other types keep their type, and every case
    // but the password entry performs an UPDATE, seen through Other's variable.
    e.CREATETEXT(c.feq, secret, 0);
    EXPECT_EQ(w.getLong(c.feq, rt::PROP_Type), c.type) << c.feq;
    EXPECT_EQ(updated(), c.update) << c.feq;
  }
  // Switched off, CREATETEXT neither changes the type nor performs an UPDATE.
  e.CREATETEXTOFF = 1;
  e.CREATETEXT(Other, other, 0);
  EXPECT_EQ(w.getLong(Other, rt::PROP_Type), rt::CREATE_entry);
  EXPECT_FALSE(updated());
}

TEST_F(CreateText, ButtonCreateTextMarksTheControlUnlessSwitchedOff) {
  // With the switch set, PROP_Trn stays blank; cleared, the call sets it to "1".
  e.BUTTONCREATETEXTOFF = 1;
  e.BUTTONCREATETEXT(Press);
  EXPECT_EQ(w.get(Press, rt::PROP_Trn), "");
  e.BUTTONCREATETEXTOFF = 0;
  e.BUTTONCREATETEXT(Press);
  EXPECT_EQ(w.get(Press, rt::PROP_Trn), "1");
}

}  // namespace
