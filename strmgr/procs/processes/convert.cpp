/*
 * Runs a wizard that chooses one of nine conversions between TYP, STR and TRN files, or a merge of
 * two files of one kind, and picks the source and target files. The pages run Intro, Open, Save,
 * then Trn for choices 2, 4, 5, 6 and 7, Dct for 7 only, then Finish. File selections write into
 * the global file settings. OpenFiles snapshots those settings, and CleanUp restores them unless
 * Finish succeeded; a new choice restores them too. Finish leaves G_CONVERT and the paths and
 * options in globals. PRO_EXEC later reads those globals and starts the matching converter on a
 * thread of its own.
 */
#include "strmgr/procs/processes/convert.h"

#include <string>

#include "platform/abc/equates.h"
#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "platform/v63/v63.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/vxlookupct.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/processes/procedure.h"
#include "strmgr/procs/processes/selectcodes.h"
#include "strmgr/procs/utilities/fileselector.h"

namespace lm {

namespace {

// The file kinds of UT_SELECTFILE.
enum Kind : rt::BYTE { TYP = 1, STR = 2, TRN = 3, DCT = 4 };

// A file kind's setting, and the in-use flag the selection sets.
rt::String<255>& settingOf(rt::BYTE kind) {
  // TYP, and any unknown kind including entry 0's kind 0, falls to G_LANGFILE.
  switch (kind) {
    case STR: return G_STRINGS;
    case TRN: return G_SOU;
    case DCT: return G_DCT;
    default: return G_LANGFILE;
  }
}
// Only TYP and TRN have an in-use flag; STR and DCT selections get nullptr.
rt::BYTE* inUseFlagOf(rt::BYTE kind) {
  return kind == TYP ? &G_LANGFILEISOPEN : kind == TRN ? &G_TXTISUSED : nullptr;
}
// The default mirrors settingOf, so a kind's setting and its file stay paired.
rt::File& fileOf(rt::BYTE kind) {
  switch (kind) {
    case STR: return *STRINGS;
    case TRN: return *SOURCEFILE;
    case DCT: return *DICTFILE;
    default: return *LANGFILE;
  }
}

// The nine conversions, by the value G_CONVERT holds.
struct Conversion {
  // File kinds as UT_SELECTFILE numbers them.
  rt::BYTE source, target;
  const char* step;      // what the Open page says it does
  const char* saveStep;  // what the Save page says, when it says something else
};
// Indexed by the choice value. Entry 0 is blank and stands in for any choice outside 1 to 9.
constexpr Conversion kConversions[] = {
    {0, 0, "", nullptr},
    {TYP, STR, "Export a Type (TYP) file to a String (STR) file..", nullptr},
    {TYP, TRN, "Export a Type (TYP) to a Group (TRN) File", nullptr},
    {STR, TYP, "Export a String (STR) to a Type (TYP) File", nullptr},
    {STR, TRN, "Export a String (STR) file to a Group (TRN) file.", nullptr},
    {TRN, TYP, "Export a Group (TRN) file to a Type (TYP) file.", nullptr},
    {TRN, STR, "Export a Group (TRN) file to a String (STR) file.", nullptr},
    {TRN, TRN, "Translate a TRN file.", "Translate a (TRN)."},
    {TYP, TYP, "Merge Type (TYP) Files.", nullptr},
    {STR, STR, "Merge String (STR) Files.", nullptr},
};
// For example, choice 12 gets entry 0, whose source and target kind 0 map to G_LANGFILE and
// LANGFILE.
const Conversion& conversion(long choice) { return kConversions[choice >= 1 && choice <= 9 ? choice : 0]; }

// Only choices 2 and 4 write a group into a TRN target, so only they ask for a group name.
bool writesGroup(long choice) { return choice == 2 || choice == 4; }
// These are the choices with TRN on either side: 2 and 4 as target, 5 and 6 as source, 7 as both.
// Choice 3 (STR to TYP) goes straight from Save to Finish.
bool hasTrnPage(long choice) { return writesGroup(choice) || choice == 5 || choice == 6 || choice == 7; }

// The file settings the wizard's selections change, as they were.
struct FileSettings {
  std::string langFile, strings, sou, dct;
  rt::BYTE langFileIsOpen = 0, txtIsUsed = 0;
  // A copy of the globals taken at this moment.
  static FileSettings now() {
    return {G_LANGFILE.str(), G_STRINGS.str(), G_SOU.str(), G_DCT.str(), G_LANGFILEISOPEN, G_TXTISUSED};
  }
  void restore() const {
    G_LANGFILE = langFile;
    G_STRINGS = strings;
    G_SOU = sou;
    G_DCT = dct;
    G_LANGFILEISOPEN = langFileIsOpen;
    G_TXTISUSED = txtIsUsed;
  }
};

// The shown name of a file: its name part in upper case.
std::string shownName(const rt::String<255>& path) { return rt::UPPER(v63::EXTRACTNAME(path.clip())); }

std::string tr(const char* text) { return LMTrn.TRANSLATESTRING(text); }

// The wizard window, run through WindowProcedure.
class Convert : public WindowProcedure {
 public:
  // The order matters: texts() finds a page's hint and group at step+1 and step+2.
  enum : long {
    Wizard = 1,
    IntroTab,
    IntroText,
    L_CHOICE,
    Radio1,
    Radio2,
    Radio3,
    Radio4,
    Radio5,
    Radio6,
    Radio7,
    Radio8,
    Radio9,
    OpenTab,
    OpenStep,
    OpenHint,
    OpenGroup,
    LDS_Prompt,
    LDS,
    SourceBtn,
    SaveTab,
    SaveStep,
    SaveHint,
    SaveGroup,
    LDT_Prompt,
    LDT,
    TargetBtn,
    TrnTab,
    TrnStep,
    TrnHint,
    TrnGroup,
    L_TRNTYPE,
    TrnSingle,
    TrnPairs,
    L_GROUPNAME_Prompt,
    L_GROUPNAME,
    DctTab,
    DctStep,
    DctHint,
    DctGroup,
    L_LANGUAGE_Prompt,
    L_LANGUAGE,
    LOOKUP,
    L_DCT_Prompt,
    L_DCT,
    DctBtn,
    FinishTab,
    FinishStep,
    FinishHint,
    FinishGroup,
    Source_Prompt,
    SourceName,
    Target_Prompt,
    TargetName,
    BackBtn,
    NextBtn,
    FinishBtn,
    CancelBtn
  };
  // The pages, as the sheet numbers its tabs.
  enum Page : long { Intro = 1, Open, Save, Trn, Dct, Finish };

