/*
 * Starts the program and runs its main application frame. ProgramMain sets up the shared managers
 * and the data layer. RunMainFrame then builds and runs a MainFrame, and builds it again each time
 * a run ends with G_RESTART set. MainFrame's Init creates the control record and data folder on a
 * first run, points the INI manager at the per-user folder, starts the translation engines and
 * opens the window. Its event handlers keep the dictionary menu item and status zone in step with
 * DictionaryOpen, and send menu choices to their procedures, several of them on their own threads.
 */
#include "envutil/frame.h"

#include <memory>

#include "envutil/browses.h"
#include "envutil/envdata.h"
#include "envutil/lmev.h"
#include "envutil/setup.h"
#include "common/engines.h"
#include "common/vxmsgs.h"
#include "platform/abc/fuzzy.h"
#include "platform/rt/event.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/system.h"
#include "platform/rt/thread.h"
#include "platform/win/system.h"
#include "platform/win/userfolder.h"
#include "translation/vxwindowmanager.h"

namespace lmev {

// Init sets this to the frame's thread and Kill sets it back to 0, so 0 means no frame is running.
std::atomic<long> FrameThread{0};

rt::Library lmevLibrary() { return lm::ProgramLibrary("LMEV", InitDataLayer, KillDataLayer); }

namespace {

constexpr const char* kMaker = "Vemranox";
constexpr const char* kProgramFolder = "VXEnv";
// The data files that firstRun copies from StartPath into the new data folder.
constexpr const char* kFreshDataFiles[] = {"codes.tps", "env.tps", "errors.tps", "upg.tps"};

abc::FuzzyClass Fuzzy;
// Handed to the engines in Init. ProgramMain releases it only after LMTrn.UNSETHOOKS(0).
std::unique_ptr<lm::VXHooks> Hooks;

std::string tr(std::string_view text) { return Translator.TranslateString(text); }

// The first run: the data folder, the fresh data files moved into it, then
// the control record that names it.
void firstRun() {
  // An empty result halts the program, because nothing can be stored without a data folder.
  std::string folder = GetDataFolder();
  if (folder.empty())
    rt::HALT(1, "Unable to create the data folder <Common Documents>\\" + std::string(kMaker) + "\\" +
                    kProgramFolder + " (no such shell folder, or it cannot be created)");
  std::string path = rt::SHORTPATH(folder);
  // The short path is checked against the field's size before any file is copied.
  if (path.size() > CTL->rec.PATHTOFILES.size)
    rt::HALT(1, "The data folder " + path + " is too long for the control file");
  for (const char* file : kFreshDataFiles) lm::CopyDataFile(path, file, StartPath, 1);
  rt::CLEAR(*CTL);
  CTL->rec.PATHTOFILES = path;
  // The control record is inserted last, after the data files are in place; a failed insert halts
  // the program.
  if (Access_CTL->Insert() != abc::Level_Benign) rt::HALT(1, "Unable to create control file in: " + StartPath);
}

struct MainFrame : lm::VXSTRWINDOWMANAGER {
  // Menu ids count up from 1 in declaration order; TakeAccepted switches on them.
  enum {
    FileMenu = 1, PREFERENCES, FILESETDATAPATH, PrintSetup, Exit, EditMenu, Cut, Copy, Paste, IntlMenu,
    ENVIRONMENTFILES, ENVIRONMENTFILESNLSFILES, DictMenu, DICTIONARYFILE, DICTIONARYEDITDICTIONARY, WindowMenu,
    Tile, Cascade, Arrange, HelpMenu, HelpContents, HelpSearch, HelpHelp, HELPABOUT
  };
  // Records whether Init's second open of the control file succeeded, so Kill closes only what was
  // opened.
  bool ctlOpened = false;
  rt::Window w{rt::APPLICATION("VX Environment Utility")
                   .at(0, 0, 480, 300)
                   .center()
                   .resize()
                   .icon("ENV.ICO")
                   .timer(50)
                   .status({-1, 160})
                   .menubar({
                       rt::MENU(FileMenu, "&File",
                                {rt::ITEM(PREFERENCES, "&Preferences..."), rt::ITEM(FILESETDATAPATH, "Set Data Path"),
                                 rt::ITEM(PrintSetup, "P&rint Setup..."), rt::ITEM(Exit, "E&xit")}),
                       rt::MENU(EditMenu, "&Edit",
                                {rt::ITEM(Cut, "Cu&t").standard(rt::STD_Cut), rt::ITEM(Copy, "&Copy").standard(rt::STD_Copy),
                                 rt::ITEM(Paste, "&Paste").standard(rt::STD_Paste)}),
                       rt::MENU(IntlMenu, "&International Files",
                                {rt::ITEM(ENVIRONMENTFILES, "&Environment Files"),
                                 rt::ITEM(ENVIRONMENTFILESNLSFILES, "&NLS Files")}),
                       rt::MENU(DictMenu, "&Dictionary",
                                {rt::ITEM(DICTIONARYFILE, "&Open Dictionary File"),
                                 rt::ITEM(DICTIONARYEDITDICTIONARY, "&Edit Dictionary File")}),
                       rt::MENU(WindowMenu, "&Window",
                                {rt::ITEM(Tile, "T&ile").standard(rt::STD_TileWindow),
                                 rt::ITEM(Cascade, "&Cascade").standard(rt::STD_CascadeWindow),
                                 rt::ITEM(Arrange, "&Arrange Icons").standard(rt::STD_ArrangeIcons)}),
                       rt::MENU(HelpMenu, "&Help",
                                {rt::ITEM(HelpContents, "&Contents"), rt::ITEM(HelpSearch, "&Search for Help On..."),
                                 rt::ITEM(HelpHelp, "&How to Use Help"), rt::ITEM(HELPABOUT, "&About")}),
                   })};

