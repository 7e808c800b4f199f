// EnvF: the form of one environment record. Besides editing it fills a new
// record from a Windows locale, builds the collating sequence and the case
// tables from the Windows character functions, fills blank button and error
// texts from the dictionary or in English, and writes the environment file
// of what the screen shows.

#include <cstring>
#include <limits>
#include <string>

#include "envutil/browses.h"
#include "envutil/dicttext.h"
#include "envutil/envdata.h"
#include "envutil/envp.h"
#include "envutil/lmev.h"
#include "envutil/setup.h"
#include "common/vxmsgs.h"
#include "platform/abc/equates.h"
#include "platform/abc/errors.h"
#include "platform/abc/form.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/win/chars.h"
#include "platform/win/nls.h"
#include "translation/langcode.h"
#include "translation/lmpicct.h"
#include "translation/nlsgt.h"

namespace lmev {

namespace {

std::string tr(std::string_view text) { return Translator.TranslateString(text); }

enum : long {
  Menu = 1, CreateItem, Sheet, GeneralTab, MonthTab, ButtonTab, ErrorTab, Error2Tab, Error3Tab, LanguageCodeEntry,
  LocaleList, EnvFileEntry, EnvFileLookup, CollatingDrop, SequencePrompt, SequenceEntry, AmEntry, PmEntry,
  DigraphsEntry, UpperEntry, LowerEntry, FILLCASE, AllUpper, ProperMonths, UpperAbbrev, ProperAbbrev,
  ButtonsEnabledCheck, TranslateButtons, TranslateErrors, ErrorDefaults, MoreErrors, Ok, Cancel, CreateButton,
  MonthFull = 100, MonthShort = 120, ButtonEntry = 140, ButtonPrompt = 160, ErrorEntry = 200
};
constexpr long kTabs[] = {GeneralTab, MonthTab, ButtonTab, ErrorTab, Error2Tab, Error3Tab};
constexpr const char* kMonthPrompts[12] = {"&January:", "&February:", "&March:",     "A&pril:",   "Ma&y:",     "J&une:",
                                           "Ju&ly:",    "A&ugust:",   "&September:", "&October:", "&November:", "&December:"};
constexpr const char* kButtonPrompts[8] = {"&Ok Button:",    "&Yes Button:",    "&No Button:",     "&Abort Button:",
                                           "&Retry Button:", "&Ignore Button:", "C&ancel Button:", "&Help Button:"};

// A file chosen as the field holds it: without the extension the writer adds
// back. Another extension stays, so that the file written is the one chosen.
std::string fieldName(const std::string& file) {
  const std::size_t slash = file.find_last_of("\\/");
  const std::size_t dot = file.find_last_of('.');
  // A name that is all extension (".env") is kept whole.
  if (dot == std::string::npos || dot == (slash == std::string::npos ? 0 : slash + 1) ||
      (slash != std::string::npos && dot < slash))
    return file;
  std::string stem = file.substr(0, dot);
  return rt::UPPER(EnvFileName(stem)) == rt::UPPER(file) ? stem : file;
}

std::string errorPrompt(std::size_t i) {
  static const char* const names[36] = {
      "&No File Err:",     "No &Path Err:",     "&Too Many Err:",    "No &Access Err:",   "Bad &Mem Err:",
      "No M&em Err:",      "Bad &Drive Err:",   "No En&try Err:",    "Is &Locked Err:",   "Bad &Rec Err:",
      "No Re&c Err:",      "Bad F&ile Err:",    "Not Open Err:",     "Dup Key Err:",      "Is Held Err:",
      "Bad Name Err:",     "Bad Key Err:",      "Invalid File Err:", "Bad Tran Error:",   "Is Open Err:",
      "No Create Err:",    "No Share Err:",     "Bad Memo Err:",     "Excl Rec Err:",     "Share Vio Err:",
      "Cant Roll Err:",    "Memo Missing:",     "Type Desc Err:",    "Bad Index Err:",    "Index Access Err:",
      "Bad Parm Err:",     "No Drive Support:", "Record Changed:",   "Inv Key Error:",    "File System Err:",
      "No Logout Err:"};
  return names[i];
}

// The window, declared once; the repeated rows are added in loops. Prompts
// are given their width, so that the selected tab's bold text still fits.
rt::WindowDecl envWindow(ENV_RECORD& rec, lm::LocaleQueue& locales, rt::BYTE& buttonsEnabled) {
  rt::ControlDecl general = rt::TAB(GeneralTab, "General",
                                    {
                                        rt::PROMPT(0, "&Language Code").at(10, 24, 78),
                                        rt::ENTRY(LanguageCodeEntry, "@s3").at(90, 24, 24).use(rec.LanguageCode),
                                        rt::PROMPT(0, "L&ocale").at(10, 40, 78),
                                        rt::LIST(LocaleList)
                                            .at(90, 40, 200, 50)
                                            .from(locales)
                                            .format("100L(2)|M~LocaleName~@s25@30L(2)|M~Code~@s3@40L(2)|M~LocaleID~@s8@")
                                            .use(rec.Country)
                                            .vscroll(),
                                        rt::PROMPT(0, "&Environment File:").at(10, 96, 78),
                                        rt::ENTRY(EnvFileEntry, "@s64").at(90, 96, 180).use(rec.EnvironmentFile).tip(
                                            "Environment file (no extension)."),
                                        rt::BUTTON(EnvFileLookup, "...").at(274, 95, 14, 12),
                                        rt::PROMPT(0, "&Collating Options:").at(10, 112, 78),
                                        rt::LIST(CollatingDrop)
                                            .at(90, 112, 60)
                                            .from("None|Windows|Auto|Other")
                                            .drop(4)
                                            .use(rec.CollatingDrop),
                                        rt::PROMPT(SequencePrompt, "Collating &Sequence:").at(10, 128, 78).hide(),
                                        rt::ENTRY(SequenceEntry, "@s224").at(90, 128, 200).use(rec.CollatingSequence).hide(),
                                        rt::PROMPT(0, "&AM:").at(10, 144, 28),
                                        rt::ENTRY(AmEntry, "@s10").at(40, 144, 50).use(rec.AM),
                                        rt::PROMPT(0, "&PM:").at(100, 144, 28),
                                        rt::ENTRY(PmEntry, "@s10").at(130, 144, 50).use(rec.PM),
                                        rt::PROMPT(0, "&Digraphs:").at(10, 160, 78),
                                        rt::ENTRY(DigraphsEntry, "@s80").at(90, 160, 190).use(rec.Digraphs).tip("CLADIGRAPH"),
                                        rt::PROMPT(0, "&Upper Case:").at(10, 176, 78),
                                        rt::ENTRY(UpperEntry, "@s65").at(90, 176, 166).use(rec.UpperCase),
                                        rt::PROMPT(0, "Lo&wer Case:").at(10, 192, 78),
                                        rt::ENTRY(LowerEntry, "@s65").at(90, 192, 166).use(rec.LowerCase),
                                        // Wide enough for its caption in the page's bold font.
                                        rt::BUTTON(FILLCASE, "'ABCDE...,abcde...'").at(260, 184, 94, 14),
                                    });
  rt::ControlDecl months = rt::TAB(MonthTab, "Month Names", {});
  for (long m = 0; m < 12; ++m) {
    double y = 24 + 13 * static_cast<double>(m);
    months.children.push_back(rt::PROMPT(0, kMonthPrompts[m]).at(10, y, 58));
    months.children.push_back(rt::ENTRY(MonthFull + m, "@s13").at(70, y, 70).use(rec.FullMonthName[m]));
    months.children.push_back(rt::ENTRY(MonthShort + m, "@s13").at(150, y, 70).use(rec.ShortMonthName[m]));
  }
  months.children.push_back(rt::BUTTON(AllUpper, "&AAA").at(240, 24, 40, 14).tip("Make Months All UPPER"));
  months.children.push_back(rt::BUTTON(ProperMonths, "&Baa").at(240, 42, 40, 14).tip("Proper Case Months"));
  months.children.push_back(rt::BUTTON(UpperAbbrev, "&CAA").at(240, 60, 40, 14).tip("Upper Case Abbreviations"));
  months.children.push_back(rt::BUTTON(ProperAbbrev, "&Daa").at(240, 78, 40, 14).tip("Proper Case Abbreviations"));

  rt::ControlDecl buttons = rt::TAB(ButtonTab, "Button Text", {});
  buttons.children.push_back(rt::CHECK(ButtonsEnabledCheck, "&Enable Button Entries").at(10, 24, 120).use(buttonsEnabled));
  for (std::size_t i = 0; i < kButtonFields.size(); ++i) {
    double y = 40 + 15 * static_cast<double>(i);
    long n = static_cast<long>(i);
    buttons.children.push_back(rt::PROMPT(ButtonPrompt + n, kButtonPrompts[i]).at(10, y, 68));
    buttons.children.push_back(rt::ENTRY(ButtonEntry + n, "@s20").at(80, y, 100).use(rec.ButtonGroup.*kButtonFields[i]));
  }
  buttons.children.push_back(rt::BUTTON(TranslateButtons, "&Translate Buttons").at(200, 40, 80, 14));

  rt::ControlDecl errorTabs[3] = {rt::TAB(ErrorTab, "Errors", {}), rt::TAB(Error2Tab, "Errors Continued", {}),
                                  rt::TAB(Error3Tab, "Errors Continued", {})};
  for (std::size_t i = 0; i < kErrorFields.size(); ++i) {
    rt::ControlDecl& tab = errorTabs[i / 12];
    double y = 24 + 13 * static_cast<double>(i % 12);
    tab.children.push_back(rt::PROMPT(0, errorPrompt(i)).at(10, y, 78));
    tab.children.push_back(rt::ENTRY(ErrorEntry + static_cast<long>(i), "@s40")
                               .at(90, y, 180)
                               .use(rec.ErrorGroup.*kErrorFields[i])
                               .tip(kErrorDefaults[i]));
  }
  errorTabs[0].children.push_back(rt::BUTTON(TranslateErrors, "&Translate Errors").at(280, 24, 70, 14));
  errorTabs[0].children.push_back(rt::BUTTON(ErrorDefaults, "&Error &Defaults").at(280, 42, 70, 14));
  errorTabs[2].children.push_back(
      rt::PROMPT(0, "TopSpeed periodically adds errors in ERRORS.CLW.  To add errors not included on this form, "
                    "select the \"More Errors\" button below.")
          .at(10, 184, 260, 20));
  errorTabs[2].children.push_back(rt::BUTTON(MoreErrors, "&More Errors").at(280, 184, 70, 14));

  rt::ControlDecl sheet = rt::SHEET(Sheet, {}).at(4, 4, 356, 214);
  sheet.children = {general, months, buttons, errorTabs[0], errorTabs[1], errorTabs[2]};
  rt::WindowDecl decl = rt::WINDOW("Environment Record")
                            .at(0, 0, 364, 240)
                            .center()
                            .icon("ENV.ICO")
                            .menubar({rt::MENU(Menu, "&Actions",
                                               {rt::ITEM(CreateItem, "&Create Environment File").prop(rt::PROP_Tip, "Create .env file")})});
  decl.body = {sheet, rt::BUTTON(Ok, "OK").at(200, 222, 45, 14).isDefault(), rt::BUTTON(Cancel, "&Cancel").at(250, 222, 45, 14),
               rt::BUTTON(CreateButton, "Create Environment File.").at(4, 222, 100, 14).tip("Create Environment File")};
  return decl;
}

// The form edits a record of its own: Env's one buffer is shared by every
// thread, and another browse may read through it while the form is open.
// Its record is saved by its own key, and only while the stored record is
// still the one the form began with.
struct EnvForm : abc::FormManager {
  ENV_RECORD rec;
  ENV_RECORD started;  // the record as the form began with it
  lm::LocaleQueue locales;
  rt::BYTE ButtonsEnabled = 0;
  long selectedTab = GeneralTab;
  long newRecordID = 0;  // a new record's number, once error rows were added under it
  rt::Window w{envWindow(rec, locales, ButtonsEnabled)};