  // Finish is the window's OK control, so pressing it ends in TakeCompleted.
  Convert() : WindowProcedure("PRO:CONVERT") { OkControl = FinishBtn; }
  using WindowProcedure::Run;

 protected:
  rt::Window& ProcedureWindow() override { return window_; }

  long OpenFiles() override {
    // The snapshot is taken before any selection can change the settings.
    before_ = FileSettings::now();
    if (long r = RELATE_CODES->Open()) return r;
    FilesOpened = true;
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_CODES->Close(); }

  long AfterOpen() override {
    // Binds the language code entry and its LOOKUP button to CODES.COD through KCODE; the lookup
    // calls Run below for its picker.
    language_.INIT(*this, rt::AnyRef(languageCode_), rt::AnyRef(CODES->rec.COD), codesView_, *ACCESS_CODES,
                   CODES->KCODE, std::nullopt, std::nullopt, nullptr, std::nullopt, LU_InitField | 0x800, LOOKUP,
                   L_LANGUAGE, 1);
    language_.OPEN();
    showPage(Intro);
    return abc::Level_Benign;
  }

  // The language-code picker for the lookup entry.
  long Run(long, long request) override {
    // The procedure number is ignored; the only procedure is the language-code picker, which
    // answers through GLOBALRESPONSE.
    GLOBALREQUEST = static_cast<rt::BYTE>(request);
    PRO_SELECTCODES();
    return GLOBALRESPONSE;
  }

