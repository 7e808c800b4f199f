/*
 * Keeps the [Setup] preferences in INIMgr and hosts the small windows around them: the set-up
 * window, the data-path form on the control record, the dictionary dialogs and the splash window.
 * The set-up window reloads the preferences in Init and saves them on OK, then sets G_RESTART for
 * the frame's loop. StoredDataPath and CtlF both read the first stored CTL record after CLEAR and
 * SET, so they see the file and not a stale buffer. The dictionary dialogs close DictFile, make
 * the dictionary's folder current for the dialog and restore the previous folder before they
 * return.
 */
#include "envutil/setup.h"

#include <cstdlib>
#include <utility>

#include "envutil/envdata.h"
#include "envutil/frame.h"
#include "envutil/lmev.h"
#include "common/setupwindow.h"
#include "common/vxmsgs.h"
#include "platform/abc/form.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/win/shell.h"
#include "translation/vxwindowmanager.h"

namespace lmev {

namespace {

// Reads an entry of the [Setup] section, with deflt as the default value, so each preference has a
// fallback when its entry is absent.
std::string fetch(const char* entry, const std::string& deflt) { return INIMgr.Fetch("Setup", entry, deflt); }
void update(const char* entry, const std::string& value) { INIMgr.Update("Setup", entry, value); }
// Passes a dialog string through the window translator, so captions, masks and messages follow the
// loaded interface language.
std::string tr(std::string_view text) { return Translator.TranslateString(text); }

// The frame's thread: thread 1 in the program.
long frameThread() { return FrameThread ? FrameThread.load() : 1; }

// True when the dictionary named now opens (and it is left as it was).
bool dictionaryOpens() {
  // A blank dictionary name counts as not opening, and no file is touched.
  if (G_DICTFILE.blank()) return false;
  // A dictionary that is already open counts as opening and stays open.
  if (DictFile->isOpen()) return true;
  rt::ErrorKept keep;
  // The file is opened read-only with DenyNone only to test it. A missing or refused file gives
  // false.
  if (!rt::EXISTS(G_DICTFILE.clip()) || !rt::OPEN(*DictFile, rt::access::ReadOnly | rt::access::DenyNone))
    return false;
  // Closed again, so a dictionary that was closed before the probe stays closed.
  rt::CLOSE(*DictFile);
  return true;
}

}  // namespace

// Gives "" when the CTL relation does not open or the file holds no record. Otherwise it gives the
// first record's PATHTOFILES, clipped, and closes the relation again.
std::string StoredDataPath() {
  if (Relate_CTL->Open() != abc::Level_Benign) return {};
  // The caller's buffer is copied here and restored below, so reading the stored record leaves the
  // current CTL record unchanged.
  lm::CTL_RECORD kept = CTL->rec;
  rt::CLEAR(*CTL);
  // CLEAR followed by SET puts the file at its start, so the Next below fetches the first stored
  // record.
  rt::SET(*CTL);
  std::string path = Access_CTL->Next() == abc::Level_Benign ? CTL->rec.PATHTOFILES.clip() : std::string();
  CTL->rec = kept;
  Relate_CTL->Close();
  return path;
}

// Assumes StartPath is already set, because the defaults for LmsmLF and DictFile are built from
// it.
void GetSetupPreferences() {
  G_USERLANGUAGE = fetch("UserLanguage", "enu");
  // The text is parsed as base-10. Non-numeric text such as "x" gives 0, like the default.
  G_LOCALE = static_cast<rt::ULONG>(std::strtoul(fetch("Locale", "0").c_str(), nullptr, 10));
  G_SLANGUAGE = fetch("sLanguage", "enu");
  // std::atoi on non-numeric text gives 0, which turns hot-key extraction off.
  G_EXTRACTHOTKEYS = static_cast<rt::BYTE>(std::atoi(fetch("Hot Keys", "1").c_str()));
  G_LTFEXT = fetch("LtfExt", "Typ");
  G_LMSMLF = fetch("LmsmLF", lm::PathJoin(StartPath, "en_LMSM.ltf"));
  G_DICTFILE = fetch("DictFile", lm::PathJoin(StartPath, "DictFile.ldf"));
  // The names come from the stored record, whatever this thread's buffer holds.
  std::string data = StoredDataPath();
  // With no stored path the data files sit in StartPath. A stored "D:\Data\", for example, gives
  // ENVFILENAME as PathJoin("D:\Data\", "Env.tps").
  if (data.empty()) data = StartPath;
  ENVFILENAME = lm::PathJoin(data, "Env.tps");
  CODESFILENAME = lm::PathJoin(data, "Codes.tps");
  SOURCEFILENAME = lm::PathJoin(data, "TextFile.tlf");
  ERRORSFILENAME = lm::PathJoin(data, "Errors.tps");
  // Refreshed on every read, so DictionaryOpen follows the dictionary currently named.
  DictionaryOpen = dictionaryOpens() ? 1 : 0;
}

// sLanguage is never written back. Locale and LmsmLF are written only after the language defaults
// have been applied, so the INI file holds the values that are in effect.
void SaveSetupPreferences() {
  update("UserLanguage", G_USERLANGUAGE.clip());
  update("DictFile", G_DICTFILE.clip());
  // When UserLanguageDefaults yields nothing for the language, G_LMSMLF and G_LOCALE keep their
  // current values and are written as they are.
  if (auto l = lm::UserLanguageDefaults(G_USERLANGUAGE.clip(), StartPath, "_LMSM.LTF")) {
    G_LMSMLF = l->interfaceFile;
    G_LOCALE = l->locale;
  }
  update("Locale", std::to_string(G_LOCALE));
  update("LmsmLF", G_LMSMLF.clip());
  // std::to_string promotes the BYTE to an integer, so the entry holds "1" or "0" rather than a
  // raw character.
  update("Hot Keys", std::to_string(G_EXTRACTHOTKEYS));
  update("LtfExt", G_LTFEXT.clip());
}

// ---- the set-up window ----

namespace {

// The set-up dialog. A tree on the left picks the sheet's page, and the entries and the language
// page are bound straight to the G_ preferences and to restart.
struct SetupWindow : lm::VXSTRWINDOWMANAGER {
  // Control ids, numbered from 1. LanguagePage receives its ids in the order listed here.
  enum {
    TreeList = 1, Sheet, TitleTab, LanguageTab, OptionsTab, DictionaryTab, TitleText, WebLink, MailLink,
    LanguageText, UserLanguageOpt, EnuRadio, EngRadio, FraRadio, DeuRadio, OthRadio, FILEGRP, FilePrompt,
    LmsmlfEntry, LOOKUPFILE, RestartCheck, OptionsText, ExtPrompt, ExtEntry, DictText, DictPrompt, DictEntry,
    SELECTDCTBTN, Ok, Cancel
  };
  lm::SetupTree tree;  // level 1: the root, 2: a page under it
  // G_USERLANGUAGE as loaded in Init. On OK it is compared with the new language to decide whether
  // to restart.
  rt::String<20> languageAtInit;
  // Passed to LanguagePage together with RestartCheck. On OK, only the value 1 counts as asking
  // for a restart.
  rt::BYTE restart = 0;
  // The tree rows 1 to 4 match the sheet's tabs in order: Setup, Language, Processing Options and
  // Dictionary File.
  rt::Window w{
      rt::WINDOW("VX Environment Utility Setup")
          .at(0, 0, 330, 190)
          .center()
          .icon("ENV.ICO")
          .controls({
              tree.list(TreeList, "250LT"),
              rt::SHEET(Sheet,
                        {
                            rt::TAB(TitleTab, "Setup",
                                    {rt::STRING(TitleText, "VX Environment Utility").at(110, 30),
                                     rt::BUTTON(WebLink, "www.vemranox.example").at(110, 60, 120, 12),
                                     rt::BUTTON(MailLink, "support@vemranox.example").at(110, 76, 120, 12)}),
                            lm::LanguagePage({LanguageTab, LanguageText, UserLanguageOpt, EnuRadio, EngRadio,
                                              FraRadio, DeuRadio, OthRadio, FILEGRP, FilePrompt, LmsmlfEntry,
                                              LOOKUPFILE, RestartCheck},
                                             G_USERLANGUAGE, G_LMSMLF, "@s255", restart),
                            rt::TAB(OptionsTab, "Processing Options",
                                    {rt::PROMPT(OptionsText,
                                                "Enter the prefered file extension when opening language files.  "
                                                "The default extension is \"Typ\".")
                                         .at(104, 24, 216, 20),
                                     rt::PROMPT(ExtPrompt, "Language File Ext:").at(104, 56),
                                     rt::ENTRY(ExtEntry, "@s3").at(180, 56, 30).use(G_LTFEXT)}),
                            rt::TAB(DictionaryTab, "Dictionary File",
                                    {rt::PROMPT(DictText,
                                                "Enter the path to the default dictionary.  Note that VX Lingmark "
                                                "uses an extension of LDF for dictionary files.")
                                         .at(104, 24, 216, 20),
                                     rt::PROMPT(DictPrompt, "&Dictionary &File:").at(104, 56),
                                     rt::ENTRY(DictEntry, "@s255").at(104, 68, 190).use(G_DICTFILE),
                                     rt::BUTTON(SELECTDCTBTN, "...").at(298, 67, 14, 12)}),
                        })
                  .at(98, 4, 228, 160),
              rt::BUTTON(Ok, "OK").at(220, 170, 50, 14).isDefault(),
              rt::BUTTON(Cancel, "Cancel").at(274, 170, 50, 14),
          })};