  explicit EnvForm(const ENV_RECORD& record) : rec(record), started(record) {
    FormWindow = &w;
    UpdateFile = &*Access_Env;
    Primary = &*Relate_Env;
    OkControl = Ok;
    CancelControl = Cancel;
    ProcedureName = "EnvF";
    Errors = &GlobalErrors;
    Ini = &INIMgr;
    Translator = &lmev::Translator;
  }

  // The default file: the data folder, the code, ".env".
  std::string defaultFileName() { return lm::PathJoin(StoredDataPath(), rec.LanguageCode.clip() + ".env"); }

  // Month names, AM/PM texts and the language's native name of the locale.
  void loadLocale(rt::ULONG lcid) {
    lm::NLSGT group;
    LMPic.GETNLSGROUP(group, lcid);
    for (int m = 1; m <= 12; ++m) {
      rec.FullMonthName[m - 1] = group.MONTHARRAY(m).clip();
      rec.ShortMonthName[m - 1] = group.MONARRAY(m).clip();
    }
    // Read whole: the locale group keeps only two characters of each.
    rec.AM = lm::GetLocaleText(lcid, win::LOCALE_S1159);
    rec.PM = lm::GetLocaleText(lcid, win::LOCALE_S2359);
    rec.Language = group.SNATIVELANGNAME.clip().substr(0, 20);
  }

