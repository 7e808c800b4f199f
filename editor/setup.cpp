/*
 * Reads and writes the editor's preferences in the [Setup] and [Font] sections of INIMgr, and runs
 * the windows built on them. In the set-up window a tree chooses the tab page, and edits stay in
 * the window's own copies until OK commits them and writes the file. The language-code window
 * edits G_SLANGUAGE directly. The language-file print feeds LangFileQueue rows to a ListReport.
 */
#include "editor/setup.h"

#include <cstdlib>

#include "editor/langfile.h"
#include "editor/listreport.h"
#include "editor/lmta.h"
#include "editor/window.h"
#include "common/setupwindow.h"
#include "common/vxmsgs.h"
#include "platform/abc/selectfile.h"
#include "platform/rt/date.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/report.h"
#include "platform/rt/system.h"
#include "platform/rt/thread.h"
#include "translation/langcode.h"

namespace lmta {

namespace {

// Both helpers work only on the [Setup] section.
std::string fetch(const char* entry, const std::string& deflt) { return INIMgr.Fetch("Setup", entry, deflt); }
void update(const char* entry, const std::string& value) { INIMgr.Update("Setup", entry, value); }
// Reads base 10, so text with no leading digits gives 0, for example "abc" gives 0 and "12x" gives
// 12.
long number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// The thread the frame runs on: thread 1 in the program.
long frameThread() { return FrameThread ? FrameThread.load() : 1; }

}  // namespace

// Only ALWAYS and NEVER survive, in any case, so "never" gives "NEVER", while "sometimes" or an
// empty value gives "ASK".
std::string LoadLastValue(std::string_view stored) {
  std::string v = rt::UPPER(rt::CLIP(stored));
  return v == "ALWAYS" || v == "NEVER" ? v : "ASK";
}

// Each [Setup] key falls back to a fixed default, except LastFile and LastType, which fall back to
// their current values, so a missing key leaves them as they were.
void ReadPreferences() {
  G_USERLANGUAGE = fetch("UserLanguage", "enu");
  G_LOCALE = static_cast<rt::ULONG>(std::strtoul(fetch("Locale", "0").c_str(), nullptr, 10));
  G_SLANGUAGE = lm::canonicalLanguageCode(fetch("sLanguage", "enu"));
  LastFile = fetch("LastFile", LastFile.str());
  LastType = static_cast<rt::BYTE>(number(fetch("LastType", std::to_string(LastType))));
  G_LFEXT = fetch("LFExt", "tps");
  G_VXTALF = fetch("VXLMTALF", lm::PathJoin(WorkDir.clip(), "en_LMTA.ltf"));
  // A missing key leaves its field as it is.
  auto font = [](const char* entry) { return INIMgr.Fetch("Font", entry, "\x01"); };
  // A fetched value that differs from the fallback means the key was present, even when it is
  // empty; a present but non-numeric number key gives 0.
  auto has = [](const std::string& v) { return v != "\x01"; };
  if (std::string v = font("RepFont.Flag"); has(v)) RepFont.Flag = static_cast<rt::BYTE>(number(v));
  if (std::string v = font("RepFont.typeface"); has(v)) RepFont.typeface = v;
  if (std::string v = font("RepFont.size"); has(v)) RepFont.size = static_cast<rt::BYTE>(number(v));
  if (std::string v = font("RepFont.color"); has(v)) RepFont.color = number(v);
  if (std::string v = font("RepFont.style"); has(v)) RepFont.style = static_cast<rt::ULONG>(number(v));
  if (std::string v = font("RepFont.charset"); has(v)) RepFont.charset = number(v);
}

// The order matters: the user language's defaults are looked up only after the first writes, and
// they may replace G_VXTALF and G_LOCALE before those are written.
void WritePreferences() {
  update("UserLanguage", G_USERLANGUAGE.clip());
  update("sLanguage", G_SLANGUAGE.clip());
  update("LastFile", LastFile.clip());
  update("LastType", std::to_string(LastType));
  update("LFExt", G_LFEXT.clip());
  update("VXLMTALF", G_VXTALF.clip());
  update("Dict File", DictFileName.clip());
  // When the user language has defaults, its interface file and locale replace the current ones.
  if (auto l = lm::UserLanguageDefaults(G_USERLANGUAGE.clip(), WorkDir.clip(), "_LMTA.LTF")) {
    G_VXTALF = l->interfaceFile;
    G_LOCALE = l->locale;
  }
  update("Locale", std::to_string(G_LOCALE));
  // VXTALF is written a second time so that the stored value is the one the language defaults may
  // have set.
  update("VXLMTALF", G_VXTALF.clip());
  // The [Font] keys are written only when the replacement font is on, so turning it off leaves the
  // stored keys as they were.
  if (RepFont.Flag == 1) {
    INIMgr.Update("Font", "RepFont.Flag", std::to_string(RepFont.Flag));
    INIMgr.Update("Font", "RepFont.typeface", RepFont.typeface.clip());
    INIMgr.Update("Font", "RepFont.size", std::to_string(RepFont.size));
    INIMgr.Update("Font", "RepFont.color", std::to_string(RepFont.color));
    INIMgr.Update("Font", "RepFont.style", std::to_string(RepFont.style));
    INIMgr.Update("Font", "RepFont.charset", std::to_string(RepFont.charset));
  }
}

// The low 11 bits hold the weight, and the bits above them add words. For example, 700 | 0x1000 =
// 4796 gives "Bold Italic". A weight outside 100, 400 and 700 has no name, so 500 | 0x1000 gives "
// Italic".
std::string FontStyleName(unsigned long style) {
  unsigned long weight = style & 0x7FF;
  std::string name = weight == 100 ? "Thin" : weight == 400 ? "Regular" : weight == 700 ? "Bold" : "";
  // A zero weight returns the empty name and ignores every flag bit.
  if (weight == 0) return name;
  if (style & 0x800) name += " Fixed";
  if (style & 0x1000) name += " Italic";
  if (style & 0x2000) name += " Underline";
  if (style & 0x4000) name += " Strikeout";
  return name;
}

// A linear search of the table; for example, 161 gives "GREEK", and any number not in the table
// gives "UNKNOWN".
std::string CharSetName(long charset) {
  static const std::pair<long, const char*> names[] = {
      {0, "ANSI"},      {1, "DEFAULT"},      {2, "SYMBOL"},  {77, "MAC"},      {128, "SHIFTJIS"},
      {129, "HANGEUL"}, {130, "JOHAB"},      {134, ":GB2312"}, {136, "CHINESEBIG5"}, {161, "GREEK"},
      {162, "TURKISH"}, {177, "HEBREW"},     {178, "ARABIC"}, {186, "BALTIC"},   {204, "CYRILLIC"},
      {222, "THAI"},    {238, "EASTEUROPE"}, {255, "OEM"}};
  for (const auto& [n, text] : names)
    if (n == charset) return text;
  return "UNKNOWN";
}

// ---- the set-up window ----

namespace {

// The window works on local copies (the language code, the dictionary file, the load option and
// the font) and commits them only in the OK branch. The file lookup writes G_VXTALF directly.
struct SetupWindow : LmtaWindow {
  enum {
    // Order matters: showPages hides and unhides the range from Sheet to LCHARSET, so a page
    // control must be numbered inside that range. TreeList and the two buttons lie outside it and
    // stay visible.
    TreeList = 1, Sheet, VXTATFTAB, LanguageText, USERLANGUAGE, EnuRadio, EngRadio, FraRadio, DeuRadio, OthRadio,
    FILEGRP, FilePrompt, VXTALF, LOOKUPFILE, RESTART, TRANSLATIONTAB, TranslationText, ExtPrompt, LFEXT,
    LANGOPENOPTION, AlwaysRadio, AskRadio, NeverRadio, DICTTAB, DictTitle, DictPrompt, DICTFILE, LOOKUPFILE2,
    CodePrompt, SLANGUAGE, FONTTAB, FontText, FONTBTN, FacePrompt, TYPEFACE, SizePrompt, SIZE, StylePrompt,
    LSTYLE, CharSetPrompt, LCHARSET, OKBUTTON, CANCELBUTTON
  };
  lm::SetupTree tree;
  rt::String<3> userLanguage;
  // Set through the language page; OK passes it to the restart decision as true only when it is 1.
  rt::BYTE restart = 0;
  // The user language when Init ran, compared with the chosen one at OK.
  rt::String<3> languageAtInit;
  rt::String<3> L_SLANGUAGE;
  rt::String<255> L_DICTFILE;
  rt::String<6> L_LANGOPENOPTION;
  // Copied from RepFont at Init. The dialog changes only this copy, and OK copies it back only
  // when its Flag is 1.
  REPFONT font;
  rt::String<40> styleText, charsetText;
  long fontSize = 0;
  rt::Window w{
      rt::WINDOW("VX Pavoline Setup")
          .at(0, 0, 330, 190)
          .center()
          .icon("BOOKS01.ICO")
          .font("MS Sans Serif", 8)
          .controls({
              tree.list(TreeList, "400L(2)T@s250@"),
              rt::SHEET(Sheet,
                        {
                            lm::LanguagePage({VXTATFTAB, LanguageText, USERLANGUAGE, EnuRadio, EngRadio, FraRadio,
                                              DeuRadio, OthRadio, FILEGRP, FilePrompt, VXTALF, LOOKUPFILE, RESTART},
                                             userLanguage, G_VXTALF, "@s254", restart),
                            rt::TAB(TRANSLATIONTAB, "Translation Files",
                                    {rt::STRING(TranslationText,
                                                "Enter the default extension to use when selecting a language "
                                                "file, i.e. tps for TopSpeed Files or Ltf for VX Lingmark (old "
                                                "version files).")
                                         .at(104, 24, 216, 30),
                                     rt::PROMPT(ExtPrompt, "&Extension:").at(104, 58),
                                     rt::ENTRY(LFEXT, "@s3").at(150, 58, 30).use(G_LFEXT).tip(
                                         "Language File Extension").color(8421631),
                                     rt::OPTION(LANGOPENOPTION, "&Open Language File When Starting Program",
                                                {rt::RADIO(AlwaysRadio, "ALWAYS").at(112, 90).value("ALWAYS"),
                                                 rt::RADIO(AskRadio, "ASK").at(112, 102).value("ASK"),
                                                 rt::RADIO(NeverRadio, "NEVER").at(112, 114).value("NEVER")})
                                         .at(104, 78, 200, 50)
                                         .use(L_LANGOPENOPTION)}),
                            rt::TAB(DICTTAB, "Dictionary",
                                    {rt::STRING(DictTitle, "Language Code and Default Dictionary").at(104, 24),
                                     rt::PROMPT(DictPrompt, "Dict File:").at(104, 46),
                                     rt::ENTRY(DICTFILE, "@s254").at(104, 58, 190).use(L_DICTFILE),
                                     rt::BUTTON(LOOKUPFILE2, "...").at(298, 57, 14, 12),
                                     rt::PROMPT(CodePrompt, "&Language Code").at(104, 80),
                                     rt::ENTRY(SLANGUAGE, "@s3").at(170, 80, 30).use(L_SLANGUAGE)}),
                            rt::TAB(FONTTAB, "Replacement Font",
                                    {rt::STRING(FontText, "Select font for use with replacement strings.")
                                         .at(104, 24, 216, 10),
                                     rt::BUTTON(FONTBTN, "Font Dialog").at(104, 40, 60, 14),
                                     rt::PROMPT(FacePrompt, "Face:").at(104, 62),
                                     rt::STRING(TYPEFACE, "@s120").at(160, 62).use(font.typeface),
                                     rt::PROMPT(SizePrompt, "Font Size:").at(104, 74),
                                     rt::STRING(SIZE, "@n3").at(160, 74).use(fontSize),
                                     rt::PROMPT(StylePrompt, "Font Style:").at(104, 86),
                                     rt::STRING(LSTYLE, "@s40").at(160, 86).use(styleText),
                                     rt::PROMPT(CharSetPrompt, "CharSet:").at(104, 98),
                                     rt::STRING(LCHARSET, "@s40").at(160, 98).use(charsetText)}),
                        })
                  .at(98, 4, 228, 160),
              rt::BUTTON(OKBUTTON, "OK").at(220, 170, 50, 14).isDefault(),
              rt::BUTTON(CANCELBUTTON, "Cancel").at(274, 170, 50, 14),
          })};

