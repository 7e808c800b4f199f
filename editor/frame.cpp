/*
 * Starts the editor and runs its application frame. ProgramMain sets up the program-wide objects,
 * sets G_RESTART and calls RunMainFrame, which calls StartUp again for as long as G_RESTART is set
 * during a run. Each StartUp builds a MainFrame: its Init makes the working folder current, points
 * INIMgr at that folder's lmta.INI, reads the preferences, starts the translation engines, checks
 * the dictionary and binds the last language file. Once the window opens, it offers to load that
 * file. After every event, TakeEvent shows or hides menu items and toolbar buttons to match
 * LangFileLoaded, LangEditOpen, LangFileChanged, DictionaryAssigned and DictEditOpen; browses and
 * some reports run on threads of their own.
 */
#include "editor/frame.h"

#include <filesystem>

#include "editor/dictionary.h"
#include "editor/editlangfile.h"
#include "editor/langfile.h"
#include "editor/lmta.h"
#include "editor/setup.h"
#include "editor/window.h"
#include "common/engines.h"
#include "common/vxmsgs.h"
#include "platform/abc/fuzzy.h"
#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/system.h"
#include "platform/rt/thread.h"
#include "platform/win/system.h"
#include "translation/langcode.h"

namespace lmta {

// When this is blank, sameFolder is false, so only "LMTA.EXE" in the current folder can mark it as
// the working folder.
std::string ProgramFolder;

// The library registers InitDataLayer and KillDataLayer as the data-layer set-up and tear-down.
rt::Library lmtaLibrary() { return lm::ProgramLibrary("LMTA", InitDataLayer, KillDataLayer); }

namespace {

// The WIN.INI section and entry that record the working folder for starts from other folders.
constexpr const char* kWinIniSection = "VX Lingmark V5";
constexpr const char* kWinIniEntry = "LMTA5";

abc::FuzzyClass Fuzzy;
std::unique_ptr<lm::VXHooks> Hooks;

// Starts proc on a new thread; the thread's argument list is ignored.
void startOnThread(void (*proc)()) {
  rt::START([proc](const std::vector<std::string>&) { proc(); }, 25000);
}

bool sameFolder(const std::string& a, const std::string& b) {
  // The error_code overload reports a missing or unreadable path as not equivalent instead of
  // throwing.
  std::error_code ec;
  return !a.empty() && !b.empty() && std::filesystem::equivalent(rt::diskPath(a), rt::diskPath(b), ec);
}

// The working folder, made current.
void chooseWorkDir() {
  // Case order: if the current folder holds "LMTA.EXE" or is the program's folder, it becomes the
  // working folder and is recorded; otherwise the recorded folder is used; if that is blank or
  // missing, the current folder is used after a warning.
  std::string current = rt::SHORTPATH();
  if (rt::EXISTS("LMTA.EXE") || sameFolder(ProgramFolder, current)) {
    WorkDir = current;
    rt::PUTINI(kWinIniSection, kWinIniEntry, WorkDir.view(), rt::winIniPath());
    return;
  }
  WorkDir = rt::GETINI(kWinIniSection, kWinIniEntry, "", rt::winIniPath());
  if (WorkDir.blank() || !rt::EXISTS(WorkDir.clip())) {
    LMTrn.TMESSAGE(
        "The LMTA working directory could not be found.  Please run this program from its working direcotory "
        "before using it.",
        "Invalid Working Directory", rt::ICON_Exclamation);
    // Nothing is recorded for this fallback, so the next start from elsewhere warns again.
    WorkDir = current;
  }
  rt::SETPATH(WorkDir.clip());
}

// Opens the dictionary named now (22h) and closes it again; on success it is
// the assigned one and the preferences name it.
bool assignDictionary() {
  // The dictionary is opened only as a test and closed straight after; DictionaryAssigned and the
  // preference record that it opened.
  if (rt::OPEN(*DictFile, rt::access::ReadWrite | rt::access::DenyWrite)) {
    DictionaryAssigned = 1;
    INIMgr.Update("Setup", "Dict File", DictFileName.clip());
    rt::CLOSE(*DictFile);
    return true;
  }
  long code = rt::ERRORCODE();
  // These three error codes mean the file is not a dictionary; every other failure shows the
  // runtime's own error text.
  if (code == rt::err::BadFile || code == rt::err::NotOpen || code == rt::err::InvalidFile)
    LMTrn.TMESSAGE("You attempted to open a file that|is not a Dictionary file.", "Dictionary Open Error",
                   rt::ICON_Exclamation);
  else
    LMTrn.MESSAGE(rt::ERROR(), tr("Dictionary Open Error"), rt::ICON_Exclamation);
  return false;
}

// What a failed new or assigned dictionary leaves: the one assigned before.
struct DictionaryChoice {
  std::string name = DictFileName.clip();
  rt::BYTE assigned = DictionaryAssigned;
  void restore() {
    DictFileName = name;
    DictionaryAssigned = assigned;
  }
};

void newDictionary() {
  std::string file;
  std::string masks =
      tr("Dictionary files") + "|*.ldf|" + tr("TopSpeed files") + "|*.tps|" + tr("All files") + "|*.*";
  if (!rt::FILEDIALOG(tr("Dictionary Files"), rt::AnyRef(file), masks,
                      rt::FILE_Save | rt::FILE_KeepDir | rt::FILE_LongName))
    return;
  // A new dictionary replaces a file only when the user says so.
  if (rt::EXISTS(file) &&
      LMTrn.MESSAGE(LMTrn.MERGE(tr("%1 already exists.||Replace it with a new, empty dictionary?"), file),
                    tr("New Dictionary File"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO,
                    rt::BUTTON_NO) != rt::BUTTON_YES)
    return;
  // Captured after both dialogs, so cancelling either of them changes nothing.
  DictionaryChoice before;
  // DictFile is reused for the new name, so the current dictionary is closed first.
  if (DictionaryAssigned) rt::CLOSE(*DictFile);
  DictFileName = file;
  if (!rt::CREATE(*DictFile)) {
    LMTrn.STOP(tr("Error creating Dictionary file:") + " " + std::to_string(rt::ERRORCODE()));
    before.restore();
    return;
  }
  // A file that was created but cannot be opened leaves the previous dictionary assigned.
  if (!assignDictionary()) before.restore();
}

void openDictionary() {
  // No new dictionary is chosen while the dictionary browse is open.
  if (DictEditOpen) return;
  // The file is closed before the dialog opens; cancelling the dialog leaves it closed with
  // DictionaryAssigned unchanged.
  if (DictionaryAssigned) rt::CLOSE(*DictFile);
  std::string file = INIMgr.Fetch("Setup", "Dict File");
  std::string masks =
      tr("Dictionary Files") + "|*.Ldf|" + tr("TopSpeed Files") + "|*.tps|" + tr("All Files") + "|*.*";
  if (!rt::FILEDIALOG(tr("Select Dictionary File"), rt::AnyRef(file), masks, rt::FILE_KeepDir | rt::FILE_LongName))
    return;
  DictionaryChoice before;
  DictFileName = file;
  if (!assignDictionary()) before.restore();
  rt::CLOSE(*DictFile);
}

// Menu and toolbar ids count up from 1; EDITLANGFILE alone is pinned to kEditLangFileItem.
struct MainFrame : LmtaWindow {
  enum {
    FileMenu = 1, FILEPREFERENCES, PrintSetup, Exit, LangMenu, SETLANGUAGECODE, OPENLANGFILE, ABANDONLANGFILE,
    SAVELANGFILE, PRINTLANGFILE, GETSTRINGS, DictMenu, NEWDICT, ASSIGNDICT, EDITDICT, PRINTDICTFILE, EditMenu, Copy,
    Cut, Paste, WindowMenu, Tile, Cascade, Arrange, HelpMenu, HelpContents, HelpSearch, HelpHelp, HELPABOUT,
    SETUPBUTTON, SELECTLANGFILEBTN, EDITLANGFILEBTN, SAVELANGFILEBTN, PRINTLANGFILEBTN, NEWDICTFILEBTN,
    SELECTDICTFILEBTN, EDITDICTFILEBTN, PRINTDICTFILEBTN, LanguagePrompt, SETLANGUAGECODEBTN,
    EDITLANGFILE = kEditLangFileItem
  };
  // The folder current at start-up; Kill makes it current again.
  std::string startDir;
  // The 100-tick timer refreshes the status bar; of its five parts, part 2 shows the language
  // file, 3 the dictionary, 4 the date and 5 the time.
  rt::Window w{
      rt::APPLICATION("VX Pavoline")
          .at(0, 0, 480, 300)
          .center()
          .icon("BOOKS01.ICO")
          .prop(rt::PROP_WallPaper, "WALLPAPR.GIF")
          .prop(rt::PROP_Tiled, "1")
          .timer(100)
          .status({-1, 80, 80, 120, 40})
          .menubar({
              rt::MENU(FileMenu, "&File",
                       {rt::ITEM(FILEPREFERENCES, "&Preferences..."), rt::ITEM(PrintSetup, "P&rint Setup..."),
                        rt::ITEM(Exit, "E&xit")}),
              rt::MENU(LangMenu, "&Language File",
                       {rt::ITEM(SETLANGUAGECODE, "&Set Language Code"),
                        rt::ITEM(OPENLANGFILE, "&Open Language File"),
                        rt::ITEM(EDITLANGFILE, "&Edit Language File"),
                        rt::ITEM(ABANDONLANGFILE, "&Close Language File").msg("Abandon language file"),
                        rt::ITEM(SAVELANGFILE, "&Save Language File"),
                        rt::ITEM(PRINTLANGFILE, "&Print Language File"),
                        rt::ITEM(GETSTRINGS, "&Import Strings from Source File")
                            .msg("Get TranslateString() Source Strings")}),
              rt::MENU(DictMenu, "&Dictionary File",
                       {rt::ITEM(NEWDICT, "&New Dictionary File"), rt::ITEM(ASSIGNDICT, "&Open Dictionary File"),
                        rt::ITEM(EDITDICT, "&Edit Dictionary File"),
                        rt::ITEM(PRINTDICTFILE, "&Print Dictionary File")}),
              rt::MENU(EditMenu, "&Edit",
                       {rt::ITEM(Copy, "&Copy").standard(rt::STD_Copy), rt::ITEM(Cut, "Cu&t").standard(rt::STD_Cut),
                        rt::ITEM(Paste, "&Paste").standard(rt::STD_Paste)}),
              rt::MENU(WindowMenu, "&Window",
                       {rt::ITEM(Tile, "T&ile").standard(rt::STD_TileWindow),
                        rt::ITEM(Cascade, "&Cascade").standard(rt::STD_CascadeWindow),
                        rt::ITEM(Arrange, "&Arrange Icons").standard(rt::STD_ArrangeIcons)}),
              rt::MENU(HelpMenu, "&Help",
                       {rt::ITEM(HelpContents, "&Contents"), rt::ITEM(HelpSearch, "&Search for Help On..."),
                        rt::ITEM(HelpHelp, "&How to Use Help"), rt::ITEM(HELPABOUT, "&About")}),
          })
          .toolbar({
              rt::BUTTON(SETUPBUTTON, "Setup").at(2, 2, 30, 14).icon("SETUP.ICO").tip("Setup"),
              rt::BUTTON(SELECTLANGFILEBTN, "Open").at(34, 2, 26, 14).icon("OPEN.ICO").tip("Open Language File"),
              rt::BUTTON(EDITLANGFILEBTN, "Edit").at(62, 2, 26, 14).icon("EDIT.ICO").tip("Edit Language File"),
              rt::BUTTON(SAVELANGFILEBTN, "Save").at(90, 2, 26, 14).icon("SAVE.ICO").tip("Save Language File"),
              rt::BUTTON(PRINTLANGFILEBTN, "Print").at(118, 2, 30, 14).icon("PRINT.ICO").tip("Print Language File"),
              rt::BUTTON(NEWDICTFILEBTN, "New Dict").at(156, 2, 42, 14).icon("NEWDICT.ICO").tip("New Dictionary File"),
              rt::BUTTON(SELECTDICTFILEBTN, "Dictionary").at(200, 2, 50, 14).icon("OPENDICT.ICO").tip("Open Dictionary File"),
              rt::BUTTON(EDITDICTFILEBTN, "Edit Dict").at(252, 2, 46, 14).icon("EDITDICT.ICO").tip("Edit Dictionary File"),
              rt::BUTTON(PRINTDICTFILEBTN, "Print Dict").at(300, 2, 50, 14).icon("PRNTDICT.ICO").tip("Print Dictionary File"),
              rt::PROMPT(LanguagePrompt, "Language").at(384, 4),
              rt::BUTTON(SETLANGUAGECODEBTN, "Code").at(420, 2, 26, 14).icon("LANGCODE.ICO").tip("Set Language Code"),
          })};

  MainFrame() : LmtaWindow("StartUp") {}

  void title() {
    w.set(0, rt::PROP_Text, "VX Pavoline -- " + tr("Language Code:") + " " + G_SLANGUAGE.clip());
  }

  long Init() override {
    // Recorded here and cleared again in Kill.
    FrameThread = rt::THREAD();
    rt::SYSTEM.set(rt::PROP_Icon, "~BOOKS01.ICO");
    startDir = rt::SHORTPATH();
    WorkDir = startDir;
    chooseWorkDir();
    // The preferences name the locale the objects below are bound to.
    WorkDir = rt::SHORTPATH();
    // The language-file dialog makes other folders current: the preferences
    // stay in the working folder's lmta.INI all the same.
    // A restart runs this again while the window that asked for it may still be
    // saving its position under this name on its own thread: the name is kept
    // as it is when it is the same.
    if (std::string ini = rt::joinPath(WorkDir.clip(), "lmta.INI"); INIMgr.FileName != ini) INIMgr.FileName = ini;
    ReadPreferences();
    // The interface in the user's language, when its file is there.
    const lm::ProgramEngines engines{LMTrn, LMPic, LMEnv, lmta::Translator, GlobalErrors, Hooks};
    // The engines are started only after ReadPreferences, because they take G_LOCALE and G_VXTALF
    // from it.
    engines.start({G_LOCALE, 2, 42, "$"}, G_VXTALF.clip(), [] {
      LMInit.INIT(LMTrn, LMPic);
      LMInit.SELECTLANGUAGE();
    });

    // Only checks whether the named dictionary opens, to set DictionaryAssigned; the file is left
    // closed.
    DictFileName = INIMgr.Fetch("Setup", "Dict File");
    if (!DictFileName.blank()) {
      rt::CLOSE(*DictFile);
      DictionaryAssigned = rt::OPEN(*DictFile, rt::access::ReadWrite | rt::access::DenyNone) ? 1 : 0;
      rt::CLOSE(*DictFile);
    }
    LastFile = INIMgr.Fetch("Setup", "LastFile");
    // A LastType of 0 means no file was recorded; any value other than TypeLayout binds the string
    // layout.
    LastType = static_cast<rt::BYTE>(std::atoi(INIMgr.Fetch("Setup", "LastType", "0").c_str()));
    if (!LastFile.blank() && LastType != 0) {
      LangFile.bind(LastType == TypeLayout ? TypeLayout : StringLayout, LastFile.clip());
      // LoadLastOption is read only when there is a file to offer.
      LoadLastOption = LoadLastValue(INIMgr.Fetch("Setup", "Load Last Translation", "ASK"));
    }
    if (long r = openWindow(w)) return r;
    title();
    return abc::Level_Benign;
  }

  // As the file chosen from the menu opens, so that a file that is no longer
  // a language file is said to be one the same way.
  void loadLastFile() { OpenLangFileNamed(LastFile.clip()); }

  long TakeWindowEvent() override {
    switch (rt::EVENT()) {
      case rt::EVENT_OpenWindow: {
        About();
        // A missing preference falls back to "enu" before it is made canonical.
        G_SLANGUAGE = lm::canonicalLanguageCode(INIMgr.Fetch("Setup", "sLanguage", "enu"));
        std::string option = LoadLastOption.clip();
        bool there = LangFile.bound() && !LastFile.blank() && rt::EXISTS(LastFile.clip());
        // ALWAYS loads without asking, ASK asks with Yes as the default, and any other value loads
        // nothing.
        if (there && option == "ALWAYS") {
          loadLastFile();
        } else if (there && option == "ASK") {
          long answer = LMTrn.MESSAGE(tr("Would you like to load the last file you were editing?") + "||" +
                                          tr("Last File:") + " " + LastFile.clip(),
                                      tr("Last File"), rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO,
                                      rt::BUTTON_YES);
          if (answer == rt::BUTTON_YES) loadLastFile();
        }
        break;
      }
      // Refreshes status parts 4 and 5 on each timer tick.
      case rt::EVENT_Timer:
        w.set(0, rt::PROP_StatusText, LMPic.GETLONGDATE(rt::TODAY()), 4);
        w.set(0, rt::PROP_StatusText, rt::FORMAT(rt::CLOCK(), "@t7"), 5);
        break;
      case rt::EVENT_CloseWindow:
        if (LangFileLoaded && LangFileChanged &&
            LMTrn.TMESSAGE("Save Changes to Language File?", "File Changed", rt::ICON_Question,
                           rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES) == rt::BUTTON_YES &&
            !SaveLangFile())
          return abc::Level_Notify;  // the entries are kept: a save that failed loses nothing
        // Reached once the save question is settled: the language file counts as unloaded, and the
        // dictionary is closed and unassigned.
        LangFileLoaded = 0;
        if (DictionaryAssigned) {
          rt::CLOSE(*DictFile);
          DictionaryAssigned = 0;
        }
        break;
      default:
        break;
    }
    return WindowManager::TakeWindowEvent();
  }

  void show(long feq, bool visible) {
    if (visible)
      w.UNHIDE(feq);
    else
      w.HIDE(feq);
  }

  // The controls are recomputed only while the frame window is open, after the base handler has
  // run.
  long TakeEvent() override {
    long r = WindowManager::TakeEvent();
    if (!window || !window->isOpen()) return r;
    title();
    for (long feq : {Copy, Cut, Paste}) show(feq, true);
    if (LangFileLoaded) {
      bool browsing = LangEditOpen == 1;
      // While the language-file browse is open, editing, closing and importing are hidden, so a
      // second browse cannot be started from here.
      for (long feq : {EDITLANGFILE, ABANDONLANGFILE, GETSTRINGS, EDITLANGFILEBTN}) show(feq, !browsing);
      // Save appears in the menu only when there are unsaved changes and the browse is closed.
      show(SAVELANGFILE, !browsing && LangFileChanged == 1);
      for (long feq : {OPENLANGFILE, SELECTLANGFILEBTN, SAVELANGFILEBTN}) show(feq, false);
      for (long feq : {PRINTLANGFILE, PRINTLANGFILEBTN}) show(feq, true);
      w.set(0, rt::PROP_StatusText,
            rt::UPPER(lm::FileNamePart(LangFile.name())) + (LangFileReadOnly() ? " " + tr("(read-only)") : ""), 2);
    } else {
      for (long feq : {SAVELANGFILE, ABANDONLANGFILE, EDITLANGFILE, GETSTRINGS, PRINTLANGFILE, PRINTLANGFILEBTN,
                       SAVELANGFILEBTN, EDITLANGFILEBTN})
        show(feq, false);
      for (long feq : {OPENLANGFILE, SELECTLANGFILEBTN}) show(feq, true);
      w.set(0, rt::PROP_StatusText, tr("No Language File Loaded"), 2);
    }
    w.set(0, rt::PROP_StatusText, LMPic.GETLONGDATE(rt::TODAY()), 4);
    // While the dictionary browse is open, the items that edit, replace or create a dictionary,
    // and the language code, are hidden.
    if (DictionaryAssigned) {
      bool browsing = DictEditOpen == 1;
      for (long feq : {EDITDICT, ASSIGNDICT, NEWDICT, SETLANGUAGECODE, EDITDICTFILEBTN, SELECTDICTFILEBTN,
                       NEWDICTFILEBTN})
        show(feq, !browsing);
      for (long feq : {PRINTDICTFILE, PRINTDICTFILEBTN}) show(feq, true);
      w.set(0, rt::PROP_StatusText, rt::UPPER(lm::FileNamePart(DictFileName.clip())), 3);
    } else {
      for (long feq : {EDITDICT, PRINTDICTFILE, EDITDICTFILEBTN, PRINTDICTFILEBTN}) show(feq, false);
      for (long feq : {ASSIGNDICT, NEWDICT, SELECTDICTFILEBTN, NEWDICTFILEBTN}) show(feq, true);
      w.set(0, rt::PROP_StatusText, tr("No Dictionary Assigned"), 3);
    }
    return r;
  }

  void closeLangFile() {
    // Closing is refused while the browse is open; with unsaved changes, the user must confirm
    // that they are abandoned.
    if (LangEditOpen) return;
    if (LangFileChanged &&
        LMTrn.TMESSAGE("Data has changed. Are you sure that you|wish to abandon changes?", "Confirmation Required",
                       rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO) != rt::BUTTON_YES)
      return;
    CloseLangFile();
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case FILEPREFERENCES:
      case SETUPBUTTON:
        startOnThread(UT_Setup);
        break;
      case PrintSetup:
        rt::PRINTERDIALOG();
        break;
      case Exit:
        rt::POST(rt::EVENT_CloseWindow);
        break;
      case SETLANGUAGECODE:
      case SETLANGUAGECODEBTN:
        SetLanguageCode();
        break;
      case OPENLANGFILE:
      case SELECTLANGFILEBTN:
        OpenLangFile();
        break;
      case EDITLANGFILE:
      case EDITLANGFILEBTN:
        // Checked again here, so at most one language-file browse thread is started.
        if (LangFileLoaded && !LangEditOpen) startOnThread(EditLangFile);
        break;
      case ABANDONLANGFILE:
        closeLangFile();
        break;
      case SAVELANGFILE:
      case SAVELANGFILEBTN:
        SaveLangFile();
        break;
      // The menu item prints on the frame's thread; the toolbar button prints on a thread of its
      // own.
      case PRINTLANGFILE:
        LanguageFilePrint();
        break;
      case PRINTLANGFILEBTN:
        startOnThread([] { LanguageFilePrint(); });
        break;
      case GETSTRINGS:
        // The import runs only when MayChangeLangFile allows it.
        if (MayChangeLangFile()) lmta_ImportTranslateString();
        break;
      case NEWDICT:
      case NEWDICTFILEBTN:
        newDictionary();
        break;
      case ASSIGNDICT:
      case SELECTDICTFILEBTN:
        openDictionary();
        break;
      case EDITDICT:
      case EDITDICTFILEBTN:
        startOnThread(lmta_DictionaryBrowse);
        break;
      case PRINTDICTFILE:
        lmta_DictionaryReport();
        break;
      case PRINTDICTFILEBTN:
        startOnThread(lmta_DictionaryReport);
        break;
      case HelpContents:
        rt::HELP(kHelpFile, "Contents");
        break;
      case HelpSearch:
        rt::HELP(kHelpFile, "Search");
        break;
      case HelpHelp:
        rt::HELP(kHelpFile, "How to Use Help");
        break;
      case HELPABOUT:
        About();
        break;
      default:
        return WindowManager::TakeAccepted();
    }
    return abc::Level_Benign;
  }

  // Clean-up runs only when the base Kill succeeds: the start-up folder is made current again,
  // LMInit is ended and FrameThread is cleared.
  long Kill() override {
    long r = LmtaWindow::Kill();
    if (r != abc::Level_Benign) return r;
    rt::SETPATH(startDir);
    LMInit.KILL();
    FrameThread = 0;
    return r;
  }
};

}  // namespace

void StartUp() {
  MainFrame frame;
  frame.Run();
}

void RunMainFrame() {
  while (G_RESTART != 0) {
    // The flag is cleared before each run, so the frame runs again only when something sets it
    // during that run.
    G_RESTART = 0;
    StartUp();
  }
}

int ProgramMain() {
  rt::HELP(kHelpFile);
  GlobalErrors.Init(1);
  Translator.Init();
  Fuzzy.Init();
  Fuzzy.SetOption(1, 1);
  Fuzzy.SetOption(2, 0);
  // A bare file name at first; each frame start replaces it with the full path in the working
  // folder.
  INIMgr.Init("lmta.INI");
  setDataErrors(&GlobalErrors);
  InitDataLayer();
  // Full-window drag is a setting of the whole desktop: asked about, never changed.
  win::BOOL drag = 0;
  win::SystemParametersInfoA(win::SPI_GETDRAGFULLWINDOWS, 0, &drag, 0);
  // Set so the loop in RunMainFrame runs at least once.
  G_RESTART = 1;
  RunMainFrame();
  // After the last frame run, the preferences are written and the dictionary is closed, and then
  // the program-wide objects are ended.
  INIMgr.Update();
  if (DictionaryAssigned) rt::CLOSE(*DictFile);
  INIMgr.Kill();
  Fuzzy.Kill();
  Translator.Kill();
  LMTrn.UNSETHOOKS(0);
  Hooks.reset();
  return 0;
}

}  // namespace lmta