  // Reloads the preferences before the base Init, so the window always shows what the INI file
  // holds. It returns early, before Open, when the base Init fails or other windows are open.
  long Init() override {
    GlobalErrors.SetProcedureName("UT:Setup");
    GetSetupPreferences();
    languageAtInit = G_USERLANGUAGE;
    if (long r = WindowManager::Init()) return r;
    Errors = &GlobalErrors;
    AddItem(lmev::Translator);
    // Refusing here, before Open, leaves Opened false, so Kill does not save a window position.
    if (lm::OtherWindowsOpen(frameThread())) {
      rt::MESSAGE("Please close all other active windows before calling this procedure", "Other Windows Open",
                  rt::ICON_Asterisk);
      return abc::Level_Notify;
    }
    // Each pair is a row text and its level: one root row with three pages under it.
    tree.fill({{"Setup", 1}, {"Language", 2}, {"Processing Options", 2}, {"Dictionary File", 2}});
    Open(w);
    // Restores the window's saved position from the "UT:Setup" section; Kill writes it back.
    INIMgr.Fetch("UT:Setup", w);
    // Keeps the extension non-blank, so the file masks built in lookupFile never read "*.".
    if (G_LTFEXT.blank()) G_LTFEXT = "Typ";
    w.SELECT(TreeList, 1);
    // Posting NewSelection makes TakeNewSelection show page 1, by the same path a click on the
    // tree takes.
    rt::POST(rt::EVENT_NewSelection, TreeList);
    return abc::Level_Benign;
  }