  SetupWindow() : LmtaWindow("UT:Setup") {}

  // Fresh preferences are read before the copies are taken. If prepare returns nonzero, or other
  // windows are open, Init returns early and the window is never opened.
  long Init() override {
    ReadPreferences();
    L_SLANGUAGE = G_SLANGUAGE;
    L_DICTFILE = DictFileName.clip();
    L_LANGOPENOPTION = LoadLastValue(fetch("Load Last Translation", "ASK"));
    userLanguage = G_USERLANGUAGE;
    languageAtInit = G_USERLANGUAGE;
    restart = 0;
    font = RepFont;
    if (long r = prepare()) return r;
    if (lm::OtherWindowsOpen(frameThread())) {
      LMTrn.TMESSAGE("Please close all other active windows before calling this procedure", "Other Windows Open",
                     rt::ICON_Asterisk);
      return abc::Level_Notify;
    }
    // Row 1 is the top level, and rows 2 to 5 are the four pages under it.
    tree.fill({{"Setup", 0}, {"Language", 1}, {"Translation Files", 1}, {"Dictionary", 1}, {"Replacement Font", 1}});
    Open(w);
    INIMgr.Fetch(procedure(), w);
    // The pages start hidden and appear only when a row past the first is chosen.
    showPages(false);
    showFont();
    return abc::Level_Benign;
  }

