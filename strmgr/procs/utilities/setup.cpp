/*
 * Runs the set-up window as an abc::WindowManager. Init refuses when the window registry lists
 * this or any other procedure window. Otherwise it snapshots the G: settings, loads the stored
 * preferences over them, snapshots again, opens the window and fills the tree list. The list picks
 * which tab of the sheet shows. Cancel puts back the first snapshot. OK stores the settings, and
 * may close the host when the language or interface file differs from the second snapshot. Kill
 * saves the window's layout and leaves the registry.
 */
#include "strmgr/procs/utilities/setup.h"

#include <string>

#include "platform/abc/errors.h"
#include "platform/abc/ini.h"
#include "platform/abc/selectfile.h"
#include "platform/abc/windowmanager.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/queue.h"
#include "platform/rt/window.h"
#include "strmgr/data/datafiles.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/winq.h"
#include "strmgr/procs/utilities/fileselector.h"
#include "strmgr/procs/utilities/formprocedure.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "strmgr/procs/utilities/preferences.h"

namespace lm {

namespace {

constexpr const char* kName = "UT:Setup";

// One row of the tree list: its text and its indent, 0 for the root row and 1 for each page row.
struct TreeRow {
  rt::String<250> TEXT;
  rt::LONG LEVEL = 0;
};

// The settings the window edits, as they were before it opened.
struct Settings {
  std::string language, lmsmlf, ltfExt, dct;
  rt::BYTE restart = 0, hotKeys = 0;
  // Copies the six G: values the window can change; G:LOCALE is not among them.
  static Settings now() {
    return {G_USERLANGUAGE.str(), G_LMSMLF.str(), G_LTFEXT.str(), G_DCT.str(), G_RESTART, G_EXTRACTHOTKEYS};
  }
  void restore() const {
    G_USERLANGUAGE = language;
    G_LMSMLF = lmsmlf;
    G_LTFEXT = ltfExt;
    G_DCT = dct;
    G_RESTART = restart;
    G_EXTRACTHOTKEYS = hotKeys;
  }
};

// The window's field equates.
namespace W {
// Control ids from 1 in declaration order. Some names repeat G: setting names, but inside W they
// are ids: W::G_USERLANGUAGE is the option control, not the setting.
enum : long {
  LIST = 1,
  SHEET,
  VXTATFTAB,
  PROMPT1,
  G_USERLANGUAGE,
  RADIO1,
  RADIO2,
  RADIO3,
  RADIO4,
  RADIO5,
  FILEGRP,
  G_VXTALF_PROMPT,
  G_LMSMLF,
  LOOKUPFILE,
  G_RESTART,
  PROCESSTAB,
  PROCESSTEXT,
  G_LTFEXT_PROMPT,
  G_LTFEXT,
  PROMPT8,
  G_EXTRACTHOTKEYS,
  DCTTAB,
  DCTPROMPT,
  G_DCT_PROMPT,
  G_DCT,
  SELECTDCTBTN,
  OKBUTTON,
  CANCELBUTTON
};
}  // namespace W

class Setup : public abc::WindowManager {
 public:

  // The entries and the option bind straight to the G: settings, so editing changes the settings
  // at once; Cancel therefore has to restore them. The list draws from tree_, which Init fills
  // after Open.
  Setup()
      : w_(rt::WINDOW("VX Pavoline Setup").at(0, 0, 330, 180).center().controls({
            rt::LIST(W::LIST).at(4, 4, 90, 150).from(tree_).format("1000L(2)T@s250@").vscroll(),
            rt::SHEET(W::SHEET,
                      {
                          rt::TAB(W::VXTATFTAB, "VXTATF",
                                  {
                                      rt::PROMPT(W::PROMPT1,
                                                 "Select the preferred language for running this program.  This "
                                                 "will not take affect until the program is restarted.")
                                          .at(104, 20, 220, 20),
                                      rt::OPTION(W::G_USERLANGUAGE, "&User Language",
                                                 {rt::RADIO(W::RADIO1, "US English").at(112, 52).value("enu"),
                                                  rt::RADIO(W::RADIO2, "British English").at(112, 64).value("eng"),
                                                  rt::RADIO(W::RADIO3, "French").at(112, 76).value("fra"),
                                                  rt::RADIO(W::RADIO4, "German").at(112, 88).value("deu"),
                                                  rt::RADIO(W::RADIO5, "Other").at(112, 100).value("OTH")})
                                          .at(104, 42, 220, 72)
                                          .use(G_USERLANGUAGE)
                                          .boxed(),
                                      rt::GROUP(W::FILEGRP, "",
                                                {rt::PROMPT(W::G_VXTALF_PROMPT, "&File:").at(104, 118),
                                                 rt::ENTRY(W::G_LMSMLF, "@s254").at(128, 118, 176).use(G_LMSMLF),
                                                 rt::BUTTON(W::LOOKUPFILE, "...").at(308, 118, 14, 12)})
                                          .at(102, 116, 224, 16),
                                      rt::CHECK(W::G_RESTART, "&Apply Language Change").at(104, 136).use(G_RESTART),
                                  }),
                          rt::TAB(W::PROCESSTAB, "Processing",
                                  {
                                      rt::PROMPT(W::PROCESSTEXT,
                                                 "Enter the prefered file extension when opening language files.  "
                                                 "The default extension is LTF.")
                                          .at(104, 20, 220, 20),
                                      rt::PROMPT(W::G_LTFEXT_PROMPT, "Ltf Ext:").at(104, 46),
                                      rt::ENTRY(W::G_LTFEXT, "@s3").at(140, 46, 24).use(G_LTFEXT),
                                      rt::PROMPT(W::PROMPT8,
                                                 "Check the box below to separate accelator keys from text.  This "
                                                 "is an option when using the Typ Class Component.")
                                          .at(104, 70, 220, 20),
                                      rt::CHECK(W::G_EXTRACTHOTKEYS, "&Extract Hot Keys")
                                          .at(104, 96)
                                          .use(G_EXTRACTHOTKEYS),
                                  }),
                          rt::TAB(W::DCTTAB, "Dct",
                                  {
                                      rt::PROMPT(W::DCTPROMPT,
                                                 "Enter the path of the default translation dictionary.  "
                                                 "Dictionary files take the extension LDF.")
                                          .at(104, 20, 220, 20),
                                      rt::PROMPT(W::G_DCT_PROMPT, "&Dictionary &File:").at(104, 46),
                                      rt::ENTRY(W::G_DCT, "@s255").at(104, 58, 200).use(G_DCT),
                                      // Named as its neighbours are: a blank button says nothing.
                                      rt::BUTTON(W::SELECTDCTBTN, "...").at(308, 58, 14, 12),
                                  }),
                      })
                .at(98, 4, 228, 150),
            rt::BUTTON(W::OKBUTTON, "OK").at(220, 160, 50, 14).isDefault(),
            rt::BUTTON(W::CANCELBUTTON, "Cancel").at(276, 160, 50, 14),
        })) {}