  // After every event the file group is shown only while the language is exactly "OTH". The
  // comparison is case-sensitive, so "oth" hides the group.
  long TakeEvent() override {
    long r = WindowManager::TakeEvent();
    if (window && window->isOpen()) {
      // The group with what it holds: the file entry belongs to "Other" only.
      if (G_USERLANGUAGE.clip() == "OTH")
        w.UNHIDE(FILEGRP, LOOKUPFILE);
      else
        w.HIDE(FILEGRP, LOOKUPFILE);
    }
    return r;
  }

  // Tree row n selects sheet tab n: row 2, for example, shows the Language page. A row outside 1
  // to 4 leaves the sheet as it is.
  long TakeNewSelection() override {
    if (rt::FIELD() == TreeList) {
      long row = w.CHOICE(TreeList);
      if (row >= 1 && row <= 4) w.SELECT(Sheet, row);
    }
    return WindowManager::TakeNewSelection();
  }

  // With G_LTFEXT "Typ" the dialog starts at "*.Typ", and its first mask is the translated
  // "Language Files" followed by "|*.Typ". Cancelling the dialog changes nothing.
  void lookupFile() {
    std::string ext = G_LTFEXT.clip();
    std::string file = "*." + ext;
    std::string masks = tr("Language Files") + "|*." + ext + "|" + tr("TopSpeed") + "|*.tps|" + tr("All") + "|*.*";
    if (rt::FILEDIALOG(tr("Translation File"), rt::AnyRef(file), masks, rt::FILE_LongName | rt::FILE_KeepDir)) {
      // The interface file the frame loads at its next start.
      G_LMSMLF = file;
      w.DISPLAY();
    }
  }