  // Every control of the pages, the sheet's own included.
  void showPages(bool show) {
    if (show)
      w.UNHIDE(Sheet, LCHARSET);
    else
      w.HIDE(Sheet, LCHARSET);
  }

  // The size, style and charset texts are derived from the working font, so they follow each
  // change of the dialog.
  void showFont() {
    fontSize = font.size;
    styleText = FontStyleName(font.style);
    charsetText = CharSetName(font.charset);
    w.DISPLAY();
  }

  // After each event the language file group is shown only for the "OTH" language, and only while
  // the sheet is not hidden, so it never shows over hidden pages.
  long TakeEvent() override {
    long r = WindowManager::TakeEvent();
    if (window && window->isOpen()) {
      if (userLanguage.clip() != "OTH")
        w.HIDE(FILEGRP, LOOKUPFILE);
      else if (w.getLong(Sheet, rt::PROP_Hide) == 0)
        w.UNHIDE(FILEGRP, LOOKUPFILE);
    }
    return r;
  }

  // Row 1 hides the pages. Rows 2 to 5 select tabs 1 to 4, so row 5 selects the replacement font
  // tab.
  long TakeNewSelection() override {
    if (rt::FIELD() == TreeList) {
      long row = w.CHOICE(TreeList);
      showPages(row > 1);
      // The page is chosen without taking the focus: the tree keeps the keys.
      if (row > 1 && row <= 5) w.set(Sheet, rt::PROP_Selected, row - 1);
      Reset();
    }
    return WindowManager::TakeNewSelection();
  }

