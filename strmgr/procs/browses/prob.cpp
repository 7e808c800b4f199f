/*
 * Runs the project browse: a list of PROJECTS records sorted by project name, with an incremental
 * locator, a text filter and a menu and toolbar that start each project's work. BrowseProcedure
 * supplies the shared steps. OpenFiles wires the list, AfterOpen binds the filter's names, and
 * TakeAccepted runs each action on the project currently shown. Actions that call other procedures
 * are followed by bindNames and a list reset, because those procedures can remove the names this
 * browse bound. Kill clears G_PROISUSED, which AfterOpen set, and unbinds the names.
 */
#include "strmgr/procs/browses/prob.h"

#include <string>

#include "platform/rt/equates.h"
#include "platform/rt/evaluate.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/filelistb.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/browses/named.h"
#include "strmgr/procs/processes/browseprocedure.h"
#include "strmgr/procs/processes/filelistp.h"
#include "strmgr/procs/utilities/prof.h"

namespace lm {

namespace {

// One list row. The list's format shows two columns, PROJECT and RESOURCEFILENAME; OpenFiles
// copies PROJECT, RESOURCEFILENAME, PROID and COLLATINGFILE into the row from the record.
struct ProjectRow {
  rt::String<20> PROJECT;
  rt::String<64> RESOURCEFILENAME;
  long PROID = 0;
  rt::String<65> COLLATINGFILE;
  rt::String<1024> POSITION;
};

// The browse procedure itself, built on BrowseProcedure, which supplies the toolbar, resizer,
// popup and filter button.
struct ProjectBrowse : BrowseProcedure {
  // Equates numbered from 1 in declaration order; the window, SetButtons, SetStrategies and
  // TakeAccepted all refer to controls by these values.
  enum {
    ACTIONS = 1, FILELIST, IRFP, IRFB, CREATENEWLANGUAGESET, ITEM5, ACTIONSREBUILDHIGHLIGHTLANGUAGEFILE, FILES,
    MERGEFILES, BROWSELANGFILEBUTTON, NEWLANGUAGEBUTTON, PICDEFAULTBTN, FILTERBTN, LIST, SELECT, INSERT, CHANGE,
    DELETE, CLOSE
  };
  // The PROJECTS record buffer; the browse fills the queue's fields from it, and the actions read
  // the selected project from it.
  PRO_RECORD& rec = PROJECTS->rec;
  // The filter text. FilterText refers to it, and it is bound as "Loc:Filter" for
  // FilterExpression.
  rt::String<20> Loc_Filter;
  rt::Queue<ProjectRow> queue{&ProjectRow::PROJECT, &ProjectRow::RESOURCEFILENAME};
  // The view the list is read through, over the PROJECTS file.
  rt::View view{*PROJECTS};
  abc::StepStringClass step;
  // Locates by typed text on rec.PROJECT, the field of the only sort order.
  abc::IncrementalLocatorClass locator;
  // AfterOpen uses the declared size, 417 by 204, as the window's minimum.
  rt::Window w{rt::WINDOW("Browse Projects").at(0, 0, 417, 204).center().mdi().resize()
                   .menubar({rt::MENU(ACTIONS, "&Actions", {
                       rt::ITEM(FILELIST, "Browse &Text File List"),
                       rt::ITEM(IRFP, "&Create Language File"),
                       rt::ITEM(IRFB, "&Browse Language File"),
                       rt::ITEM(CREATENEWLANGUAGESET, "Create &New Tps Language Records"),
                       rt::ITEM(ITEM5, "&Merge Source Files"),
                       rt::ITEM(ACTIONSREBUILDHIGHLIGHTLANGUAGEFILE, "&Rebuild Highlight Language File"),
                   })})
                   .toolbar({
                       rt::BUTTON(FILES, "SH+F2 Files").icon("LINES.ICO").at(2, 2, 60, 14)
                           .tip("Browse and tag list of text resource files.").msg("Browse Text Files")
                           .key(rt::ShiftKey(rt::F1Key + 1)),
                       rt::BUTTON(MERGEFILES, "SH+F3 Merge").icon("MERGE.ICO").at(64, 2, 60, 14)
                           .tip("Merge Resource Files in tps file.").msg("Merge Text Files")
                           .key(rt::ShiftKey(rt::F1Key + 2)),
                       rt::BUTTON(BROWSELANGFILEBUTTON, "SH+F4 View").icon("View.ico").at(126, 2, 60, 14)
                           .tip("Browse tps resource file.").msg("Browse Tps Resource File")
                           .key(rt::ShiftKey(rt::F1Key + 3)),
                       rt::BUTTON(NEWLANGUAGEBUTTON, "SH+F5 Copy").icon("COPIES.ICO").at(188, 2, 60, 14)
                           .tip("Create Variables for New Language").msg("Duplicate Tps Resource File")
                           .key(rt::ShiftKey(rt::F1Key + 4)),
                       rt::BUTTON(PICDEFAULTBTN, "SH+F6 Default").icon("Pic.ico").at(250, 2, 64, 14)
                           .key(rt::ShiftKey(rt::F1Key + 5)),
                       rt::BUTTON(FILTERBTN, "&Filter Off").icon("Filter.ico").at(340, 2, 70, 14),
                   })
                   .controls({
                       rt::LIST(LIST).at(4, 4, 409, 176).from(queue).vscroll().tip("Project list.")
                           .msg("Browsing Records")
                           .format("87L(2)|_M~Project Name~@s20@160L(2)|_M~Resource File Name~@s64@"),
                       rt::BUTTON(SELECT, "&Select").icon("Find.ico").at(160, 184, 42, 14).tip("Select a record."),
                       rt::BUTTON(INSERT, "&Add").icon("INSERT.ICO").at(206, 184, 42, 14).tip("Insert a record."),
                       rt::BUTTON(CHANGE, "&Edit").icon("Edit.ICO").at(252, 184, 42, 14).tip("Change a record."),
                       rt::BUTTON(DELETE, "&Delete").icon("DELETE.ICO").at(298, 184, 42, 14).tip("Delete a record."),
                       rt::BUTTON(CLOSE, "E&xit").icon("Exits.ICO").at(368, 184, 42, 14).tip("Close window."),
                   })};