  // Each case handled here returns Level_Benign itself. Every other control goes to the base
  // class.
  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case WebLink:
        win::ShellExecuteA(0, "open", "https://www.vemranox.example/", nullptr, nullptr, win::SW_SHOWNORMAL);
        return abc::Level_Benign;
      case MailLink:
        win::ShellExecuteA(0, "open", "mailto:support@vemranox.example", nullptr, nullptr, win::SW_SHOWNORMAL);
        return abc::Level_Benign;
      case LOOKUPFILE:
        lookupFile();
        return abc::Level_Benign;
      // Yes creates a new file through a save dialog (create 1), and No opens an existing one. The
      // entry is redisplayed only when a file ended up open.
      case SELECTDCTBTN: {
        long answer = rt::MESSAGE(tr("Create a new dictioary file?"), tr("Create File"), rt::ICON_Asterisk,
                                  rt::BUTTON_YES | rt::BUTTON_NO);
        if (OpenOrCreateDictFile(1, G_DICTFILE, answer == rt::BUTTON_YES ? 1 : 0)) w.DISPLAY(DictEntry);
        return abc::Level_Benign;
      }
      // UPDATE copies the controls into their bound variables first, so SaveSetupPreferences
      // writes the edits and the restart check sees the tick.
      case Ok: {
        w.UPDATE();
        SaveSetupPreferences();
        // Gets the tick, the new and the original language and the frame's thread, and sets
        // G_RESTART from them.
        lm::RestartFrameForLanguage(G_RESTART, restart == 1, G_USERLANGUAGE.clip(), languageAtInit.clip(),
                                    frameThread());
        rt::POST(rt::EVENT_CloseWindow);
        return abc::Level_Benign;
      }
      case Cancel:
        // Cleared so that the frame's loop in ProgramMain does not start the frame again.
        G_RESTART = 0;
        rt::POST(rt::EVENT_CloseWindow);
        return abc::Level_Benign;
      default:
        return WindowManager::TakeAccepted();
    }
  }

  // Stops early when the base Kill fails. The position is saved only when the window was opened,
  // which is not the case after a refusal in Init.
  long Kill() override {
    if (long r = WindowManager::Kill()) return r;
    if (Opened) INIMgr.Update("UT:Setup", w);
    GlobalErrors.SetProcedureName();
    return abc::Level_Benign;
  }
};

}  // namespace

// Runs the set-up window to its end on the calling thread. The window object lives only for this
// call.
void UT_Setup() {
  SetupWindow p;
  p.Run();
}

// ---- the data-path form ----

namespace {

// A form over the single CTL record. Its entry edits CTL's buffer directly, and Access_CTL writes
// the record through FormManager.
struct CtlForm : abc::FormManager {
  enum { PathPrompt = 1, PathEntry, LookupBtn, OkBtn, CancelBtn };
  // A reference to CTL's buffer, so the entry and the file share one record.
  lm::CTL_RECORD& rec = CTL->rec;
  rt::Window w{rt::WINDOW("VX Environment Utility Data Path")
                   .at(0, 0, 260, 60)
                   .center()
                   .controls({
                       rt::PROMPT(PathPrompt, "&Path To Data:").at(8, 10),
                       rt::ENTRY(PathEntry, "@s52").at(64, 10, 166).use(rec.PATHTOFILES).tip(
                           "Path resource app data files."),
                       rt::BUTTON(LookupBtn, "...").at(234, 9, 14, 12),
                       rt::BUTTON(OkBtn, "OK").at(146, 38, 50, 14).isDefault(),
                       rt::BUTTON(CancelBtn, "&Cancel").at(200, 38, 50, 14),
                   })};

  // Wires the form to its window, to the CTL file and relation, and to the OK and Cancel ids, the
  // error manager, the INI manager and the translator, ahead of Run.
  CtlForm() {
    FormWindow = &w;
    UpdateFile = &*Access_CTL;
    Primary = &*Relate_CTL;
    OkControl = OkBtn;
    CancelControl = CancelBtn;
    ProcedureName = "CtlF";
    Errors = &GlobalErrors;
    Ini = &INIMgr;
    Translator = &lmev::Translator;
  }