  long Init() override {
    FrameThread = rt::THREAD();
    // Captured before any dialog can change the current folder. firstRun copies the fresh files
    // from here.
    StartPath = rt::SHORTPATH();
    // The control record: made on the first run.
    Relate_CTL->Open();
    Access_CTL->UseFile();
    rt::CLEAR(*CTL);
    rt::SET(*CTL);
    // SET followed by Next tells whether any control record exists; finding none means this is the
    // first run.
    if (Access_CTL->Next() != abc::Level_Benign) firstRun();
    Relate_CTL->Close();
    // The per-user folder holds the preferences and window positions.
    std::string user = lm::MakeAppDataFolder(kMaker, kProgramFolder, "");
    if (user.empty())
      rt::HALT(1, "Unable to create the folder <AppData>\\" + std::string(kMaker) + "\\" + kProgramFolder +
                      " for the preferences");
    lm::CopyFromWindowsDir(user, "LMEv.ini");
    // A restart runs this again while the window that asked for it may still be
    // saving its position under this name on its own thread: the name is kept
    // as it is when it is the same.
    if (std::string ini = lm::PathJoin(user, "LmEv.ini").substr(0, 260); INIMgr.FileName != ini) INIMgr.FileName = ini;
    GetSetupPreferences();
    // A locale of 0 from the preferences is replaced with 1033.
    if (G_LOCALE == 0) G_LOCALE = 1033;
    // The interface file of the chosen user language, when it is there.
    InterfaceLangFile = rt::EXISTS(G_LMSMLF.clip()) ? G_LMSMLF.clip() : std::string();
    const lm::ProgramEngines engines{LMTrn, LMPic, LMEnv, lmev::Translator, GlobalErrors, Hooks};
    engines.start({G_LOCALE, 0, 0, std::nullopt}, InterfaceLangFile.clip());

    GlobalErrors.SetProcedureName("Main");
    // A nonzero result returns before ctlOpened is set, so Kill leaves the control file alone.
    if (long r = WindowManager::Init()) return r;
    Errors = &GlobalErrors;
    AddItem(lmev::Translator);
    // The control file stays open for the frame's life. PrimeControlRecord still opens and closes
    // it around its own work.
    ctlOpened = Relate_CTL->Open() == abc::Level_Benign;
    PrimeControlRecord();
    Open(w);
    rt::START([](const std::vector<std::string>&) { Splash(); }, 50000);
    w.set(0, rt::PROP_Text, tr("VX Environment Utility") + " - Vemranox");
    return abc::Level_Benign;
  }

  long TakeEvent() override {
    long r = WindowManager::TakeEvent();
    // The Edit Dictionary item is shown only while a dictionary is open (DictionaryOpen equal to
    // 1), and only while the window is open.
    if (window && window->isOpen()) {
      if (DictionaryOpen == 1)
        w.UNHIDE(DICTIONARYEDITDICTIONARY);
      else
        w.HIDE(DICTIONARYEDITDICTIONARY);
    }
    return r;
  }

  long TakeWindowEvent() override {
    // On each timer tick the second status zone is refreshed. For example, an open fr.dic shows
    // the clipped translation, then a blank, then fr.dic.
    if (rt::EVENT() == rt::EVENT_Timer) {
      // The translation comes back clipped: the blank before the name is added after it.
      std::string zone = DictionaryOpen == 1
                             ? rt::CLIP(tr("Dictionary: ")) + " " + lm::FileNamePart(G_DICTFILE.clip())
                             : tr("Dictionary: None");
      w.set(0, rt::PROP_StatusText, zone, 2);
    }
    return WindowManager::TakeWindowEvent();
  }