  // CLOSE becomes the base's close control, and FILTERBTN its filter button. The popup menu gets
  // no Insert, Change or Delete items.
  ProjectBrowse() : BrowseProcedure("ProB", lmsmb()) {
    CloseControl = CLOSE;
    FilterButton = FILTERBTN;
    FilterText = Loc_Filter;
    PopupUpdates = false;
  }
  rt::Window& ProcedureWindow() override { return w; }

  long OpenFiles() override {
    // An open failure is returned at once, before FilesOpened is set or any browse wiring is done.
    if (long r = RELATE_PROJECTS->Open()) return r;
    FilesOpened = true;
    Brw.Init(LIST, queue, view, *RELATE_PROJECTS, *this);
    // Called after Brw.Init. When the browse was opened to view, only SELECT is wired.
    SetButtons(SELECT, INSERT, CHANGE, DELETE);
    step.Init(1, 3);
    Brw.AddSortOrder(&step, &PROJECTS->KPROJECT);
    locator.Init(rec.PROJECT, false);
    Brw.AddLocator(&locator);
    // Each pair copies a record field into the matching queue field as a row is loaded.
    Brw.AddField(rec.PROJECT, queue.PROJECT);
    Brw.AddField(rec.RESOURCEFILENAME, queue.RESOURCEFILENAME);
    Brw.AddField(rec.PROID, queue.PROID);
    Brw.AddField(rec.COLLATINGFILE, queue.COLLATINGFILE);
    // Updates go through Run to RunProcedure, which calls UT:PROF for every update procedure
    // number.
    Brw.AskProcedure = 1;
    return abc::Level_Benign;
  }
  void CloseFiles() override { RELATE_PROJECTS->Close(); }

  long AfterOpen() override {
    // Cleared again in Kill, but only when the window was opened.
    G_PROISUSED = 1;
    w.set(0, rt::PROP_MinWidth, 417);
    w.set(0, rt::PROP_MinHeight, 204);
    // The names are bound before the base's AfterOpen loads the list through Reset(true).
    bindNames();
    return BrowseProcedure::AfterOpen();
  }

  // The names the filter reads; bound again after a procedure this one ran
  // (a browse of its own binds "Loc:Filter" and takes it away at its end).
  void bindNames() {
    rt::BIND("Loc:Filter", Loc_Filter);
    // The record's texts as text and its numbers as they read (the id
    // without thousands separators): a filter never matches raw bytes.
    rt::BIND("Pro:Record", [&r = rec] {
      // PROJECT, RESOURCEFILENAME and ENVIRNMENTFILE are joined at full width; only COLLATINGFILE
      // is clipped.
      return rt::Value::ofText(r.PROJECT.str() + r.RESOURCEFILENAME.str() + r.ENVIRNMENTFILE.str() +
                               r.COLLATINGFILE.clip());
    });
    rt::BIND("Pro:ProID", rec.PROID);
    rt::BIND("Pro:TaggedFiles", rec.TAGGEDFILES);
    rt::BIND("Pro:ClearFile", rec.CLEARFILE);
    rt::BIND("Pro:TaggedLanguages", rec.TAGGEDLANGUAGES);
  }

  void SetStrategies() override {
    // Called by the base's AfterOpen after SetParentDefaults. The list has one strategy, and the
    // five bottom buttons share another.
    Resizer.SetStrategy(LIST, 0x404, 0x0C);
    for (long b : {SELECT, INSERT, CHANGE, DELETE, CLOSE}) Resizer.SetStrategy(b, 0x202, 3);
  }

  std::string FilterExpression() override {
    // A record passes when the upper-cased, clipped Loc:Filter occurs anywhere in the upper-cased
    // record text plus its formatted numbers. For example, a filter of "main " becomes "MAIN",
    // which matches a project named "MainApp".
    return "INSTRING(UPPER(CLIP(Loc:Filter)),UPPER(Pro:Record&FORMAT(Pro:ProID,@n_12)&FORMAT(Pro:TaggedFiles,@n1)&"
           "FORMAT(Pro:ClearFile,@n3)&FORMAT(Pro:TaggedLanguages,@n3)),1,1)";
  }

