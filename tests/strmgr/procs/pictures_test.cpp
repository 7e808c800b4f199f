// Picture translation: the dialog that asks for the file, locales and flags,
// and the process that fills the picture entries' replacements, on real
// language files and LMSM.ini in the test's folder.
#include <filesystem>
#include <string>
#include <vector>

#include "langfile_program.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "strmgr/procs/processes/translatepictures.h"
#include "strmgr/procs/utilities/openpicfile.h"
#include "translation/lmpicct.h"

namespace {

using namespace lm;
using rt::WindowRef;

class Pictures : public LangFileProgram {
 protected:
  void SetUp() override {
    LangFileProgram::SetUp();
    std::filesystem::create_directories(dir + "/lang");
  }
  static std::string germanPicture(const char* picture) {
    LMPICCT p;
    p.INIT(0x407, 0, 0x407);
    return p.TRANSLATEPICTURE(picture);
  }
};

TEST_F(Pictures, PictureEntriesTranslatedForTheLocaleAndFilledOnesReplacedOnlyWhenTheUserSaysSo) {
  run([&] {
    const std::string file = dir + "/lang/app.ltf";
    makeLangFile(file, {{"@d6", "Picture", ""},
                        {"@d6", "String", ""},
                        {"@d2", "picture", ""},
                        {"@t1", "Picture", "kept"}});
    G_LANGFILE = "";
    ASSERT_NE(germanPicture("@d6"), "@d6");
    const std::vector<std::string> translated = {"@d2/picture=" + germanPicture("@d2"),
                                                 "@d6/Picture=" + germanPicture("@d6"), "@d6/String=",
                                                 "@t1/Picture=kept"};
    // A first run: the file is asked for, the first locale and no flag are offered.
    d.dialogs().script(chosen(file), rt::DialogKind::FileDialog);
    long t = start("PRO:TranslatePictures", 0, PRO_TRANSLATEPICTURES);
    WindowRef w = d.waitWindow("Translate Pictures");
    ASSERT_TRUE(w);
    EXPECT_EQ(calls().front(), rt::DialogKind::FileDialog);
    EXPECT_EQ(rt::CLIP(w.get(D_FILE, rt::PROP_ScreenText)), file);
    EXPECT_EQ(w.getLong(D_LOCALE, rt::PROP_Selected), 1);
    EXPECT_EQ(w.getLong(D_CURRENCY, rt::PROP_Selected), 1);
    for (long box = D_FLAG1; box < D_FLAG1 + 12; ++box) EXPECT_EQ(w.getLong(box, rt::PROP_Checked), 0) << box;
    ASSERT_TRUE(d.press(w, D_FLAG1));  // "&2 Digit Year"
    chooseGermanAndConfirm(w, {rt::BUTTON_NO});  // keep the replacement there
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(response, abc::RequestCompleted);
    auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1], "Translate Pictures: 1 picture entries already have a replacement.|Replace them as well?");
    EXPECT_EQ(rt::PATH(), dir);
    EXPECT_EQ(lmsmIni("Setup"), "TRUE");
    EXPECT_EQ(lmsmIni("Primary  (Hex)"), "407");
    EXPECT_EQ(lmsmIni("Currency (Hex)"), "407");
    EXPECT_EQ(lmsmIni("Flags"), "1");
    // The flag chosen went to the translator.
    LMPICCT twoDigits;
    twoDigits.INIT(0x407, 0, 0x407);
    twoDigits.SETENTRYFLAGS(1);
    EXPECT_EQ(entries(file), (std::vector<std::string>{"@d2/picture=" + twoDigits.TRANSLATEPICTURE("@d2"),
                                                       "@d6/Picture=" + twoDigits.TRANSLATEPICTURE("@d6"),
                                                       "@d6/String=", "@t1/Picture=kept"}));

    // A second run offers what was saved; Yes replaces every picture entry.
    d.dialogs().clear();
    d.dialogs().script(chosen(file), rt::DialogKind::FileDialog);
    t = start("PRO:TranslatePictures", 0, PRO_TRANSLATEPICTURES);
    w = d.waitWindow("Translate Pictures");
    ASSERT_TRUE(w);
    EXPECT_EQ(rt::CLIP(w.cell(D_LOCALE, w.getLong(D_LOCALE, rt::PROP_Selected), 1)), "German (Germany)");
    EXPECT_EQ(w.getLong(D_FLAG1, rt::PROP_Checked), 1);
    ASSERT_TRUE(d.press(w, D_FLAG1));
    chooseGermanAndConfirm(w, {rt::BUTTON_YES});
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(entries(file), (std::vector<std::string>{translated[0], translated[1], translated[2],
                                                       "@t1/Picture=" + germanPicture("@t1")}));
  });
}