  // Highlights the locale row of the record's LCID; gives the row (0: none).
  long selectLocaleRow() {
    std::string hex = lm::NumberToHex(static_cast<std::uint32_t>(std::strtoul(rec.LCID.c_str(), nullptr, 10)), 4, true);
    for (long i = 1; i <= locales.RECORDS(); ++i) {
      if (locales.entry(i).LOCALEID == hex) {
        locales.GET(i);
        if (w.isOpen()) w.SELECT(LocaleList, i);
        return i;
      }
    }
    return 0;
  }

  void PrimeFields() override {
    rec.LCID = std::to_string(win::GetSystemDefaultLCID());
    loadLocale(win::GetSystemDefaultLCID());
    if (selectLocaleRow()) {
      rec.Country = locales.LOCALENAME;
      rec.LanguageCode = lm::canonicalLanguageCode(locales.SLANGUAGE.view());
    }
    rec.EnvironmentFile = defaultFileName();
  }

  long Init() override {
    lm::GetSystemLocales(locales, 1);
    return FormManager::Init();
  }

  // A new record: numbered and primed in the shared buffer, then taken as the form's own.
  long PrimeUpdate() override {
    if (Request != abc::InsertRecord) return abc::Level_Benign;
    {
      EnvHold hold;
      if (Access_Env->PrimeRecord() != abc::Level_Benign) return abc::Level_Notify;
      rec = Env.rec;
    }
    PrimeFields();
    return abc::Level_Benign;
  }