  long TakeNewSelection() override {
    // Choosing a tab directly shows that page without the checks Next makes; TakeCompleted repeats
    // those checks.
    if (rt::FIELD() == Wizard) showPage(window_.CHOICE(Wizard));
    if (rt::FIELD() == L_CHOICE) choiceChanged();
    return WindowProcedure::TakeNewSelection();
  }

  long TakeAccepted() override {
    switch (rt::FIELD()) {
      case L_CHOICE:
        choiceChanged();
        break;
      case NextBtn:
        // Typed entries reach their variables before next() checks them.
        window_.UPDATE();
        next();
        break;
      case BackBtn:
        back();
        break;
      case SourceBtn:
        selectSource();
        break;
      case TargetBtn:
        selectTarget();
        break;
      case DctBtn:
        // G_DCT is set by the selection and the file is closed afterwards. L_DCT shows only the
        // file's name part, which is what missing() checks.
        if (UT_SELECTFILE(DCT, G_DCT, 0)) {
          rt::CLOSE(*DICTFILE);
          dictionary_ = shownName(G_DCT);
          window_.DISPLAY(L_DCT);
        }
        break;
      case CancelBtn:
        // Cancel ends the window without the base's handling; CleanUp then restores the settings.
        SetResponse(abc::RequestCancelled);
        return abc::Level_Benign;
    }
    return WindowProcedure::TakeAccepted();
  }

  long TakeCompleted() override {
    window_.UPDATE();
    // Finish is reached through the pages, which refuse what is missing; a
    // tab chosen directly must not skip those checks.
    if (long page = missing()) {
      // Shows the first page with a missing answer and keeps the window open.
      go(page);
      refuse(page);
      return abc::Level_Notify;
    }
    // Cleared first so that values from an earlier run never reach PRO_EXEC for a choice that does
    // not use them.
    G_GROUPNAME = "";
    G_LANGUAGE = "";
    G_TRNTYPE = "";
    G_TARGETPATH = "";
    if (writesGroup(choice_)) G_GROUPNAME = groupName_;
    if (choice_ == 5 || choice_ == 6) G_TRNTYPE = trnType_;
    const Conversion& c = conversion(choice_);
    // The selections named the files in the settings; they are named again
    // here, since a merge or a translation selects both files into one setting.
    settingOf(c.source) = sourcePath_;
    if (choice_ == 7 || choice_ == 8 || choice_ == 9) {
      G_TARGETPATH = targetPath_;
    } else {
      settingOf(c.target) = targetPath_;
    }
    if (choice_ == 7) {
      G_LANGUAGE = languageCode_;
      G_TRNTYPE = trnType_;
    }
    // A TRN target is replaced by its converter; a record file is emptied now.
    if (emptyTarget_ && !rt::CREATE(fileOf(c.target))) {
      rt::MESSAGE(LMTrn.MERGE("Error: %1", rt::CLIP(rt::ERROR()) + "|" + targetPath_.clip()), tr("File Error"),
                  rt::ICON_Exclamation);
      return abc::Level_Notify;
    }
    // G_CONVERT is set only after every check has passed; completed_ stops CleanUp from undoing
    // the selections.
    G_CONVERT = static_cast<rt::BYTE>(choice_);
    completed_ = true;
    return WindowProcedure::TakeCompleted();
  }

  // Whatever ends the wizard without Finish puts the settings back.
  void CleanUp() override {
    if (!completed_) before_.restore();
  }