  // The procedure number is ignored: every update runs UT:PROF.
  void RunProcedure(long) override { UT_PROF(); }

  // The selected project's language file's keys built again; a failure is
  // reported, and the file is closed either way so that no share lock stays behind.
  void rebuild() {
    Update();
    // With an empty list there is no project to rebuild.
    if (Brw.NoRecords()) return;
    const std::string name = rec.RESOURCEFILENAME.clip();
    // A blank or missing file name ends the rebuild silently, with the language file left as it
    // was.
    if (name.empty() || !rt::EXISTS(name)) return;
    // The language file is closed both through its access object and directly before G_LANGFILE is
    // given the project's name.
    ACCESS_LANGFILE->Close();
    rt::CLOSE(*LANGFILE);
    G_LANGFILE = name;
    // Others may read the file during the build but not write to it.
    if (!rt::OPEN(*LANGFILE, rt::access::ReadWrite | rt::access::DenyWrite)) {
      ACCESS_LANGFILE->Throw(abc::Msg::OpenFailed);
      return;
    }
    // The driver is told to do a full build before BUILD runs.
    rt::SEND(*LANGFILE, "FULLBUILD=on");
    if (!rt::BUILD(*LANGFILE)) ACCESS_LANGFILE->Throw(abc::Msg::BuildFailed);
    rt::CLOSE(*LANGFILE);
  }

  // The language-file browse on a thread of its own, told the project by
  // its number: the new thread's PROJECTS buffer starts empty.
  void startLanguageBrowse() {
    // The project's name, clipped, fills %1 in the translated message.
    if (rec.RESOURCEFILENAME.clip().empty()) {
      rt::MESSAGE(LMTrn.MERGE("The project %1 names no language file.", rec.PROJECT.clip()),
                  LMTrn.TRANSLATESTRING("No Language File"), rt::ICON_Exclamation);
      return;
    }
    // When BROWSELTF is not known, calling it anyway lets that call report its absence, and no
    // thread is started.
    if (!procedureKnown("BROWSELTF")) {
      callProcedure("BROWSELTF");  // says it is not there
      return;
    }
    // The new thread receives one argument: the project's PROID as decimal text.
    rt::START([](const std::vector<std::string>& a) { callProcedure("BROWSELTF", a); }, 25000,
              {std::to_string(static_cast<long>(rec.PROID))});
  }

  long TakeAccepted() override {
    // The field is read once, before the base's handling, and that value drives both passes below.
    const long feq = rt::FIELD();
    // Before the platform's handling.
    if (feq == ACTIONSREBUILDHIGHLIGHTLANGUAGEFILE) rebuild();
    // The merge event goes to thread 1 with no control number; this browse opens nothing for it.
    if (feq == MERGEFILES) rt::POST(EVENT_ProjectMerge, 0, 1);
    if (feq == PICDEFAULTBTN) callProcedure("UT:OPENPICFILE");
    long r = BrowseProcedure::TakeAccepted();
    // After it, on the project the list shows.
    switch (feq) {
      // Only these actions need the current project. Every other control just has its names bound
      // again.
      case FILELIST: case FILES: case IRFP: case ITEM5: case IRFB: case CREATENEWLANGUAGESET:
      case BROWSELANGFILEBUTTON: case NEWLANGUAGEBUTTON:
        break;
      default:
        bindNames();
        return r;
    }
    Update();
    // When the list is empty, no action runs and the names are not bound again.
    if (Brw.NoRecords()) return r;
    switch (feq) {
      case FILELIST: case FILES: FILELISTB(); break;
      case IRFP: case ITEM5: PRO_FILELISTP(); break;
      case IRFB: startLanguageBrowse(); break;
      // The toolbar's View runs BROWSELTF on this thread with one empty argument, unlike the menu
      // item, which passes the project number.
      case BROWSELANGFILEBUTTON: callProcedure("BROWSELTF", {""}); break;
      case CREATENEWLANGUAGESET: case NEWLANGUAGEBUTTON: callProcedure("PRO:COPYLANGFILE"); break;
      default: break;
    }
    // The procedures called above can unbind "Loc:Filter", so the names are bound again before the
    // list is reset.
    bindNames();
    Reset(false);
    return r;
  }

  long Kill() override {
    // The base's Kill runs first; the global flag and the names are dealt with after it.
    long r = BrowseProcedure::Kill();
    if (Opened) G_PROISUSED = 0;
    // The same six names bindNames binds.
    for (const char* name : {"Loc:Filter", "Pro:Record", "Pro:ProID", "Pro:TaggedFiles", "Pro:ClearFile",
                             "Pro:TaggedLanguages"})
      rt::UNBIND(name);
    return r;
  }
};

}  // namespace

// Runs ProjectBrowse through runProcedure.
void PROB() { runProcedure<ProjectBrowse>(); }

}  // namespace lm