  // Every mask text and the title pass through tr. The callers treat an empty result as no choice
  // and keep their current value.
  std::string choose(const std::string& title, std::initializer_list<std::pair<const char*, const char*>> masks,
                     const std::string& start) {
    abc::SelectFileClass select;
    select.Init();
    select.WindowTitle = tr(title);
    select.DefaultDirectory = ".\\";
    select.DefaultFile = start;
    select.Flags = rt::FILE_LongName;
    for (const auto& [text, pattern] : masks) select.AddMask(tr(text), pattern);
    return select.Ask(true);
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      // Writes the chosen file into G_VXTALF itself, the global that the language page displays,
      // and not into a local copy.
      case LOOKUPFILE: {
        Update();
        std::string file =
            choose("Translation File", {{"LTF Files", "*.ltf"}, {"TopSpeed File", "*.tps"}, {"All", "*.*"}}, "*.ltf");
        if (!file.empty()) G_VXTALF = file;
        w.DISPLAY();
        return abc::Level_Benign;
      }
      // The chosen dictionary goes into the local copy and reaches DictFileName only on OK.
      case LOOKUPFILE2: {
        Update();
        std::string file = choose("Select Dictionary File",
                                  {{"TopSpeed", "*.tps"}, {"Dictionary", "*.ldf"}, {"All Files", "*.*"}}, "");
        if (!file.empty()) L_DICTFILE = file;
        w.DISPLAY();
        return abc::Level_Benign;
      }
      case FONTBTN: {
        // The byte and unsigned fields are widened into longs for the dialog's out-parameters and
        // narrowed back when it is accepted.
        long size = font.size, color = font.color, style = static_cast<long>(font.style), charset = font.charset;
        std::string face = font.typeface.clip();
        // Accepting turns the font on. Cancelling turns it off, so OK leaves RepFont as it is and
        // WritePreferences skips [Font].
        if (rt::FONTDIALOGA(tr("Select Replacement String Fonts"), rt::AnyRef(face), &size, &color, &style,
                            &charset)) {
          font.typeface = face;
          font.size = static_cast<rt::BYTE>(size);
          font.color = color;
          font.style = static_cast<rt::ULONG>(style);
          font.charset = charset;
          font.Flag = 1;
        } else {
          font.Flag = 0;
        }
        showFont();
        return abc::Level_Benign;
      }
      // The order matters: the controls are read first, then the globals are set, then the file is
      // written, which may replace G_VXTALF and G_LOCALE. The restart decision comes after that,
      // and the window is posted to close last.
      case OKBUTTON: {
        w.UPDATE();
        G_USERLANGUAGE = userLanguage;
        G_SLANGUAGE = lm::canonicalLanguageCode(L_SLANGUAGE.clip());
        DictFileName = L_DICTFILE.clip();
        // The flag is 1 either from the stored preferences or from a dialog accepted in this
        // window.
        if (font.Flag == 1) RepFont = font;
        WritePreferences();
        lm::RestartFrameForLanguage(G_RESTART, restart == 1, G_USERLANGUAGE.clip(), languageAtInit.clip(),
                                    frameThread());
        update("Load Last Translation", L_LANGOPENOPTION.clip());
        LoadLastOption = L_LANGOPENOPTION.clip();
        rt::POST(rt::EVENT_CloseWindow);
        return abc::Level_Benign;
      }
      // Clears G_RESTART and writes nothing.
      case CANCELBUTTON:
        G_RESTART = 0;
        rt::POST(rt::EVENT_CloseWindow);
        return abc::Level_Benign;
      default:
        return WindowManager::TakeAccepted();
    }
  }
};

}  // namespace