  long Init() override {
    auto& lib = lmsmu();
    // Errors may be null, and each use checks it.
    Errors = lib.DllErrorsRef();
    if (Errors) Errors->SetProcedureName(kName);
    // Refused before anything is read or changed. Thread numbers are given
    // out again, so only the registry tells whether other windows are open.
    Refusal r = refusal();
    // A second set-up window ends at once with no message, before any setting is read or the
    // window opens.
    if (r == Refusal::AlreadyOpen) return abc::Level_Notify;
    if (r == Refusal::OthersOpen) {
      rt::MESSAGE(LMTrn.TRANSLATESTRING("Please close all other active windows before calling this procedure"),
                  LMTrn.TRANSLATESTRING("Other Windows Open"), rt::ICON_Exclamation, rt::BUTTON_OK);
      return abc::Level_Notify;
    }
    // before_ is what Cancel restores. atOpen_ is taken after the INI is read, so OK compares
    // against the stored values, not the ones in memory before.
    before_ = Settings::now();
    UT_GETPREFERENCES();
    atOpen_ = Settings::now();
    // A level other than benign stops Init before the window opens.
    long level = WindowManager::Init();
    if (level != abc::Level_Benign) return level;
    AddItem(lib.DllTranslator());
    VCRRequest = &VCRREQUEST;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    Open(w_);
    // The first row is added to an empty queue and gets level 0, the other three get level 1. That
    // gives rows 1 to 4, which choosePage maps to no page and tabs 1 to 3.
    for (const char* row : {"Setup", "Language", "Processing Options", "Dictionary File"}) {
      tree_.TEXT = row;
      tree_.LEVEL = tree_.RECORDS() == 0 ? 0 : 1;
      tree_.ADD();
    }
    w_.set(W::LIST, rt::PROP_Selected, 1);  // "Setup": no page shows yet
    ini_ = lib.DllIniRef();
    // Restores the stored layout under the procedure's name; this is skipped when the library
    // gives no INI object.
    if (ini_) ini_->Fetch(kName, w_);
    // The dialog behind the "..." beside the interface file: LTF files first, starting in the
    // current folder.
    files_.Init();
    files_.AddMask("LTF Files", "*.ltf");
    files_.AddMask("TopSpeed File", "*.tps");
    files_.AddMask("All", "*.*");
    files_.DefaultDirectory = ".\\";
    files_.DefaultFile = "*.ltf";
    files_.WindowTitle = "Translation File";
    files_.Flags = rt::FILE_LongName;
    // A nonzero INIT ends the procedure with Level_Notify.
    if (winq_.INIT(VXWINQ, w_, kName)) return abc::Level_Notify;
    // OK completes the request, which leads to TakeCompleted.
    AddItem(W::OKBUTTON, abc::RequestCompleted);
    SetAlerts();
    return abc::Level_Benign;
  }

  long TakeEvent() override {
    // Checked on every event, so the file group follows the radio choice as soon as it changes:
    // only "OTH" lets the file be edited.
    if (G_USERLANGUAGE == "OTH")
      w_.ENABLE(W::FILEGRP);
    else
      w_.DISABLE(W::FILEGRP);
    // The registry sees each event first; nonzero from it stops the event here.
    if (winq_.TAKEEVENT()) return abc::Level_Notify;
    return WindowManager::TakeEvent();
  }