  // Under the hold: the stored record of the form's number into the buffer;
  // false when it is gone or no longer the one the form began with.
  bool storedAsStarted() {
    rt::CLEAR(Env);
    Env.rec.EnvID = started.EnvID;
    return Access_Env->TryFetch(Env.KEnvID) == abc::Level_Benign &&
           std::memcmp(&Env.rec, &started, sizeof(ENV_RECORD)) == 0;
  }

  long reportChanged() {
    rt::setError(rt::err::RecordChanged, ENVFILENAME.clip());
    return Access_Env->Throw(abc::Msg::RecordChanged);
  }

  // Saves the form's record; non-zero when refused (and reported). The write
  // is tried silently under the hold and a refusal reported once the buffer
  // is free again: a box shown under the hold would stop every other browse
  // and form of the program until it is answered.
  long save() {
    std::string duplicateKey;
    {
      EnvHold hold;
      const bool inserting = Request == abc::InsertRecord;
      if (!inserting && !storedAsStarted()) {
        rt::setError(rt::err::RecordChanged, ENVFILENAME.clip());
      } else {
        Env.rec = rec;
        // An update changes nothing in the related error rows, so the file's
        // own write serves.
        if ((inserting ? Access_Env->TryInsert() : Access_Env->TryUpdate()) == abc::Level_Benign) {
          if (inserting) rec = Env.rec;
          return abc::Level_Benign;
        }
        if (rt::ERRORCODE() == rt::err::DupKey) duplicateKey = Access_Env->DuplicateKeyDescription();
      }
    }
    switch (rt::ERRORCODE()) {
      case rt::err::DupKey: Access_Env->ThrowMessage(abc::Msg::DuplicateKey, duplicateKey); break;
      case rt::err::RecordChanged: Access_Env->Throw(abc::Msg::RecordChanged); break;
      default: Access_Env->Throw(Request == abc::InsertRecord ? abc::Msg::AddFailed : abc::Msg::PutFailed); break;
    }
    return abc::Level_Notify;
  }