 private:
  void showPage(long page) {
    page_ = page;
    const Conversion& c = conversion(choice_);
    // Back is enabled only from Save onward, and Finish only on the Finish page, where Next is
    // off.
    const bool back = page != Intro && page != Open;
    if (back) window_.ENABLE(BackBtn);
    else window_.DISABLE(BackBtn);
    if (page == Finish) {
      window_.DISABLE(NextBtn);
      window_.ENABLE(FinishBtn);
    } else {
      window_.ENABLE(NextBtn);
      window_.DISABLE(FinishBtn);
    }
    switch (page) {
      case Open:
        texts(OpenStep, tr(c.step), tr("Press the Select Button to select the Source File."),
              tr("Select the Source File"));
        break;
      case Save:
        texts(SaveStep, tr(c.saveStep ? c.saveStep : c.step), tr("Press the Select Button to enter the Target File"),
              tr("Select the Target file."));
        break;
      case Trn: {
        // Choices 2 and 4 have their own Trn text; the other choices reuse the table's step.
        const char* step = choice_ == 2   ? "Export a Type (TYP) file translations to a Group (TRN) File"
                           : choice_ == 4 ? "Export a String (STR) translations to to a Group (TRN) file."
                                          : c.step;
        texts(TrnStep, tr(step),
              tr(writesGroup(choice_) ? "Select the type of group in the TRN file.  Note that the group will be "
                                        "created with replacement strings."
                                      : "Select the type of group in the TRN file.  Note stings will be treated as "
                                        "source strings unless paired."),
              tr("TRN File Type"));
        // Group-writing choices ask for a group name; TRN-source choices ask for the TRN file type
        // instead.
        if (writesGroup(choice_)) {
          window_.UNHIDE(L_GROUPNAME_Prompt, L_GROUPNAME);
          window_.HIDE(L_TRNTYPE);
        } else {
          window_.HIDE(L_GROUPNAME_Prompt, L_GROUPNAME);
          window_.UNHIDE(L_TRNTYPE);
        }
        break;
      }
      case Dct:
        texts(DctStep, tr("Translate a TRN file."), tr("Enter the language code and dictionary file to use."),
              tr("TRN to TRN Translation."));
        break;
      case Finish:
        // The merges and the translation (7 to 9) leave the Finish step text blank.
        texts(FinishStep, choice_ <= 6 ? tr(c.step) : std::string(),
              tr("Press the Finish Button to export strings to the Target File."), "");
        break;
    }
    window_.DISPLAY();
  }

  // The two prompts and the group text of a page: its step equate is followed
  // by its hint and its group.
  void texts(long step, const std::string& first, const std::string& second, const std::string& group) {
    window_.set(step, rt::PROP_Text, first);
    window_.set(step + 1, rt::PROP_Text, second);
    window_.set(step + 2, rt::PROP_Text, group);
  }

  // The page is shown without giving the sheet the focus: it goes to the
  // button that was pressed (its accelerator leaves the focus on the page
  // just hidden), or, where that button is now off (Next on the Finish page,
  // Back on the Open page), on to Finish or Next, so Enter and Tab still work.
  void go(long page) {
    // Selects the sheet's tab for the page.
    window_.set(Wizard, rt::PROP_Selected, page);
    showPage(page);
    // The control whose event is being handled; from TakeCompleted it is Finish, so the focus is
    // left alone.
    const long pressed = rt::FIELD();
    if (pressed != NextBtn && pressed != BackBtn) return;
    // For example, Next pressed on the Trn page for choice 5 leads to Finish, where Next is
    // disabled, so the focus goes to Finish.
    window_.SELECT(window_.getLong(pressed, rt::PROP_Disable) ? (page == Finish ? FinishBtn : NextBtn) : pressed);
  }

  // The first page whose answer is missing, 0 when none is.
  long missing() const {
    // Checked in page order, so the earliest gap is reported first.
    if (sourcePath_.clip().empty()) return Open;
    if (targetPath_.clip().empty()) return Save;
    // Only the translation needs a language code and a dictionary.
    if (choice_ == 7 && (languageCode_.clip().empty() || dictionary_.clip().empty())) return Dct;
    return 0;
  }
  void refuse(long page) {
    if (page == Open) {
      rt::MESSAGE(tr("Please select a Source File"), tr("Select File"), rt::ICON_Exclamation);
      window_.SELECT(SourceBtn);
    } else if (page == Save) {
      rt::MESSAGE(tr("Please select a Target File"), tr("Select File"), rt::ICON_Exclamation);
      window_.SELECT(TargetBtn);
    } else if (page == Dct) {
      // Focus goes to the language entry when it is blank, otherwise to the dictionary's button.
      window_.SELECT(languageCode_.clip().empty() ? L_LANGUAGE : DctBtn);
    }
  }