  static void startOnThread(void (*proc)()) {
    // The thread's arguments are ignored; proc runs on its own thread, apart from the frame's
    // event loop.
    rt::START([proc](const std::vector<std::string>&) { proc(); }, 25000);
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case PREFERENCES:
        // The set-up window itself asks for a restart when one is due.
        startOnThread(UT_Setup);
        return abc::Level_Benign;
      case FILESETDATAPATH:
        // Preferences are read again only when the change to the control record completed.
        if (CtlF(abc::ChangeRecord) == abc::RequestCompleted) GetSetupPreferences();
        return abc::Level_Benign;
      case PrintSetup:
        rt::PRINTERDIALOG();
        return abc::Level_Benign;
      case Exit:
        // Posting the close event sends Exit through the window's normal close handling.
        rt::POST(rt::EVENT_CloseWindow);
        return abc::Level_Benign;
      case ENVIRONMENTFILES:
        startOnThread(EnvB);
        return abc::Level_Benign;
      case ENVIRONMENTFILESNLSFILES:
        // This choice and the next run on the frame's own thread, unlike the started procedures.
        CreateNlsFile();
        return abc::Level_Benign;
      case DICTIONARYFILE:
        OpenDictionaryFile();
        return abc::Level_Benign;
      case DICTIONARYEDITDICTIONARY:
        startOnThread(BrowseDictionary);
        return abc::Level_Benign;
      case HelpContents:
        rt::HELP(kHelpFile, "Contents");
        return abc::Level_Benign;
      case HelpSearch:
        rt::HELP(kHelpFile, "Search");
        return abc::Level_Benign;
      case HelpHelp:
        rt::HELP(kHelpFile, "How to Use Help");
        return abc::Level_Benign;
      case HELPABOUT:
        rt::HELP(kHelpFile, "~ABOUT");
        return abc::Level_Benign;
      default:
        return WindowManager::TakeAccepted();
    }
  }

  long Kill() override {
    long r = WindowManager::Kill();
    // The control file is closed only when the base Kill succeeds and Init's open had worked.
    if (r == abc::Level_Benign && ctlOpened) Relate_CTL->Close();
    GlobalErrors.SetProcedureName();
    FrameThread = 0;
    return r;
  }
};

}  // namespace

std::string GetDataFolder() {
  std::string folder = lm::MakeCommonDataFolder(kMaker, kProgramFolder, "");
  // The short form is returned only for a folder that exists; otherwise the raw path or an empty
  // string comes back.
  return !folder.empty() && rt::EXISTS(folder) ? rt::SHORTPATH(folder) : folder;
}

// Leaves exactly one checked control record whose path is filled. A blank or missing path is set
// from GetDataFolder, and a path ending in a separator is rewritten with SetTrailingSlash(…, 0)
// and saved. The results of Insert and Update are not checked.
void PrimeControlRecord() {
  Relate_CTL->Open();
  Access_CTL->UseFile();
  rt::CLEAR(*CTL);
  rt::SET(*CTL);
  if (Access_CTL->Next() != abc::Level_Benign) {
    rt::CLEAR(*CTL);
    CTL->rec.PATHTOFILES = GetDataFolder();
    Access_CTL->Insert();
  } else if (CTL->rec.PATHTOFILES.blank()) {
    CTL->rec.PATHTOFILES = GetDataFolder();
    Access_CTL->Update();
  }
  std::string path = CTL->rec.PATHTOFILES.clip();
  if (!path.empty() && lm::isSeparator(path.back())) {
    lm::SetTrailingSlash(path, 0);
    CTL->rec.PATHTOFILES = path;
    Access_CTL->Update();
  }
  // Preferences are read while the control file is still open.
  GetSetupPreferences();
  Relate_CTL->Close();
}

long Main() {
  MainFrame frame;
  return frame.Run();
}

void RunMainFrame() {
  // Starting at 1 makes the loop run at least once. The flag is cleared before each run, so only a
  // run that sets it again builds a new frame.
  G_RESTART = 1;
  while (G_RESTART != 0) {
    G_RESTART = 0;
    Main();
  }
}

int ProgramMain() {
  rt::HELP(kHelpFile);
  GlobalErrors.Init(1);
  lmev::Translator.Init();
  Fuzzy.Init();
  Fuzzy.SetOption(1, 1);
  Fuzzy.SetOption(2, 0);
  INIMgr.Init(rt::joinPath(rt::PATH(), "lmev.INI"));  // by its full path: dialogs change the current folder
  setDataErrors(&GlobalErrors);
  InitDataLayer();
  // Full-window drag is a system-wide setting: asked about, never changed.
  win::BOOL drag = 0;
  win::SystemParametersInfoA(win::SPI_GETDRAGFULLWINDOWS, 0, &drag, 0);
  // The managers are shut down only after the last frame run has ended.
  RunMainFrame();
  INIMgr.Update();
  INIMgr.Kill();
  Fuzzy.Kill();
  lmev::Translator.Kill();
  LMTrn.UNSETHOOKS(0);
  Hooks.reset();
  return 0;
}

// Uses the given folder, else the one stored in the Windows INI. If that is empty or missing, it
// creates lmev under the user folder. It returns empty when the folder cannot be made current. On
// success it stores the short path back in the INI.
std::string ChooseWorkFolder(const std::string& given) {
  std::string folder = given;
  if (folder.empty()) folder = rt::GETINI("VX Lingmark V5", "LMEV", "", rt::winIniPath());
  if (folder.empty() || !rt::EXISTS(folder)) {
    folder = win::userFolder() + "/lmev";
    rt::makeFolderChain(folder);
  }
  if (!rt::SETPATH(folder)) return {};
  folder = rt::SHORTPATH();
  rt::PUTINI("VX Lingmark V5", "LMEV", folder, rt::winIniPath());
  return folder;
}

}  // namespace lmev
