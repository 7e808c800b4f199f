#include "translation/lmtypct.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "support/temp_folder.h"
#include "support/wait_for_hit.h"
#include "translation/lmstrct.h"
#include "translation/lmtyp.h"
#include "translation/typct_fixture.h"

namespace {

using lm::entrytype::LBoxFmt;
using lm::entrytype::Menu;
using lm::entrytype::MenuItem;
using lm::entrytype::Message;
using lm::entrytype::Picture;
using lm::entrytype::String;
using lm::entrytype::Text;
using lm::entrytype::ToolTip;
using lm::entrytype::WinTitle;

// The long INIT on a file of the Type layout, as programs with their own
// declaration of the layout call it.
void initOn(lm::LMTYPCT& e, lm::LMTyp::Instance& t, lm::BYTE flags) {
  auto& r = t.FILE.rec;
  e.INIT_VIEW(t.VIEW, t.FILE, r.SOURCE, r.LUHOTKEY, r.REPLACEMENT, r.REPHOTKEY, r.TYPE, flags);
}

const Recs kGerman = {
    {"File", "F", "Datei", "D", "Menu"},          {"File", "", "Akte", "", "String"},
    {"Save", "S", "Sichern", "s", "MenuItem"},     {"Options", "O", "Einstellungen", "n", "Text"},
    {"Print", "P", "Drucken", "x", "Text"},        {"Name:", "N", "Name:", "N", "Text"},
    {"Not yet", "N", "", "", "Text"},              {"Customer", "", "Kunde", "", "WinTitle"},
    {"Customer", "", "Kundin", "", "String"},      {"Amount", "", "Betrag", "", "LBoxFmt"},
    {"@d2", "", "@d6", "", "Picture"},             {"Wrong", "", "Falsch", "", "menu"},
};

TEST(TypctHotKeys, AcceleratorsComeOutAndGoBackIn) {
  lm::LMTYPCT e;
  struct Case {
    std::string text, stripped, letter;
    lm::BYTE found;
  } out[] = {
      {"&Save", "Save", "S", 1},
      {"Sa&ve", "Save", "v", 1},          // the letter keeps its case
      {"Save && Exit", "Save & Exit", "&", 1},
      {"&&Save", "&Save", "&", 1},
      {"Fish & Chips", "Fish & Chips", "", 0},  // a blank after the "&": no accelerator
      {"Save&", "Save&", "", 0},          // "&" last
      {"Save&   ", "Save&", "", 0},       // "&" last of the clipped text
      {"Save", "Save", "", 0},
      {"a&b&c", "ab&c", "b", 1},          // only the first "&" counts
  };
  for (const auto& c : out) {
    rt::String<20> text = c.text;
    rt::String<1> letter = "?";
    EXPECT_EQ(e.GETHOTKEY(text, letter), c.found) << c.text;
    EXPECT_EQ(text.clip(), c.stripped) << c.text;
    EXPECT_EQ(letter.clip(), c.letter) << c.text;
  }

  struct Back {
    std::string text, letter, marked;
    lm::BYTE result;
  } in[] = {
      {"Sichern", "s", "&Sichern", 0},     // letters compared without regard to case
      {"Datei", "D", "&Datei", 0},
      {"Einstellungen", "N", "Ei&nstellungen", 0},  // the first occurrence
      {"Save & Exit", "&", "Save && Exit", 0},
      {"Drucken", "x", "Drucken", 1},      // the letter does not occur
      {"Drucken", "", "Drucken", 1},       // no letter
      {"\xe9t\xe9", "\xc9", "&\xe9t\xe9", 0},  // code-page letters too
      {std::string(20, 'x'), "x", std::string(20, 'x'), 1},  // no room for the marker
  };
  for (const auto& c : in) {
    rt::String<20> text = c.text;
    rt::String<1> letter = c.letter;
    EXPECT_EQ(e.ADDHOTKEY(text, letter), c.result) << c.text;
    EXPECT_EQ(text.clip(), c.marked) << c.text;
  }
}

// Both engines insert into their table only under their lock.
TEST(EngineLock, TableInsertionOutsideTheLockIsRefused) {
  lm::LMSTRCT str;
  lm::LMTYPCT typed;
  EXPECT_THROW(str.ADDREPLACEMENTQ(), std::logic_error);
  EXPECT_THROW(typed.ADDREPLQ(), std::logic_error);
  rt::CriticalGuard lock(*typed.CRITSECT);
  EXPECT_NO_THROW(typed.ADDREPLQ());
}

TEST(TypctTypes, TypeNamesAndControlTypes) {
  lm::LMTYPCT e;
  e.INIT(std::nullopt, std::nullopt, 0);
  std::tuple<std::string, lm::BYTE> names[] = {
      {"Menu", Menu},     {"Menu    ", Menu}, {"menu", String},  {"MENU", String},    {" Menu", String},
      {"MenuItem", MenuItem}, {"MenuItemX", String}, {"LBoxFmt", LBoxFmt}, {"Picture", Picture}, {"", String},
  };
  for (const auto& [name, type] : names) EXPECT_EQ(e.GETTYPE_STRING(name), type) << "[" << name << "]";
  EXPECT_EQ(e.GETTYPE_BYTE(LBoxFmt), "LBoxFmt ");
  EXPECT_EQ(e.GETTYPE_BYTE(WinTitle), "WinTitle");
  EXPECT_EQ(e.GETTYPE_BYTE(0), "String  ");
  EXPECT_EQ(e.GETTYPE_BYTE(11), "String  ");

  enum { Prompt = 1, Button, Check, Option, Radio, Plain, Entry, Shown, Spin, Combo, List, FileMenu, OpenItem, Tab, Group };
  long count = 0;
  rt::String<10> name;
  rt::String<1> flag;
  rt::Window w(rt::WINDOW("Customer").at(0, 0, 200, 100).menubar({
      rt::MENU(FileMenu, "&File", {rt::ITEM(OpenItem, "&Open")}),
  }).controls({
      rt::PROMPT(Prompt, "&Name:"), rt::BUTTON(Button, "&OK"), rt::CHECK(Check, "&Enabled").use(flag),
      rt::OPTION(Option, "&Colour", {rt::RADIO(Radio, "&Red")}).use(name), rt::STRING(Plain, "Total"),
      rt::ENTRY(Entry, "@s10").use(name), rt::STRING(Shown, "@n3").use(count), rt::SPIN(Spin, "@n3").use(count),
      rt::COMBO(Combo, "@s5").use(name), rt::LIST(List), rt::SHEET(0, {rt::TAB(Tab, "&Page", {})}),
      rt::GROUP(Group, "&Box", {}),
  }));
  std::tuple<long, long, lm::BYTE> controls[] = {
      {0, rt::PROP_Text, WinTitle},       {Prompt, rt::PROP_Text, Text},   {Button, rt::PROP_Text, Text},
      {Check, rt::PROP_Text, Text},       {Option, rt::PROP_Text, String}, {Radio, rt::PROP_Text, Text},
      {Plain, rt::PROP_Text, String},     {Entry, rt::PROP_Text, Picture}, {Shown, rt::PROP_Text, Picture},
      {Spin, rt::PROP_Text, Picture},     {Combo, rt::PROP_Text, Picture}, {FileMenu, rt::PROP_Text, Menu},
      {OpenItem, rt::PROP_Text, MenuItem}, {Tab, rt::PROP_Text, Text},     {Group, rt::PROP_Text, Text},
      {List, rt::PROP_Text, String},      {Button, rt::PROP_Msg, Message}, {Entry, rt::PROP_Tip, ToolTip},
      {0, rt::PROP_Hlp, lm::entrytype::HelpItem}, {List, rt::PROP_Format, String},
  };
  for (const auto& [feq, prop, type] : controls)
    EXPECT_EQ(e.GETTYPE_WINDOW(&w, feq, prop), type) << "feq " << feq << " property " << std::hex << prop;
}

TEST_F(Typct, LookupByTextTypeAndAccelerator) {
  writeTyp("de.ltf", kGerman);
  lm::LMTYPCT e;
  e.INIT("de.ltf", std::nullopt, 7);
  ASSERT_TRUE(e.REPLQ);
  EXPECT_EQ(e.REPLQ->RECORDS(), 11) << "the blank replacement is not loaded";
  struct Case {
    std::string text;
    lm::BYTE type;
    std::string expected;
  } cases[] = {
      {"&File", Menu, "&Datei"},
      {"&File", String, "&File"},       // a String text keeps its "&" in the lookup
      {"File", String, "Akte"},         // the same text under another type
      {"File", Menu, "&Datei"},         // the replacement's letter is marked all the same
      {"&Save", MenuItem, "&Sichern"},
      {"Op&tions", Text, "Ei&nstellungen"},  // the letter is the replacement's own, case ignored
      {"&Print", Text, "Drucken"},      // a replacement without its letter shows no marker
      {"&Not yet", Text, "&Not yet"},
      {"Customer   ", WinTitle, "Kunde"},
      {"Customer", String, "Kundin"},
      {"Customer", Message, "Customer"},
      {"Amount", LBoxFmt, "Betrag"},
      {"@d2", Picture, "@d6"},
      {"Wrong", String, "Falsch"},      // a type name not in the table reads as String
      {"  &File  ", Menu, "  &File"},
      {"", Menu, ""},
  };
  // The marker goes in once: asking again gives the same text.
  for (int round = 0; round < 3; ++round)
    for (const auto& c : cases)
      EXPECT_EQ(e.TRANSLATESTRING(c.text, c.type), c.expected) << "[" << c.text << "] " << int(c.type) << " round " << round;
  EXPECT_EQ(e.TRANSLATESTRING("File"), "Akte") << "the base lookup is type String";
  EXPECT_EQ(e.TRANSLATEHEADER("Amount"), "Betrag");
  EXPECT_EQ(e.TRANSLATEFMTPICTURE("@d2"), "@d6");
  EXPECT_EQ(e.TRANSLATEPICTURE("@d2"), "@d2") << "a picture on its own is a String";

  // Additions replace the entry of the same source and type only.
  e.ADDTRANSLATION("Menu", "File", "F", "Ablage", "b");
  EXPECT_EQ(e.ADDTRANSLATION("Print", "Druck"), 0);
  EXPECT_EQ(e.ADDTRANSLATION("Print", ""), 1);
  EXPECT_EQ(e.TRANSLATESTRING("&File", Menu), "A&blage");
  EXPECT_EQ(e.TRANSLATESTRING("File", String), "Akte");
  EXPECT_EQ(e.TRANSLATESTRING("Print"), "Druck");
  EXPECT_EQ(e.TRANSLATESTRING("&Print", Text), "Drucken");

  // Without the accelerator convention the marker is part of the text.
  e.SETFLAGS_BYTE(1);
  EXPECT_EQ(e.TRANSLATESTRING("&File", Menu), "&File");
  EXPECT_EQ(e.TRANSLATESTRING("File", Menu), "Ablage");
  e.SETFLAGS(5);
  EXPECT_EQ(e.USEHOTKEY, 0) << "the ULONG form leaves the accelerator bit alone";
  e.KILL();
  EXPECT_FALSE(e.REPLQ);
  EXPECT_EQ(e.TRANSLATESTRING("&File  ", Menu), "&File");
}

TEST_F(Typct, UnfoundTextsAreExportedWithTypeAndLetter) {
  writeTyp("de.ltf", {{"Open", "O", "", "", "Text"}, {"Close", "C", "Schliessen", "S", "Text"}});
  lm::LMTYPCT e;
  e.INIT("de.ltf", std::nullopt, 7);
  enum { OpenButton = 1, CloseButton, Info };
  rt::Window w(rt::WINDOW("Files").controls({
      rt::BUTTON(OpenButton, "&Open").msg("Opens a file"),
      rt::BUTTON(CloseButton, "&Close").tip("&Close"),
      rt::BUTTON(Info, "&Info"),
  }));
  for (long feq : {OpenButton, CloseButton, Info}) e.TRANSLATEPROPERTY(&w, feq, rt::PROP_Text);
  e.TRANSLATEPROPERTY(&w, OpenButton, rt::PROP_Msg);
  e.TRANSLATEPROPERTY(&w, CloseButton, rt::PROP_Tip);
  EXPECT_EQ(w.get(CloseButton, rt::PROP_Text), "&Schliessen");
  EXPECT_EQ(w.get(OpenButton, rt::PROP_Text), "&Open");
  for (int round = 0; round < 2; ++round) {
    e.TRANSLATESTRING("&Info", Text);
    e.TRANSLATESTRING("In&fo", Text);  // the same pair: the first letter stays
    e.TRANSLATESTRING("Info", Menu);
  }
  e.KILL();
  Recs expected = {
      {"&Close", "", "", "", "ToolTip"},  // tool tips carry no accelerator
      {"Close", "C", "Schliessen", "S", "Text"},
      {"Info", "", "", "", "Menu"},
      {"Info", "I", "", "", "Text"},
      {"Open", "O", "", "", "Text"},      // already in the file: not added again
      {"Opens a file", "", "", "", "Message"},
  };
  EXPECT_EQ(readTyp("de.ltf"), expected);
}

// The string manager's import stores a check box's text as Text, its
// accelerator taken out, and an option box's caption as String with its
// marker left in. A window translated afterwards finds both.
TEST_F(Typct, CheckAndOptionTextsAreFoundAsImported) {
  writeTyp("de.ltf", {{"Enabled", "E", "Aktiviert", "A", "Text"}, {"&Colour", "", "&Farbe", "", "String"}});
  lm::LMTYPCT e;
  e.INIT("de.ltf", std::nullopt, 7);
  enum { Check = 1, Option, Red };
  rt::String<10> colour;
  rt::String<1> on;
  rt::Window w(rt::WINDOW("Settings").controls({
      rt::CHECK(Check, "&Enabled").use(on),
      rt::OPTION(Option, "&Colour", {rt::RADIO(Red, "&Red")}).use(colour),
  }));
  e.TRANSLATEPROPERTY(&w, Check, rt::PROP_Text);
  e.TRANSLATEPROPERTY(&w, Option, rt::PROP_Text);
  EXPECT_EQ(w.get(Check, rt::PROP_Text), "&Aktiviert");
  EXPECT_EQ(w.get(Option, rt::PROP_Text), "&Farbe");
  e.KILL();
  EXPECT_EQ(readTyp("de.ltf").size(), 2u) << "nothing exported a second time under another type";
}

// The window walk of the string translator, each text looked up by its entry type.
TEST_F(Typct, WindowIsTranslatedThroughEntryTypes) {
  writeTyp("de.ltf", {
                         {"Customer", "", "Kunde", "", "WinTitle"},
                         {"Customer", "", "Wrong", "", "String"},
                         {"Name:", "N", "Name:", "a", "Text"},
                         {"Your name", "", "Ihr Name", "", "Message"},
                         {"Your name", "", "Wrong", "", "String"},
                         {"Name tip", "", "Namenshilfe", "", "ToolTip"},
                         {"@d2", "", "@d6", "", "Picture"},
                         {"@D2", "", "Wrong", "", "Picture"},
                         {"Code", "", "Kennung", "", "LBoxFmt"},
                         {"Code", "", "Wrong", "", "String"},
                         {"Tool", "", "Werkzeug", "", "Text"},
                         {"Mr.", "", "Herr", "", "String"},
                     });
  lm::LMTYPCT e;
  e.INIT("de.ltf", std::nullopt, 7);
  enum { Prompt = 1, Entry, Pic, List, Combo, Tool = 3001 };
  rt::String<20> name;
  long born = 0;
  rt::Window w(rt::WINDOW("Customer").toolbar({rt::BUTTON(Tool, "Tool")}).controls({
      rt::PROMPT(Prompt, "&Name:"),
      rt::ENTRY(Entry, "@s20").use(name).msg("Your name").tip("Name tip"),
      rt::ENTRY(Pic, "@d2").use(born),
      rt::LIST(List).format("40L(2)|M~Code~@d2@"),
      rt::COMBO(Combo, "@s5").use(name).from("Mr.|#1|Mrs."),
  }));
  e.TRANSLATE(&w);
  e.TRANSLATEPROPERTY(&w, Combo, rt::PROP_From);  // lists are translated when asked for
  const std::tuple<long, long, std::string> expected[] = {
      {0, rt::PROP_Text, "Kunde"},
      {Prompt, rt::PROP_Text, "N&ame:"},
      {Entry, rt::PROP_Msg, "Ihr Name"},
      {Entry, rt::PROP_Tip, "Namenshilfe"},
      // An entry gives its picture without the "@".
      {Entry, rt::PROP_Text, "s20"},  // string pictures are not looked up
      {Pic, rt::PROP_Text, "d6"},     // looked up as "@d2": the letters keep their case
      {List, rt::PROP_Format, "40L(2)|M~Kennung~@d6@"},
      {Combo, rt::PROP_From, "Herr|#1|Mrs."},
      {Tool, rt::PROP_Text, "Werkzeug"},  // toolbar buttons are translated too
  };
  for (const auto& [feq, prop, value] : expected)
    EXPECT_EQ(w.get(feq, prop), value) << "feq " << feq << " property " << std::hex << prop;
}

TEST_F(Typct, SwitchedOffEnginePassesTextsAndWritesNothing) {
  writeTyp("de.ltf", kGerman);
  std::string before = readFile("de.ltf");
  lm::LMTYPCT e;
  e.INIT("de.ltf", std::nullopt, 7 | 0x10);
  EXPECT_EQ(e.REPLQ->RECORDS(), 0) << "nothing is loaded";
  EXPECT_EQ(e.TRANSLATESTRING("  &File  "), "  &File  ") << "the base lookup returns the text as given";
  EXPECT_EQ(e.TRANSLATESTRING("  &File  ", Menu), "  &File");
  EXPECT_EQ(e.TRANSLATEHEADER("Amount  "), "Amount  ");
  EXPECT_EQ(e.TRANSLATEFMTPICTURE("@d2 "), "@d2 ");
  EXPECT_EQ(e.TRANSLATEPICTURE("@d2 "), "@d2 ");
  rt::Window w(rt::WINDOW("Customer").controls({rt::PROMPT(1, "Name:  ")}));
  e.TRANSLATEPROPERTY(&w, 1, rt::PROP_Text);
  EXPECT_EQ(w.get(1, rt::PROP_Text), "Name:  ");
  EXPECT_EQ(e.NFQ->RECORDS(), 0);
  e.KILL();
  EXPECT_EQ(readFile("de.ltf"), before);
}

// A second initialisation ends the first: what it collected goes to its own
// file, and the new tables hold only the new file's entries.
TEST_F(Typct, SecondLongInitEndsTheFirst) {
  writeTyp("de.ltf", {{"File", "F", "Datei", "D", "Menu"}});
  writeTyp("fr.ltf", {{"File", "F", "Fichier", "F", "Menu"}});
  lm::LMTyp::Instance de, fr;
  de.FILE.setName("de.ltf");
  fr.FILE.setName("fr.ltf");
  lm::LMTYPCT e;
  // The long INIT leaves the accelerator bit as SETFLAGS(BYTE) set it.
  initOn(e, de, 7);
  EXPECT_EQ(e.USEHOTKEY, 0);
  e.SETFLAGS_BYTE(7);
  EXPECT_EQ(e.TRANSLATESTRING("&File", Menu), "&Datei");
  e.TRANSLATESTRING("&Edit", Menu);
  initOn(e, fr, 3);
  EXPECT_EQ(e.USEHOTKEY, 1);
  EXPECT_EQ(readTyp("de.ltf"), (Recs{{"Edit", "E", "", "", "Menu"}, {"File", "F", "Datei", "D", "Menu"}}));
  EXPECT_EQ(e.REPLQ->RECORDS(), 1);
  EXPECT_EQ(e.NFQ->RECORDS(), 0);
  EXPECT_EQ(e.TRANSLATESTRING("&File", Menu), "&Fichier");
  e.TRANSLATESTRING("&View", Menu);
  e.INIT("de.ltf", std::nullopt, 3);  // and the short INIT after it, as before
  EXPECT_EQ(readTyp("fr.ltf"), (Recs{{"File", "F", "Fichier", "F", "Menu"}, {"View", "V", "", "", "Menu"}}));
  EXPECT_EQ(e.USEHOTKEY, 0);
  EXPECT_EQ(e.TRANSLATESTRING("&File", Menu), "&File");
  EXPECT_EQ(e.TRANSLATESTRING("File", Menu), "Datei");
}

// A switch of language (SETFILE, FREE, LOAD) replaces the table; the texts
// not found so far stay, and go into the file the engine points at last.
TEST_F(Typct, LanguageSwitchKeepsWhatWasNotFound) {
  writeTyp("de.ltf", {{"File", "F", "Datei", "D", "Menu"}});
  writeTyp("fr.ltf", {{"File", "F", "Fichier", "F", "Menu"}});
  lm::LMTYPCT e;
  e.INIT("de.ltf", std::nullopt, 7);
  e.TRANSLATESTRING("&Edit", Menu);
  e.TRANSLATESTRING("&Edit", Menu);  // collected once
  e.SETFILE("fr.ltf");
  e.FREE();
  e.LOAD();
  EXPECT_EQ(e.REPLQ->RECORDS(), 1);
  EXPECT_EQ(e.TRANSLATESTRING("&File", Menu), "&Fichier");
  EXPECT_EQ(e.NFQ->RECORDS(), 1);
  e.TRANSLATESTRING("&View", Menu);
  e.KILL();
  EXPECT_EQ(readTyp("fr.ltf"),
            (Recs{{"Edit", "E", "", "", "Menu"}, {"File", "F", "Fichier", "F", "Menu"}, {"View", "V", "", "", "Menu"}}));
  EXPECT_EQ(readTyp("de.ltf"), (Recs{{"File", "F", "Datei", "D", "Menu"}}));
}

TEST_F(Typct, DefaultFileIsTheTypedOne) {
  lm::LMTYPCT e;
  e.INIT(std::nullopt, std::nullopt, 7);
  EXPECT_EQ(e.FULLPATH.get(), rt::PATH() + "/VXLM_.typ");
  e.TRANSLATESTRING("&Hello", Text);
  e.KILL();
  EXPECT_EQ(readTyp("VXLM_.typ"), (Recs{{"Hello", "H", "", "", "Text"}}));
  EXPECT_FALSE(rt::EXISTS("VXLM_.STR"));
  // The next start opens the file where it lies, as it is.
  lm::LMTYPCT next;
  next.INIT(std::nullopt, std::nullopt, 7);
  EXPECT_EQ(rt::GETINI("File Error", "File Open Error", std::nullopt, ".\\VXLMErr.LOG"), "None: " + rt::PATH() + "/VXLM_.typ");
  next.KILL();
  EXPECT_EQ(readTyp("VXLM_.typ"), (Recs{{"Hello", "H", "", "", "Text"}}));
}

}  // namespace