  long TakeCompleted() override {
    if (Request != abc::InsertRecord && Request != abc::ChangeRecord) return FormManager::TakeCompleted();
    Update();
    if (Request == abc::ChangeRecord && !Changed()) return WindowManager::TakeCompleted();
    if (save() != abc::Level_Benign) return abc::Level_Benign;  // the form stays open
    return WindowManager::TakeCompleted();
  }

  long TakeDelete() override {
    if (Access_Env->errors().Throw(abc::Msg::ConfirmDelete) != abc::Level_Benign) return abc::RequestCancelled;
    long level = abc::Level_Notify;
    bool same = false;
    {
      EnvHold hold;
      same = storedAsStarted();
      if (same) level = Relate_Env->Delete(false);
    }
    if (!same) reportChanged();
    return level == abc::Level_Benign ? abc::RequestCompleted : abc::RequestCancelled;
  }

  long TakeWindowOpened() override {
    if (Request == abc::ChangeRecord || Request == abc::ViewRecord) {
      ButtonsEnabled = rec.ButtonGroup.HelpButton.blank() ? 0 : 1;
      // Only highlighted: the record keeps its own country and code.
      selectLocaleRow();
    } else {
      ButtonsEnabled = 1;
      selectLocaleRow();
    }
    colourTabs();
    showSequence();
    return FormManager::TakeWindowOpened();
  }

  // Each tab has its colour by its place, alternately; the selected one has
  // none of its own, black text and weight 700; the others their colour,
  // their own text colour and weight 100.
  void colourTabs() {
    long i = 0;
    for (long tab : kTabs) {
      const bool on = tab == selectedTab;
      const long own = i++ % 2 ? 0xFFFF00L : 0x808000L;
      w.set(tab, rt::PROP_Color, on ? rt::COLOR_None : own);
      w.set(tab, rt::PROP_FontColor, on ? 0L : rt::COLOR_None);
      w.set(tab, rt::PROP_FontStyle, on ? 700L : 100L);
    }
  }

  void showSequence() {
    bool other = rec.CollatingDrop.clip() == "Other";
    if (other) {
      w.UNHIDE(SequencePrompt);
      w.UNHIDE(SequenceEntry);
    } else {
      w.HIDE(SequencePrompt);
      w.HIDE(SequenceEntry);
    }
  }

  long TakeEvent() override {
    long r = FormManager::TakeEvent();
    if (w.isOpen()) {
      for (long i = 0; i < 8; ++i) {
        if (ButtonsEnabled == 1) {
          w.UNHIDE(ButtonPrompt + i);
          w.UNHIDE(ButtonEntry + i);
        } else {
          w.HIDE(ButtonPrompt + i);
          w.HIDE(ButtonEntry + i);
        }
      }
    }
    return r;
  }