void UT_Setup() {
  SetupWindow p;
  p.Run();
}

// ---- the language code ----

void SetLanguageCode() {
  // The entry is bound straight to G_SLANGUAGE, so typing changes the global before OK is pressed.
  struct CodeWindow : LmtaWindow {
    enum { CodePrompt = 1, SLANGUAGE, OkButton, RestoreButton };
    rt::Window w{rt::WINDOW("Set Language Code")
                     .at(0, 0, 160, 50)
                     .center()
                     .icon("BOOKS01.ICO")
                     .controls({
                         rt::PROMPT(CodePrompt, "&Language Code:").at(8, 10),
                         rt::ENTRY(SLANGUAGE, "@s3").at(70, 10, 30).use(G_SLANGUAGE),
                         rt::BUTTON(OkButton, "OK").at(8, 30, 50, 14).isDefault(),
                         rt::BUTTON(RestoreButton, "&Restore Last Entry").at(62, 30, 90, 14),
                     })};
    CodeWindow() : LmtaWindow("SetLanguageCode") {}
    long Init() override { return openWindow(w); }
    long TakeAccepted() override {
      switch (rt::FIELD()) {
        case OkButton:
          w.UPDATE();
          // The code is made canonical first, and the blank check is made on the result. A blank
          // code keeps the window open and puts the focus back on the entry.
          G_SLANGUAGE = lm::canonicalLanguageCode(G_SLANGUAGE.clip());
          if (G_SLANGUAGE.blank()) {
            LMTrn.TMESSAGE("An entry is required", "No Entry Error", rt::ICON_Exclamation);
            w.SELECT(SLANGUAGE);
          } else {
            // The code is written to [Setup] only when it is not blank.
            update("sLanguage", G_SLANGUAGE.clip());
            rt::POST(rt::EVENT_CloseWindow);
          }
          return abc::Level_Benign;
        case RestoreButton: {
          // Reloads the stored code, falling back to "enu" when the stored code is missing or
          // canonicalizes to nothing.
          std::string code = lm::canonicalLanguageCode(fetch("sLanguage", ""));
          G_SLANGUAGE = code.empty() ? "enu" : code;
          w.DISPLAY(SLANGUAGE);
          return abc::Level_Benign;
        }
        default:
          return WindowManager::TakeAccepted();
      }
    }
  };
  CodeWindow p;
  p.Run();
}