  // Builds the default from the current folder: "C:\LMEV" becomes "C:\LMEV\data\". A result longer
  // than the field is skipped, and the field is left as it was.
  void PrimeFields() override {
    std::string folder = lm::PathJoin(rt::SHORTPATH(), "data");
    lm::SetTrailingSlash(folder, 1);
    if (folder.size() <= rec.PATHTOFILES.size) rec.PATHTOFILES = folder;
  }

  // Only the "..." button is handled here. Every other control goes to FormManager.
  long TakeAccepted() override {
    if (rt::FIELD() != LookupBtn) return FormManager::TakeAccepted();
    // The dialog starts where the path is on this disk.
    std::string folder = rec.PATHTOFILES.blank() ? std::string() : rt::diskPath(rec.PATHTOFILES.clip());
    if (rt::FILEDIALOG(std::nullopt, rt::AnyRef(folder), "All Files|*.*",
                       rt::FILE_Directory | rt::FILE_LongName | rt::FILE_KeepDir)) {
      // The chosen folder is shortened first. The result is rejected with a message when it is
      // still longer than PATHTOFILES.
      std::string path = rt::SHORTPATH(folder);
      if (path.size() > rec.PATHTOFILES.size) {
        rt::MESSAGE("The path " + path + " is too long.\r\n\r\nPlease select another directory", "File Limitation");
      } else {
        rec.PATHTOFILES = path;
        w.DISPLAY(PathEntry);
      }
    }
    return abc::Level_Benign;
  }
};

}  // namespace

// For ChangeRecord the first stored record is loaded into the buffer. When the file holds none, as
// on a first run, the request becomes InsertRecord so the form creates it.
long CtlF(long request) {
  // A change edits the stored record, whatever this thread's buffer holds.
  bool opened = Relate_CTL->Open() == abc::Level_Benign;
  if (opened && request == abc::ChangeRecord) {
    rt::CLEAR(*CTL);
    rt::SET(*CTL);
    if (Access_CTL->Next() != abc::Level_Benign) request = abc::InsertRecord;
  }
  CtlForm form;
  form.Request = request;
  long response = form.Run();
  // The relation is closed only when this call opened it.
  if (opened) Relate_CTL->Close();
  return response;
}

// ---- the dictionary dialogs ----

void OpenDictionaryFile() {
  // The dictionary counts as closed from here on, so a cancelled or failed dialog leaves
  // DictionaryOpen at 0.
  DictionaryOpen = 0;
  rt::CLOSE(*DictFile);
  // The current folder is remembered and set back after the loop, on every way out.
  std::string remembered = rt::SHORTPATH();
  rt::SETPATH(lm::DirectoryPart(G_DICTFILE.clip()));
  std::string file = lm::FileNamePart(G_DICTFILE.clip());
  const std::string masks = tr("Dictionary File") + "|*.ldf|TopSpeed|*.tps|" + tr("All") + "|*.*";
  bool opened = false;
  // Each chosen file becomes G_DICTFILE before the open. Retry after a failure shows the dialog
  // again, and Cancel in either the message or the dialog ends the loop.
  while (rt::FILEDIALOG(tr("Open Dictionary File"), rt::AnyRef(file), masks, rt::FILE_LongName | rt::FILE_KeepDir)) {
    rt::CLOSE(*DictFile);
    G_DICTFILE = file;
    if (rt::OPEN(*DictFile, rt::access::ReadWrite | rt::access::DenyNone)) {
      opened = true;
      break;
    }
    long answer = rt::MESSAGE(tr("An error occured opening this file") + "|| " + std::to_string(rt::ERRORCODE()) +
                                  " " + rt::CLIP(rt::ERROR()),
                              tr("File Open Error"), rt::ICON_Exclamation, rt::BUTTON_RETRY | rt::BUTTON_CANCEL,
                              rt::BUTTON_RETRY);
    if (answer != rt::BUTTON_RETRY) break;
  }
  rt::SETPATH(remembered);
  // Only a successful open is recorded, in both [Setup] DictFile and [DictFile] Path. After a
  // failure G_DICTFILE still holds the last name tried.
  if (opened) {
    DictionaryOpen = 1;
    update("DictFile", G_DICTFILE.clip());
    INIMgr.Update("DictFile", "Path", G_DICTFILE.clip());
  }
}