TEST_F(Pictures, CancelledDialogWritesNothingAndABitWithoutBoxIsKept) {
  run([&] {
    rt::PUTINI("LMSM", "Flags", "33", "LMSM.ini");  // 20h, which no box shows, and 1h
    const std::string file = dir + "/lang/app.ltf";
    makeLangFile(file, {{"@d6", "Picture", ""}});
    // Exit: no output, no INI entry, no change to the file.
    rt::ULONG locale = 7, currency = 7, flags = 7;
    rt::String<6> symbol;
    rt::String<255> name;
    rt::BYTE result = 9;
    long t = start("UT:OpenPicFile", 0, [&] { result = UT_OPENPICFILE(name, locale, currency, symbol, flags, 1); });
    WindowRef w = d.waitWindow("Translate Pictures");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.getLong(D_FLAG1, rt::PROP_Checked), 1);
    EXPECT_EQ(w.getLong(D_FILE, rt::PROP_Hide), 1);
    EXPECT_EQ(w.getLong(D_FILEBTN, rt::PROP_Hide), 1);
    ASSERT_TRUE(d.press(w, D_EXIT));
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(locale, 7u);
    EXPECT_EQ(lmsmIni("Setup"), "");
    EXPECT_TRUE(calls().empty());
    // Without a file: a blank G_LANGFILE does not hold OK back; the bit comes back.
    G_LANGFILE = "";
    t = start("UT:OpenPicFile", 0, [&] { result = UT_OPENPICFILE(name, locale, currency, symbol, flags, 1); });
    w = d.waitWindow("Translate Pictures");
    ASSERT_TRUE(w);
    ASSERT_TRUE(d.type(w, D_SYMBOL, "  DM"));
    chooseGermanAndConfirm(w);
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(flags, 33u);
    EXPECT_EQ(locale, 0x407u);
    EXPECT_EQ(currency, 0x407u);
    EXPECT_EQ(symbol.clip(), "DM");
    EXPECT_EQ(lmsmIni("Flags"), "33");
    EXPECT_EQ(lmsmIni("SourceCurrencySymbol"), "DM");
    EXPECT_EQ(entries(file), std::vector<std::string>{"@d6/Picture="});
  });
}