// ---- about ----

void About() {
  // Esc and Enter are alert keys, and either one, like the Continue button, posts the close.
  struct AboutWindow : LmtaWindow {
    enum { IMAGE1 = 1, PROMPT4, VERSIONSTRING, CONTINUEBUTTON };
    rt::Window w{rt::WINDOW("")
                     .at(0, 0, 200, 100)
                     .center()
                     .prop(rt::PROP_WallPaper, "Hatch.jpg")
                     .alrt(rt::EscKey)
                     .alrt(rt::EnterKey)
                     .controls({
                         rt::IMAGE(IMAGE1, "Globe.gif").at(4, 4, 60, 60),
                         rt::STRING(PROMPT4, "VX Pavoline").at(70, 10),
                         rt::STRING(VERSIONSTRING, "").at(70, 30),
                         rt::BUTTON(CONTINUEBUTTON, "Continue").at(140, 80, 50, 14).isDefault(),
                     })};
    AboutWindow() : LmtaWindow("About") {}
    long Init() override {
      if (long r = openWindow(w)) return r;
      // The version text is set after the window opens, with its label translated.
      w.set(VERSIONSTRING, rt::PROP_Text, tr("Version") + " " + "6.30  0002");
      return abc::Level_Benign;
    }
    long TakeEvent() override {
      if (rt::EVENT() == rt::EVENT_AlertKey || (rt::EVENT() == rt::EVENT_Accepted && rt::FIELD() == CONTINUEBUTTON))
        rt::POST(rt::EVENT_CloseWindow);
      return WindowManager::TakeEvent();
    }
  };
  AboutWindow p;
  p.Run();
}

// ---- the language-file report ----

void LanguageFilePrint(std::vector<std::string>* pages) {
  // Without a loaded language file it returns at once: nothing is printed and pages is left
  // untouched.
  if (!LangFileLoaded) return;
  LFQ_RECORD row;
  // The count is taken once. For 3 entries, next(1) to next(3) copy queue entries into row, the
  // buffer that the detail controls read, and next(4) stops the loop.
  const long entries = LangFileQueue.RECORDS();
  // Printed without translation, as run is told false.
  ListReport r("VXTA::LanguageFilePrint", "Language File Maintenance Utility: Language File Print", "Entry Type",
               "@s8", row.Lookup, row.Replacement, row.EntryType, LangFile.name(), entries);
  r.run(tr("Printing Language File"), false, [&](long i) {
    if (i > entries) return false;
    row = LangFileQueue.entry(i);
    return true;
  });
  // The printed pages are copied out only when the caller passes a vector.
  if (pages) *pages = r.report().pages();
}

}  // namespace lmta