  // The locale of the list's highlighted row fills the record: its country,
  // code, LCID, month names, AM and PM texts and file name. False when no
  // row is highlighted.
  bool takeLocaleRow() {
    long row = w.CHOICE(LocaleList);
    if (row < 1 || row > locales.RECORDS()) return false;
    locales.GET(row);
    rec.Country = locales.LOCALENAME;
    rec.LanguageCode = lm::canonicalLanguageCode(locales.SLANGUAGE.view());
    std::uint32_t lcid = lm::HexToNumber(locales.LOCALEID.view());
    rec.LCID = std::to_string(lcid);
    loadLocale(lcid);
    rec.EnvironmentFile = defaultFileName();
    w.DISPLAY();
    return true;
  }

  long TakeNewSelection() override {
    // The row a person highlights (arrows, typing, a click) is the locale
    // chosen: the record and the file get what the list shows chosen, not
    // only a row taken by Enter or a double click.
    if (rt::FIELD() == LocaleList) takeLocaleRow();
    if (rt::FIELD() == Sheet) {
      long choice = w.CHOICE(Sheet);
      if (choice >= 1 && choice <= 6) selectedTab = kTabs[choice - 1];
      colourTabs();
    }
    return FormManager::TakeNewSelection();
  }

  bool acceptingAll() const { return w.getLong(0, WindowManager::AcceptAllProperty) != 0; }

  void collatingChosen() {
    std::string option = rec.CollatingDrop.clip();
    if (option == "None") rec.CollatingSequence = "";
    if (option == "Windows") rec.CollatingSequence = "WINDOWS";
    if (option == "Auto" && !acceptingAll()) {
      std::string system = rt::GETINI("Intl", "sLanguage", "", rt::winIniPath());
      // Windows always answers this from the user's locale; so does a WIN.INI without it.
      if (system.empty()) system = lm::GetLocaleText(win::LOCALE_USER_DEFAULT, win::LOCALE_SABBREVLANGNAME);
      if (rt::UPPER(rec.LanguageCode.clip()) != rt::UPPER(system)) {
        long answer = rt::MESSAGE(tr("The selected langauge does not match the system language:") + " " + system +
                                      " " + tr("The resulting sequency may not be appropriate."),
                                  tr("Language Mismatch:") + " " + rec.LanguageCode.clip(), rt::ICON_Asterisk,
                                  rt::BUTTON_OK | rt::BUTTON_CANCEL, rt::BUTTON_CANCEL);
        if (answer == rt::BUTTON_CANCEL) {
          rec.CollatingDrop = "Other";
          w.SELECT(CollatingDrop);
        }
      }
      rec.CollatingSequence = LMEnv.GETCOLSEQ();
    }
    showSequence();
    w.DISPLAY(SequenceEntry);
  }

  void fillCase() {
    if (rt::MESSAGE(tr("Press YES to use API upper and lower case functions."), tr("CLACASE"), rt::ICON_Question,
                    rt::BUTTON_YES | rt::BUTTON_CANCEL) != rt::BUTTON_YES)
      return;
    rec.LowerCase = "";
    rec.UpperCase = "";
    std::size_t j = 1;
    for (int code = 32; code <= 255; ++code) {
      char c = static_cast<char>(code);
      if (!win::IsCharAlphaA(c) || !win::IsCharLowerA(c)) continue;
      if (j > rec.LowerCase.size) {
        rt::MESSAGE(tr("Subscript exceeds size of variable.") + " " + "J=" + std::to_string(j) + " Cstr1=" +
                        std::string(1, c),
                    tr("Subscript Error"), rt::ICON_None, rt::BUTTON_OK);
        break;
      }
      rec.LowerCase[j] = c;
      rec.UpperCase[j] = LMChr.UPPER(std::string(1, c))[0];
      ++j;
    }
    w.DISPLAY();
  }

  void caseMonths(rt::String<13> (&names)[12], bool upper) {
    w.UPDATE();
    for (auto& n : names) n = upper ? LMChr.UPPER(n.view()) : LMChr.PROPER(n.view());
    w.DISPLAY();
  }