// Lookups on two threads while a third switches the shared engine between
// two language files: each lookup gives one file's translation, with its
// accelerator, or the text itself while the table is empty between FREE and
// LOAD; never anything else.
TEST_F(Typct, LookupsSeeOneTableWhileAnotherLoads) {
  Recs de, fr;
  for (int i = 0; i < 300; ++i) {
    de.push_back({"Open " + std::to_string(i), "O", "Offnen " + std::to_string(i), "f", "Text"});
    fr.push_back({"Open " + std::to_string(i), "O", "Ouvrir " + std::to_string(i), "v", "Text"});
  }
  writeTyp("de.typ", de);
  writeTyp("fr.typ", fr);
  lm::LMTYPCT e;
  e.INIT("de.typ", std::nullopt, lm::flag::Load | lm::flag::Export | lm::flag::HotKey);
  std::atomic<bool> stop{false};
  std::atomic<long> wrong{0}, translated{0};
  auto translator = [&](int seed) {
    for (long n = seed; !stop; ++n) {
      std::string i = std::to_string(n % 300);
      std::string got = e.TRANSLATESTRING("&Open " + i, lm::entrytype::Text);
      if (got == "O&ffnen " + i || got == "Ou&vrir " + i)
        ++translated;
      else if (got != "&Open " + i)
        ++wrong;
      if (e.TRANSLATESTRING("&Gone " + i, lm::entrytype::Text) != "&Gone " + i) ++wrong;
    }
  };
  std::thread a(translator, 0), b(translator, 157);
  long switcher = rt::START([&](const std::vector<std::string>&) {
    for (int round = 0; round < 10; ++round) {
      e.SETFILE(round % 2 ? "de.typ" : "fr.typ");
      e.FREE();
      e.LOAD();
      e.ADDTRANSLATION("Text", "Open 7", "O", round % 2 ? "Offnen 7" : "Ouvrir 7", round % 2 ? "f" : "v");
    }
  });
  ASSERT_TRUE(rt::joinThread(switcher, std::chrono::milliseconds(60000)));
  // On a busy machine the translators may not have run while a table was
  // loaded: the last one stays, so let them find it before stopping.
  waitForHit(translated);
  stop = true;
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(translated, 0);
  EXPECT_EQ(e.REPLQ->RECORDS(), 300);
  e.SETFLAGS(lm::flag::Load);
  e.KILL();
}