  void next() {
    switch (page_) {
      case Intro:
        return go(Open);
      case Open:
        if (sourcePath_.clip().empty()) return refuse(Open);
        return go(Save);
      case Save:
        if (targetPath_.clip().empty()) return refuse(Save);
        // For example, choice 3 skips Trn and goes to Finish.
        return go(hasTrnPage(choice_) ? Trn : Finish);
      case Trn:
        // Only choice 7 continues to the Dct page.
        return go(choice_ == 7 ? Dct : Finish);
      case Dct:
        if (languageCode_.clip().empty() || dictionary_.clip().empty()) return refuse(Dct);
        return go(Finish);
    }
  }

  void back() {
    switch (page_) {
      case Open: return go(Intro);
      case Save: return go(Open);
      case Trn: return go(Save);
      case Dct: return go(Trn);
      // Mirrors next(). For example, choice 1 goes back to Save, choice 4 to Trn and choice 7 to
      // Dct.
      case Finish: return go(choice_ == 7 ? Dct : hasTrnPage(choice_) ? Trn : Save);
    }
  }

  // Files picked for one conversion are of the wrong kind for another: a
  // new choice starts from no files, and the settings as they were.
  void choiceChanged() {
    // The radio's value reaches choice_ first. A click on the choice already in force keeps the
    // files.
    window_.UPDATE(L_CHOICE);
    if (choice_ == pickedFor_) return;
    pickedFor_ = choice_;
    sourcePath_ = "";
    targetPath_ = "";
    sourceName_ = "";
    targetName_ = "";
    dictionary_ = "";
    emptyTarget_ = false;
    // The selections for the old choice may have changed the globals, so they are put back.
    before_.restore();
    window_.DISPLAY();
  }

  void selectSource() {
    const rt::BYTE kind = conversion(choice_).source;
    // A cancelled selection changes nothing here; otherwise the selector has written the chosen
    // path into the kind's setting.
    if (!UT_SELECTFILE(kind, settingOf(kind), 0, inUseFlagOf(kind))) return;
    // The file the selection left open is closed.
    rt::CLOSE(fileOf(kind));
    sourcePath_ = settingOf(kind);
    sourceName_ = shownName(sourcePath_);
    pickedFor_ = choice_;
    window_.DISPLAY();
  }

  void selectTarget() {
    const rt::BYTE kind = conversion(choice_).target;
    rt::BYTE create = 1;
    // A merge reads into an existing file, so no new file is asked for.
    if (choice_ == 8 || choice_ == 9) {
      create = 0;
    } else if (kind != TRN) {
      append_ = rt::MESSAGE(tr("Append strings to an existing file?"), tr("Append File"), rt::ICON_Question,
                            rt::BUTTON_YES | rt::BUTTON_NO) == rt::BUTTON_YES;
      create = append_ ? 0 : 1;
    }
    // A new file is only named here: an existing one the user agreed to
    // empty is emptied when the wizard finishes, not when it is cancelled.
    if (create) {
      // The 4 is passed along with the create flag.
      if (!UT_SELECTFILE(kind, settingOf(kind), create | 4)) return;
      // Only an existing record file is marked to be emptied; a TRN target is replaced by its
      // converter.
      emptyTarget_ = kind != TRN && rt::EXISTS(settingOf(kind).clip());
    } else {
      if (!UT_SELECTFILE(kind, settingOf(kind), create, inUseFlagOf(kind))) return;
      emptyTarget_ = false;
    }
    rt::CLOSE(fileOf(kind));
    targetPath_ = settingOf(kind);
    targetName_ = shownName(targetPath_);
    pickedFor_ = choice_;
    window_.DISPLAY();
  }

  // Starts on the first radio's value. The radios' values, not their labels, pick the entry: "8
  // Merge STRs" gives 9 and "9 Merge TYPs" gives 8, which match entries 9 and 8.
  rt::BYTE choice_ = 1;
  // Equals choice_ at the start, so the first real change of choice clears the files.
  long pickedFor_ = 1;  // the choice the files were picked for
  long page_ = Intro;
  rt::String<255> sourcePath_, targetPath_;
  // "1", the single-entry TRN type, until the user picks pairs.
  rt::String<1> trnType_{"1"};
  rt::String<40> groupName_;
  rt::String<3> languageCode_;
  rt::String<255> dictionary_;
  // The names shown on the Finish page.
  rt::String<20> sourceName_, targetName_;
  // Set only when a non-merge record target is selected.
  rt::BYTE append_ = 0;
  bool emptyTarget_ = false;  // the target exists and the user chose to start it anew
  bool completed_ = false;
  FileSettings before_;
  // The CODES view the language lookup reads through.
  rt::View codesView_{*CODES};
  VXLOOKUPCT language_;