  // Writes what the screen shows; asked first from the button.
  void createFile(bool ask) {
    w.UPDATE();
    if (rec.EnvironmentFile.blank()) return;
    std::string file = rec.EnvironmentFile.clip();
    if (ask && lm::ShowMessage(tr("Create Environment File:") + " " + file, tr("Create File"), 0, 0, 0, 0) !=
                   rt::BUTTON_OK)
      return;
    ENV_RECORD shown = rec;
    EnvP(shown, file);
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case LocaleList:
        if (acceptingAll()) break;
        if (!takeLocaleRow()) {
          w.SELECT(LocaleList);
          return abc::Level_Notify;
        }
        return abc::Level_Benign;
      case CollatingDrop:
        collatingChosen();
        break;
      case FILLCASE:
        fillCase();
        return abc::Level_Benign;
      case AllUpper:
        caseMonths(rec.FullMonthName, true);
        return abc::Level_Benign;
      case ProperMonths:
        caseMonths(rec.FullMonthName, false);
        return abc::Level_Benign;
      case UpperAbbrev:
        caseMonths(rec.ShortMonthName, true);
        return abc::Level_Benign;
      case ProperAbbrev:
        caseMonths(rec.ShortMonthName, false);
        return abc::Level_Benign;
      case EnvFileLookup: {
        // The dialog starts where the name is on this disk.
        std::string file = rec.EnvironmentFile.blank() ? std::string() : rt::diskPath(rec.EnvironmentFile.clip());
        if (rt::FILEDIALOG(tr("Choose a File"), rt::AnyRef(file), "All Files|*.*|Environment File (*.env)|*.env",
                           rt::FILE_LongName)) {
          std::string name = fieldName(rt::systemPath(file));
          // A name cut to the field would write some other file.
          if (name.size() > rec.EnvironmentFile.size) {
            rt::MESSAGE("The path " + name + " is too long.\r\n\r\nPlease select another file", "File Limitation");
          } else {
            rec.EnvironmentFile = name;
            w.DISPLAY(EnvFileEntry);
          }
        }
        return abc::Level_Benign;
      }
      case TranslateButtons:
        w.UPDATE();
        TranslateButtonTexts(rec);
        w.DISPLAY();
        return abc::Level_Benign;
      case TranslateErrors:
        w.UPDATE();
        TranslateErrorTexts(rec);
        w.DISPLAY();
        return abc::Level_Benign;
      case ErrorDefaults:
        w.UPDATE();
        DefaultErrorTexts(rec);
        return abc::Level_Benign;
      case MoreErrors:
        w.UPDATE();
        if (Request == abc::InsertRecord) newRecordID = rec.EnvID;
        BrowseErrors(rec.EnvID, rec.LanguageCode.clip());
        w.DISPLAY();
        return abc::Level_Benign;
      case CreateItem:
        createFile(false);
        return abc::Level_Benign;
      case CreateButton:
        createFile(true);
        return abc::Level_Benign;
      default:
        break;
    }
    return FormManager::TakeAccepted();
  }

  long Kill() override {
    long r = FormManager::Kill();
    locales.FREE();
    return r;
  }
};

}  // namespace

namespace {

// The error rows of a new record that was not saved go with it, as a deleted
// record's do: its number is given to the next new record, which would take
// them over.
void dropErrorRows(long envID) {
  if (Relate_Errors->Open() != abc::Level_Benign) return;
  ERRORS_FILE& file = *Errors;
  for (;;) {
    rt::CLEAR(file);
    file.rec.EnvID = envID;
    file.rec.ErrorNumber = std::numeric_limits<rt::LONG>::min();
    rt::SET(file.KEnvID, file.KEnvID);
    if (Access_Errors->Next() != abc::Level_Benign || file.rec.EnvID != envID || !rt::DELETE(file)) break;
  }
  Relate_Errors->Close();
}

}  // namespace

long EnvF(long request, ENV_RECORD& record) {
  EnvForm form(record);
  form.Request = request;
  long response = form.Run();
  if (response != abc::RequestCompleted && form.newRecordID) dropErrorRows(form.newRecordID);
  if (response == abc::RequestCompleted) record = form.rec;
  return response;
}

long EnvF(long request) {
  ENV_RECORD record;
  {
    EnvHold hold;
    record = Env.rec;
  }
  return EnvF(request, record);
}

}  // namespace lmev