TEST_F(Pictures, DialogLeavesTheCallersFileAndTheCurrentFolderAsTheyWere) {
  run([&] {
    const std::string mine = dir + "/lang/app.ltf", other = dir + "/other.ltf";
    makeLangFile(other, {{"Other", "String", ""}});
    makeLangFile(mine, {{"Mine", "String", ""}});
    std::string nameAfter, globalAfter, folderAfter;
    bool stillOpen = false;
    rt::String<32> picked;
    rt::ULONG locale = 0, currency = 0, flags = 0;
    rt::String<6> symbol;
    rt::BYTE result = 0;
    // The caller (a browse of the file) has LANGFILE open; "..." picks another file.
    long t = start("Caller", 0, [&] {
      RELATE_LANGFILE->Open();
      result = UT_OPENPICFILE(picked, locale, currency, symbol, flags, 0);
      stillOpen = LANGFILE->isOpen();
      nameAfter = rt::NAME(*LANGFILE);
      globalAfter = G_LANGFILE.clip();
      folderAfter = rt::PATH();
      RELATE_LANGFILE->Close();
    });
    WindowRef w = d.waitWindow("Translate Pictures");
    ASSERT_TRUE(w);
    EXPECT_TRUE(calls().empty());  // the caller's file is the dialog's
    d.dialogs().script(chosen(other), rt::DialogKind::FileDialog);  // the "..." selection
    d.dialogs().script(chosen("other.ltf"), rt::DialogKind::FileDialog);  // the open dialog, in the file's folder
    ASSERT_TRUE(d.press(w, D_FILEBTN));
    EXPECT_EQ(rt::CLIP(w.get(D_FILE, rt::PROP_ScreenText)), other);
    chooseGermanAndConfirm(w);
    ASSERT_TRUE(d.waitThreadEnd(t));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(picked.clip(), other.substr(0, 32));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(nameAfter, mine);
    EXPECT_EQ(globalAfter, mine);
    EXPECT_EQ(folderAfter, dir);
  });
}

// The dialog for the file named shows that file's folder; a name typed there
// that is no file, directly or through "...", is refused with the error box
// (Retry asks again) and no file of that name is made.
TEST_F(Pictures, AMissingLanguageFileIsRefusedAndNothingIsMade) {
  run([&] {
    const std::string file = dir + "/lang/demo.ltf";
    makeLangFile(file, {{"@d6", "Picture", ""}});  // G_LANGFILE names it, no thread has it open
    d.dialogs().script(chosen("demo2.ltf"), rt::DialogKind::FileDialog);  // typed, then Enter
    d.dialogs().script(rt::BUTTON_RETRY, rt::DialogKind::Message);
    d.dialogs().script(chosen("demo.ltf"), rt::DialogKind::FileDialog);
    long t = start("PRO:TranslatePictures", 0, PRO_TRANSLATEPICTURES);
    WindowRef w = d.waitWindow("Translate Pictures");
    ASSERT_TRUE(w);
    auto shown = d.dialogs().calls();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Open File");
    EXPECT_EQ(shown[0].folder, dir + "/lang");
    EXPECT_EQ(shown[0].file, "demo.ltf");
    EXPECT_EQ(shown[1].caption, "File Open Error");
    EXPECT_EQ(shown[1].text.rfind("An error occured opening this file||2 ", 0), 0u) << shown[1].text;
    EXPECT_EQ(shown[1].buttons.mask(), rt::BUTTON_RETRY | rt::BUTTON_CANCEL);
    EXPECT_EQ(shown[2].file, "demo2.ltf");
    EXPECT_EQ(rt::CLIP(w.get(D_FILE, rt::PROP_ScreenText)), file);

    d.dialogs().clear();
    d.dialogs().script(chosen(dir + "/lang/gone.ltf"), rt::DialogKind::FileDialog);  // "..."
    d.dialogs().script(chosen("gone.ltf"), rt::DialogKind::FileDialog);              // Enter on the name offered
    d.dialogs().script(rt::BUTTON_CANCEL, rt::DialogKind::Message);
    ASSERT_TRUE(d.press(w, D_FILEBTN));
    shown = d.dialogs().calls();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].folder, dir + "/lang");
    EXPECT_EQ(shown[2].caption, "File Open Error");
    ASSERT_TRUE(d.press(w, D_EXIT));
    ASSERT_TRUE(d.waitThreadEnd(t));
    for (const char* name : {"demo2.ltf", "gone.ltf", "lang/demo2.ltf", "lang/gone.ltf"})
      EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name;
    EXPECT_EQ(entries(file), std::vector<std::string>{"@d6/Picture="});
  });
}

}  // namespace