  long TakeWindowEvent() override {
    // The sheet starts hidden, matching the selected "Setup" row.
    if (rt::EVENT() == rt::EVENT_OpenWindow) w_.HIDE(W::SHEET);
    return WindowManager::TakeWindowEvent();
  }

  long TakeNewSelection() override {
    // Moving through the rows with the keys changes the page too, not only a click.
    if (rt::FIELD() == W::LIST) choosePage();
    return WindowManager::TakeNewSelection();
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case W::LIST:
        choosePage();
        break;
      case W::LOOKUPFILE: {
        // Copies the window into the settings first, so that the full redisplay after the dialog
        // does not lose edits in other fields.
        w_.UPDATE();
        std::string name = files_.Ask(true);
        // A cancelled dialog keeps the file named before.
        if (!name.empty() && pathFits(name, G_LMSMLF.size)) G_LMSMLF = name;
        w_.DISPLAY();
        break;
      }
      case W::SELECTDCTBTN: {
        // The answer picks UT_SELECTFILE's create argument: Yes gives 1, No gives 0.
        long answer = rt::MESSAGE(LMTrn.TRANSLATESTRING("Create a new dictioary file?"),
                                  LMTrn.TRANSLATESTRING("Create File"), rt::ICON_Question,
                                  rt::BUTTON_YES | rt::BUTTON_NO);
        // Only a confirmed selection redisplays the entry.
        if (UT_SELECTFILE(4, G_DCT, answer == rt::BUTTON_YES ? 1 : 0)) w_.DISPLAY(W::G_DCT);
        break;
      }
      case W::CANCELBUTTON:
        // All six settings go back to their values before the INI was read, and Apply is cleared,
        // so that nothing restarts.
        before_.restore();
        G_RESTART = 0;
        SetResponse(abc::RequestCancelled);  // which posts the one close the window needs
        // Returning here keeps the base's accepted handling away from Cancel.
        return abc::Level_Benign;
    }
    return WindowManager::TakeAccepted();
  }

  long TakeCompleted() override {
    // Runs before the comparison, so a language switch that derives a new interface file counts as
    // a change.
    UT_SETPREFERENCES();
    // For example, stored "enu" and now "fra", or the same language with a different file.
    bool changed = G_USERLANGUAGE != atOpen_.language || G_LMSMLF != atOpen_.lmsmlf;
    // With Apply set and nothing changed, the host keeps running.
    if (G_RESTART && changed) rt::POST(rt::EVENT_CloseWindow, 0, 1);
    return WindowManager::TakeCompleted();
  }

  long Kill() override {
    // The layout is saved only when the window opened, so a refused Init writes nothing.
    if (Opened && ini_) ini_->Update(kName, w_);
    long level = WindowManager::Kill();
    // Leaves the registry after the base has closed the window.
    winq_.KILL();
    // Clears the procedure name that Init set.
    if (Errors) Errors->SetProcedureName();
    return level;
  }

 private:
  enum class Refusal { None, AlreadyOpen, OthersOpen };
  Refusal refusal() {
    // The registry is read under its lock, so windows opening on other threads cannot change it
    // during the scan.
    rt::CriticalGuard lock(*winq_.CRITSECT);
    Refusal r = Refusal::None;
    // An entry with this name, in any case, refuses at once. Any other entry marks others open
    // while the scan still looks for this name. An empty registry gives None.
    for (long n = 1; n <= VXWINQ.RECORDS(); ++n) {
      if (rt::UPPER(VXWINQ.entry(n).PROCNAME) == rt::UPPER(kName)) return Refusal::AlreadyOpen;
      r = Refusal::OthersOpen;
    }
    return r;
  }

  // The row's page shows; the focus stays in the tree, so that the arrow
  // keys walk on through its rows.
  void choosePage() {
    long row = w_.CHOICE(W::LIST);
    w_.UNHIDE(W::SHEET);
    // Row 1 hides the sheet again after the unhide, and rows 2 to 4 select tabs 1 to 3. Any other
    // row leaves the sheet shown on its current tab.
    if (row == 1) w_.HIDE(W::SHEET);
    else if (row >= 2 && row <= 4) w_.set(W::SHEET, rt::PROP_Selected, row - 1);
    Reset();
  }

  rt::Queue<TreeRow> tree_{&TreeRow::TEXT, &TreeRow::LEVEL};
  rt::Window w_;
  VXWINQCT winq_;
  abc::SelectFileClass files_;
  // Null means layouts are neither fetched nor saved.
  abc::IniClass* ini_ = nullptr;
  Settings before_, atOpen_;
};

}  // namespace

void UT_SETUP() {
  Setup setup;
  // Run's level is cut to a byte to fit GLOBALRESPONSE.
  GLOBALRESPONSE = static_cast<rt::BYTE>(setup.Run());
}

}  // namespace lm