  // The boxes of the pages are drawn around their controls, which are the
  // tabs' own (a control belongs to the tab it is declared in).
  rt::Window window_{rt::WINDOW("Translation File Wizard").at(0, 0, 260, 178).center().controls({
      rt::SHEET(Wizard,
                {
                    rt::TAB(IntroTab, "Intro",
                            {
                                rt::PROMPT(IntroText,
                                           "This wizard can copy files to files of different formats.  Files types "
                                           "can be VX Lingmark String, Type, or  Translation Groups (TRN) files.")
                                    .at(12, 22, 236, 24),
                                rt::OPTION(L_CHOICE, "&What are the Source and Target File Types?",
                                           {rt::RADIO(Radio1, "&1 TYP to STR").at(24, 62).value("1"),
                                            rt::RADIO(Radio2, "&2 TYP to TRN").at(24, 74).value("2"),
                                            rt::RADIO(Radio3, "&3 STR to TYP").at(24, 86).value("3"),
                                            rt::RADIO(Radio4, "&4 STR to TRN").at(24, 98).value("4"),
                                            rt::RADIO(Radio5, "&5 TRN to TYP").at(24, 110).value("5"),
                                            rt::RADIO(Radio6, "&6 TRN to STR").at(134, 62).value("6"),
                                            rt::RADIO(Radio7, "7 TRN to TRN").at(134, 74).value("7"),
                                            rt::RADIO(Radio8, "8 Merge STRs").at(134, 86).value("9"),
                                            rt::RADIO(Radio9, "9 Merge TYPs").at(134, 98).value("8")})
                                    .at(12, 50, 236, 80)
                                    .use(choice_)
                                    .boxed(),
                            }),
                    rt::TAB(OpenTab, "Open",
                            {
                                rt::PROMPT(OpenStep, "").at(12, 22, 236, 12),
                                rt::PROMPT(OpenHint, "").at(12, 38, 236, 12),
                                rt::GROUP(OpenGroup, "", {}).at(10, 56, 240, 30).boxed(),
                                rt::PROMPT(LDS_Prompt, "File:").at(16, 70),
                                rt::STRING(LDS, "@s255").at(40, 70, 180).use(sourcePath_),
                                rt::BUTTON(SourceBtn, "...").at(224, 68, 14, 12),
                            }),
                    rt::TAB(SaveTab, "Save",
                            {
                                rt::PROMPT(SaveStep, "").at(12, 22, 236, 12),
                                rt::PROMPT(SaveHint, "").at(12, 38, 236, 12),
                                rt::GROUP(SaveGroup, "", {}).at(10, 56, 240, 30).boxed(),
                                rt::PROMPT(LDT_Prompt, "&Target File:").at(16, 70),
                                rt::STRING(LDT, "@s255").at(60, 70, 160).use(targetPath_),
                                rt::BUTTON(TargetBtn, "...").at(224, 68, 14, 12),
                            }),
                    rt::TAB(TrnTab, "Trn",
                            {
                                rt::PROMPT(TrnStep, "").at(12, 22, 236, 12),
                                rt::PROMPT(TrnHint, "").at(12, 38, 236, 20),
                                rt::GROUP(TrnGroup, "", {}).at(10, 60, 240, 66).boxed(),
                                rt::OPTION(L_TRNTYPE, "&TRN File Type",
                                           {rt::RADIO(TrnSingle, "PString -- Single Entry").at(24, 76).value("1"),
                                            rt::RADIO(TrnPairs, "PString -- Source/Replacement Pairs")
                                                .at(24, 88)
                                                .value("2")})
                                    .at(16, 66, 228, 36)
                                    .use(trnType_)
                                    .boxed(),
                                rt::PROMPT(L_GROUPNAME_Prompt, "&Group Name").at(16, 108),
                                rt::ENTRY(L_GROUPNAME, "@s40").at(70, 108, 120).use(groupName_),
                            }),
                    rt::TAB(DctTab, "Dct",
                            {
                                rt::PROMPT(DctStep, "").at(12, 22, 236, 12),
                                rt::PROMPT(DctHint, "").at(12, 38, 236, 12),
                                rt::GROUP(DctGroup, "", {}).at(10, 56, 240, 50).boxed(),
                                rt::PROMPT(L_LANGUAGE_Prompt, "&Language Code:").at(16, 70),
                                rt::ENTRY(L_LANGUAGE, "@s3").at(80, 70, 24).use(languageCode_),
                                rt::BUTTON(LOOKUP, "").icon("ALTDOWN.ICO").at(106, 69, 12, 12),
                                rt::PROMPT(L_DCT_Prompt, "&Dictionary File:").at(16, 88),
                                rt::STRING(L_DCT, "@s255").at(80, 88, 140).use(dictionary_),
                                rt::BUTTON(DctBtn, "...").at(224, 86, 14, 12),
                            }),
                    rt::TAB(FinishTab, "Finish",
                            {
                                rt::PROMPT(FinishStep, "").at(12, 22, 236, 12),
                                rt::PROMPT(FinishHint, "").at(12, 38, 236, 12),
                                rt::GROUP(FinishGroup, "", {}).at(10, 56, 240, 46).boxed(),
                                rt::PROMPT(Source_Prompt, "Source:").at(16, 70),
                                rt::STRING(SourceName, "@s20").at(60, 70, 100).use(sourceName_),
                                rt::PROMPT(Target_Prompt, "Target:").at(16, 84),
                                rt::STRING(TargetName, "@s20").at(60, 84, 100).use(targetName_),
                            }),
                })
          .at(4, 4, 252, 150),
      rt::BUTTON(BackBtn, " &Back").at(34, 158, 50, 14),
      rt::BUTTON(NextBtn, "&Next").at(88, 158, 50, 14),
      rt::BUTTON(FinishBtn, "&Finish").at(142, 158, 50, 14).isDefault(),
      rt::BUTTON(CancelBtn, "&Cancel").at(200, 158, 50, 14),
  })};
};

}  // namespace

// Runs the wizard through runProcedure.
void PRO_CONVERT() { runProcedure<Convert>(); }

long PRO_EXEC(long code) {
  // The globals are copied now, and each lambda captures its copies, so the new thread sees the
  // values as they were at this call.
  const std::string group = G_GROUPNAME.clip(), trnType = G_TRNTYPE.clip(), targetPath = G_TARGETPATH.clip();
  rt::Procedure run;
  switch (code) {
    // Each code matches a wizard choice. For example, code 7 runs PRO_GRPTO with the target path
    // and TRN type.
    case 1: run = [](const auto&) { PRO_TypTo("", "2"); }; break;
    case 2: run = [group](const auto&) { PRO_TypTo(group, "3"); }; break;
    case 3: run = [](const auto&) { PRO_StrTo("", "1"); }; break;
    case 4: run = [group](const auto&) { PRO_StrTo(group, "3"); }; break;
    case 5: run = [trnType](const auto&) { PRO_GRPTO("", trnType, "1"); }; break;
    case 6: run = [trnType](const auto&) { PRO_GRPTO("", trnType, "2"); }; break;
    case 7: run = [targetPath, trnType](const auto&) { PRO_GRPTO(targetPath, trnType, "3"); }; break;
    case 8: run = [targetPath](const auto&) { PRO_TypTo(targetPath, "1"); }; break;
    case 9: run = [targetPath](const auto&) { PRO_StrTo(targetPath, "2"); }; break;
    // A code outside 1 to 9 starts nothing and returns 0.
    default: return 0;
  }
  // Returns whatever START returns for the new thread.
  return rt::START(std::move(run), 55000);
}

}  // namespace lm