rt::BYTE OpenOrCreateDictFile(rt::BYTE fileKind, rt::String<255>& fileName, rt::BYTE create, rt::BYTE* opened) {
  std::string remembered = rt::SHORTPATH();
  // When create is 1 a save-style dialog is used; otherwise the dialog opens a file.
  long flags = create == 1 ? (rt::FILE_Save | rt::FILE_LongName) : rt::FILE_LongName;
  std::string title = tr(create == 1 ? "Create File" : "Open File");
  std::string file, masks;
  // Only kind 1 gets a starting pattern and masks. Any other kind starts with both empty.
  if (fileKind == 1) {
    file = "*.ldf";
    masks = tr("DCT File") + "|*.ldf|TopSpeed File|*.tps|" + tr("All") + "|*.*";
  }
  rt::CLOSE(*DictFile);
  rt::SETPATH(lm::DirectoryPart(fileName.clip()));
  rt::BYTE result = 0;
  // Shows the error text and file name and gives true when the user picks Retry.
  auto retry = [&] {
    return rt::MESSAGE(LMTrn.MERGE("Error: %1", rt::CLIP(rt::ERROR()) + "|" + fileName.clip()), tr("File Error"),
                       rt::ICON_Exclamation, rt::BUTTON_RETRY | rt::BUTTON_CANCEL, rt::BUTTON_RETRY) ==
           rt::BUTTON_RETRY;
  };
  // Each choice sets both fileName and G_DICTFILE before the create or the open. A failed CREATE
  // asks to retry without trying the open.
  while (rt::FILEDIALOG(title, rt::AnyRef(file), masks, flags)) {
    fileName = file;
    G_DICTFILE = fileName;  // the dictionary's name variable
    if (create == 1 && !rt::CREATE(*DictFile)) {
      if (!retry()) break;
      continue;
    }
    if (rt::OPEN(*DictFile, rt::access::ReadWrite | rt::access::DenyNone)) {
      result = 1;
      break;
    }
    if (!retry()) break;
  }
  if (opened) *opened = result;
  // DictionaryOpen is set on success only and is never cleared here.
  if (result) DictionaryOpen = 1;
  rt::SETPATH(remembered);
  return result;
}

// ---- the splash window ----

void Splash() {
  enum { TITLE = 1, VERSION, MAKER, IMAGE1 };
  struct SplashWindow : lm::VXSTRWINDOWMANAGER {
    rt::Window w{rt::WINDOW("")
                     .at(0, 0, 200, 100)
                     .center()
                     .timer(800)
                     .controls({
                         rt::IMAGE(IMAGE1, "VEMRANOX.JPG").at(4, 4, 60, 60),
                         rt::STRING(TITLE, "LM Environment Utility").at(70, 10),
                         rt::STRING(VERSION, "").at(70, 30),
                         rt::STRING(MAKER, "Vemranox").at(70, 50),
                     })};
    long Init() override {
      GlobalErrors.SetProcedureName("Splash");
      rt::setProcedureName("Splash");
      if (long r = WindowManager::Init()) return r;
      AddItem(lmev::Translator);
      Open(w);
      // Set after Open, once the control exists, to the translated "Version:" label and the
      // version text.
      w.set(VERSION, rt::PROP_Text, tr("Version:") + " 6.30  0001");
      return abc::Level_Benign;
    }
    long TakeWindowEvent() override {
      // The timer or a loss of focus posts CloseWindow, so any click elsewhere closes the splash
      // window early.
      if (rt::EVENT() == rt::EVENT_Timer || rt::EVENT() == rt::EVENT_LoseFocus) rt::POST(rt::EVENT_CloseWindow);
      return WindowManager::TakeWindowEvent();
    }
    // The procedure name is cleared even when the base Kill fails.
    long Kill() override {
      long r = WindowManager::Kill();
      GlobalErrors.SetProcedureName();
      return r;
    }
  };
  SplashWindow p;
  p.Run();
}

}  // namespace lmev
